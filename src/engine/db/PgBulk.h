#pragma once
#include "PgLink.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

namespace Pg {

// Rows appended to one PostgreSQL table in batches. A batch goes to the
// server as COPY under a savepoint: one round trip for thousands of rows,
// and the server works on it while the caller gathers the next batch (its
// answer is taken in when the next batch is sent, at the end, or when
// anything else is about to be sent on the connection).
//
// When the server refuses a batch, the savepoint is rolled back and the
// batch is written again through a prepared INSERT, in pipelined runs each
// under a savepoint of its own, narrowing down to the rows that fail: every
// row the server accepts is written, and every row it refuses is handed
// over one by one, in order, with the server's message, exactly as a row
// by row append would. Those rows are reported one batch late: by the
// send() after theirs, or by finish().
class BulkAppend : private Pending {
public:
    // table and columns as the SQL writes them (quoted as needed); an empty
    // column list inserts default values. Raises DbError.
    BulkAppend(pg_conn* conn, const QString& table, const QStringList& columns);
    ~BulkAppend();
    BulkAppend(const BulkAppend&) = delete;
    BulkAppend& operator=(const BulkAppend&) = delete;

    // Called for a refused row of the batch sent before (its values, its
    // index in that batch) with the server's message; returns false to stop
    // (the rows after it are not written).
    using Refused = std::function<bool(const QVariantList& row, int index, const QString& error)>;

    // Settles the batch sent before (refused rows go to `refused`), then
    // sends these rows (the values of the columns, in order) as the next
    // one, unless the append was stopped. Returns the number of rows of the
    // earlier batch that were written.
    int send(QList<QVariantList> rows, const Refused& refused, bool* stopped);
    // Settles the last batch sent; returns its rows written.
    int finish(const Refused& refused, bool* stopped);
    // Hands the server more of the batch on its way, as much as the
    // connection takes without waiting: called now and then while the next
    // batch is gathered, so the server is never idle for want of data.
    void pump()
    {
        if (queued_)
            flushSome();
    }

    // Rows per batch, and the bytes of COPY data at which a batch is ended
    // early: little memory, few round trips.
    static constexpr int kBatchRows = 4096;
    static constexpr qsizetype kBatchBytes = 4 << 20;

private:
    enum class State {
        Idle,    // nothing sent, or the batch was written
        Copying, // the batch's COPY was sent, its answer is still to come
        ByRow,   // the batch is still to be written row by row
    };
    // Takes in the COPY's answer; release: end the savepoint now (else it
    // ends with the next message).
    void collect(bool release);
    // Writes the batch sent before, settling it first; returns its rows written.
    int resolve(const Refused& refused, bool* stopped);
    // The rows one by one (pipelined runs), as the class comment says.
    int writeByRow(const QList<QVariantList>& rows, const Refused& refused, bool* stopped);
    // INSERTs of the rows [from, to) in one pipeline under one savepoint;
    // -1 when all were written, else the index of the row that failed (the
    // whole run is then undone) and its message in error.
    int insertRun(const QList<QVariantList>& rows, int from, int to, QString* error);
    void settle() override { collect(true); }
    void flushSome();
    // Sends what is still queued, waiting for the connection as needed.
    void flushAll();

    pg_conn* conn_;
    QByteArray copySql_;
    QByteArray statement_;
    int columns_;
    State state_ = State::Idle;
    QList<QVariantList> batch_; // the rows of the batch sent last
    bool releaseDue_ = false;   // the last batch's savepoint is still to be released
    bool queued_ = false;       // COPY data is queued in libpq, not yet sent
};

// A value in COPY's text form: \N for NULL, the separators escaped.
void appendCopyValue(QByteArray& out, const QVariant& value);

} // namespace Pg
