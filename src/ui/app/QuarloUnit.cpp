/*
 * Builds the main MDI window: its menus, its toolbar, its status bar and the connection
 * TargetDatabase that most child windows are given. Many menu items and one button are bound to
 * numbered commands. These commands go through DeliverCommand to the focused control or to the
 * current child's form, and the other items open child windows or dialogs themselves. Handlers run
 * inside guarded(), which shows a DbError or std::exception in a message box instead of letting it
 * leave the slot. The first show picks and connects an alias, and the window closes if none gets
 * connected. Switching alias, re-connecting and quitting first post typed cells and settle
 * uncommitted work.
 */
#include "QuarloUnit.h"

#include "structure/DDLUnit.h"
#include "structure/SQLScriptUnit.h"
#include "structure/StructureExport.h"
#include "structure/StructureImport.h"

#include "AboutUnit.h"
#include "AliasManagerUnit.h"
#include "Commands.h"
#include "PendingChanges.h"
#include "ProgramIcon.h"
#include "SelectDbUnit.h"
#include "StatusBarUnit.h"
#include "export/ExportSetupUnit.h"
#include "scripts/RunScripFilesUnit.h"
#include "scripts/ScriptListUnit.h"
#include "query/SqlQueryUnit.h"
#include "structure/DDLUnit.h"
#include "structure/SQLScriptUnit.h"
#include "import/TableMoveUnit.h"
#include "table/DbTableUnit.h"
#include "table/SynhroFieldUnit.h"

#include "db/Alias.h"
#include "db/DbError.h"
#include "db/DbSession.h"
#include "db/Table.h"
#include "lang/LanguageMenu.h"
#include "lang/TransformMenu.h"
#include "lang/TranslateUnit.h"
#include "scripts/ScriptLog.h"
#include "session/ConnectionSetup.h"
#include "session/Paths.h"
#include "session/SessionState.h"
#include "session/ZelUtil.h"
#include "structure/StructureExport.h"
#include "structure/StructureImport.h"
#include "lang/Messages.h"

#include <QAction>
#include <algorithm>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QShowEvent>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {
// The main window behind Instance(). The constructor sets it, and the destructor clears it only
// while it still points at the window being destroyed.
TQuarloForm* theMainWindow = nullptr;

// Filter list for the shared open-script dialog, given as description and pattern pairs separated
// by '|'.
const char* const ScriptFilter =
    "Dravik Script Files (*.dvk)|*.dvk|SQL Script Files (*.sql)|*.sql|Text Files (*.txt)|*.txt|"
    "Database Definition Files (*.ddf)|*.ddf|All Files (*.*)|*.*";
}

// Order matters here: the MDI area has to exist before createMenus(), whose Cascade and Tile items
// connect to it, and before the status bar, which is given the area.
TQuarloForm::TQuarloForm(QWidget* parent) : QMainWindow(parent)
{
    // Registered before anything else is built, so Instance() returns this window from here on.
    theMainWindow = this;
    setObjectName(QStringLiteral("QuarloForm"));
    setWindowTitle(QStringLiteral("Quarlo ++"));
    setWindowIcon(ProgramIcon());
    setFont(QFont(QStringLiteral("Tahoma"), 9));
    resize(790, 440);

    TargetDatabase.setObjectName(QStringLiteral("TargetDatabase"));
    // The connection is a member that the child windows created later share. It is named and set
    // to dirty-read isolation before any alias opens it.
    TargetDatabase.setIsolation(Connection::DirtyRead);

    // Defaults for the shared file dialog: a starting file name, the filter list above and
    // multiple selection. The handlers below change its title, folder and filter index before each
    // use.
    dlgOpenScript.fileName = QStringLiteral("RELOAD.SQL");
    dlgOpenScript.filter = QString::fromLatin1(ScriptFilter);
    dlgOpenScript.multiSelect = true;

    mdiArea_ = new QMdiArea(this);
    mdiArea_->setObjectName(QStringLiteral("ClientArea"));
    mdiArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(mdiArea_);

    createMenus();
    createToolBar();
    statusBar_ = new TMainStatusBar(this, mdiArea_, &TargetDatabase);
    PrepareWindow(this);
}

TQuarloForm::~TQuarloForm()
{
    // The children go first: they use TargetDatabase while they close.
    delete mdiArea_;
    // Deleting the area takes it out of the window's children, so Qt's own teardown does not
    // delete it again. The pointer is cleared as well.
    mdiArea_ = nullptr;
    if (theMainWindow == this)
        theMainWindow = nullptr;
}

TQuarloForm* TQuarloForm::Instance() { return theMainWindow; }

// Creates an action owned by the menu and gives it an object name. A shortcut is set only when one
// is passed, since an empty sequence would mean none anyway.
QAction* TQuarloForm::item(QMenu* menu, const char* name, const QString& text,
                           const QKeySequence& shortcut)
{
    auto* a = new QAction(text, menu);
    a->setObjectName(QString::fromLatin1(name));
    if (!shortcut.isEmpty())
        a->setShortcut(shortcut);
    menu->addAction(a);
    return a;
}

// Binds an action to a numbered command. On trigger the command goes to CommandTarget(), and any
// DbError or std::exception it raises is shown instead of being thrown out of the slot.
void TQuarloForm::routed(QAction* action, int code)
{
    connect(action, &QAction::triggered, this, [this, code] { guarded([this, code] { SendCommand(code); }); });
}

void TQuarloForm::createMenus()
{
    // Each top-level menu gets an object name as well as its visible title.
    auto menu = [this](const char* name, const QString& title) {
        QMenu* m = menuBar()->addMenu(title);
        m->setObjectName(QString::fromLatin1(name));
        return m;
    };

    mnService = menu("mnService", QStringLiteral("&Service"));
    mnPrintPreview = item(mnService, "mnPrintPreview", QStringLiteral("Print Pre&view"));
    mnPrint = item(mnService, "mnPrint", QStringLiteral("&Print"), QKeySequence(Qt::CTRL | Qt::Key_P));
    // Both print items stay in the menu but hidden. Qt does not fire the shortcut of an action
    // that is not visible, so Ctrl+P does nothing while they stay hidden.
    mnPrintPreview->setVisible(false);
    mnPrint->setVisible(false);
    mnExportText = item(mnService, "mnExportText", QStringLiteral("&Export to Text File"));
    mnExportTextData = item(mnService, "mnExportTextData", QStringLiteral("&Export to Text File (Data Only)"));
    mnExportSql = item(mnService, "mnExportSql", QStringLiteral("Export as SQL"));
    mnService->addSeparator();
    mnOpenTable = item(mnService, "mnOpenTable", QStringLiteral("Database &Table"), QKeySequence(Qt::Key_F5));
    mnSQLQuery = item(mnService, "mnSQLQuery", QStringLiteral("SQL &Query"), QKeySequence(Qt::Key_F6));
    mnService->addSeparator();
    mnSelectDb = item(mnService, "mnSelectDb", QStringLiteral("Select Database A&lias"), QKeySequence(Qt::Key_F7));
    mnReconnect = item(mnService, "mnReconnect", QStringLiteral("&Re-connect to database"));
    mnAliasManager = item(mnService, "mnAliasManager", QStringLiteral("Alias &Manager..."));
    mnService->addSeparator();
    mnImportData = item(mnService, "mnImportData", QStringLiteral("&Import Data"), QKeySequence(Qt::Key_F8));
    mnSynchronize = item(mnService, "mnSynchronize", QStringLiteral("S&ynchronize Table Field"));
    mnService->addSeparator();
    mnExit = item(mnService, "mnExit", QStringLiteral("E&xit"), QKeySequence(Qt::ALT | Qt::Key_F4));

    mnEdit = menu("mnEdit", QStringLiteral("&Edit"));
    mnCut = item(mnEdit, "mnCut", QStringLiteral("Cu&t"), QKeySequence(Qt::CTRL | Qt::Key_X));
    mnCopy = item(mnEdit, "mnCopy", QStringLiteral("&Copy"), QKeySequence(Qt::CTRL | Qt::Key_C));
    mnPaste = item(mnEdit, "mnPaste", QStringLiteral("&Paste"), QKeySequence(Qt::CTRL | Qt::Key_V));
    mnEdit->addSeparator();
    // These three items only show their keys in the text. No key sequence is set on them, so the
    // actions themselves do not react to those keys.
    mnDeleteAllRecords = item(mnEdit, "mnDeleteAllRecords", QStringLiteral("Delete All Records:  Shift+Ctrl+Del"));
    mnRepeatField = item(mnEdit, "mnRepeatField", QStringLiteral("Repeat Current Field Value:  Ctrl+B"));
    mnRepeatRecord = item(mnEdit, "mnRepeatRecord", QStringLiteral("Repeat Current Record:  Ctrl+N"));

    mnAction = menu("mnAction", QStringLiteral("&Action"));
    mnCommit = item(mnAction, "mnCommit", QStringLiteral("Send \"&Commit\" to Database"), QKeySequence(Qt::Key_F12));
    mnAction->addSeparator();
    mnExecute = item(mnAction, "mnExecute", QStringLiteral("&Execute"), QKeySequence(Qt::Key_F9));
    // The hidden Execute keeps its shortcut working: an action Qt hides
    // loses its shortcut, so this one is left out of the menu instead and
    // belongs to the window.
    mnExecuteHidden = new QAction(QStringLiteral("Execute"), mnAction);
    mnExecuteHidden->setObjectName(QStringLiteral("mnExecuteHidden"));
    mnExecuteHidden->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    addAction(mnExecuteHidden);
    mnExecuteOne = item(mnAction, "mnExecuteOne", QStringLiteral("Execute &One"), QKeySequence(Qt::Key_F10));
    mnExecuteFrom = item(mnAction, "mnExecuteFrom", QStringLiteral("Execute From Curso&r"), QKeySequence(Qt::Key_F11));
    mnExecuteSelect = item(mnAction, "mnExecuteSelect", QStringLiteral("Execute \"SELECT\" statement"),
                           QKeySequence(Qt::CTRL | Qt::Key_F9));
    mnAction->addSeparator();
    mnFilter = item(mnAction, "mnFilter", QStringLiteral("&Filter"), QKeySequence(Qt::Key_F3));
    mnApplyFilter = item(mnAction, "mnApplyFilter", QStringLiteral("&Apply Filter"), QKeySequence(Qt::CTRL | Qt::Key_F3));
    mnFilterByField = item(mnAction, "mnFilterByField", QStringLiteral("Filter by Selected Fiel&d"),
                           QKeySequence(Qt::ALT | Qt::Key_F3));
    mnClearFilter = item(mnAction, "mnClearFilter", QStringLiteral("C&lear Filter"), QKeySequence(Qt::SHIFT | Qt::Key_F3));
    mnAction->addSeparator();
    // Relate Tables and the two sort items describe a mouse gesture in their text and carry no
    // shortcut.
    mnRelateTables = item(mnAction, "mnRelateTables",
                          QStringLiteral("Relate Tables:   Alt + DblClick + Drag Master to Detail Field"));
    mnBreakLink = item(mnAction, "mnBreakLink", QStringLiteral("Break Table Relation"),
                       QKeySequence(Qt::SHIFT | Qt::ALT | Qt::Key_F3));
    mnAction->addSeparator();
    mnSortByField = item(mnAction, "mnSortByField", QStringLiteral("Sort Table by Field:  Ctrl + TitleClick"));
    mnSortByFields = item(mnAction, "mnSortByFields",
                          QStringLiteral("Sort Table by 2,3... Fields:  Ctrl + Alt + TitleClick"));

    mnTools = menu("mnTools", QStringLiteral("Too&ls"));
    mnColumnSum = item(mnTools, "mnColumnSum", QStringLiteral("&SUM of Column Values"), QKeySequence(Qt::CTRL | Qt::Key_U));
    mnTools->addSeparator();
    mnRunScripts = item(mnTools, "mnRunScripts", QStringLiteral("&Run SQL Script File(s)"));
    mnRerunScripts = item(mnTools, "mnRerunScripts", QStringLiteral("Повторно изпълнение на  SQL Script File(s)"),
                          QKeySequence(Qt::CTRL | Qt::Key_R));
    mnScriptLists = item(mnTools, "mnScriptLists", QStringLiteral("Изпълнение на списък скриптове"));
    mnTools->addSeparator();
    mnOpenScript = item(mnTools, "mnOpenScript", QStringLiteral("&Open SQL Script File"));
    mnConvertSybase = item(mnTools, "mnConvertSybase", QStringLiteral("Convert Sybase SQ&L Anywhere 5.x script"));
    mnTools->addSeparator();
    mnExportStructure = item(mnTools, "mnExportStructure", QStringLiteral("&Export Database Structure"));
    mnImportStructure = item(mnTools, "mnImportStructure", QStringLiteral("&Import Database Structure"));
    mnOpenStructure = item(mnTools, "mnOpenStructure", QStringLiteral("Open &Database Structure File"));

    mnOptions = menu("mnOptions", QStringLiteral("&Options"));
    mnSybase5 = item(mnOptions, "mnSybase5", QStringLiteral("&Sybase SQL Anywhere 5.x"));
    mnSybase5->setCheckable(true);
    // Checked by default. FormShow copies this state into the session state after a successful
    // start, and mnSybase5Click keeps the two in step after that.
    mnSybase5->setChecked(true);
    const QString sybaseHint = QStringLiteral("Turns the \"Sybase\" specific features on");
    mnSybase5->setStatusTip(sybaseHint);
    mnSybase5->setToolTip(sybaseHint);
    mnExportSetup = item(mnOptions, "mnExportSetup", QStringLiteral("Export Setup"));
    InstallLanguageMenu(mnOptions, this);

    mnWindow = menu("mnWindow", QStringLiteral("&Window"));
    mnClose = item(mnWindow, "mnClose", QStringLiteral("Close"), QKeySequence(Qt::Key_F4));
    mnCascade = item(mnWindow, "mnCascade", QStringLiteral("&Cascade"));
    mnTile = item(mnWindow, "mnTile", QStringLiteral("&Tile"));
    // The list of open windows is rebuilt every time the menu is about to open, so it matches the
    // frames that exist at that moment.
    connect(mnWindow, &QMenu::aboutToShow, this, &TQuarloForm::fillWindowMenu);
    AddTransformToWindowMenu(mnWindow);

    mnHelp = menu("mnHelp", QStringLiteral("&Help"));
    mnAbout = item(mnHelp, "mnAbout", QStringLiteral("&About"));

    // Each of these items only forwards its code, and the window that receives it decides what it
    // means. mnExecuteHidden sends the same code as mnExecute, so Ctrl+E and F9 do the same thing.
    routed(mnExportText, cmExportText);
    routed(mnExportTextData, cmExportTextData);
    routed(mnExportSql, cmExportSql);
    routed(mnCut, cmCut);
    routed(mnCopy, cmCopy);
    routed(mnPaste, cmPaste);
    routed(mnExecute, cmExecute);
    routed(mnExecuteHidden, cmExecute);
    routed(mnExecuteOne, cmExecuteOne);
    routed(mnExecuteFrom, cmExecuteFrom);
    routed(mnFilter, cmFilter);
    routed(mnApplyFilter, cmApplyFilter);
    routed(mnFilterByField, cmFilterByField);
    routed(mnClearFilter, cmClearFilter);
    routed(mnBreakLink, cmBreakLink);
    routed(mnColumnSum, cmColumnSum);

    connect(mnOpenTable, &QAction::triggered, this, &TQuarloForm::mnOpenTableClick);
    connect(mnSQLQuery, &QAction::triggered, this, &TQuarloForm::mnSQLQueryClick);
    connect(mnSelectDb, &QAction::triggered, this, &TQuarloForm::mnSelectDbClick);
    connect(mnReconnect, &QAction::triggered, this, &TQuarloForm::mnReconnectClick);
    connect(mnAliasManager, &QAction::triggered, this, &TQuarloForm::mnAliasManagerClick);
    connect(mnImportData, &QAction::triggered, this, &TQuarloForm::mnImportDataClick);
    connect(mnSynchronize, &QAction::triggered, this, &TQuarloForm::mnSynchronizeClick);
    // Exit goes through close(), so closeEvent asks its quit question and settles the children and
    // uncommitted work just as the window's close box does.
    connect(mnExit, &QAction::triggered, this, &QWidget::close);
    connect(mnCommit, &QAction::triggered, this, &TQuarloForm::mnCommitClick);
    connect(mnExecuteSelect, &QAction::triggered, this, &TQuarloForm::mnExecuteSelectClick);
    connect(mnRunScripts, &QAction::triggered, this, &TQuarloForm::mnRunScriptsClick);
    connect(mnRerunScripts, &QAction::triggered, this, &TQuarloForm::mnRerunScriptsClick);
    connect(mnScriptLists, &QAction::triggered, this, &TQuarloForm::mnScriptListsClick);
    connect(mnOpenScript, &QAction::triggered, this, &TQuarloForm::mnOpenScriptClick);
    connect(mnConvertSybase, &QAction::triggered, this, &TQuarloForm::mnConvertSybaseClick);
    connect(mnExportStructure, &QAction::triggered, this, &TQuarloForm::mnExportStructureClick);
    connect(mnImportStructure, &QAction::triggered, this, &TQuarloForm::mnImportStructureClick);
    connect(mnOpenStructure, &QAction::triggered, this, &TQuarloForm::mnOpenStructureClick);
    connect(mnSybase5, &QAction::triggered, this, &TQuarloForm::mnSybase5Click);
    connect(mnExportSetup, &QAction::triggered, this, &TQuarloForm::mnExportSetupClick);
    connect(mnClose, &QAction::triggered, this, &TQuarloForm::mnCloseClick);
    // Cascade and Tile act on the MDI area directly and need no command routing.
    connect(mnCascade, &QAction::triggered, mdiArea_, &QMdiArea::cascadeSubWindows);
    connect(mnTile, &QAction::triggered, mdiArea_, &QMdiArea::tileSubWindows);
    connect(mnAbout, &QAction::triggered, this, &TQuarloForm::mnAboutClick);
}

void TQuarloForm::createToolBar()
{
    MainToolBar = new QToolBar(this);
    MainToolBar->setObjectName(QStringLiteral("MainToolBar"));
    MainToolBar->setMovable(false);
    MainToolBar->setFloatable(false);
    // The toolbar is pinned at the top with a fixed height, and it cannot be moved, floated or
    // hidden from a context menu.
    MainToolBar->setFixedHeight(27);
    MainToolBar->setContextMenuPolicy(Qt::PreventContextMenu);
    addToolBar(Qt::TopToolBarArea, MainToolBar);

    // NoFocus keeps the keyboard focus in the child window. When a button sends a command,
    // CommandTarget() therefore still finds the control the user was working in.
    auto button = [this](const char* name, const QString& caption, const QString& hint = {}) {
        auto* b = new QToolButton(MainToolBar);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(caption);
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setFixedSize(100, 25);
        if (!hint.isEmpty()) {
            b->setToolTip(hint);
            b->setStatusTip(hint);
        }
        MainToolBar->addWidget(b);
        return b;
    };
    // SelectDatabase later replaces this caption with "DB: " followed by the connected database
    // name.
    btSelectDb = button("btSelectDb", QStringLiteral("DB"), QStringLiteral("Select Database Alias"));
    btOpenTable = button("btOpenTable", QStringLiteral("Table"));
    btSQLQuery = button("btSQLQuery", QStringLiteral("SQL Query"), QStringLiteral("Open SQL Query Window"));
    btDBStructure = button("btDBStructure", QStringLiteral("SQL Script"));
    btDataPump = button("btDataPump", QStringLiteral("Import Data"));
    btExecute = button("btExecute", QStringLiteral("Execute"), QStringLiteral("Execute (<F9>)"));
    btDDL = button("btDDL", QStringLiteral("DDL"));

    connect(btSelectDb, &QToolButton::clicked, this, &TQuarloForm::mnSelectDbClick);
    connect(btOpenTable, &QToolButton::clicked, this, &TQuarloForm::mnOpenTableClick);
    connect(btSQLQuery, &QToolButton::clicked, this, &TQuarloForm::mnSQLQueryClick);
    // The SQL Script button opens a structure file, the same as the menu item Open Database
    // Structure File.
    connect(btDBStructure, &QToolButton::clicked, this, &TQuarloForm::mnOpenStructureClick);
    connect(btDataPump, &QToolButton::clicked, this, &TQuarloForm::mnImportDataClick);
    // The Execute button sends cmExecute exactly as F9 does, through the same guard.
    connect(btExecute, &QToolButton::clicked, this, [this] { guarded([this] { SendCommand(cmExecute); }); });
    connect(btDDL, &QToolButton::clicked, this, &TQuarloForm::btDDLClick);
}

// Deletes the entries made last time, which are the separator and one action per frame. It then
// appends one checkable entry per frame in creation order and checks the current one.
void TQuarloForm::fillWindowMenu()
{
    // Deleting an action also removes it from the menu, so the fixed items above stay and only the
    // list is redone.
    qDeleteAll(windowListActions_);
    windowListActions_.clear();
    const QList<QMdiSubWindow*> windows = mdiArea_->subWindowList(QMdiArea::CreationOrder);
    // With no frames, not even the separator is added.
    if (windows.isEmpty())
        return;
    windowListActions_ << mnWindow->addSeparator();
    QMdiSubWindow* current = mdiArea_->currentSubWindow();
    int n = 0;
    for (QMdiSubWindow* w : windows) {
        ++n;
        QString caption = w->windowTitle();
        // Ampersands are doubled so that a title like "A&B" shows as written and does not turn B
        // into an accelerator.
        caption.replace('&', QStringLiteral("&&"));
        // The first nine entries get &1 to &9 as accelerators, and from the tenth on the title
        // stands alone. For example, the third window "Orders" shows as "&3 Orders".
        QAction* a = mnWindow->addAction(n < 10 ? QStringLiteral("&%1 %2").arg(n).arg(caption) : caption);
        a->setCheckable(true);
        a->setChecked(w == current);
        // Captured as QPointer, so choosing the entry of a frame deleted in the meantime does
        // nothing instead of using a freed pointer.
        connect(a, &QAction::triggered, this, [this, w = QPointer<QMdiSubWindow>(w)] {
            if (w)
                mdiArea_->setActiveSubWindow(w);
        });
        windowListActions_ << a;
    }
}

// Runs a handler and turns a DbError, or any other std::exception, into an error box. DbError is
// caught first so that its own message() is shown. Other exceptions show what(), read in the local
// 8-bit encoding, and anything else passes through.
void TQuarloForm::guarded(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const DbError& e) {
        MessageBox(e.message(), Msg(2), Mb::Ok | Mb::IconStop);
    } catch (const std::exception& e) {
        MessageBox(QString::fromLocal8Bit(e.what()), Msg(2), Mb::Ok | Mb::IconStop);
    }
}

// ---------------------------------------------------------------- routing

QWidget* TQuarloForm::CommandTarget() const
{
    // focusWidget() of a window is the control that has (or, when the window
    // is not active, will get) the focus, so routing does not depend on
    // which application is in front.
    QWidget* focused = focusWidget();
    // A focused control outside the MDI area is the target itself. A focus inside the area, on the
    // area itself or on the main window falls back to the current child's form widget, not to its
    // frame.
    if (focused && focused != this && focused != mdiArea_ && !mdiArea_->isAncestorOf(focused))
        return focused;
    QMdiSubWindow* child = mdiArea_->currentSubWindow();
    // Null when no child is open, and SendCommand then sends nothing.
    return child ? child->widget() : nullptr;
}

// Returns the target whether or not it accepted the command, or null when there was none.
QWidget* TQuarloForm::SendCommand(int code)
{
    QWidget* target = CommandTarget();
    if (target)
        DeliverCommand(target, code);
    return target;
}

namespace {

// Watches the window inside a child frame: when the window closes by itself
// (its own close(), not the frame's close box) the frame would stay as an
// empty window; it goes too, once the close is over.
class FrameFollower : public QObject {
public:
    // Parented to the frame, so the filter is deleted together with the frame.
    explicit FrameFollower(QMdiSubWindow* frame) : QObject(frame), frame_(frame) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Looked at once the close is over (and never while the frame is
        // going away itself: this filter goes with it).
        if (event->type() == QEvent::Hide)
            QTimer::singleShot(0, this, [frame = frame_] {
                // A minimized or shaded frame hides its window on purpose.
                if (frame && frame->isVisible() && !frame->isMinimized() && !frame->isShaded()
                    && (!frame->widget() || frame->widget()->isHidden())) {
                    // Hidden first so it leaves the screen at once, then destroyed by deleteLater
                    // once control is back in the event loop. WA_DeleteOnClose plays no part here,
                    // because no close happened on the frame.
                    frame->hide();
                    frame->deleteLater();
                }
            });
        // Returning false lets the Hide event reach the window unchanged.
        return false;
    }

private:
    // A guarded pointer, so the queued check finds null if the frame is gone by the time it runs.
    QPointer<QMdiSubWindow> frame_;
};

}

// A form inside a QMdiSubWindow closes through its frame, so frame and form close together. A
// widget without such a frame closes by itself, and a null form is ignored.
void CloseChildWindow(QWidget* form)
{
    if (!form)
        return;
    if (auto* frame = qobject_cast<QMdiSubWindow*>(form->parentWidget()))
        frame->close();
    else
        form->close();
}

QMdiSubWindow* TQuarloForm::AddChild(QWidget* form)
{
    QMdiSubWindow* sub = mdiArea_->addSubWindow(form);
    // WA_DeleteOnClose is set on both: closing the frame frees the frame and its form, and a form
    // that closes on its own frees itself while FrameFollower removes the empty frame.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    form->setAttribute(Qt::WA_DeleteOnClose);
    // A window that closes by itself takes its frame along.
    form->installEventFilter(new FrameFollower(sub));
    InstallTransformItem(sub);
    sub->show();
    ApplyViewToFrame(form, sub);
    // The new child becomes the active one, so it is the CommandTarget() for the next command.
    mdiArea_->setActiveSubWindow(sub);
    return sub;
}

// Returns the form widgets, not their frames, in creation order, and callers cast them to find the
// table windows.
QList<QWidget*> TQuarloForm::ChildForms() const
{
    QList<QWidget*> forms;
    // A closed window may wait for its deletion a little; it is gone already.
    for (QMdiSubWindow* w : mdiArea_->subWindowList(QMdiArea::CreationOrder))
        if (w->widget() && !w->isHidden())
            forms << w->widget();
    return forms;
}

bool TQuarloForm::closeAllChildren()
{
    bool allClosed = true;
    QList<QMdiSubWindow*> windows = mdiArea_->subWindowList(QMdiArea::CreationOrder);
    // Closes the windows newest first. A window that refuses, with close() returning false, stays
    // open and makes the result false, but the remaining windows are still asked. Hidden frames
    // are skipped, because they are already closed and only wait for deletion.
    for (auto it = windows.crbegin(); it != windows.crend(); ++it)
        if (!(*it)->isHidden() && !(*it)->close())
            allClosed = false;
    return allClosed;
}

// ------------------------------------------------------- alias selection

bool TQuarloForm::runSelectDbForm(TSelectDbForm& form)
{
    // When SelectDbHook is set, it replaces the modal dialog and returns whether a choice was
    // accepted.
    if (SelectDbHook)
        return SelectDbHook(form);
    return form.exec() == QDialog::Accepted;
}

void TQuarloForm::SelectDatabase()
{
    // Compared with the name at the end to tell whether the connection changed. That result
    // decides whether children close and whether AfterAliasSwitch runs.
    const QString oldName = TargetDatabase.databaseName();
    {
        // The dialog exists only inside this block, so it is gone before the caption update and
        // AfterAliasSwitch.
        TSelectDbForm form(this);
        QString chosen;
        bool accepted = false;
        SessionState& state = State();
        // A command-line alias is taken once, without showing the dialog. The flag is cleared
        // below in either branch, so every later call shows the dialog.
        if (state.CommandLineAliasPending && !CommandLineAlias.isEmpty()) {
            chosen = CommandLineAlias;
            accepted = true;
        } else {
            offerFirstAlias(form);
            if (runSelectDbForm(form)) {
                chosen = form.GetAliasName();
                accepted = true;
            }
        }
        state.CommandLineAliasPending = false;
        // Alias names are the same whatever their case: the connection takes
        // the name as the alias defines it, and the alias connected already
        // is no switch.
        AliasDef defined;
        // For example, a chosen "demo" becomes "DEMO" when the alias is defined that way, so a
        // connection already on DEMO is not switched again. A name that is not found is kept as
        // given.
        if (accepted && DbSession::instance().findAlias(chosen, &defined))
            chosen = defined.name;

        // The switch needs all four conditions to hold: an accepted choice, a name different from
        // the current one, every table window able to post its typed cell, and pending work
        // committed, rolled back or absent. If any one fails, the old connection stays untouched.
        if (accepted && chosen != oldName && PostChildEdits() && SettlePendingChanges(TargetDatabase)) {
            // The new alias is connected before the old connection goes: a
            // refused login is shown and the old connection, with the rows
            // its windows show, stays as it was. Without an old connection
            // (at start) nothing is left and the start ends quietly.
            try {
                TargetDatabase.switchTo(chosen);
            } catch (const DbError& e) {
                if (oldName.isEmpty()) {
                    // Clearing both names leaves databaseName() empty, and FormShow takes that as
                    // no database and closes the program. The failed login is not shown on this
                    // path.
                    TargetDatabase.close();
                    TargetDatabase.setDatabaseName(QString());
                    TargetDatabase.setAliasName(QString());
                } else {
                    MessageBox(e.message(), Msg(2), Mb::Ok | Mb::IconStop);
                }
            }
        }
        // The name is compared, not the switch call, so children close only when the connection
        // really changed. The result of closeAllChildren is not checked here.
        if (TargetDatabase.databaseName() != oldName)
            closeAllChildren();
    }
    // The caption shows the name the connection ended up with, which is the old one after a
    // refused switch.
    btSelectDb->setText(QStringLiteral("DB: ") + TargetDatabase.databaseName());
    // Setup runs only for a real change, so picking the current alias again repeats nothing.
    if (TargetDatabase.databaseName() != oldName)
        AfterAliasSwitch();
}

// Acts only when the dialog's list is empty. Choice 0 creates the DEMO alias, choice 1 opens the
// alias manager, and any other answer returns without touching the dialog.
void TQuarloForm::offerFirstAlias(TSelectDbForm& form)
{
    if (form.cbDbList->count() > 0)
        return;
    const int choice = AskChoice(
        QStringLiteral("No database alias is defined yet.\r\r"
                       "DEMO creates a small sample database to look around in; the alias manager "
                       "defines aliases of your own SQLite files, PostgreSQL servers and ODBC data sources."),
        QStringLiteral("Quarlo"),
        {QStringLiteral("Create &DEMO"), QStringLiteral("&Alias Manager..."), QStringLiteral(" &Cancel")}, 0);
    if (choice == 0) {
        if (!Aliases::addDemoAlias())
            MessageBox(QStringLiteral("The alias DEMO could not be created in %1.").arg(Paths::aliasFile()),
                       Msg(2), Mb::Ok | Mb::IconStop);
    } else if (choice == 1) {
        TAliasManagerForm manager(this);
        manager.exec();
    } else {
        return;
    }
    // After either choice the list is reloaded from the aliases, since the DEMO alias or the
    // manager may have added entries.
    form.btnRefreshClick();
    // If nothing is selected yet, the first entry is selected, so OK goes straight to it. For
    // example, after DEMO is created as the only alias, it comes up chosen.
    if (form.GetAliasName().isEmpty() && form.cbDbList->count() > 0) {
        form.cbDbList->setCurrentRow(0);
        form.cbDbList->item(0)->setSelected(true);
    }
}

void TQuarloForm::mnSelectDbClick()
{
    guarded([this] { SelectDatabase(); });
}

void TQuarloForm::mnAliasManagerClick()
{
    // The manager writes its changes itself, and nothing here reconnects: the connection stays on
    // the alias it already opened.
    TAliasManagerForm manager(this);
    manager.exec();
}

// Asks each open table window, in creation order, to post the cell being edited. It stops at the
// first refusal, so later windows are not asked.
bool TQuarloForm::PostChildEdits()
{
    for (QWidget* form : ChildForms())
        if (auto* table = qobject_cast<TDbTableForm*>(form))
            if (!table->PostPendingEdit())
                return false; // shown; the cell keeps what was typed
    return true;
}

void TQuarloForm::mnReconnectClick()
{
    // A typed cell becomes part of the transaction first, so the question
    // about uncommitted work covers it too.
    if (!PostChildEdits() || !SettlePendingChanges(TargetDatabase))
        return;
    // The windows' data closes with the connection; each opens it again
    // at the record it was on, masters before the tables that follow them.
    QList<QPair<QPointer<TDbTableForm>, TDbTableForm::DataMark>> pending;
    // Marks are taken before the close, while each window's data is still open.
    for (QWidget* form : ChildForms())
        if (auto* table = qobject_cast<TDbTableForm*>(form))
            pending.append({table, table->MarkData()});
    try {
        // Closes and reopens on the same alias. A failed open is shown and returns, so no window's
        // data is reopened and the marks are dropped.
        TargetDatabase.close();
        TargetDatabase.open();
    } catch (const DbError& e) {
        MessageBox(e.message(), Msg(2), Mb::Ok | Mb::IconStop);
        return;
    }
    // True when the window's master dataset belongs to another window still waiting in the list. A
    // window without a master never waits.
    auto waitsForMaster = [&pending](const TDbTableForm* window) {
        const Dataset* master = window->tblData->masterSource();
        if (!master)
            return false;
        for (const auto& [other, mark] : pending)
            if (other && other != window && other->DataSet == master)
                return true;
        return false;
    };
    // Each pass removes one entry, so the loop ends after as many passes as there were windows.
    // For example, with [B, A] where B is a detail of A, B waits and A reopens first, then B.
    while (!pending.isEmpty()) {
        // A detail follows its master: the master opens first. A circle
        // (which relations refuse) would leave the rest to open in order.
        auto next = std::find_if(pending.begin(), pending.end(),
                                 [&](const auto& p) { return !p.first || !waitsForMaster(p.first); });
        // No entry is free to go only in a circle, and then the first entry goes so the loop still
        // ends.
        if (next == pending.end())
            next = pending.begin();
        // Copied out before erase, because erase invalidates the element the iterator points at.
        const auto [window, mark] = *next;
        pending.erase(next);
        // A window closed in the meantime leaves a null pointer and is simply dropped.
        if (window)
            window->ReopenData(mark);
    }
}

// Runs the setup for a newly connected database. After a failed first login the name is empty and
// nothing runs.
void TQuarloForm::AfterAliasSwitch()
{
    if (!TargetDatabase.databaseName().isEmpty())
        ConnectionSetup(TargetDatabase);
}

// --------------------------------------------------------- start and end

void TQuarloForm::showEvent(QShowEvent* event)
{
    // The base handler runs first. spontaneous() is true for shows the window system sends itself,
    // such as a restore from minimized, so only a show the program asked for can schedule
    // FormShow.
    QMainWindow::showEvent(event);
    // The first show connects; it runs once the window is on the screen, so
    // the alias dialog has its frame behind it and a failure can close it.
    if (!firstShowDone_ && !event->spontaneous())
        QTimer::singleShot(0, this, &TQuarloForm::FormShow);
}

void TQuarloForm::FormShow()
{
    // firstShowDone_ makes the start run once, even when more than one show was queued before it
    // ran.
    if (firstShowDone_)
        return;
    firstShowDone_ = true;
    // While starting_ is set, closeEvent accepts without the quit question. It stays set on the
    // failure path, because the window is closing anyway.
    starting_ = true;
    bool failed = false;
    try {
        SelectDatabase();
    } catch (const std::exception&) {
        failed = true;
    }
    if (failed || TargetDatabase.databaseName().isEmpty()) {
        // Without a database there is nothing to work on; Starting keeps
        // the quit question away.
        close();
        return;
    }
    // The session state takes the menu's check mark only once a database is connected.
    State().Sybase5Mode = mnSybase5->isChecked();
    OpenSessionLog();
    showMaximized();
    starting_ = false;
}

// Each run of the program starts a fresh session log.
void TQuarloForm::OpenSessionLog()
{
    // The old file is removed before the name is stored and the log is opened, so the log holds
    // this run only.
    QFile::remove(Paths::logFile());
    State().LogFileName = Paths::logFile();
    OpenLog();
}

void TQuarloForm::closeEvent(QCloseEvent* event)
{
    // During the start the window closes without any question or settling, as no child is open
    // yet.
    if (starting_) {
        event->accept();
        return;
    }
    // Any answer other than Yes keeps the program running.
    if (MessageBox(Msg(Msgs::QuitProgram), Msg(Msgs::CaptionConfirmation),
                   Mb::YesNo | Mb::IconQuestion) != Mb::IdYes) {
        event->ignore();
        return;
    }
    // The child windows close first, so they can settle their own work (a
    // window may refuse, which keeps the program running).
    if (!closeAllChildren() || !SettlePendingChanges(TargetDatabase)) {
        event->ignore();
        return;
    }
    event->accept();
}

// ---------------------------------------------------------------- actions

void TQuarloForm::SendCommit()
{
    // The flag is cleared first so that it reports this commit alone. The global ::SendCommit, not
    // this member, does the work.
    State().LastSqlFailed = 0;
    ::SendCommit();
    // With ContinueOnSqlError on, a failed commit has been shown and returns.
    if (!State().LastSqlFailed)
        ShowStatusMessage(QStringLiteral("Committed"));
}

void TQuarloForm::mnCommitClick()
{
    guarded([this] { SendCommit(); });
}

void TQuarloForm::mnExecuteSelectClick()
{
    guarded([this] {
        // The flag holds exactly while the command runs, whatever the
        // target does.
        struct Reset {
            // Resetting in a destructor clears the flag even when SendCommand throws and guarded()
            // catches the exception.
            ~Reset() { State().ExecuteSelectAsStatement = false; }
        } reset;
        State().ExecuteSelectAsStatement = true;
        SendCommand(cmExecute);
    });
}

void TQuarloForm::mnSybase5Click()
{
    // The check mark is already toggled when triggered fires, so isChecked() is the new state. An
    // open Import Data window is then sent cmDbOptionChange.
    State().Sybase5Mode = mnSybase5->isChecked();
    if (ImportForm)
        guarded([this] { DeliverCommand(ImportForm, cmDbOptionChange); });
}

void TQuarloForm::mnConvertSybaseClick()
{
    // Does nothing when no Import Data window is open.
    if (ImportForm)
        guarded([this] { DeliverCommand(ImportForm, cmDbOptionChange); });
}

void TQuarloForm::mnOpenStructureClick()
{
    // The dialog is shared with the script and structure commands, and the folder is cleared
    // before each use.
    dlgOpenScript.title = QStringLiteral("Open");
    dlgOpenScript.initialDir.clear();
    const FileDialogResult result = ChooseFiles(dlgOpenScript);
    if (!result.accepted || result.files.isEmpty())
        return;
    // The first chosen file and the filter are kept as the next defaults. All chosen files replace
    // OpenScriptFiles, which Ctrl+R runs again, yet only the first file is opened.
    dlgOpenScript.fileName = result.files.first();
    dlgOpenScript.filterIndex = result.filterIndex;
    OpenScriptFiles = result.files;
    OpenStructureWindow(result.files.first());
}

void TQuarloForm::OpenStructureWindow(const QString& fileName)
{
    // One structure window: a second file does not replace the first.
    if (!StructureForm) {
        auto* form = new TSQLScriptForm(&TargetDatabase);
        StructureForm = form;
        AddChild(form);
        // The file is loaded after AddChild, so the window already sits in its frame when it
        // loads.
        form->LoadFile(fileName);
        return;
    }
    // An existing window is restored from minimized or maximized and made active.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(StructureForm->parentWidget())) {
        sub->showNormal();
        mdiArea_->setActiveSubWindow(sub);
    } else {
        StructureForm->show();
        StructureForm->raise();
    }
}

void TQuarloForm::mnCloseClick()
{
    QWidget* target = CommandTarget();
    if (!target)
        return;
    // A form in an MDI frame closes through the frame, and a separate top-level window closes
    // itself. The main window and plain controls outside the MDI area are left open.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(target->parentWidget()))
        sub->close();
    else if (target->isWindow() && target != this)
        target->close();
}

void TQuarloForm::mnAboutClick()
{
    TAboutBox box(this);
    box.exec();
}

void TQuarloForm::mnOpenTableClick()
{
    // Each click opens a new table window on the shared connection. An exception from its
    // construction is shown by guarded().
    guarded([this] { AddChild(new TDbTableForm(&TargetDatabase)); });
}

void TQuarloForm::mnSQLQueryClick()
{
    // The query window is created without being handed the connection.
    guarded([this] { AddChild(new TSqlQueryForm); });
}
void TQuarloForm::mnImportDataClick()
{
    guarded([this] { ShowImportForm(); });
}

TTableMoveForm* TQuarloForm::ShowImportForm()
{
    // One Import Data window: asking again brings the open one forward.
    if (auto* form = qobject_cast<TTableMoveForm*>(ImportForm.data())) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget())) {
            sub->showNormal();
            mdiArea_->setActiveSubWindow(sub);
        } else {
            form->show();
            form->raise();
        }
        return form;
    }
    auto* form = new TTableMoveForm(&TargetDatabase);
    ImportForm = form;
    AddChild(form);
    return form;
}
void TQuarloForm::mnSynchronizeClick()
{
    // Each click opens a new synchronize window on the shared connection.
    guarded([this] { AddChild(new TSynhroFieldForm(&TargetDatabase)); });
}
void TQuarloForm::mnRunScriptsClick()
{
    // The last file name and folder are cleared so the dialog opens fresh with filter 2
    // preselected. The chosen files replace OpenScriptFiles before they run.
    dlgOpenScript.filterIndex = 2;
    dlgOpenScript.title = QStringLiteral("Run Sybase SQL Script");
    dlgOpenScript.fileName.clear();
    dlgOpenScript.initialDir.clear();
    const FileDialogResult result = ChooseFiles(dlgOpenScript);
    if (!result.accepted || result.files.isEmpty())
        return;
    dlgOpenScript.filterIndex = result.filterIndex;
    OpenScriptFiles = result.files;
    guarded([this] {
        RunScriptFilesInWindow(this, this, OpenScriptFiles, RunQuestionMainWindow());
    });
}

// Runs again whatever the shared dialog chose last, without showing it.
void TQuarloForm::mnRerunScriptsClick()
{
    // With nothing chosen yet, Ctrl+R falls back to asking for files.
    if (OpenScriptFiles.isEmpty()) {
        mnRunScriptsClick();
        return;
    }
    guarded([this] {
        RunScriptFilesInWindow(this, this, OpenScriptFiles, RunQuestionMainWindow());
    });
}
void TQuarloForm::mnScriptListsClick()
{
    // Whatever Create returns is put into a frame like any other child.
    guarded([this] { AddChild(TScriptListForm::Create(this)); });
}
void TQuarloForm::mnOpenScriptClick()
{
    guarded([this] {
        // Goes through the Import Data window, which is opened or brought forward, and starts its
        // list loading with that window's own dialog on filter 1.
        TTableMoveForm* form = ShowImportForm();
        form->dlgOpenScript.filterIndex = 1;
        form->dlgOpenScript.initialDir.clear(); // LastFolder
        form->btLoadListClick();
    });
}
void TQuarloForm::mnExportStructureClick()
{
    // Both structure commands get the shared file dialog and the connected database's name.
    guarded([this] { ExportStructureCommand(dlgOpenScript, TargetDatabase.databaseName()); });
}
void TQuarloForm::mnImportStructureClick()
{
    guarded([this] { ImportStructureCommand(dlgOpenScript, TargetDatabase.databaseName()); });
}
void TQuarloForm::mnExportSetupClick() { TExportSetupForm::Execute(this); }
void TQuarloForm::btDDLClick()
{
    // Each click opens a new DDL window on the shared connection.
    guarded([this] { AddChild(new TDDLForm(&TargetDatabase)); });
}
