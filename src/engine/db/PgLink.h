#pragma once
#include "DbError.h"
#include "RowCursor.h"

#include <QByteArray>
#include <QString>
#include <QVariantList>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

struct pg_conn;
struct pg_result;
using PGconn = pg_conn;
using PGresult = pg_result;

// PostgreSQL spoken through libpq directly, under Qt's driver, which owns
// the connection: statements guarded by a savepoint in one message, results
// read in chunks from a server-side cursor, values converted from the
// server's text form without a round through a locale or a double.
namespace Pg {

// Owns a PGresult.
struct ResultDeleter {
    void operator()(PGresult* r) const;
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// The server's message of a failed result (or of the connection).
QString errorText(PGconn* conn, const PGresult* result);
// Only the message itself, without the lines that name the row's values:
// rows refused for the same reason read alike.
QString primaryText(PGconn* conn, const PGresult* result);
// The failure to raise for it: a connection that can run nothing more, a
// lock waited for in vain, or a statement the server refused.
DbError failure(PGconn* conn, const PGresult* result);

// Values bound to a statement in the server's text form; byte arrays go in
// binary form, so they arrive as they are.
class Params {
public:
    explicit Params(const QVariantList& values);
    int count() const { return int(values_.size()); }
    const char* const* values() const { return pointers_.data(); }
    const int* lengths() const { return lengths_.data(); }
    const int* formats() const { return formats_.data(); }

private:
    std::vector<QByteArray> values_;
    std::vector<const char*> pointers_;
    std::vector<int> lengths_;
    std::vector<int> formats_;
};

// The text form of a value as PostgreSQL reads it; binary is set for bytes.
QByteArray textOf(const QVariant& value, bool* binary = nullptr);

// A value of column `column` of a row, converted by the column's type.
QVariant valueAt(const PGresult* result, int row, int column);

// Runs one or more statements as one message and waits for every result;
// returns the last one, or the first that failed.
Result exec(PGconn* conn, const QByteArray& sql);
// Runs one statement with bound values.
Result execParams(PGconn* conn, const QByteArray& sql, const QVariantList& binds);
bool succeeded(const PGresult* result);
// Runs the statement between a savepoint and its release, in one message
// where it has no bound values; on a failure the savepoint is rolled back,
// so the transaction stays usable, and the server's message is raised as
// DbError.
Result guarded(PGconn* conn, const QByteArray& sql, const QVariantList& binds = {});
// The same under the named savepoint, with `before` (a statement, or
// nothing) sent ahead of it in the same round trip.
Result runGuarded(PGconn* conn, const QByteArray& before, const QByteArray& savepoint, const QByteArray& sql,
                  const QVariantList& binds);

// Work left running on a connection while its caller goes on (a chunk read
// ahead, a COPY whose answer is still to come): at most one per connection,
// taken in by `settle` before anything else is sent on it.
class Pending {
public:
    virtual void settle() = 0;

protected:
    ~Pending() = default;
};
// Marks the connection as holding the work (settle() must end with
// clearPending), or frees it.
void setPending(PGconn* conn, Pending* work);
void clearPending(PGconn* conn);

// Rows of a SELECT read in chunks from a server-side cursor declared in the
// open transaction: other statements may run on the connection between two
// chunks (a move that reads one table and writes another of the same
// database), and only one chunk is held at a time. Each chunk is fetched
// under a savepoint, so a failure while reading leaves the transaction usable.
//
// With read-ahead the next two chunks are asked for ahead (in one pipeline),
// so the server goes on to the next chunk without waiting for the caller,
// who works through the rows in hand (a whole-table export then costs about
// the longer of the two, not their sum). Chunks still on their way are
// taken in by `settle` before anything else is sent on the connection; the
// helpers of this file do that.
class ChunkCursor final : public RowCursor, private Pending {
public:
    // Declares the cursor and fetches the first chunk (the statement runs
    // now); raises DbError with the server's message.
    ChunkCursor(PGconn* conn, const QString& select, const QVariantList& binds, bool readAhead = false);
    ~ChunkCursor() override;
    bool isSelect() const override { return true; }
    QSqlRecord record() const override { return record_; }
    QStringList declaredTypes() const override { return {}; }
    bool next() override;
    QVariant value(int column) const override;
    // Integers and reals as valueAt reads them, the other values (NUMERIC
    // digits, dates, texts) as the server's UTF-8 text; bytea and booleans
    // are left to value().
    bool hasRawValues() const override { return true; }
    bool rawValue(int column, RawValue& out) const override;

    // Takes in the chunk on its way, if any, so the connection is free.
    void settle() override;

private:
    void fetch();
    void send(int want);
    void takeOne();
    void endPipeline();
    void learnTypes();
    bool binaryRawValue(int column, const char* s, int len, RawValue& out) const;
    PGconn* conn_;
    QByteArray name_;
    bool readAhead_ = false;
    bool piped_ = false;         // the connection is in pipeline mode for our FETCHes
    std::deque<int> sentWants_;  // rows asked for by each FETCH on its way, oldest first
    std::deque<std::pair<Result, int>> ahead_; // chunks taken in before they were wanted, with the rows asked
    std::optional<DbError> aheadError_; // or the failure they brought
    Result chunk_;
    QSqlRecord record_;
    std::vector<unsigned> types_; // the columns' type oids
    bool binary_ = false;         // chunks are asked for in binary form
    bool chunkBinary_ = false;    // the chunk in hand came in binary form
    mutable std::vector<QByteArray> scratch_; // a column's value as text, read from binary
    int row_ = -1;
    int rows_ = 0;
    bool last_ = false; // the last chunk was fetched
};

// Frees the connection of the work still on its way (see Pending).
// Everything that sends on a connection calls it first.
void settle(PGconn* conn);

// Field types as Qt's driver names them, so fields look alike whichever
// way the rows were read.
QSqlRecord recordOf(const PGresult* result);

} // namespace Pg
