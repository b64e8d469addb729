// The table window's actions on its grid: sorting by title clicks,
// master-detail relations, the record keys, the column sum, the memo
// editor and what the exports read.
#include "DbTableUnit.h"

#include "DbGrid.h"
#include "DbGridModel.h"
#include "EditMemoUnit.h"

#include "app/Commands.h"

#include "db/DbError.h"
#include "db/Field.h"
#include "db/Query.h"
#include "db/Table.h"
#include "app/StatusBarUnit.h"
#include "export/ExportSource.h"
#include "export/SqlExport.h"
#include "export/TextExport.h"
#include "session/Prompter.h"
#include "session/SessionState.h"
#include "table/ColumnSum.h"
#include "table/RecordOps.h"
#include "table/RowSource.h"
#include "lang/Messages.h"
#include "lang/LangUnit.h"

#include <QFileInfo>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <typeinfo>

// True only when the object's dynamic type is exactly TDbTableForm; any derived window answers
// false, which decides who handles Ctrl+Del and which title the exports use.
bool TDbTableForm::IsPlainTableWindow() const { return typeid(*this) == typeid(TDbTableForm); }

// --------------------------------------------------------------- sorting

void TDbTableForm::SortByTitle(int column, Qt::KeyboardModifiers modifiers)
{
    // Only Ctrl clicks sort; a plain title click does nothing here.
    if (!(modifiers & Qt::ControlModifier))
        return;
    auto* table = qobject_cast<Table*>(DataSet);
    // Sorting reopens the table with new index field names, so a dataset that is not a Table, or a
    // window without a sorter, is refused with a message.
    if (!table || !sorter_) {
        MessageBox(Msg(Msgs::OnlyTablesSorted), Msg(2),
                   Mb::Ok | Mb::IconStop);
        return;
    }
    const Field* field = dsData->FieldAt(column);
    if (!field)
        return;
    // Ctrl alone starts a new order on this field, while Ctrl+Alt appends it to the fields already
    // chosen: Ctrl on A and then Ctrl+Alt on B orders by A, then B.
    if (!(modifiers & Qt::AltModifier))
        sorter_->Clear();
    sorter_->Add(field->name());
    // A detail table stays ordered by its link field first.
    sorter_->Add(RelationField, true);
    try {
        // The index field names are changed only while the table is closed; opening it reads the
        // rows in the new order, and AfterExecute applies the width caps and display formats
        // again.
        table->close();
        table->setIndexFieldNames(sorter_->IndexFieldNames());
        table->open();
        AfterExecute();
    } catch (const DbError& e) {
        MessageBox(e.message(), Msg(Msgs::CaptionBdeException), Mb::Ok | Mb::IconExclamation);
    }
}

// ------------------------------------------------------------- relations

bool TDbTableForm::AcceptsMaster(TDbGrid* masterGrid) const
{
    // Only the window's own open table can become a detail; the master must be another grid that
    // belongs to some table window.
    if (!sorter_ || DataSet != tblData || !tblData->active() || !masterGrid || masterGrid == dbgData
        || !FormOfGrid(masterGrid))
        return false;
    Dataset* master = masterGrid->DataSet();
    if (!master)
        return false;
    // A table that would follow itself round a circle of relations would
    // reload without end.
    for (Dataset* d = master; d;) {
        // The walk starts at the master itself and follows each Table's masterSource: if tblData
        // is already master of X, dropping X's grid here meets tblData and is refused.
        if (d == tblData)
            return false;
        auto* t = qobject_cast<Table*>(d);
        // A dataset that is not a Table, a query for example, has no master, so the walk ends
        // there.
        d = t ? t->masterSource() : nullptr;
    }
    return true;
}

// Returns false only when the drop is not accepted or either field is missing; once the relation
// is tried it returns true, even if opening the table failed and showed an error.
bool TDbTableForm::RelateTo(TDbGrid* masterGrid, int detailColumn)
{
    if (!AcceptsMaster(masterGrid))
        return false;
    const Field* detail = dsData->FieldAt(detailColumn);
    const Field* master = masterGrid->SelectedField();
    if (!detail || !master)
        return false;
    // The names are copied while the fields are still reachable; the detail field belongs to
    // tblData, which is closed next.
    const QString detailName = detail->name();
    const QString masterName = master->name();
    RelationField = detailName;
    try {
        tblData->close();
        tblData->setMasterSource(masterGrid->DataSet());
        // A new relation drops any title sort, so the table is ordered by its link field alone.
        sorter_->Clear();
        tblData->setIndexFieldNames(RelationField);
        tblData->setMasterFields(masterName);
        tblData->open();
        AfterExecute();
    } catch (const DbError& e) {
        MessageBox(e.message(), Msg(Msgs::CaptionBdeException), Mb::Ok | Mb::IconExclamation);
    }
    return true;
}

// ------------------------------------------------------------ grid keys

bool TDbTableForm::gridKey(QKeyEvent* event, bool inCellEditor)
{
    // The keypad flag is masked out, so keypad Enter and Delete match the main keys.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    const bool ctrlOnly = mods == Qt::ControlModifier;

    // Ctrl+Enter works in the grid and in a cell editor alike; false asks for the same editor a
    // double-click without Shift opens.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && ctrlOnly) {
        OpenMemoEditor(false); // as a double-click
        return true;
    }
    // Ctrl+C copies the cell only when the grid itself has the focus; inside a cell editor it
    // stays the editor's own copy.
    if (!inCellEditor && key == Qt::Key_C && ctrlOnly) {
        CopySelectedField();
        return true;
    }
    // Ctrl+Del deletes the current record, and Ctrl+Shift+Del deletes all records.
    if (!inCellEditor && key == Qt::Key_Delete
        && (mods == Qt::ControlModifier || mods == (Qt::ControlModifier | Qt::ShiftModifier))) {
        // Returning false lets the key through to the grid, which asks and deletes on its own for
        // derived windows.
        if (!IsPlainTableWindow())
            return false; // the grid's own Ctrl+Del
        DeleteRecords(mods & Qt::ShiftModifier);
        return true;
    }
    // The control characters: Ctrl with or without Shift, without Alt.
    if ((mods & Qt::ControlModifier) && !(mods & (Qt::AltModifier | Qt::MetaModifier))) {
        // Ctrl+B, Ctrl+N and Ctrl+U also work in a cell editor; Ctrl+U goes through the command
        // system, so it runs the same ColumnSum as the menu.
        switch (key) {
        case Qt::Key_B:
            RepeatFieldValue();
            return true;
        case Qt::Key_N:
            RepeatRecord();
            return true;
        case Qt::Key_U:
            DeliverCommand(this, cmColumnSum);
            return true;
        default:
            break;
        }
    }
    return false;
}

void TDbTableForm::RepeatFieldValue()
{
    // Needs an editable, open dataset on an editable grid; the cell editor's text is committed
    // first, so the dataset holds it before the value is repeated.
    if (dbgData->ReadOnly() || !DataSet || !DataSet->active() || !source_ || !source_->editable())
        return;
    dbgData->CommitEditor();
    const int column = dbgData->SelectedColumn();
    // -1 means the grid has no columns.
    if (column < 0)
        return;
    try {
        ::RepeatFieldValue(*DataSet, column);
    } catch (const DbError& e) {
        MessageBox(e.message(), Msg(2), Mb::Ok | Mb::IconStop);
    }
    // The change is made on the dataset directly, not through the model's setData, so the viewport
    // is repainted by hand.
    dbgData->viewport()->update();
}

void TDbTableForm::RepeatRecord()
{
    // Only a table source can repeat a record; a query source casts to null and is refused.
    auto* table = qobject_cast<TableRowSource*>(source_.get());
    // Only the window's own table; while a cell is being typed into, the
    // record is being edited and is not copied.
    if (dbgData->ReadOnly() || !table || DataSet != tblData
        || dbgData->Editing())
        return;
    try {
        ::RepeatRecord(*table);
    } catch (const DbError& e) {
        MessageBox(e.message(), Msg(2), Mb::Ok | Mb::IconStop);
    }
    dbgData->viewport()->update();
}

void TDbTableForm::DeleteRecords(bool all)
{
    // Refused silently on a read-only grid; an empty table has nothing to ask about.
    if (dbgData->ReadOnly() || !DataSet || !DataSet->active()
        || (DataSet->isEmpty() && DataSet->state() != Dataset::Insert))
        return;
    // Deleting all records shows a warning icon and makes Cancel the default button; a single
    // record gets a plain question.
    const QString question = all ? Msg(Msgs::DeleteAllRecords) : Msg(Msgs::DeleteRecordWide);
    const int flags = all ? Mb::OkCancel | Mb::IconExclamation | Mb::DefButton2 : Mb::OkCancel | Mb::IconQuestion;
    if (MessageBox(question, Msg(4), flags) != Mb::IdOk)
        return;
    // An empty dataset in Insert state still gets here, so the unposted new row can be deleted.
    try {
        if (all)
            DeleteAllRecords(*DataSet);
        else
            DataSet->deleteRecord();
    } catch (const DbError& e) {
        MessageBox(e.message(), Msg(2), Mb::Ok | Mb::IconStop);
    }
}

void TDbTableForm::CopySelectedField()
{
    // Nothing is copied when the grid has no column to select.
    if (dbgData->SelectedField())
        QApplication::clipboard()->setText(dbgData->SelectedText());
}

void TDbTableForm::OpenMemoEditor(bool plainEditor)
{
    const Field* field = dbgData->SelectedField();
    // Refused on an empty dataset unless a new row is being inserted, which gives the editor a
    // record to work on.
    if (!field || !DataSet || !DataSet->active() || (DataSet->isEmpty() && DataSet->state() != Dataset::Insert))
        return;
    // The cell editor's text goes to the dataset first, so the memo editor opens on the record as
    // typed.
    dbgData->CommitEditor();
    TEditMemoForm::OpenMemoEditor(DataSet, field->name(), dbgData->ReadOnly(), plainEditor, this);
    dbgData->viewport()->update();
}

void TDbTableForm::ColumnSum()
{
    const Field* field = dbgData->SelectedField();
    if (!field || !DataSet || !DataSet->active())
        return;
    // Typed text is committed first, so the sum includes the cell being edited.
    dbgData->CommitEditor();
    try {
        SumColumn(*DataSet, field->name(), true);
    } catch (const DbError& e) {
        MessageBox(e.message(), Msg(2), Mb::Ok | Mb::IconStop);
    }
}

// --------------------------------------------------------------- exports

// The grid's columns in grid order, hidden ones included, as the exports
// read them.
static QList<ExportColumn> exportColumnsOf(const QList<TGridColumn>& grid, const Dataset& data)
{
    QList<ExportColumn> columns;
    for (const TGridColumn& g : grid) {
        ExportColumn c;
        c.fieldIndex = g.fieldIndex;
        c.title = g.title;
        // The width is converted from grid pixels to characters, and hidden columns stay in the
        // list with visible false, so the export decides what to leave out.
        c.width = ExportSource::charsFromPixels(g.width);
        c.alignment = ExportSource::alignmentOf(*data.field(g.fieldIndex));
        c.visible = g.visible;
        columns << c;
    }
    return columns;
}

// A finished export says in the status bar what it wrote; a cancelled or
// failed one has nothing to report there.
static void reportExport(const ExportSummary& summary, const QString& message)
{
    // A non-empty message means the export reported a failure, and an empty file name means it
    // wrote nothing, so only a finished export reaches the status bar; exactly 1 row picks the
    // singular text.
    if (!message.isEmpty() || summary.fileName.isEmpty())
        return;
    ShowStatusMessage(FormatMsg(Msg(summary.rows == 1 ? Msgs::RowExported : Msgs::RowsExported),
                                {CountText(summary.rows), QFileInfo(summary.fileName).fileName()}));
}

void TDbTableForm::ExportText(bool dataOnly)
{
    // A record the server refuses makes PostPendingEdit false, so the export is abandoned rather
    // than run over a record still being edited.
    if (!DataSet || !DataSet->active() || !PostPendingEdit())
        return;
    // The settings are put back afterwards, also when the export fails.
    ExportTxtOptsRestorer keep;
    // The data-only options apply to this run alone; keep restores the settings when it goes out
    // of scope.
    if (dataOnly)
        State().ExportTxtOpts = DataOnlyExportOptions(State().ExportTxtOpts);
    const ExportSource source(*DataSet, exportColumnsOf(GridColumns(), *DataSet));
    QString message;
    try {
        reportExport(::ExportText(source, ExportHeaderLines(), message, QString(), ExportTitle()), message);
    } catch (const DbError& e) {
        MessageBox(e.message(), Msg(Msgs::CaptionExportError), Mb::Ok | Mb::IconStop);
    }
}

// A table window exports its grid into its table's name; a window over a
// query exports all fields of the query's result.
void TDbTableForm::ExportSql()
{
    // An empty dataset produces no SQL export and no message.
    if (!DataSet || !DataSet->active() || !PostPendingEdit() || DataSet->isEmpty())
        return;
    const bool overQuery = qobject_cast<Query*>(DataSet) != nullptr;
    const ExportSource source = overQuery ? ExportSource(*DataSet)
                                          : ExportSource(*DataSet, exportColumnsOf(GridColumns(), *DataSet));
    QString message;
    try {
        reportExport(::ExportSql(source, Msg(Msgs::DialogExportSql), QString(), message, ExportTableName()),
                     message);
    } catch (const DbError& e) {
        MessageBox(e.message(), Msg(Msgs::CaptionExportError), Mb::Ok | Mb::IconStop);
    }
}

QList<TGridColumn> TDbTableForm::GridColumns() const
{
    QList<TGridColumn> columns;
    const QHeaderView* header = dbgData->horizontalHeader();
    // Columns are listed in on-screen order: logicalIndex maps each visual place to a model
    // column, so a column dragged to the front is listed first.
    for (int v = 0; v < header->count(); ++v) {
        const int c = header->logicalIndex(v);
        const Field* f = dsData->FieldAt(c);
        if (!f)
            continue;
        TGridColumn column;
        column.fieldIndex = f->index();
        column.fieldName = f->name();
        // The title is the model's header text, the field's display name.
        column.title = dsData->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        column.width = dbgData->columnWidth(c);
        column.visible = !dbgData->isColumnHidden(c);
        columns << column;
    }
    return columns;
}

QString TDbTableForm::ExportTitle() const
{
    // Derived windows all export under the fixed title "Export".
    return IsPlainTableWindow() ? windowTitle() : QStringLiteral("Export");
}

QStringList TDbTableForm::ExportHeaderLines() const
{
    QStringList lines;
    // A window over a query heads its export with the query's SQL, then the filter text when there
    // is one.
    if (const auto* query = qobject_cast<const Query*>(DataSet))
        lines = query->sql();
    if (!edFilter->currentText().isEmpty())
        lines << edFilter->currentText();
    return lines;
}

// Always tblData's name, also in a derived window whose dataset is a query.
QString TDbTableForm::ExportTableName() const { return tblData->tableName(); }
