#pragma once
#include "db/Dataset.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QVector>

class Query;
class Table;

// The rows a grid shows, read from a dataset as the grid asks for them.
// Two kinds: a table, read by position in bounded chunks (a million rows
// open at once), and a forward-only query, whose rows are read in order as
// the user scrolls down and kept once read. Neither reads a row before the
// grid needs it.
class RowSource : public QObject {
    Q_OBJECT
public:
    explicit RowSource(Dataset& dataset, QObject* parent = nullptr);
    Dataset& dataset() const { return *dataset_; }
    bool alive() const { return !dataset_.isNull(); }

    // Rows the grid can show now (a pending insert included).
    virtual int rowCount() const = 0;
    // More rows behind the last one read (forward-only results).
    virtual bool canFetchMore() const { return false; }
    // Reads up to `rows` further rows; returns how many came.
    virtual int fetchMore(int rows) { Q_UNUSED(rows) return 0; }
    // Reads on to the last row (a forward-only result), so that the last
    // record can be shown; holds no more rows in memory than scrolling does.
    virtual void fetchToEnd() {}
    // The values of a row; false when there is no such row. Raises DbError
    // when the server fails.
    virtual bool rowAt(int row, Row& out) = 0;
    // The row the dataset is on, in grid rows; -1 when none.
    virtual int currentRow() const = 0;
    // Makes a row the dataset's current one. A pending edit is posted
    // first (a failure raises DbError and the row stays where it was).
    virtual void setCurrentRow(int row) = 0;
    // Rows can be edited, inserted and deleted.
    virtual bool editable() const { return false; }
    // Starts a new record: after the current one's place (insert) or at
    // the end (append). It shows at that row until it is posted.
    virtual void insertRecord(bool append) { Q_UNUSED(append) }

signals:
    // The dataset was opened or closed: the columns may differ.
    void structureChanged();
    // Rows were added, removed, changed or read again.
    void rowsChanged();
    // The current row moved (or its state changed).
    void currentChanged(int row);

protected:
    QPointer<Dataset> dataset_;
};

// A table: random access by position through the table's chunk cache.
class TableRowSource : public RowSource {
    Q_OBJECT
public:
    explicit TableRowSource(Table& table, QObject* parent = nullptr);
    Table& table() const;

    int rowCount() const override;
    bool rowAt(int row, Row& out) override;
    int currentRow() const override;
    void setCurrentRow(int row) override;
    bool editable() const override { return true; }
    void insertRecord(bool append) override;

    // Row where the pending insert shows; -1 when there is none.
    int insertRow() const;
    // A pending insert whose fields are all still empty.
    bool untouchedInsert() const;

private:
    void stateChanged(int state);
    int insertAt_ = -1;    // where the pending insert shows
    int requested_ = -1;   // where the next insert is to show
};

// A forward-only query: rows are read in order, on demand. A bounded number
// of blocks of rows is kept; a row whose block was let go is read again by
// running the statement again up to it (the cursor cannot go back). The
// row the grid selects is shown to fields and detail tables through
// Query::presentRow.
class QueryRowSource : public RowSource {
    Q_OBJECT
public:
    explicit QueryRowSource(Query& query, QObject* parent = nullptr);
    Query& query() const;

    // Rows read when the result opens (the first screens of a grid).
    static constexpr int InitialRows = 256;
    // Rows are kept in blocks of this many, at most KeptBlocks of them.
    static constexpr int BlockRows = 256;
    static constexpr int KeptBlocks = 16;

    // The rows read so far (all of them once the end was reached).
    int rowCount() const override { return known_; }
    bool canFetchMore() const override;
    int fetchMore(int rows) override;
    void fetchToEnd() override;
    bool rowAt(int row, Row& out) override;
    int currentRow() const override { return selected_; }
    void setCurrentRow(int row) override;
    // Rows held in memory now.
    int keptRows() const;

private:
    void opened();
    void closed();
    void keep(int row, const Row& values);
    // Reads rows [from, from + count) into the blocks, moving the cursor
    // there first; stops at the end of the result.
    void readRows(int from, int count);
    // Shows the selected row to the fields again after the cursor moved.
    void presentSelected();

    QMap<int, QVector<Row>> blocks_;
    QList<int> recent_; // block numbers, most recently used last
    int known_ = 0;
    int selected_ = -1;
    Row selectedValues_;
    bool exhausted_ = true;
    bool busy_ = false; // our own moves, not someone else's
};
