/*
 * Imports data into the tables of the target connection. A run either copies a table from another
 * alias, reads a text file, or executes the Dravik script typed in the edit box. Showing the form
 * fills the alias and destination lists. Leaving the alias box loads that alias's tables, and
 * leaving the table box preselects the destination with the same name. Execute, started by the
 * hidden button or by command events that store runMode_, picks the path: with an empty script it
 * runs a text import or ExecMove from the boxes, and otherwise it runs the script. State kept
 * between calls includes rememberedAlias_, runMode_, scriptFileName_ and the open-script dialog
 * settings.
 */
#include "TableMoveUnit.h"

#include "ImportUnit.h"

#include "app/Commands.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/DbSession.h"
#include "lang/TranslateUnit.h"
#include "scripts/ScriptRunner.h"
#include "session/SessionState.h"
#include "session/ZelUtil.h"
#include "text/CodePage.h"
#include "text/FileWrite.h"
#include "lang/Messages.h"
#include "lang/LangUnit.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QTabWidget>
#include <QTextBlock>
#include <QVBoxLayout>
#include <optional>

// A pseudo-alias added to the alias list. Choosing it makes the table box an editable file path
// and sends Execute to the text import.
const QString TTableMoveForm::TextFileEntry = QStringLiteral("<Text File>");

namespace {

// A group delimiter choice that means an empty group delimiter; runTextImport turns it into an
// empty string.
const QString kEmptyLine = QStringLiteral("<Empty line>");
const QString kTabEntry = QStringLiteral("<Tab>");

// Sorts a copy without regard to case, so the lists read in alphabetical order.
QStringList sorted(QStringList list)
{
    list.sort(Qt::CaseInsensitive);
    return list;
}

QLabel* label(QWidget* parent, const char* name, const QString& text, QWidget* buddy)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setBuddy(buddy);
    return l;
}

// Names the widget and hands it back, so it can be created and named in one expression.
template <class W> W* named(W* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

}

// sourceDatabase_ is this form's own connection, used to read aliases other than the target's
// database.
TTableMoveForm::TTableMoveForm(Connection* target, QWidget* parent)
    : QWidget(parent), target_(target), sourceDatabase_(std::make_unique<Connection>())
{
    setObjectName(QStringLiteral("TableMoveForm"));
    setWindowTitle(QStringLiteral("Import Data"));
    setMinimumSize(600, 336);
    resize(640, 420);
    // The session is opened here because FillLists and the table lookups go through it.
    if (!DbSession::instance().isOpen())
        DbSession::instance().open();
    dlgOpenScript.fileName = QStringLiteral("TblMove.dvk");
    dlgOpenScript.filter = Msg(Msgs::FilterMoveScripts);
    dlgOpenScript.filterIndex = 1;
    buildControls();
    buildShortcuts();
    PrepareWindow(this);
}

TTableMoveForm::~TTableMoveForm() = default;

// Builds the source and destination groups, the Options and Text Options tabs, the script editor
// with its buttons, and the two run check boxes. It then installs the event filters and connects
// the signals.
void TTableMoveForm::buildControls()
{
    gbSource = named(new QGroupBox(QStringLiteral(" Source "), this), "gbSource");
    cmbxSourceAlias = named(new QComboBox(gbSource), "cmbxSourceAlias");
    cmbxSourceTable = named(new QComboBox(gbSource), "cmbxSourceTable");
    edWhere = named(new QLineEdit(gbSource), "edWhere");
    lbSourceAlias = label(gbSource, "lbSourceAlias", QStringLiteral("Al&ias"), cmbxSourceAlias);
    lbSourceTable = label(gbSource, "lbSourceTable", QStringLiteral("&Table/File"), cmbxSourceTable);
    lbWhere = label(gbSource, "lbWhere", QStringLiteral("W&here"), edWhere);
    cmbxSourceTable->setInsertPolicy(QComboBox::NoInsert);
    auto* source = new QGridLayout(gbSource);
    source->addWidget(lbSourceAlias, 0, 0);
    source->addWidget(cmbxSourceAlias, 0, 1);
    source->addWidget(lbSourceTable, 1, 0);
    source->addWidget(cmbxSourceTable, 1, 1);
    source->addWidget(lbWhere, 2, 0);
    source->addWidget(edWhere, 2, 1);
    source->setColumnStretch(1, 1);

    gbDestination = named(new QGroupBox(QStringLiteral(" Destination Table "), this), "gbDestination");
    cmbxDestTable = named(new QComboBox(gbDestination), "cmbxDestTable");
    cmbxDestTable->setMaxVisibleItems(20);
    lbDestTable = label(gbDestination, "lbDestTable", QStringLiteral("&Name"), cmbxDestTable);
    auto* destination = new QGridLayout(gbDestination);
    destination->addWidget(lbDestTable, 0, 0);
    destination->addWidget(cmbxDestTable, 0, 1);
    destination->setColumnStretch(1, 1);
    destination->setRowStretch(1, 1);

    pcOptions = named(new QTabWidget(this), "pcOptions");
    auto* options = named(new QWidget(pcOptions), "tsOptions");
    cmbxMode = named(new QComboBox(options), "cmbxMode");
    cmbxMode->addItem(QStringLiteral("Append"));
    // A count of 0 means every record, as the label says.
    edtRecCount = named(new QLineEdit(QStringLiteral("0"), options), "edtRecCount");
    // Digits only: a letter typed there is refused.
    edtRecCount->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edtRecCount));
    cbDelTblFirst = named(new QCheckBox(QStringLiteral("&Delete table contents first"), options), "cbDelTblFirst");
    cbDelTblFirst->setChecked(true);
    lbMode = label(options, "lbMode", QStringLiteral("Import &Mode"), cmbxMode);
    lbRecCount = label(options, "lbRecCount", QStringLiteral("&Record Count (Leave 0 for all)"), edtRecCount);
    auto* optionsGrid = new QGridLayout(options);
    optionsGrid->addWidget(lbMode, 0, 0);
    optionsGrid->addWidget(cmbxMode, 0, 1);
    optionsGrid->addWidget(lbRecCount, 1, 0);
    optionsGrid->addWidget(edtRecCount, 1, 1);
    optionsGrid->addWidget(cbDelTblFirst, 2, 0, 1, 2);
    optionsGrid->setRowStretch(3, 1);
    pcOptions->addTab(options, QStringLiteral("Options"));

    auto* textOptions = named(new QWidget(pcOptions), "tsTextOptions");
    cmbxTxtDelimiter = named(new QComboBox(textOptions), "cmbxTxtDelimiter");
    cmbxTxtDelimiter->setEditable(true);
    cmbxTxtDelimiter->addItems({kTabEntry, QStringLiteral("|"), QStringLiteral(";"), QStringLiteral(","),
                                QStringLiteral(":")});
    lbTxtDelimiter = label(textOptions, "lbTxtDelimiter", QStringLiteral("Column del&imiter"), cmbxTxtDelimiter);
    gbFileLayout = named(new QGroupBox(QStringLiteral("File Layout"), textOptions), "gbFileLayout");
    rbTableLayout = named(new QRadioButton(QStringLiteral("Table Layout"), gbFileLayout), "rbTableLayout");
    rbGroupLayout = named(new QRadioButton(QStringLiteral("Group Layout"), gbFileLayout), "rbGroupLayout");
    rbTableLayout->setChecked(true);
    auto* layoutBox = new QVBoxLayout(gbFileLayout);
    layoutBox->addWidget(rbTableLayout);
    layoutBox->addWidget(rbGroupLayout);
    cmbxGrpDelimiter = named(new QComboBox(textOptions), "cmbxGrpDelimiter");
    cmbxGrpDelimiter->setEditable(true);
    cmbxGrpDelimiter->addItems({kEmptyLine, QStringLiteral("--")});
    lbGrpDelimiter = label(textOptions, "lbGrpDelimiter", QStringLiteral("&Group delimiter"), cmbxGrpDelimiter);
    auto* textGrid = new QGridLayout(textOptions);
    textGrid->addWidget(lbTxtDelimiter, 0, 0);
    textGrid->addWidget(cmbxTxtDelimiter, 0, 1);
    textGrid->addWidget(gbFileLayout, 1, 0, 1, 2);
    textGrid->addWidget(lbGrpDelimiter, 2, 0);
    textGrid->addWidget(cmbxGrpDelimiter, 2, 1);
    textGrid->setRowStretch(3, 1);
    pcOptions->addTab(textOptions, QStringLiteral("Text Options"));
    // The group delimiter matters only for the group layout, so it is hidden until LayoutChanged
    // shows it.
    lbGrpDelimiter->setVisible(false);
    cmbxGrpDelimiter->setVisible(false);

    edList = named(new QPlainTextEdit(this), "edList");
    edList->setLineWrapMode(QPlainTextEdit::NoWrap);
    edList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont mono(QStringLiteral("Monospace"));
    mono.setStyleHint(QFont::TypeWriter);
    edList->setFont(mono);
    lbTableList = label(this, "lbTableList", QStringLiteral(" Dra&vik Script "), edList);
    lbFileName = named(new QLabel(QStringLiteral("..."), this), "lbFileName");
    lbFileName->setTextFormat(Qt::PlainText);
    btLoadList = named(new QPushButton(QStringLiteral("Load"), this), "btLoadList");
    btLoadList->setToolTip(QStringLiteral("Load Dravik script from file (<Ctrl+O>)"));
    btSaveList = named(new QPushButton(QStringLiteral("Save"), this), "btSaveList");
    btSaveList->setToolTip(QStringLiteral("Save the Dravik script to file (<Ctrl+S>)"));
    btClearList = named(new QPushButton(QStringLiteral("Clear"), this), "btClearList");
    btClearList->setToolTip(QStringLiteral("Clear the Dravik script (<Ctrl+Shift+Del>)"));
    btExecute = named(new QPushButton(QStringLiteral("Execute"), this), "btExecute");
    btExecute->setToolTip(QStringLiteral("Execute (<F9>)"));
    // The button stays hidden. Runs normally arrive as command events in event(), and a click on
    // the button would run the whole script.
    btExecute->setVisible(false);
    cbShowMessages = named(new QCheckBox(QStringLiteral("Show E&xceptions"), this), "cbShowMessages");
    cbShowMessages->setChecked(true);
    cbInTransaction = named(new QCheckBox(QStringLiteral("Execute in Transaction"), this), "cbInTransaction");
    cbInTransaction->setChecked(true);

    auto* top = new QHBoxLayout;
    top->addWidget(gbSource, 3);
    auto* right = new QVBoxLayout;
    right->addWidget(gbDestination);
    right->addWidget(pcOptions);
    top->addLayout(right, 2);
    auto* scriptBar = new QHBoxLayout;
    scriptBar->addWidget(lbTableList);
    scriptBar->addWidget(lbFileName, 1);
    scriptBar->addWidget(btLoadList);
    scriptBar->addWidget(btSaveList);
    scriptBar->addWidget(btClearList);
    scriptBar->addWidget(btExecute);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(cbShowMessages);
    bottom->addWidget(cbInTransaction);
    bottom->addStretch();
    auto* main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addLayout(scriptBar);
    main->addWidget(edList, 1);
    main->addLayout(bottom);

    // eventFilter turns focus-out on the two combo boxes into their exit handlers, and catches the
    // double-click, Ctrl+F and Ctrl+Del keys.
    cmbxSourceAlias->installEventFilter(this);
    cmbxSourceTable->installEventFilter(this);
    edList->installEventFilter(this);
    // Picking an alias from the list loads its tables at once. rememberedAlias_ stops the later
    // focus-out from loading them again.
    connect(cmbxSourceAlias, &QComboBox::activated, this, [this] { cmbxSourceAliasExit(); });
    // The two radio buttons share one group, so rbTableLayout toggles whenever either one is
    // chosen, and one connection covers both.
    connect(rbTableLayout, &QRadioButton::toggled, this, [this] { LayoutChanged(); });
    connect(btLoadList, &QPushButton::clicked, this, &TTableMoveForm::btLoadListClick);
    connect(btSaveList, &QPushButton::clicked, this, &TTableMoveForm::btSaveListClick);
    connect(btClearList, &QPushButton::clicked, this, &TTableMoveForm::btClearListClick);
    // Mode 0 is neither cmExecuteOne nor cmExecuteFrom, so btExecuteClick runs the whole script.
    connect(btExecute, &QPushButton::clicked, this, [this] {
        runMode_ = 0;
        btExecuteClick();
    });
}

void TTableMoveForm::buildShortcuts()
{
    // The shortcuts work only while focus is inside this form, so they do not clash with other
    // windows' Ctrl+O and Ctrl+S.
    auto shortcut = [this](const QKeySequence& keys, void (TTableMoveForm::*slot)()) {
        auto* s = new QShortcut(keys, this);
        s->setContext(Qt::WidgetWithChildrenShortcut);
        connect(s, &QShortcut::activated, this, slot);
    };
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_O), &TTableMoveForm::btLoadListClick);
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_S), &TTableMoveForm::btSaveListClick);
    shortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Delete), &TTableMoveForm::btClearListClick);
}

// Adds TextFileEntry to the session's aliases and sorts the list. Nothing is preselected, and
// rememberedAlias_ is cleared so the next alias exit loads tables even for the same name. If
// listing the destination tables fails, a warning is shown and that list stays empty.
void TTableMoveForm::FillLists()
{
    QStringList aliases = DbSession::instance().aliasNames();
    aliases << TextFileEntry;
    cmbxSourceAlias->clear();
    cmbxSourceAlias->addItems(sorted(aliases));
    cmbxSourceAlias->setCurrentIndex(-1);
    rememberedAlias_.clear();
    cmbxDestTable->clear();
    if (target_ && target_->connected()) {
        try {
            cmbxDestTable->addItems(sorted(DbSession::instance().tableNames(*target_, false)));
        } catch (const DbError& e) {
            MessageBox(e.message(), Msg(2), Mb::IconExclamation);
        }
    }
    cmbxDestTable->setCurrentIndex(-1);
    cmbxMode->setCurrentIndex(0);
    listsFilled_ = true;
}

// Spontaneous show events, which come from the window system, do not refill the lists. Only a show
// requested by the program resets the choices.
void TTableMoveForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    FillLists();
    cmbxSourceAlias->setFocus();
}

// Matches without regard to case, so "orders" selects "ORDERS". With no match the index is -1,
// which clears the destination.
void TTableMoveForm::selectDestination(const QString& table)
{
    int found = -1;
    for (int i = 0; i < cmbxDestTable->count(); ++i) {
        if (cmbxDestTable->itemText(i).compare(table, Qt::CaseInsensitive) == 0) {
            found = i;
            break;
        }
    }
    cmbxDestTable->setCurrentIndex(found);
}

// Runs only when the alias differs from the last one handled. It closes the source connection and
// empties the table list first, so a failed load leaves no stale tables behind.
void TTableMoveForm::cmbxSourceAliasExit()
{
    const QString alias = cmbxSourceAlias->currentText();
    if (alias == rememberedAlias_)
        return;
    rememberedAlias_ = alias;
    sourceDatabase_->close();
    cmbxSourceTable->clear();
    if (alias == TextFileEntry) {
        // For a text file, the table box becomes an editable path. Its line edit exists only once
        // the box is editable, so the filter for double-click and Ctrl+F is installed on it here.
        cmbxSourceTable->setEditable(true);
        cmbxSourceTable->clearEditText();
        cmbxSourceTable->lineEdit()->installEventFilter(this);
        sourceDatabase_->setDatabaseName(QString());
        sourceDatabase_->setAliasName(QString());
        // Preselects the ImportData table as the text import's destination when the target has
        // one.
        selectDestination(QStringLiteral("ImportData"));
        if (cmbxDestTable->currentIndex() < 0)
            cmbxDestTable->setCurrentIndex(-1);
        return;
    }
    cmbxSourceTable->setEditable(false);
    // With no alias chosen, the table list stays empty and cannot be edited.
    if (alias.isEmpty())
        return;
    try {
        QStringList tables;
        // An alias equal to the target's database name, in any case, is listed through the
        // target's connection instead of opening a second one.
        if (target_ && alias.compare(target_->databaseName(), Qt::CaseInsensitive) == 0) {
            // The current database is read through its own connection.
            tables = DbSession::instance().tableNames(*target_, false);
        } else {
            sourceDatabase_->setDatabaseName(alias);
            sourceDatabase_->setAliasName(alias);
            // The source connection opens with dirty-read isolation before its tables are listed.
            sourceDatabase_->setIsolation(Connection::DirtyRead);
            sourceDatabase_->open();
            tables = DbSession::instance().tableNames(*sourceDatabase_, false);
        }
        cmbxSourceTable->addItems(sorted(tables));
        cmbxSourceTable->setCurrentIndex(-1);
    } catch (const DbError& e) {
        MessageBox(e.message(), Msg(Msgs::CaptionBdeException), Mb::IconStop);
    }
}

// Applies only to real aliases. Choosing a source table clears the old WHERE clause and selects
// the destination of the same name, if there is one.
void TTableMoveForm::cmbxSourceTableExit()
{
    if (cmbxSourceAlias->currentText() == TextFileEntry || cmbxSourceAlias->currentText().isEmpty())
        return;
    edWhere->clear();
    selectDestination(cmbxSourceTable->currentText());
}

// Does nothing unless the text-file pseudo-alias is chosen. Puts the absolute path of the first
// chosen file in the table box.
void TTableMoveForm::ChooseTextFile()
{
    if (cmbxSourceAlias->currentText() != TextFileEntry)
        return;
    FileDialogRequest request;
    request.title = Msg(Msgs::DialogImportFrom);
    request.filter = Msg(Msgs::FilterTextFiles);
    const FileDialogResult result = ChooseFiles(request);
    if (!result.accepted || result.files.isEmpty())
        return;
    cmbxSourceTable->setEditText(QFileInfo(result.files.first()).absoluteFilePath());
}

// Replaces the column delimiter with ":" for the group layout or "<Tab>" for the table layout,
// overwriting any typed value. It shows the group delimiter only for the group layout.
void TTableMoveForm::LayoutChanged()
{
    const bool group = rbGroupLayout->isChecked();
    cmbxTxtDelimiter->setEditText(group ? QStringLiteral(":") : kTabEntry);
    lbGrpDelimiter->setVisible(group);
    cmbxGrpDelimiter->setVisible(group);
}

bool TTableMoveForm::eventFilter(QObject* watched, QEvent* event)
{
    // The table box counts whether the event reaches the combo box itself or, once it is editable,
    // its line edit.
    const bool tableBox = watched == cmbxSourceTable
        || (cmbxSourceTable->lineEdit() && watched == cmbxSourceTable->lineEdit());
    // Focus-out events are acted on but not consumed, so the widgets still lose focus as usual.
    if (event->type() == QEvent::FocusOut) {
        if (watched == cmbxSourceAlias)
            cmbxSourceAliasExit();
        else if (watched == cmbxSourceTable)
            cmbxSourceTableExit();
    } else if (event->type() == QEvent::MouseButtonDblClick && tableBox) {
        ChooseTextFile();
        // The double-click is consumed only for the text-file alias. For a database alias the
        // combo box still handles it.
        return cmbxSourceAlias->currentText() == TextFileEntry;
    } else if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Ctrl+F in the table box is always consumed, even when ChooseTextFile does nothing
        // because the alias is not the text file.
        if (tableBox && key->key() == Qt::Key_F && key->modifiers() == Qt::ControlModifier) {
            ChooseTextFile();
            return true;
        }
        if (watched == edList && key->key() == Qt::Key_Delete && key->modifiers() == Qt::ControlModifier) {
            DeleteCaretLine();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// A QTextDocument always holds at least one block, so an empty editor is reported as no lines
// rather than one empty line.
QStringList TTableMoveForm::ScriptLines() const
{
    if (edList->document()->isEmpty())
        return {};
    QStringList lines;
    for (QTextBlock b = edList->document()->begin(); b.isValid(); b = b.next())
        lines << b.text();
    return lines;
}

void TTableMoveForm::SetScriptLines(const QStringList& lines)
{
    // Each element becomes one block of the editor.
    edList->setPlainText(lines.join(QLatin1Char('\n')));
}

bool TTableMoveForm::ScriptModified() const { return edList->document()->isModified(); }

// Asks for the file before FormCloseQuery runs, so cancelling the unsaved-changes question still
// keeps the chosen filter index. A new load clears the modified flag, so the loaded text counts as
// unchanged.
void TTableMoveForm::btLoadListClick()
{
    if (dlgOpenScript.filterIndex == 3)
        dlgOpenScript.filterIndex = 1;
    dlgOpenScript.title = Msg(Msgs::DialogOpen);
    dlgOpenScript.initialDir.clear();
    const FileDialogResult result = ChooseFiles(dlgOpenScript);
    if (!result.accepted || result.files.isEmpty())
        return;
    dlgOpenScript.filterIndex = result.filterIndex;
    if (!FormCloseQuery())
        return;
    const QString file = result.files.first();
    dlgOpenScript.fileName = file;
    scriptFileName_ = file;
    lbFileName->setText(file);
    SetScriptLines(LoadScriptFile(file));
    edList->document()->setModified(false);
    edList->setFocus();
}

// An empty script saves nothing and keeps its modified flag. Every line, the last one included,
// ends with "\r\n". The script is saved only to the file last loaded; with none loaded, the
// cannot-create-file message is shown.
void TTableMoveForm::btSaveListClick()
{
    const QStringList lines = ScriptLines();
    if (lines.isEmpty())
        return;
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    try {
        if (scriptFileName_.isEmpty())
            throw DbError(FormatMsg(Msg(Msgs::CannotCreateFile), {QString(), QStringLiteral("No such file or directory")}));
        SaveWholeFile(scriptFileName_, CodePage::encodeFileText(text));
        edList->document()->setModified(false);
    } catch (const DbError& e) {
        MessageBox(e.message(), Msg(2), Mb::IconStop);
    }
}

void TTableMoveForm::btClearListClick()
{
    // Through the cursor, so the clearing can be undone and marks the script changed.
    QTextCursor cursor(edList->document());
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
}

// A block's length includes its line end, so end is the last position before it. For "ab\ncd" with
// the caret in "cd", the block starts at 3 with length 3, so end is 5. It has a previous block, so
// positions 2 to 5 are removed and "ab" is left. On the first line, "ab\n" is removed from 0 to 3.
// A single line is emptied but stays in the document.
void TTableMoveForm::DeleteCaretLine()
{
    QTextCursor cursor = edList->textCursor();
    const QTextBlock block = cursor.block();
    const int end = block.position() + block.length() - 1; // before the line end
    if (block.next().isValid()) {
        cursor.setPosition(block.position());
        cursor.setPosition(block.next().position(), QTextCursor::KeepAnchor);
    } else if (block.previous().isValid()) {
        // The last line goes with the line end before it.
        cursor.setPosition(block.position() - 1);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
    } else {
        cursor.setPosition(block.position());
        cursor.setPosition(end, QTextCursor::KeepAnchor);
    }
    cursor.removeSelectedText();
    edList->setTextCursor(cursor);
}

// Returns true when the script may be dropped. The answer Yes saves, and counts as success only
// when the save cleared the modified flag. No discards, and Cancel keeps the form open.
bool TTableMoveForm::FormCloseQuery()
{
    if (!ScriptModified())
        return true;
    // The quiet count is zeroed so the question is shown even while messages are silenced, then
    // restored.
    const qint16 quiet = State().MessageQuietCount;
    State().MessageQuietCount = 0;
    const int answer = MessageBox(Msg(Msgs::DravikChanged), Msg(Msgs::CaptionQuest),
                                  Mb::YesNoCancel | Mb::IconQuestion);
    State().MessageQuietCount = quiet;
    if (answer == Mb::IdCancel)
        return false;
    if (answer == Mb::IdYes) {
        btSaveListClick();
        return !ScriptModified();
    }
    return true;
}

void TTableMoveForm::closeEvent(QCloseEvent* event)
{
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

// An empty record count makes toInt give 0, which means every record. The last argument tells the
// engine whether a script is loaded in the editor.
int TTableMoveForm::ExecMove(const QString& sourceAlias, const QString& sourceTable, const QString& destTable,
                             const QString& destDatabase)
{
    MoveSettings settings;
    settings.recordCount = edtRecCount->text().toInt();
    settings.where = edWhere->text().trimmed();
    settings.deleteFirst = cbDelTblFirst->isChecked();
    // The current database's own alias is read through its connection.
    const QString source = target_ && sourceAlias.compare(target_->databaseName(), Qt::CaseInsensitive) == 0
        ? target_->databaseName()
        : sourceAlias;
    return ::ExecMove(settings, source, sourceTable, destTable, destDatabase, !edList->document()->isEmpty());
}

void TTableMoveForm::runTextImport()
{
    const QString dest = cmbxDestTable->currentText();
    if (cbDelTblFirst->isChecked()) {
        // A name with a space is put in double quotes so the DELETE statement reads it as one
        // identifier.
        const QString name = dest.contains(QLatin1Char(' ')) ? QLatin1Char('"') + dest + QLatin1Char('"') : dest;
        const bool saved = State().ContinueOnSqlError;
        // Errors are allowed to continue during the DELETE, so a failed delete still lets the
        // import run. The previous setting is restored afterwards.
        State().ContinueOnSqlError = true;
        ExecuteForValue(QStringLiteral("DELETE FROM ") + name);
        State().ContinueOnSqlError = saved;
    }
    TextImportSettings settings;
    settings.groupLayout = rbGroupLayout->isChecked();
    const QString delimiter = cmbxGrpDelimiter->currentText();
    // The "<Empty line>" choice becomes an empty delimiter. Any other text is passed as typed.
    settings.groupDelimiter = delimiter == kEmptyLine ? QString() : delimiter;
    settings.inTransaction = cbInTransaction->isChecked();
    try {
        TImportForm::Run(QStringLiteral("Import Data"), cmbxSourceTable->currentText().trimmed(), dest, settings,
                         this);
    } catch (const DbError&) {
        // The import has shown its own messages.
    }
}

// With no script, every source and destination field must be filled, and deleting the destination
// first needs a Yes, with No as the default button. The script path skips both checks.
void TTableMoveForm::btExecuteClick()
{
    const bool scriptEmpty = edList->document()->isEmpty();
    const QString alias = cmbxSourceAlias->currentText();
    if (scriptEmpty) {
        const QString table = cmbxSourceTable->currentText().trimmed();
        const QString dest = cmbxDestTable->currentText();
        if (alias.isEmpty() || table.isEmpty() || !target_ || target_->databaseName().isEmpty() || dest.isEmpty()
            || cmbxMode->currentText().isEmpty()) {
            MessageBox(Msg(Msgs::MissingAliasOrTable), Msg(2), Mb::Ok | Mb::IconStop);
            return;
        }
        if (cbDelTblFirst->isChecked()
            && MessageBox(FormatMsg(Msg(Msgs::DeleteAllDataFrom), {dest}),
                          Msg(4), Mb::YesNo | Mb::DefButton2 | Mb::IconExclamation)
                != Mb::IdYes)
            return;
    }
    // When Show Exceptions is off, a QuietMessages object is held until the method returns.
    std::optional<QuietMessages> quiet;
    if (!cbShowMessages->isChecked())
        quiet.emplace();
    try {
        if (scriptEmpty && alias == TextFileEntry) {
            runTextImport();
        } else if (scriptEmpty) {
            ExecMove(alias, cmbxSourceTable->currentText().trimmed(), cmbxDestTable->currentText(),
                     target_->databaseName());
        } else {
            // cmExecute, and the value 0 set by the button or by other commands, both run the
            // whole script. For One and From, the caret's block number is passed as the starting
            // line.
            DravikRunMode mode = DravikRunMode::All;
            if (runMode_ == cmExecuteOne)
                mode = DravikRunMode::One;
            else if (runMode_ == cmExecuteFrom)
                mode = DravikRunMode::From;
            RunDravikScript(ScriptLines(), mode, edList->textCursor().blockNumber(), *this);
        }
    } catch (const DbError& e) {
        MessageBox(e.message(), Msg(2), Mb::IconStop);
    }
}

void TTableMoveForm::setCaretLine(int line)
{
    // A line number outside the script is ignored.
    const QTextBlock block = edList->document()->findBlockByNumber(line);
    if (!block.isValid())
        return;
    QTextCursor cursor(block);
    edList->setTextCursor(cursor);
    edList->ensureCursorVisible();
}

QStringList TTableMoveForm::destinationTables()
{
    QStringList names;
    for (int i = 0; i < cmbxDestTable->count(); ++i)
        names << cmbxDestTable->itemText(i);
    return names;
}

// Copies the table of the same name from the chosen alias into the target database.
int TTableMoveForm::moveTable(const QString& table)
{
    return ExecMove(cmbxSourceAlias->currentText(), table, table, target_ ? target_->databaseName() : QString());
}

bool TTableMoveForm::event(QEvent* event)
{
    if (event->type() == CommandEvent::eventType()) {
        auto* command = static_cast<CommandEvent*>(event);
        // The three execute commands store their code in runMode_ and run at once. Any other
        // command resets runMode_ to 0 and goes on to the base class.
        switch (command->code()) {
        case cmExecute:
        case cmExecuteOne:
        case cmExecuteFrom:
            runMode_ = command->code();
            command->accept();
            btExecuteClick();
            return true;
        case cmDbOptionChange: {
            command->accept();
            QStringList lines = ScriptLines();
            const QStringList before = lines;
            ConvertSybase5Lines(lines);
            // The editor is rewritten only when the conversion changed a line, so an unchanged
            // script is not marked modified.
            if (lines != before) {
                // Through the cursor, so the change marks the script modified.
                QTextCursor cursor(edList->document());
                cursor.select(QTextCursor::Document);
                cursor.insertText(lines.join(QLatin1Char('\n')));
            }
            return true;
        }
        default:
            runMode_ = 0;
            break;
        }
    }
    return QWidget::event(event);
}
