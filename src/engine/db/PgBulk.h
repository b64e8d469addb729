#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

struct pg_conn;

namespace Pg {

// Rows appended to one PostgreSQL table in batches. A batch goes to the
// server as COPY under a savepoint: one round trip for thousands of rows.
// When the server refuses a batch, the savepoint is rolled back and the
// batch is written again through a prepared INSERT, in pipelined runs each
// under a savepoint of its own, narrowing down to the rows that fail: every
// row the server accepts is written, and every row it refuses is handed
// over one by one, in order, with the server's message, exactly as a row
// by row append would.
class BulkAppend {
public:
    // table and columns as the SQL writes them (quoted as needed); an empty
    // column list inserts default values. Raises DbError.
    BulkAppend(pg_conn* conn, const QString& table, const QStringList& columns);
    ~BulkAppend();
    BulkAppend(const BulkAppend&) = delete;
    BulkAppend& operator=(const BulkAppend&) = delete;

    // Called for a refused row with its index in the batch and the server's
    // message; returns false to stop (the rows after it are not written).
    using Refused = std::function<bool(int row, const QString& error)>;

    // Writes the rows (the values of the columns, in order); returns the
    // number written. Stops early when refused returns false.
    int write(const QList<QVariantList>& rows, const Refused& refused, bool* stopped);

    // Rows per batch, and the bytes of COPY data at which a batch is ended
    // early: little memory, few round trips.
    static constexpr int kBatchRows = 4096;
    static constexpr qsizetype kBatchBytes = 4 << 20;

private:
    // COPY of the rows [from, to); false when the server refused them.
    bool copy(const QList<QVariantList>& rows, int from, int to);
    // INSERTs of the rows [from, to) in one pipeline under one savepoint;
    // -1 when all were written, else the index of the row that failed (the
    // whole run is then undone) and its message in error.
    int insertRun(const QList<QVariantList>& rows, int from, int to, QString* error);

    pg_conn* conn_;
    QByteArray copySql_;
    QByteArray statement_;
    int columns_;
};

// A value in COPY's text form: \N for NULL, the separators escaped.
void appendCopyValue(QByteArray& out, const QVariant& value);

} // namespace Pg
