/*
 * Builds and runs the table window: a top panel holding the table-name box and the filter box,
 * above a TDbGrid whose model reads rows from a RowSource wrapped around the window's dataset.
 * SetDataSet ties the dataset, its row source and the grid's model together. Execute opens,
 * reopens or refreshes tblData under the chosen name, and AfterExecute caps column widths and sets
 * display formats after each open. Keys of both boxes and of the grid and its cell editors reach
 * eventFilter first, and menu commands arrive as CommandEvents handled by HandleCommand. The
 * shared filter history is loaded when the window is activated and saved when it is deactivated or
 * closed, and a close is refused while a pending edit cannot be posted.
 */
#include "DbTableUnit.h"

#include "DbGrid.h"
#include "DbGridModel.h"

#include "app/Commands.h"
#include "app/QuarloUnit.h"

#include "db/Connection.h"
#include "db/DbError.h"
#include "db/DbSession.h"
#include "db/Field.h"
#include "db/Query.h"
#include "db/Table.h"
#include "lang/TranslateUnit.h"
#include "session/Prompter.h"
#include "session/SessionState.h"
#include "table/FilterRules.h"
#include "table/GridDisplay.h"
#include "table/RowSource.h"
#include "lang/Messages.h"

#include <QElapsedTimer>
#include <QAbstractItemView>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Returns null while no main form exists, so the window then starts without a connection.
Connection* mainDatabase()
{
    TQuarloForm* main = TQuarloForm::Instance();
    return main ? &main->TargetDatabase : nullptr;
}

QFont windowFont()
{
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSize(8);
    return f;
}

}

// Walks up the parent chain from the given object and returns the first TDbTableForm it meets, so
// any widget inside a table window, the grid included, leads back to that window; returns null for
// a grid outside every such window.
TDbTableForm* FormOfGrid(QObject* grid)
{
    for (QObject* o = grid; o; o = o->parent())
        if (auto* form = qobject_cast<TDbTableForm*>(o))
            return form;
    return nullptr;
}

// ------------------------------------------------------------- creation

TDbTableForm::TDbTableForm(QWidget* parent) : TDbTableForm(nullptr, parent) {}

// The order matters: the controls must exist before SetDataSet reaches dsData and dbgData, and the
// session is opened before SetDatabase so that FillTableNames can list the tables.
TDbTableForm::TDbTableForm(Connection* database, QWidget* parent) : QWidget(parent)
{
    createControls();
    PrepareWindow(this);
    sorter_ = std::make_unique<TQuerySorter>();
    if (!DbSession::instance().isOpen())
        DbSession::instance().open();
    SetDataSet(tblData);
    SetDatabase(database ? database : mainDatabase());
}

// The derived window translates itself once its own controls exist.
TDbTableForm::TDbTableForm(NoTableWindow, QWidget* parent) : QWidget(parent)
{
    // No sorter, dataset or connection is set up here, so sorting, relations, table listing and
    // the list filled on first show are all off until the derived window provides them.
    createControls();
}

TDbTableForm::TDbTableForm(TranslateLater, Connection* database, QWidget* parent) : QWidget(parent)
{
    // The same setup as the main constructor except PrepareWindow, which is left to the derived
    // window.
    createControls();
    sorter_ = std::make_unique<TQuerySorter>();
    if (!DbSession::instance().isOpen())
        DbSession::instance().open();
    SetDataSet(tblData);
    SetDatabase(database ? database : mainDatabase());
}

TDbTableForm::~TDbTableForm()
{
    // The grid's model lets go of the source before the dataset goes.
    dsData->SetRowSource(nullptr);
    // The source is reset explicitly, after the model has let go of it, so that the model never
    // refers to a destroyed source.
    source_.reset();
}

void TDbTableForm::createControls()
{
    setObjectName(QStringLiteral("DbTableForm"));
    setWindowTitle(QStringLiteral("Database Table"));
    setFont(windowFont());
    resize(620, 360);
    setMinimumSize(300, 106);

    pnTop = new QWidget(this);
    pnTop->setObjectName(QStringLiteral("pnTop"));
    // A fixed height keeps the panel from growing when the window is resized; only the grid takes
    // the extra height.
    pnTop->setFixedHeight(27);

    lbTable = new QLabel(QStringLiteral("&Table"), pnTop);
    lbTable->setObjectName(QStringLiteral("lbTable"));
    cbTableName = new QComboBox(pnTop);
    cbTableName->setObjectName(QStringLiteral("cbTableName"));
    cbTableName->setEditable(false);
    cbTableName->setMaxVisibleItems(20);
    cbTableName->setFixedWidth(170);
    lbTable->setBuddy(cbTableName);

    lbFilter = new QLabel(QStringLiteral("&Filter"), pnTop);
    lbFilter->setObjectName(QStringLiteral("lbFilter"));
    edFilter = new QComboBox(pnTop);
    edFilter->setObjectName(QStringLiteral("edFilter"));
    edFilter->setEditable(true);
    edFilter->setInsertPolicy(QComboBox::NoInsert);
    edFilter->setMaxVisibleItems(20);
    edFilter->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The history keeps each expression once; the box must not add its own.
    edFilter->setDuplicatesEnabled(true);
    lbFilter->setBuddy(edFilter);

    btFilterByField = new QToolButton(pnTop);
    btFilterByField->setObjectName(QStringLiteral("btFilterByField"));
    btFilterByField->setAutoRaise(true);
    btFilterByField->setText(QStringLiteral("="));
    btFilterByField->setFocusPolicy(Qt::NoFocus);
    const QString hint = QStringLiteral("Filter by the selected field (<Alt+F3>)");
    btFilterByField->setToolTip(hint);
    btFilterByField->setStatusTip(hint);

    auto* top = new QHBoxLayout(pnTop);
    top->setContentsMargins(4, 2, 2, 2);
    top->setSpacing(4);
    top->addWidget(lbTable);
    top->addWidget(cbTableName);
    top->addSpacing(6);
    top->addWidget(lbFilter);
    top->addWidget(edFilter, 1);
    top->addWidget(btFilterByField);

    // The grid creates its own model; dsData is that model and not a separate object.
    dbgData = new TDbGrid(this);
    dsData = dbgData->GridModel();

    tblData = new Table(this);
    tblData->setObjectName(QStringLiteral("tblData"));
    qrForeignKeys = new Query(this);
    qrForeignKeys->setObjectName(QStringLiteral("qrForeignKeys"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pnTop);
    layout->addWidget(dbgData, 1);

    // The window sees its controls' keys first.
    cbTableName->installEventFilter(this);
    edFilter->installEventFilter(this);
    edFilter->lineEdit()->installEventFilter(this);
    // The grid passes its own key events and those of every cell editor it opens to this window's
    // eventFilter.
    dbgData->SetKeyPreview(this);

    // Picking another name marks the window as not executed, so leaving the box or pressing Enter
    // opens the new table.
    connect(cbTableName, &QComboBox::currentTextChanged, this, [this] { Executed = false; });
    connect(btFilterByField, &QToolButton::clicked, this,
            [this] { FilterByField(QGuiApplication::keyboardModifiers()); });
    connect(dbgData, &TDbGrid::titleClick, this, &TDbTableForm::SortByTitle);
    connect(dbgData, &TDbGrid::dblClick, this,
            [this] { OpenMemoEditor(QGuiApplication::keyboardModifiers() & Qt::ShiftModifier); });
    connect(dbgData, &TDbGrid::gridDropped, this,
            [this](TDbGrid* source, const QPoint& pos) { RelateTo(source, dbgData->columnAt(pos.x())); });
    dbgData->AcceptsRelationDrop = [this](TDbGrid* source) { return AcceptsMaster(source); };
}

void TDbTableForm::SetDatabase(Connection* database)
{
    // The table is closed before its connection changes, so it is never left open on a connection
    // it no longer holds.
    tblData->close();
    database_ = database;
    tblData->setConnection(database);
    qrForeignKeys->setConnection(database);
    FillTableNames();
}

void TDbTableForm::SetDataSet(Dataset* dataset)
{
    // The model is detached before the old source is destroyed, so it never reads from a deleted
    // source, even during the reset.
    dsData->SetRowSource(nullptr);
    source_.reset();
    DataSet = dataset;
    // Only a Table or a Query gets a row source; any other dataset leaves source_ empty and the
    // model shows no rows or columns.
    if (auto* table = qobject_cast<Table*>(dataset))
        source_ = std::make_unique<TableRowSource>(*table);
    else if (auto* query = qobject_cast<Query*>(dataset))
        source_ = std::make_unique<QueryRowSource>(*query);
    if (source_) {
        // A paint or a click needs the grid repainted after every move.
        connect(source_.get(), &RowSource::currentChanged, dbgData->viewport(), qOverload<>(&QWidget::update));
        connect(source_.get(), &RowSource::currentChanged, this, &TDbTableForm::StatusChanged);
        connect(source_.get(), &RowSource::rowsChanged, this, &TDbTableForm::StatusChanged);
        connect(source_.get(), &RowSource::structureChanged, this, &TDbTableForm::StatusChanged);
    }
    dsData->SetRowSource(source_.get());
    // Emitted once here as well, because connecting the signals above reports nothing about the
    // new dataset.
    emit StatusChanged();
}

void TDbTableForm::FillTableNames()
{
    // A window without a sorter, one built by the NoTableWindow constructor, keeps no table list.
    if (!sorter_)
        return;
    cbTableName->clear();
    if (!database_)
        return;
    try {
        // The user's tables first, sorted; the server's own (PostgreSQL
        // has some two hundred) after them, sorted too.
        QStringList names = DbSession::instance().tableNames(*database_, false);
        names.sort(Qt::CaseInsensitive);
        QStringList system;
        // The second listing is taken to include the user's tables too, so names already in the
        // first list are skipped; a name reported by both calls appears once, among the user's
        // tables.
        for (const QString& n : DbSession::instance().tableNames(*database_, true))
            if (!names.contains(n))
                system << n;
        system.sort(Qt::CaseInsensitive);
        cbTableName->addItems(names + system);
    } catch (const DbError& e) {
        showBdeError(e.message());
    }
    // No table is chosen after filling, and Executed is cleared so that the next pick opens a
    // table.
    cbTableName->setCurrentIndex(-1);
    Executed = false;
    if (isVisible())
        cbTableName->setFocus();
}

void TDbTableForm::showBdeError(const QString& message)
{
    MessageBox(message, Msg(Msgs::CaptionBdeException), Mb::Ok | Mb::IconExclamation);
}

// -------------------------------------------------------------- execute

void TDbTableForm::Execute()
{
    // Guards against re-entry: a message box shown during Execute moves the focus, and the
    // focus-out handler of the name box would otherwise call timedExecute again.
    if (executing_)
        return;
    executing_ = true;
    Executed = false;
    try {
        const QString name = cbTableName->currentText();
        // For a new name the filter and the relation belong to the old table and are cleared.
        // Because the table is closed just before, BreakMasterLink finds it inactive and does not
        // reopen it under the old name.
        if (name != tblData->tableName()) {
            tblData->close();
            ClearFilter();
            BreakMasterLink();
            tblData->setTableName(name);
            setWindowTitle((database_ ? database_->databaseName() : QString()) + Msg(Msgs::TableCaption) + name);
            tblData->open();
        } else if (!tblData->active() && !name.isEmpty()) {
            // Closed under the window (its connection was re-connected):
            // the same table opens again with its filter, relation and sort.
            tblData->open();
        } else {
            // The same table already open is refreshed, so rows are read again with the filter,
            // relation and sort it already has.
            tblData->refresh();
        }
        // Executed is set only on success; after a failure it stays false, so leaving the name box
        // tries again.
        Executed = true;
        AfterExecute();
    } catch (const DbError& e) {
        showBdeError(e.message());
    }
    executing_ = false;
}

void TDbTableForm::timedExecute()
{
    QElapsedTimer timer;
    timer.start();
    // The elapsed time covers the whole of Execute, including any error message box it shows; the
    // start time is taken before running.
    const QDateTime at = QDateTime::currentDateTime();
    Execute();
    LastExecuteMs = timer.elapsed();
    LastExecuteAt = at;
    emit StatusChanged();
}

void TDbTableForm::AfterExecute()
{
    // Columns wider than the cap are narrowed first, so each field's display width in characters
    // comes from the capped pixel width.
    for (int c = 0; c < dsData->columnCount(); ++c) {
        if (dbgData->columnWidth(c) > GridDisplay::MaxColumnPixels)
            dbgData->setColumnWidth(c, GridDisplay::MaxColumnPixels);
        if (Field* f = dsData->FieldAt(c)) {
            f->setDisplayWidth(GridDisplay::CharsFromPixels(dbgData->columnWidth(c)));
            // Floating-point and exact decimal fields alike, on every driver:
            // the sum and the exports follow the format.
            const QString format = GridDisplay::FormatOf(*f);
            // An empty format leaves the field's current display format as it is.
            if (!format.isEmpty())
                f->setDisplayFormat(format);
        }
    }
    dbgData->viewport()->update();
}

// ------------------------------------------------------------- filtering

QStringList TDbTableForm::filterItems() const
{
    QStringList items;
    for (int i = 0; i < edFilter->count(); ++i)
        items << edFilter->itemText(i);
    return items;
}

void TDbTableForm::setFilterItems(const QStringList& items)
{
    // The edit text is saved and put back because clearing the box also empties its text.
    const QString text = edFilter->currentText();
    edFilter->clear();
    edFilter->addItems(items);
    edFilter->setEditText(text);
}

// Only a Table is filtered; for a query the condition is ignored.
void TDbTableForm::SetDataSetFilter(const QString& condition, bool on)
{
    if (auto* table = qobject_cast<Table*>(DataSet)) {
        table->setFilter(condition);
        table->setFiltered(on);
    }
}

void TDbTableForm::ApplyFilter()
{
    const QString text = edFilter->currentText();
    try {
        // Empty text switches filtering off rather than filtering on an empty condition.
        SetDataSetFilter(text, !text.isEmpty());
    } catch (const DbError& e) {
        edFilter->hidePopup();
        showBdeError(e.message());
        return;
    }
    // The popup is hidden on both paths, so the list never stays open over an error or after the
    // filter is applied.
    edFilter->hidePopup();
    if (!text.isEmpty()) {
        QStringList items = filterItems();
        // Only an expression that was applied without error enters the history, at its front.
        MoveToFront(items, text);
        edFilter->clear();
        edFilter->addItems(items);
        edFilter->setEditText(text);
    }
    // The text is selected so that the next expression typed replaces it.
    edFilter->lineEdit()->selectAll();
}

void TDbTableForm::ClearDataSetFilter()
{
    if (auto* table = qobject_cast<Table*>(DataSet))
        table->setFilter(QString());
}

// Only the condition text is cleared here and the filtered flag is left as it is; callers follow
// with ApplyFilter, which turns filtering off because the text is now empty.
void TDbTableForm::ClearFilter()
{
    edFilter->hidePopup();
    edFilter->setEditText(QString());
    try {
        ClearDataSetFilter();
    } catch (const DbError& e) {
        showBdeError(e.message());
    }
}

void TDbTableForm::BreakMasterLink()
{
    // Closing is required to change the master settings, but the table is reopened only if it was
    // open before.
    const bool wasOpen = tblData->active();
    tblData->close();
    tblData->setMasterSource(nullptr);
    tblData->setMasterFields(QString());
    tblData->setIndexFieldNames(QString());
    RelationField.clear();
    if (sorter_)
        sorter_->Clear();
    if (!wasOpen)
        return;
    try {
        tblData->open();
        AfterExecute();
    } catch (const DbError& e) {
        showBdeError(e.message());
    }
}

void TDbTableForm::FilterByField(Qt::KeyboardModifiers modifiers)
{
    // Shift clears the filter, and Shift+Alt also drops the master-detail relation; without Shift
    // a term for the selected cell is added to the filter text.
    if (modifiers & Qt::ShiftModifier) {
        ClearFilter();
        ApplyFilter();
        if (modifiers & Qt::AltModifier)
            BreakMasterLink();
        return;
    }
    const Field* field = dbgData->SelectedField();
    if (!field || !DataSet || !DataSet->active())
        return;
    QString name = field->name();
    try {
        // The name is quoted in the connection's dialect; if that fails with a DbError the plain
        // name is used.
        name = DataSet->connection()->dialect().quoteIdentifier(name);
    } catch (const DbError&) {
        // Without a connection the name stays as it is.
    }
    // The term is only added to the box text; it takes effect when the user applies the filter.
    const QString term = FilterTerm(*field, name, dbgData->SelectedValue());
    edFilter->setEditText(AppendFilterTerm(edFilter->currentText(), term));
    edFilter->setFocus();
    edFilter->lineEdit()->deselect();
    // The caret is put at the end with nothing selected, so the user can go on typing after the
    // added term.
    edFilter->lineEdit()->setCursorPosition(int(edFilter->currentText().size()));
}

// ------------------------------------------------------------- commands

bool TDbTableForm::HandleCommand(int code)
{
    switch (code) {
    case cmExportText: ExportText(false); return true;
    case cmExportTextData: ExportText(true); return true;
    case cmExportSql: ExportSql(); return true;
    case cmExecute: timedExecute(); return true;
    case cmColumnSum: ColumnSum(); return true;
    case cmFilter: edFilter->setFocus(); return true;
    case cmApplyFilter: ApplyFilter(); return true;
    case cmFilterByField: FilterByField(QGuiApplication::keyboardModifiers()); return true;
    // Clearing is followed by applying, so the now empty condition also switches filtering off on
    // the table.
    case cmClearFilter:
        ClearFilter();
        ApplyFilter();
        return true;
    case cmBreakLink: BreakMasterLink(); return true;
    default: return false;
    }
}

bool TDbTableForm::event(QEvent* event)
{
    // A handled command is accepted and consumed; an unhandled one returns false without passing
    // through QWidget::event.
    if (event->type() == CommandEvent::eventType()) {
        auto* command = static_cast<CommandEvent*>(event);
        if (HandleCommand(command->code())) {
            command->accept();
            return true;
        }
        return false;
    }
    // Activation events count only while the form is a top-level window; inside an MDI area
    // watchActivation follows the sub-window's state instead. A parent change clears the flag so
    // that the next show connects to the new sub-window.
    if (event->type() == QEvent::WindowActivate && isWindow())
        FormActivate();
    else if (event->type() == QEvent::WindowDeactivate && isWindow())
        FormDeactivate();
    else if (event->type() == QEvent::ParentChange)
        watchingActivation_ = false;
    return QWidget::event(event);
}

// ------------------------------------------------------------ key preview

bool TDbTableForm::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // Keys and focus events of the table-name box are handled here and never reach the grid branch
    // below.
    if (watched == cbTableName) {
        if (type == QEvent::KeyPress && tableNameKey(static_cast<QKeyEvent*>(event)))
            return true;
        if (type == QEvent::FocusOut) {
            // Leaving the box opens the chosen table; a focus taken by the
            // box's own list or by a message box is no leaving.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason && !Executed && !executing_)
                timedExecute();
        }
        return false;
    }
    if (watched == edFilter || watched == edFilter->lineEdit()) {
        if (type == QEvent::KeyPress && filterKey(static_cast<QKeyEvent*>(event)))
            return true;
        return false;
    }
    if (type == QEvent::ShortcutOverride || type == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Any watched object other than the grid itself is one of its cell editors, which the grid
        // routes here through SetKeyPreview.
        const bool inCellEditor = watched != dbgData;
        // A ShortcutOverride arrives before the KeyPress; accepting it keeps the shortcut from
        // firing, so the KeyPress still reaches gridKey.
        if (type == QEvent::ShortcutOverride) {
            // Ctrl+C in the grid copies the cell rather than running the
            // Edit menu's copy.
            if (!inCellEditor && key->key() == Qt::Key_C && key->modifiers() == Qt::ControlModifier) {
                key->accept();
                return true;
            }
            return false;
        }
        // Returning true consumes the key; false lets the grid or the editor handle it as usual.
        return gridKey(key, inCellEditor);
    }
    return QWidget::eventFilter(watched, event);
}

bool TDbTableForm::tableNameKey(QKeyEvent* event)
{
    // Enter always opens the chosen table, even when it was already opened, and then moves the
    // focus to the grid.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        timedExecute();
        dbgData->setFocus();
        return true;
    }
    // While the list is open, its keys belong to it.
    if (cbTableName->view()->isVisible())
        return false;
    switch (event->key()) {
    case Qt::Key_Tab: case Qt::Key_Backtab: case Qt::Key_Escape:
    case Qt::Key_Shift: case Qt::Key_Control: case Qt::Key_Alt: case Qt::Key_Meta:
        return false; // leaving the box, or no key of its own yet
    default:
        break;
    }
    // Ctrl and Alt combinations are left to the window's and the menu's shortcuts.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false; // the window's and the menu's keys
    cbTableName->showPopup();
    // A typed letter still picks the matching name; Up, Down and the other
    // moves only open the list instead of switching the table at once.
    return event->text().isEmpty() || !event->text().at(0).isPrint();
}

bool TDbTableForm::filterKey(QKeyEvent* event)
{
    // Only Return and Enter are taken; every other key is left to the box.
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    // While the list is open, Enter only picks the entry; the filter is applied by a later Enter.
    if (edFilter->view()->isVisible())
        return false; // Enter picks the entry only
    ApplyFilter();
    return true;
}

// ----------------------------------------------------- activation, close

void TDbTableForm::watchActivation()
{
    // Connects only once per parent; the ParentChange handler in event clears the flag.
    if (watchingActivation_)
        return;
    // Only an MDI sub-window is watched; a top-level form relies on the activation events handled
    // in event.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        watchingActivation_ = true;
        connect(sub, &QMdiSubWindow::windowStateChanged, this,
                [this](Qt::WindowStates before, Qt::WindowStates now) {
                    if (!(before & Qt::WindowActive) && (now & Qt::WindowActive))
                        FormActivate();
                    else if ((before & Qt::WindowActive) && !(now & Qt::WindowActive))
                        FormDeactivate();
                });
        // A sub-window that is already active when the form is shown sends no state change, so it
        // is activated here.
        if (sub->windowState() & Qt::WindowActive)
            FormActivate();
    }
}

void TDbTableForm::FormActivate()
{
    // Guards against double activation, since both the events and the MDI state changes can report
    // it.
    if (active_)
        return;
    active_ = true;
    // The history is shared through the session state, so it is reloaded each time in case another
    // window changed it.
    setFilterItems(State().FilterHistory);
    State().QueryHistoryIndex = -1;
}

void TDbTableForm::FormDeactivate()
{
    if (!active_)
        return;
    active_ = false;
    // Saving the history only on a real deactivation keeps a repeated deactivate from overwriting
    // it.
    State().FilterHistory = filterItems();
}

void TDbTableForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    watchActivation();
    // The table list and the focus are set up on the first show only.
    if (!listedOnShow_) {
        listedOnShow_ = true;
        if (sorter_) {
            if (cbTableName->count() == 0)
                FillTableNames();
            cbTableName->setFocus();
        }
    }
}

// MarkData records whether the data was open and on which row, before the dataset is closed under
// the window; ReopenData uses the mark to restore both.
TDbTableForm::DataMark TDbTableForm::MarkData() const
{
    DataMark mark;
    mark.active = DataSet && DataSet->active();
    mark.row = mark.active && source_ ? source_->currentRow() : -1;
    return mark;
}

void TDbTableForm::ReopenData(const DataMark& mark)
{
    // Nothing is done for data that was closed when marked, or that is already open again.
    if (!mark.active || !DataSet || DataSet->active())
        return;
    try {
        DataSet->open();
        AfterExecute();
        if (source_ && mark.row >= 0) {
            // A forward-only result reads up to the row again.
            while (source_->rowCount() <= mark.row && source_->canFetchMore())
                if (source_->fetchMore(mark.row + 1 - source_->rowCount()) == 0)
                    break;
            // The row is clamped to the rows that could be read; for example a mark at row 10 with
            // only 6 rows available goes to row 5.
            source_->setCurrentRow(qMin(mark.row, source_->rowCount() - 1));
        }
    } catch (const DbError& e) {
        showBdeError(e.message());
    }
    emit StatusChanged();
}

bool TDbTableForm::PostPendingEdit()
{
    // Text typed into a cell is handed over first, as a carriage return
    // would; it is what puts the dataset into edit state.
    dbgData->CommitEditor();
    if (!DataSet || (DataSet->state() != Dataset::Edit && DataSet->state() != Dataset::Insert))
        return true;
    try {
        auto* table = qobject_cast<TableRowSource*>(source_.get());
        // A new row nobody typed into is cancelled rather than posted, so it cannot fail a NOT
        // NULL column.
        if (table && table->untouchedInsert())
            DataSet->cancel(); // a new row nobody typed into is no record
        else
            DataSet->post();
    } catch (const DbError& e) {
        // A record the server refused is still being edited: its text is
        // shown and the window stays open, so nothing typed is lost.
        if (DataSet->state() == Dataset::Edit || DataSet->state() == Dataset::Insert) {
            MessageBox(e.message(), Msg(2), Mb::Ok | Mb::IconStop);
            return false;
        }
    }
    return true;
}

void TDbTableForm::closeEvent(QCloseEvent* event)
{
    // The close is refused while the server refuses the pending record, so nothing typed is lost.
    if (!PostPendingEdit()) {
        event->ignore();
        return;
    }
    active_ = false;
    // active_ is cleared first, so a deactivation after the close does not save the history a
    // second time.
    State().FilterHistory = filterItems();
    if (TQuarloForm* main = TQuarloForm::Instance())
        DeliverCommand(main, cmChildClosed, 0, reinterpret_cast<intptr_t>(this));
    event->accept();
}
