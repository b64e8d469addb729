#include "RowSource.h"

#include "db/Query.h"
#include "db/Table.h"

RowSource::RowSource(Dataset& dataset, QObject* parent) : QObject(parent), dataset_(&dataset) {}

// ------------------------------------------------------------------ table

TableRowSource::TableRowSource(Table& table, QObject* parent) : RowSource(table, parent)
{
    connect(&table, &Dataset::afterOpen, this, &RowSource::structureChanged);
    connect(&table, &Dataset::stateChanged, this, &TableRowSource::stateChanged);
    connect(&table, &Dataset::dataChanged, this, &RowSource::rowsChanged);
    connect(&table, &Dataset::afterScroll, this, [this] { emit currentChanged(currentRow()); });
}

Table& TableRowSource::table() const { return static_cast<Table&>(*dataset_); }

void TableRowSource::stateChanged(int state)
{
    switch (state) {
    case Dataset::Inactive:
        insertAt_ = requested_ = -1;
        emit structureChanged();
        return;
    case Dataset::Insert:
        insertAt_ = requested_ >= 0 ? qMin(requested_, table().recordCount()) : table().recordCount();
        requested_ = -1;
        break;
    default:
        // Browse right after opening: afterOpen follows and rebuilds all.
        if (insertAt_ < 0 && state == Dataset::Browse && table().fieldCount() == 0)
            return;
        insertAt_ = -1;
        break;
    }
    emit rowsChanged();
    emit currentChanged(currentRow());
}

int TableRowSource::rowCount() const
{
    if (!alive() || !table().active())
        return 0;
    return table().recordCount() + (insertAt_ >= 0 ? 1 : 0);
}

int TableRowSource::insertRow() const { return insertAt_; }

bool TableRowSource::untouchedInsert() const
{
    if (insertAt_ < 0)
        return false;
    for (const QVariant& v : table().currentRow())
        if (!v.isNull())
            return false;
    return true;
}

bool TableRowSource::rowAt(int row, Row& out)
{
    if (!alive() || !table().active() || row < 0)
        return false;
    Table& t = table();
    if (insertAt_ >= 0) {
        if (row == insertAt_) {
            out = t.currentRow();
            return true;
        }
        if (row > insertAt_)
            --row;
    } else if (t.state() == Dataset::Edit && row == t.recNo()) {
        // The row being edited shows what the user typed.
        out = t.currentRow();
        return true;
    }
    return t.rowAt(row, out);
}

int TableRowSource::currentRow() const
{
    if (insertAt_ >= 0)
        return insertAt_;
    if (!alive() || !table().active() || table().isEmpty())
        return -1;
    return table().recNo();
}

void TableRowSource::setCurrentRow(int row)
{
    if (!alive() || !table().active() || row < 0)
        return;
    Table& t = table();
    if (insertAt_ >= 0) {
        if (row == insertAt_)
            return;
        const int target = row > insertAt_ ? row - 1 : row;
        // A new row the user never typed into is dropped on leaving it.
        if (untouchedInsert())
            t.cancel();
        else
            t.post();
        if (target < t.recordCount())
            t.moveTo(target);
        return;
    }
    if (row == t.recNo())
        return;
    t.moveTo(row);
}

void TableRowSource::insertRecord(bool append)
{
    Table& t = table();
    if (t.state() == Dataset::Insert && untouchedInsert())
        t.cancel();
    else if (t.state() == Dataset::Edit || t.state() == Dataset::Insert)
        t.post();
    requested_ = append || t.isEmpty() ? t.recordCount() : qMax(0, t.recNo());
    try {
        t.insert();
    } catch (...) {
        requested_ = -1;
        throw;
    }
}

// ------------------------------------------------------------------ query

QueryRowSource::QueryRowSource(Query& query, QObject* parent) : RowSource(query, parent)
{
    connect(&query, &Dataset::afterOpen, this, &QueryRowSource::opened);
    connect(&query, &Dataset::stateChanged, this, [this](int state) {
        if (state == Dataset::Inactive)
            closed();
    });
    connect(&query, &Dataset::afterScroll, this, &QueryRowSource::scrolledElsewhere);
    connect(&query, &Dataset::dataChanged, this, &QueryRowSource::scrolledElsewhere);
    if (query.active())
        opened();
}

Query& QueryRowSource::query() const { return static_cast<Query&>(*dataset_); }

void QueryRowSource::opened()
{
    rows_.clear();
    selected_ = -1;
    cursorKnown_ = true;
    Query& q = query();
    exhausted_ = q.eof();
    if (!q.isEmpty()) {
        rows_ << q.currentRow();
        selected_ = 0;
    }
    if (!exhausted_) {
        busy_ = true;
        q.disableControls();
        try {
            for (int i = 1; i < InitialRows; ++i) {
                q.next();
                if (q.eof()) {
                    exhausted_ = true;
                    break;
                }
                rows_ << q.currentRow();
            }
            if (selected_ >= 0 && selected_ != rows_.size() - 1)
                q.presentRow(selected_, rows_.at(selected_));
        } catch (...) {
            exhausted_ = true;
            q.enableControls();
            busy_ = false;
            emit structureChanged();
            throw;
        }
        q.enableControls();
        busy_ = false;
    }
    emit structureChanged();
    emit currentChanged(selected_);
}

void QueryRowSource::closed()
{
    rows_.clear();
    selected_ = -1;
    exhausted_ = true;
    cursorKnown_ = true;
    emit structureChanged();
}

void QueryRowSource::scrolledElsewhere()
{
    if (busy_)
        return;
    // Someone walked the result (an export, a column sum). Where the
    // cursor is now is known only when it stands on our last row.
    cursorKnown_ = alive() && query().active() && !rows_.isEmpty() && query().recNo() == rows_.size() - 1;
}

bool QueryRowSource::canFetchMore() const { return alive() && query().active() && !exhausted_; }

void QueryRowSource::syncCursor()
{
    Query& q = query();
    const int last = int(rows_.size()) - 1;
    if (cursorKnown_) {
        if (q.recNo() != last)
            q.presentRow(last, rows_.at(last));
        return;
    }
    // A forward-only cursor cannot go back: the statement runs again and
    // the rows read before are skipped.
    q.first();
    for (int i = 0; i < last && !q.eof(); ++i)
        q.next();
    cursorKnown_ = true;
    if (q.eof() || q.recNo() != last)
        exhausted_ = true; // the result has shrunk meanwhile
}

int QueryRowSource::fetchMore(int rows)
{
    if (!canFetchMore() || rows <= 0)
        return 0;
    Query& q = query();
    const int before = int(rows_.size());
    busy_ = true;
    q.disableControls();
    try {
        syncCursor();
        for (int i = 0; i < rows && !exhausted_; ++i) {
            q.next();
            if (q.eof()) {
                exhausted_ = true;
                break;
            }
            rows_ << q.currentRow();
        }
        if (selected_ >= 0 && selected_ < rows_.size())
            q.presentRow(selected_, rows_.at(selected_));
    } catch (...) {
        exhausted_ = true;
        q.enableControls();
        busy_ = false;
        throw;
    }
    q.enableControls();
    busy_ = false;
    const int added = int(rows_.size()) - before;
    if (added > 0)
        emit rowsChanged();
    return added;
}

bool QueryRowSource::rowAt(int row, Row& out)
{
    if (row < 0 || row >= rows_.size())
        return false;
    out = rows_.at(row);
    return true;
}

void QueryRowSource::setCurrentRow(int row)
{
    if (row < 0 || row >= rows_.size() || !alive() || !query().active())
        return;
    selected_ = row;
    busy_ = true;
    query().presentRow(row, rows_.at(row));
    busy_ = false;
    emit currentChanged(selected_);
}
