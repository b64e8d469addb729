#pragma once
#include "db/Dataset.h"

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

// A forward-only query: rows are read in order, on demand, and kept. The
// cursor stays on the last row read; the row the grid selects is shown to
// fields and detail tables through Query::presentRow.
class QueryRowSource : public RowSource {
    Q_OBJECT
public:
    explicit QueryRowSource(Query& query, QObject* parent = nullptr);
    Query& query() const;

    // Rows read when the result opens (the first screens of a grid).
    static constexpr int InitialRows = 256;

    int rowCount() const override { return int(rows_.size()); }
    bool canFetchMore() const override;
    int fetchMore(int rows) override;
    bool rowAt(int row, Row& out) override;
    int currentRow() const override { return selected_; }
    void setCurrentRow(int row) override;

private:
    void opened();
    void closed();
    void scrolledElsewhere();
    // Puts the cursor back on the last row read, reading the result again
    // when someone else walked it meanwhile.
    void syncCursor();

    QVector<Row> rows_;
    int selected_ = -1;
    bool exhausted_ = true;
    bool cursorKnown_ = true;
    bool busy_ = false; // our own moves, not someone else's
};
