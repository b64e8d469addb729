/*
 * Lets the user build an ordered list of script files, save it under a name, reopen saved lists
 * and run the files. Buttons, popup items, the routed execute command and double-clicks all lead
 * into a small set of methods. Work that touches list storage or runs scripts goes through
 * guarded, which turns a DbError into a message box. Runs are passed to RunScriptFilesInWindow
 * with this window as the owner. MoveToEnd is a flag shared by the Up and Down handlers that turns
 * a one-step move into a move to the top or bottom.
 */
#include "ScriptListUnit.h"

#include "RunScripFilesUnit.h"
#include "app/Commands.h"
#include "app/QuarloUnit.h"
#include "db/DbError.h"
#include "lang/TranslateUnit.h"
#include "scripts/ScriptLists.h"
#include "scripts/ScriptRunner.h"
#include "session/Prompter.h"
#include "session/SessionState.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

TScriptListForm* TScriptListForm::Create(TQuarloForm* main)
{
    const QString folder = ScriptLists::OpenFolder();
    return new TScriptListForm(main, folder);
}

TScriptListForm::TScriptListForm(TQuarloForm* main, const QString& folder)
    : main_(main)
{
    setObjectName(QStringLiteral("ScriptListForm"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Стартиране на скриптове от списък"));
    resize(620, 360);
    ScriptListFolder = folder;

    // Builds a push button whose hint serves as both its tool tip and its status-bar text.
    auto button = [this](const char* name, const QString& text, const QString& hint) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(hint);
        b->setStatusTip(hint);
        return b;
    };
    FileItems = new QListWidget(this);
    FileItems->setObjectName(QStringLiteral("FileItems"));
    FileItems->setToolTip(QStringLiteral("Del - изтриава, DblClick - стартира избран скрипт"));
    btnOpen = button("btnOpen", QStringLiteral("Files..."), QStringLiteral("Добавя файли към списъка"));
    btnRun = button("btnRun", QStringLiteral("Run"), QStringLiteral("Стартира всички скриптове"));
    btnUp = button("btnUp", QStringLiteral("Up"), QStringLiteral("+Ctrl за най-отгоре"));
    btnDown = button("btnDown", QStringLiteral("Down"), QStringLiteral("+Ctrl за най-отдолу"));
    btnClear = button("btnClear", QStringLiteral("Clear"), QStringLiteral("Изчиства списика"));
    btnSave = button("btnSave", QStringLiteral("Save->"), QStringLiteral("Записва промените в съществуващ списък"));
    lbListName = new QLabel(QStringLiteral("Име на списъка :"), this);
    lbListName->setObjectName(QStringLiteral("lbListName"));
    edListName = new QLineEdit(this);
    edListName->setObjectName(QStringLiteral("edListName"));
    btnAdd = button("btnAdd", QStringLiteral("добави"), QStringLiteral("Създава списък с избраните скриптови файлове"));
    lbLists = new QLabel(QStringLiteral("Използвани списъци :"), this);
    lbLists->setObjectName(QStringLiteral("lbLists"));
    ListsList = new QListWidget(this);
    ListsList->setObjectName(QStringLiteral("ListsList"));
    cbCloseQuery = new QCheckBox(QStringLiteral("Затвори формата след изпълнение"), this);
    cbCloseQuery->setObjectName(QStringLiteral("cbCloseQuery"));

    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {btnOpen, btnRun, btnUp, btnDown, btnClear, btnSave})
        buttons->addWidget(b);
    buttons->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(lbListName);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(edListName, 1);
    nameRow->addWidget(btnAdd);
    right->addLayout(nameRow);
    right->addWidget(lbLists);
    right->addWidget(ListsList, 1);
    right->addWidget(cbCloseQuery);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(FileItems, 3);
    layout->addLayout(buttons);
    layout->addLayout(right, 2);

    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    // Adds a popup item. A non-empty key becomes its shortcut and is also shown in the menu.
    auto item = [this](const char* name, const QString& text, const QKeySequence& key) {
        auto* a = PopupMenu->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setShortcutVisibleInContextMenu(true);
        }
        return a;
    };
    mnAddFiles = item("mnAddFiles", QStringLiteral("Добавяне на файл(ове) към списъка"), QKeySequence(Qt::CTRL | Qt::Key_O));
    // F9 belongs to the main window's Execute; it reaches this window as the
    // routed execute command, so the item only shows the key.
    mnRun = item("mnRun", QStringLiteral("Старт изпълнение"), QKeySequence());
    mnRun->setText(mnRun->text() + QStringLiteral("\tF9"));
    mnUp = item("mnUp", QStringLiteral("Премести позиция нагоре"), QKeySequence());
    mnToTop = item("mnToTop", QStringLiteral("Сложи в началото"), QKeySequence());
    mnDown = item("mnDown", QStringLiteral("Премести позиция надолу"), QKeySequence());
    mnToBottom = item("mnToBottom", QStringLiteral("Сложи в края"), QKeySequence());
    mnClear = item("mnClear", QStringLiteral("Изчиствне на списъка"), QKeySequence(Qt::CTRL | Qt::Key_Delete));
    mnSaveTo = item("mnSaveTo", QStringLiteral("Запис към избраното име"), QKeySequence(Qt::CTRL | Qt::Key_S));
    // Only these three actions are added to the window itself, so only their shortcuts work, and
    // only while focus is inside this window. The other popup items have no shortcut.
    for (QAction* a : {mnAddFiles, mnClear, mnSaveTo}) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
    }
    PrepareWindow(this);

    connect(btnOpen, &QPushButton::clicked, this, [this] { btnOpenClick(); });
    connect(mnAddFiles, &QAction::triggered, this, [this] { btnOpenClick(); });
    connect(btnRun, &QPushButton::clicked, this, [this] { btnRunClick(); });
    connect(mnRun, &QAction::triggered, this, [this] { btnRunClick(); });
    connect(btnUp, &QPushButton::clicked, this, [this] {
        // Ctrl held while clicking moves to the end as well.
        const bool saved = MoveToEnd;
        // The earlier value is restored afterwards, so a MoveToEnd already set by a Ctrl key press
        // on the focused button is not lost.
        MoveToEnd = MoveToEnd || QApplication::keyboardModifiers().testFlag(Qt::ControlModifier);
        btnUpClick();
        MoveToEnd = saved;
    });
    connect(btnDown, &QPushButton::clicked, this, [this] {
        const bool saved = MoveToEnd;
        MoveToEnd = MoveToEnd || QApplication::keyboardModifiers().testFlag(Qt::ControlModifier);
        btnDownClick();
        MoveToEnd = saved;
    });
    connect(mnUp, &QAction::triggered, this, [this] { btnUpClick(); });
    connect(mnDown, &QAction::triggered, this, [this] { btnDownClick(); });
    connect(mnToTop, &QAction::triggered, this, [this] { MoveToTop(); });
    connect(mnToBottom, &QAction::triggered, this, [this] { MoveToBottom(); });
    connect(btnClear, &QPushButton::clicked, this, [this] { btnClearClick(); });
    connect(mnClear, &QAction::triggered, this, [this] { btnClearClick(); });
    connect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
    connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
    connect(mnSaveTo, &QAction::triggered, this, [this] { btnSaveClick(); });
    // A single click only copies the list name into the edit box, ready for Save or add; a double
    // click loads the list.
    connect(ListsList, &QListWidget::itemClicked, this, [this](QListWidgetItem* i) { edListName->setText(i->text()); });
    connect(ListsList, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* i) { LoadList(i->text()); });
    connect(FileItems, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* i) { RunOne(FileItems->row(i)); });
    // The filter on FileItems handles the Delete key; the filter on the two buttons tracks Ctrl
    // for MoveToEnd.
    FileItems->installEventFilter(this);
    btnUp->installEventFilter(this);
    btnDown->installEventFilter(this);

    // Names already registered in the list folder are shown as soon as the window opens.
    ListsList->addItems(ScriptLists::Names(ScriptListFolder));
}

void TScriptListForm::guarded(const std::function<void()>& action)
{
    // Only DbError is caught; any other exception propagates to the caller.
    try {
        action();
    } catch (const DbError& e) {
        MessageBox(e.message(), Msg(2), Mb::Ok | Mb::IconStop);
    }
}

void TScriptListForm::btnOpenClick()
{
    FileDialogRequest r;
    r.title = QStringLiteral("Select Sybase SQL Script");
    r.filter = QStringLiteral("SQL Script Files (*.sql)|*.sql|All Files (*.*)|*.*");
    r.filterIndex = 1;
    r.multiSelect = true;
    r.initialDir = LastFolder;
    const FileDialogResult result = ChooseFiles(r);
    // A cancelled dialog or an empty choice changes nothing, LastFolder included.
    if (!result.accepted || result.files.isEmpty())
        return;
    // The next dialog opens in the folder of the first chosen file. Chosen files are appended
    // after the existing entries, with no check for duplicates.
    LastFolder = QFileInfo(result.files.first()).absolutePath();
    FileItems->addItems(result.files);
}

void TScriptListForm::runFiles(const QStringList& files)
{
    // Without a main window nothing runs. An empty list opens no window either, because
    // RunScriptFilesInWindow returns at once.
    if (main_)
        RunScriptFilesInWindow(main_, this, files, RunQuestionScriptList());
}

void TScriptListForm::btnRunClick()
{
    QStringList files;
    // Entries run in their displayed order, from top to bottom.
    for (int i = 0; i < FileItems->count(); ++i)
        files << FileItems->item(i)->text();
    guarded([&] { runFiles(files); });
    // The window closes even when guarded caught an error, because that error has already been
    // shown.
    if (cbCloseQuery->isChecked())
        CloseChildWindow(this);
}

void TScriptListForm::RunOne(int row)
{
    // Rows outside the list, such as -1, are ignored. A valid row runs just that one file in its
    // own results window.
    if (row >= 0 && row < FileItems->count())
        guarded([&] { runFiles({FileItems->item(row)->text()}); });
}

// The selection follows the moved entry, so repeated Up or Down keeps
// moving the same file.
void TScriptListForm::btnUpClick()
{
    // Row 0 is already at the top, and -1 means there is no current row; both do nothing. For
    // example, row 3 moves to row 2, or to row 0 when MoveToEnd is set.
    const int row = FileItems->currentRow();
    if (row <= 0)
        return;
    QListWidgetItem* item = FileItems->takeItem(row);
    const int target = MoveToEnd ? 0 : row - 1;
    FileItems->insertItem(target, item);
    FileItems->setCurrentRow(target);
}

void TScriptListForm::btnDownClick()
{
    const int row = FileItems->currentRow();
    // The last row and a missing current row do nothing. takeItem shrinks the list first, so
    // count() is then the new end. With 5 entries and row 1, 4 entries remain; MoveToEnd inserts
    // at 4, the last place, and otherwise the item goes to 2.
    if (row < 0 || row >= FileItems->count() - 1)
        return;
    QListWidgetItem* item = FileItems->takeItem(row);
    const int target = MoveToEnd ? FileItems->count() : row + 1;
    FileItems->insertItem(target, item);
    FileItems->setCurrentRow(target);
}

void TScriptListForm::MoveToTop()
{
    // The flag is reset to false afterwards, not to its earlier value as the button handlers do.
    MoveToEnd = true;
    btnUpClick();
    MoveToEnd = false;
}

void TScriptListForm::MoveToBottom()
{
    MoveToEnd = true;
    btnDownClick();
    MoveToEnd = false;
}

void TScriptListForm::btnClearClick() { FileItems->clear(); }

// Collects the entry texts in row order, the order in which they are saved to a list file.
static QStringList itemsOf(QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

void TScriptListForm::btnAddClick()
{
    const QString name = edListName->text();
    if (name.isEmpty())
        return;
    guarded([&] {
        // Saving comes first; if it raises, the name is neither registered nor listed and the edit
        // box keeps its text. Unlike btnSaveClick, an existing file of that name is written
        // without asking.
        ScriptLists::SaveList(ScriptLists::ListPath(ScriptListFolder, name), itemsOf(FileItems));
        ScriptLists::Register(ScriptListFolder, name);
        ListsList->addItem(name);
        edListName->clear();
    });
}

void TScriptListForm::btnSaveClick()
{
    const QString name = edListName->text();
    if (name.isEmpty())
        return;
    guarded([&] {
        const QString path = ScriptLists::ListPath(ScriptListFolder, name);
        // Confirmation is asked only when the file already exists, and any answer but Yes leaves
        // the file untouched. This return leaves only the lambda.
        if (QFileInfo::exists(path)
            && MessageBox(Msg(68), Msg(4),
                          Mb::YesNo | Mb::IconQuestion) != Mb::IdYes)
            return;
        ScriptLists::SaveList(path, itemsOf(FileItems));
    });
}

void TScriptListForm::LoadList(const QString& name)
{
    // The entries are cleared before loading, so an empty StoredPath or a load that raises leaves
    // the list empty.
    FileItems->clear();
    guarded([&] {
        const QString path = ScriptLists::StoredPath(ScriptListFolder, name);
        if (!path.isEmpty())
            FileItems->addItems(ScriptLists::LoadList(path));
    });
}

bool TScriptListForm::event(QEvent* event)
{
    if (event->type() == CommandEvent::eventType()) {
        auto* command = static_cast<CommandEvent*>(event);
        // cmExecute, the command that F9 reaches this window as, runs the whole list exactly like
        // the Run button, and accepting it marks it handled. Other events go on to QWidget.
        if (command->code() == cmExecute) {
            command->accept();
            btnRunClick();
            return true;
        }
    }
    return QWidget::event(event);
}

bool TScriptListForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FileItems && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Plain Delete removes and frees the current entry, and returning true keeps the list from
        // handling the key itself. With no current row, takeItem returns null and nothing is
        // deleted.
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
            delete FileItems->takeItem(FileItems->currentRow());
            return true;
        }
    }
    if (watched == btnUp || watched == btnDown) {
        // Ctrl pressed while Up or Down has focus sets MoveToEnd, and any key release clears it.
        // The events are still passed on to the buttons.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->modifiers().testFlag(Qt::ControlModifier))
            MoveToEnd = true;
        else if (event->type() == QEvent::KeyRelease)
            MoveToEnd = false;
    }
    return QWidget::eventFilter(watched, event);
}

// exec blocks until the menu closes; the chosen item then acts through the connections made in the
// constructor.
void TScriptListForm::contextMenuEvent(QContextMenuEvent* event) { PopupMenu->exec(event->globalPos()); }

void TScriptListForm::closeEvent(QCloseEvent* event)
{
    // As in the results window, the main window is told of the close through cmChildClosed, with
    // this window's address as the parameter.
    if (QWidget* main = window(); main && main != this)
        DeliverCommand(main, cmChildClosed, 0, reinterpret_cast<intptr_t>(this));
    QWidget::closeEvent(event);
}
