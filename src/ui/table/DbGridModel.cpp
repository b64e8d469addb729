#include "DbGridModel.h"

#include "db/DbError.h"
#include "db/Field.h"
#include "session/Prompter.h"
#include "table/RowSource.h"
#include "session/SessionState.h"

TDbGridModel::TDbGridModel(QObject* parent) : QAbstractTableModel(parent)
{
    setObjectName(QStringLiteral("dsData"));
}

void TDbGridModel::SetRowSource(RowSource* source)
{
    if (source_)
        disconnect(source_, nullptr, this, nullptr);
    source_ = source;
    if (source_) {
        connect(source_, &RowSource::structureChanged, this, &TDbGridModel::rebuild);
        connect(source_, &RowSource::rowsChanged, this, &TDbGridModel::syncRows);
        connect(source_, &RowSource::currentChanged, this, &TDbGridModel::currentMoved);
    }
    rebuild();
}

Dataset* TDbGridModel::DataSet() const { return source_ && source_->alive() ? &source_->dataset() : nullptr; }

Field* TDbGridModel::FieldAt(int column) const
{
    Dataset* ds = DataSet();
    if (!ds || column < 0 || column >= ds->fieldCount())
        return nullptr;
    return ds->field(column);
}

void TDbGridModel::rebuild()
{
    syncing_ = true;
    beginResetModel();
    memoRow_ = -1;
    Dataset* ds = DataSet();
    columns_ = ds && ds->active() ? ds->fieldCount() : 0;
    rows_ = columns_ > 0 ? source_->rowCount() : 0;
    endResetModel();
    syncing_ = false;
    emit columnsRebuilt();
    emit currentRowChanged(source_ ? source_->currentRow() : -1);
}

// Row counts change by rows added or removed at the end, so the view keeps
// its columns, widths and scroll position; the rows it shows are read again.
void TDbGridModel::syncRows()
{
    memoRow_ = -1;
    const int n = source_ && columns_ > 0 ? source_->rowCount() : 0;
    syncing_ = true;
    if (n > rows_) {
        beginInsertRows({}, rows_, n - 1);
        rows_ = n;
        endInsertRows();
    } else if (n < rows_) {
        beginRemoveRows({}, n, rows_ - 1);
        rows_ = n;
        endRemoveRows();
    }
    syncing_ = false;
    if (rows_ > 0 && columns_ > 0) {
        emit dataChanged(index(0, 0), index(rows_ - 1, columns_ - 1));
        emit headerDataChanged(Qt::Vertical, 0, rows_ - 1);
    }
    // The view put its cursor somewhere while rows went; the dataset says where.
    emit currentRowChanged(source_ ? source_->currentRow() : -1);
}

void TDbGridModel::currentMoved(int row)
{
    memoRow_ = -1;
    if (rows_ > 0)
        emit headerDataChanged(Qt::Vertical, 0, rows_ - 1);
    emit currentRowChanged(row);
}

bool TDbGridModel::readRow(int row, Row& out) const
{
    if (!source_ || !source_->alive() || row < 0 || row >= rows_)
        return false;
    if (row == memoRow_) {
        out = memo_;
        return true;
    }
    try {
        if (!source_->rowAt(row, out))
            return false;
    } catch (const DbError&) {
        // A server that fails while the grid paints leaves the cells
        // empty; the command that caused it reports the failure.
        return false;
    }
    // The row being edited changes without notice; it is never kept.
    const Dataset& ds = source_->dataset();
    if (ds.state() == Dataset::Browse || row != source_->currentRow()) {
        memoRow_ = row;
        memo_ = out;
    }
    return true;
}

QVariant TDbGridModel::ValueAt(int row, int column) const
{
    Row r;
    if (!readRow(row, r) || column < 0 || column >= r.size())
        return {};
    return r.at(column);
}

QString TDbGridModel::TextAt(int row, int column) const
{
    const Field* f = FieldAt(column);
    return f ? f->render(ValueAt(row, column)) : QString();
}

int TDbGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }
int TDbGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : columns_; }

QVariant TDbGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const Field* f = FieldAt(index.column());
    if (!f)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return f->displayTextOf(ValueAt(index.row(), index.column()));
    case Qt::EditRole:
        return f->render(ValueAt(index.row(), index.column()));
    case Qt::TextAlignmentRole:
        return f->kind() == FieldKind::Numeric ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter))
                                               : QVariant(int(Qt::AlignLeft | Qt::AlignVCenter));
    default:
        return {};
    }
}

QVariant TDbGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Horizontal) {
        const Field* f = FieldAt(section);
        return f ? f->displayName() : QVariant();
    }
    // The record indicator: where the current record is and what state.
    if (!source_ || section != source_->currentRow())
        return QString();
    switch (source_->dataset().state()) {
    case Dataset::Insert: return QStringLiteral("*");
    case Dataset::Edit: return QStringLiteral("I");
    default: return QStringLiteral("\u25BA");
    }
}

Qt::ItemFlags TDbGridModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags fl = QAbstractTableModel::flags(index);
    const Field* f = FieldAt(index.column());
    if (f && !readOnly_ && source_ && source_->editable() && f->kind() != FieldKind::Memo
        && f->kind() != FieldKind::Blob)
        fl |= Qt::ItemIsEditable;
    return fl;
}

bool TDbGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || !(flags(index) & Qt::ItemIsEditable))
        return false;
    try {
        if (index.row() != source_->currentRow())
            source_->setCurrentRow(index.row());
        Dataset& ds = source_->dataset();
        Field* f = ds.field(index.column());
        const QString text = value.toString();
        // The cell editor hands its text over whenever it is left, typed
        // into or not: a text equal to what the cell shows changes nothing,
        // so a cell of a new row nobody typed into stays NULL (and a
        // NOT NULL column still refuses the row).
        if (f->render(f->value()) == text)
            return true;
        if (ds.state() == Dataset::Browse)
            ds.edit();
        f->setAsString(text);
    } catch (const DbError& e) {
        MessageBox(e.message(), Msg(2), Mb::Ok | Mb::IconStop);
        return false;
    }
    memoRow_ = -1;
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columns_ - 1));
    emit headerDataChanged(Qt::Vertical, index.row(), index.row());
    return true;
}

bool TDbGridModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && source_ && columns_ > 0 && source_->canFetchMore();
}

void TDbGridModel::fetchMore(const QModelIndex& parent)
{
    if (parent.isValid() || !source_)
        return;
    try {
        source_->fetchMore(FetchRows);
    } catch (const DbError& e) {
        MessageBox(e.message(), Msg(2), Mb::Ok | Mb::IconStop);
    }
}
