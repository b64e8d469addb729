/*
 * Turns datasets into a row model for grids. TableRowSource mirrors a table with random access.
 * While a record is being inserted, it shows a virtual row at insertAt_ and shifts later row
 * numbers by one around it, and it passes dataset signals on as structureChanged, rowsChanged and
 * currentChanged. QueryRowSource reads a forward-only query in blocks of BlockRows and keeps at
 * most KeptBlocks of them, dropping the least recently used. It reads a dropped block again by
 * rerunning the statement. It also holds the selected row's values apart. known_ counts the rows
 * read so far, and exhausted_ marks that the end has been reached.
 */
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
        // Closing forgets any pending insert position, so views rebuild from nothing.
        insertAt_ = requested_ = -1;
        emit structureChanged();
        return;
    case Dataset::Insert:
        // requested_ is set by insertRecord just before insert() and is clamped to the record
        // count. Example: with 10 records and a request of 4, row 4 is the new one, and the former
        // rows 4..9 show as 5..10.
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
    // The table does not count the row being inserted yet, so it is added here.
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
        // Rows after the insert row map to the table record one number lower.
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
        // Maps the view row back to a record number, skipping the insert row. Leaving the insert
        // row first posts it or cancels it, which ends the insert state.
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
    // An untouched new row is thrown away rather than posted as an empty record before another
    // insert starts.
    if (t.state() == Dataset::Insert && untouchedInsert())
        t.cancel();
    else if (t.state() == Dataset::Edit || t.state() == Dataset::Insert)
        t.post();
    // The position is recorded before insert() so the coming Insert state change can place the
    // virtual row. Appending, or inserting into an empty table, puts it at the end.
    requested_ = append || t.isEmpty() ? t.recordCount() : qMax(0, t.recNo());
    try {
        t.insert();
    } catch (...) {
        // A failed insert must not leave a stale position behind for the next Insert state.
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
    // A query that is already open when wrapped gets its first rows now, because no afterOpen will
    // follow.
    if (query.active())
        opened();
}

Query& QueryRowSource::query() const { return static_cast<Query&>(*dataset_); }

int QueryRowSource::keptRows() const
{
    int n = 0;
    for (const QVector<Row>& b : blocks_)
        n += int(b.size());
    return n;
}

void QueryRowSource::keep(int row, const Row& values)
{
    const int block = row / BlockRows;
    // Rows are kept by block number; a block grows only as far as the highest row read in it.
    QVector<Row>& rows = blocks_[block];
    const int at = row % BlockRows;
    if (rows.size() <= at)
        rows.resize(at + 1);
    rows[at] = values;
    // recent_ lists block numbers oldest first; touching a block moves it to the end.
    if (recent_.isEmpty() || recent_.last() != block) {
        recent_.removeOne(block);
        recent_.append(block);
    }
    // The oldest blocks go; the one being filled stays.
    while (blocks_.size() > KeptBlocks && recent_.size() > 1) {
        const int oldest = recent_.takeFirst();
        blocks_.remove(oldest);
    }
    // known_ only grows, so rows read again after their block was dropped do not change the count.
    if (row >= known_)
        known_ = row + 1;
}

void QueryRowSource::opened()
{
    blocks_.clear();
    recent_.clear();
    known_ = 0;
    selected_ = -1;
    selectedValues_.clear();
    Query& q = query();
    // The freshly opened query sits on its first row, which is kept and selected at once; the
    // remaining InitialRows - 1 rows are read next.
    exhausted_ = q.eof();
    if (!q.isEmpty()) {
        keep(0, q.currentRow());
        selected_ = 0;
        selectedValues_ = q.currentRow();
    }
    if (!exhausted_) {
        try {
            readRows(1, InitialRows - 1);
        } catch (...) {
            // A failed read marks the result as ended so views stop asking for more, and
            // structureChanged still goes out before the error is rethrown.
            exhausted_ = true;
            emit structureChanged();
            throw;
        }
    }
    emit structureChanged();
    emit currentChanged(selected_);
}

void QueryRowSource::closed()
{
    blocks_.clear();
    recent_.clear();
    known_ = 0;
    selected_ = -1;
    selectedValues_.clear();
    exhausted_ = true;
    emit structureChanged();
}

bool QueryRowSource::canFetchMore() const { return alive() && query().active() && !exhausted_; }

void QueryRowSource::presentSelected()
{
    Query& q = query();
    // After a read has moved the cursor, the query is made to present the selected row's values
    // again.
    if (selected_ >= 0 && selectedValues_.size() == q.fieldCount() && q.recNo() != selected_)
        q.presentRow(selected_, selectedValues_);
}

void QueryRowSource::readRows(int from, int count)
{
    Query& q = query();
    if (!q.active() || count <= 0)
        return;
    busy_ = true;
    q.disableControls();
    bool atEnd = false;
    try {
        // A forward-only cursor cannot go back: to reach a row before it,
        // the statement runs again from its first row.
        if (q.cursorRow() >= from || q.cursorRow() < 0) {
            q.first();
            if (q.isEmpty()) {
                atEnd = true;
            } else if (from == 0) {
                keep(0, q.currentRow());
                ++from;
                --count;
            }
        }
        // Skips, without keeping them, the rows up to the one before from. Example: with from 200
        // and the cursor at 50, this takes 149 next() calls.
        while (!atEnd && q.cursorRow() < from - 1) {
            q.next();
            atEnd = q.eof();
        }
        for (int i = 0; i < count && !atEnd; ++i) {
            q.next();
            atEnd = q.eof();
            if (!atEnd)
                keep(q.cursorRow(), q.currentRow());
        }
        presentSelected();
    } catch (...) {
        exhausted_ = true;
        q.enableControls();
        busy_ = false;
        throw;
    }
    // Reaching eof during this read proves the row count is complete, so canFetchMore turns false.
    if (atEnd)
        exhausted_ = true; // the last row is known
    q.enableControls();
    busy_ = false;
}

int QueryRowSource::fetchMore(int rows)
{
    if (!canFetchMore() || rows <= 0)
        return 0;
    const int before = known_;
    readRows(known_, rows);
    const int added = known_ - before;
    // rowsChanged also goes out on reaching the end with no new rows, so views learn the count is
    // final.
    if (added > 0 || exhausted_)
        emit rowsChanged();
    return added;
}

void QueryRowSource::fetchToEnd()
{
    if (!canFetchMore())
        return;
    const int before = known_;
    // Block by block: only the last blocks read stay in memory.
    while (canFetchMore())
        readRows(known_, BlockRows);
    if (known_ != before)
        emit rowsChanged();
}

bool QueryRowSource::rowAt(int row, Row& out)
{
    if (row < 0 || row >= known_ || !alive() || !query().active())
        return false;
    // The selected row is answered from its own copy, which survives the dropping of its block.
    if (row == selected_ && !selectedValues_.isEmpty()) {
        out = selectedValues_;
        return true;
    }
    auto block = blocks_.constFind(row / BlockRows);
    if (block == blocks_.constEnd() || block->size() <= row % BlockRows) {
        // Let go of earlier: read its block again.
        readRows(row - row % BlockRows, BlockRows);
        block = blocks_.constFind(row / BlockRows);
        if (block == blocks_.constEnd() || block->size() <= row % BlockRows)
            return false; // the result has shrunk meanwhile
    } else if (recent_.last() != row / BlockRows) {
        recent_.removeOne(row / BlockRows);
        recent_.append(row / BlockRows);
    }
    out = block->at(row % BlockRows);
    return true;
}

void QueryRowSource::setCurrentRow(int row)
{
    if (row < 0 || row >= known_ || !alive() || !query().active())
        return;
    Row values;
    if (!rowAt(row, values))
        return;
    selected_ = row;
    selectedValues_ = values;
    busy_ = true;
    query().presentRow(row, values);
    busy_ = false;
    emit currentChanged(selected_);
}
