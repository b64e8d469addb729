#include "PgLink.h"
#include "PgBinary.h"

#include "text/CodePage.h"
#include "text/Formats.h"

#include "DbError.h"
#include "StatementWatch.h"
#include "lang/Messages.h"
#include "session/SessionState.h"

#include <QDate>
#include <QHash>
#include <QDateTime>
#include <QSqlField>
#include <QTime>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <tuple>
#include <libpq-fe.h>

namespace Pg {

namespace {
// Rows fetched from a cursor at a time: few round trips, little memory.
// The first chunk is small: a window shows its first rows at once, and a
// caller that reads one value does not make the server produce thousands.
constexpr int kFirstChunkRows = 64;
constexpr int kChunkRows = 2048;
// Chunks asked for ahead of the one being read.
constexpr size_t kChunksAhead = 2;
// Rows read between two looks at the socket while a chunk is on its way.
constexpr int kRowsPerTake = 128;

int digits(const char* s, int count)
{
    int v = 0;
    for (int i = 0; i < count; ++i) {
        if (s[i] < '0' || s[i] > '9')
            return -1;
        v = v * 10 + (s[i] - '0');
    }
    return v;
}

// "YYYY-MM-DD" as the server writes it in the ISO style.
QDate isoDate(const char* s, int len)
{
    if (len < 10 || s[4] != '-' || s[7] != '-')
        return {};
    const int y = digits(s, 4), m = digits(s + 5, 2), d = digits(s + 8, 2);
    return y < 0 || m < 0 || d < 0 ? QDate() : QDate(y, m, d);
}

// "HH:MM:SS[.fff]"; a time whose fraction is finer than milliseconds is
// left to the caller (returned invalid), so no digit is lost.
QTime isoTime(const char* s, int len)
{
    if (len < 8 || s[2] != ':' || s[5] != ':')
        return {};
    const int h = digits(s, 2), m = digits(s + 3, 2), sec = digits(s + 6, 2);
    if (h < 0 || m < 0 || sec < 0)
        return {};
    int ms = 0;
    if (len > 8) {
        if (s[8] != '.' || len > 12)
            return {};
        const int n = len - 9;
        const int f = digits(s + 9, n);
        if (f < 0)
            return {};
        ms = n == 1 ? f * 100 : n == 2 ? f * 10 : f;
    }
    return QTime(h, m, sec, ms);
}

QVariant textValue(const char* s, int len) { return CodePage::utf8Value(s, len); }

QVariant temporal(Oid type, const char* s, int len)
{
    switch (type) {
    case DateOid: {
        const QDate d = len == 10 ? isoDate(s, len) : QDate();
        return d.isValid() ? QVariant(d) : textValue(s, len);
    }
    case TimeOid: {
        const QTime t = isoTime(s, len);
        return t.isValid() ? QVariant(t) : textValue(s, len);
    }
    case TimestampOid: {
        const QDate d = isoDate(s, len);
        const QTime t = len > 11 && s[10] == ' ' ? isoTime(s + 11, len - 11) : QTime();
        if (d.isValid() && t.isValid())
            return QDateTime(d, t);
        return textValue(s, len);
    }
    default: { // with a zone: "...:SS[.ffffff]+03" or "...+05:30"
        QString text = QString::fromUtf8(s, len);
        qsizetype zone = -1;
        for (qsizetype i = 19; i < text.size(); ++i)
            if (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')) {
                zone = i;
                break;
            }
        const qsizetype dot = text.indexOf(QLatin1Char('.'), 19);
        // Finer than milliseconds: kept as the server wrote it.
        if (zone < 0 || text.size() < 19 || (dot > 0 && zone - dot - 1 > 3))
            return textValue(s, len);
        if (text.size() - zone == 3)
            text += QStringLiteral(":00");
        text[10] = QLatin1Char('T');
        const QDateTime dt = QDateTime::fromString(text, Qt::ISODateWithMs);
        return dt.isValid() ? QVariant(dt.toLocalTime()) : textValue(s, len);
    }
    }
}
}

void ResultDeleter::operator()(PGresult* r) const { PQclear(r); }

QString errorText(PGconn* conn, const PGresult* result)
{
    // The server's whole report, as Qt's driver gives it: the message and
    // the lines that point into the statement.
    QString t;
    if (result)
        t = QString::fromUtf8(PQresultErrorMessage(result));
    if (t.trimmed().isEmpty() && conn)
        t = QString::fromUtf8(PQerrorMessage(conn));
    t = t.trimmed();
    if (t.isEmpty())
        t = Msg(Msgs::UnknownDatabaseError);
    return t;
}

QString primaryText(PGconn* conn, const PGresult* result)
{
    const QString t = result ? QString::fromUtf8(PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY)).trimmed()
                             : QString();
    return t.isEmpty() ? errorText(conn, result) : t;
}

DbError failure(PGconn* conn, const PGresult* result)
{
    QString message = errorText(conn, result);
    if (!conn || PQstatus(conn) != CONNECTION_OK) {
        if (message.isEmpty() || message == Msg(Msgs::UnknownDatabaseError))
            message = Msg(Msgs::ConnectionLost);
        return DbError(message, DbError::Connection);
    }
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    // 57014: the statement was cancelled, by the user's Cancel when a watch
    // interrupted it.
    if (state && qstrcmp(state, "57014") == 0)
        return StatementWatch::failure(DbError(message));
    return DbError(message, state && qstrcmp(state, "55P03") == 0 ? DbError::Locked : DbError::Statement);
}

QByteArray textOf(const QVariant& v, bool* binary)
{
    if (binary)
        *binary = false;
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? QByteArrayLiteral("t") : QByteArrayLiteral("f");
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::Short:
    case QMetaType::UShort: case QMetaType::Long: case QMetaType::Char: case QMetaType::SChar:
    case QMetaType::UChar:
        return QByteArray::number(v.toLongLong());
    case QMetaType::ULongLong: case QMetaType::ULong:
        return QByteArray::number(v.toULongLong());
    case QMetaType::Double: case QMetaType::Float: {
        const double d = v.toDouble();
        if (std::isnan(d))
            return QByteArrayLiteral("NaN");
        if (std::isinf(d))
            return d > 0 ? QByteArrayLiteral("Infinity") : QByteArrayLiteral("-Infinity");
        // The shortest digits that read back as the same double.
        char text[32];
        const auto [end, error] = std::to_chars(text, text + sizeof text, d);
        if (error == std::errc())
            return QByteArray(text, int(end - text));
        return QByteArray::number(d, 'g', QLocale::FloatingPointShortest);
    }
    case QMetaType::QDate:
        return Formats::isoDateBytes(v.toDate());
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("HH:mm:ss.zzz")).toLatin1();
    case QMetaType::QDateTime: {
        // The wall-clock time with its offset: a column without zone takes
        // the time as it stands, one with a zone the instant.
        const QDateTime dt = v.toDateTime();
        const int offset = dt.offsetFromUtc();
        const QString zone = QStringLiteral("%1%2:%3")
                                 .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                                 .arg(qAbs(offset) / 3600, 2, 10, QLatin1Char('0'))
                                 .arg(qAbs(offset) % 3600 / 60, 2, 10, QLatin1Char('0'));
        return (dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + zone).toLatin1();
    }
    case QMetaType::QByteArray:
        if (binary)
            *binary = true;
        return v.toByteArray();
    default:
        return v.toString().toUtf8();
    }
}

Params::Params(const QVariantList& values)
{
    const size_t n = size_t(values.size());
    values_.resize(n);
    pointers_.resize(n);
    lengths_.resize(n);
    formats_.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const QVariant& v = values.at(qsizetype(i));
        if (v.isNull()) {
            pointers_[i] = nullptr;
            continue;
        }
        bool binary = false;
        values_[i] = textOf(v, &binary);
        pointers_[i] = values_[i].constData();
        lengths_[i] = int(values_[i].size());
        formats_[i] = binary ? 1 : 0;
    }
}

namespace {
QVariant textFormValue(Oid type, const char* s, int len)
{
    switch (type) {
    case BoolOid:
        return QVariant(len > 0 && s[0] == 't');
    case Int2Oid: case Int4Oid: case Int8Oid: case OidOid:
        return QVariant(qlonglong(std::strtoll(s, nullptr, 10)));
    case Float4Oid: case Float8Oid:
        return QVariant(std::strtod(s, nullptr));
    case NumericOid: // exact: the digits as the server wrote them
        return QVariant(QString::fromLatin1(s, len));
    case DateOid: case TimeOid: case TimestampOid: case TimestamptzOid:
        return temporal(type, s, len);
    case ByteaOid: {
        if (len >= 2 && s[0] == '\\' && s[1] == 'x')
            return QVariant(QByteArray::fromHex(QByteArray::fromRawData(s + 2, len - 2)));
        // The escape form (Qt's driver asks the server for it).
        size_t n = 0;
        unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(s), &n);
        const QByteArray out(reinterpret_cast<const char*>(bytes), qsizetype(n));
        PQfreemem(bytes);
        return QVariant(out);
    }
    default:
        return textValue(s, len);
    }
}

// A value sent in binary form: what its text would have read as.
QVariant binaryFormValue(Oid type, const char* s, int len)
{
    bool ok = true;
    switch (type) {
    case BoolOid:
        ok = len == 1;
        if (ok)
            return QVariant(s[0] != 0);
        break;
    case Int2Oid: case Int4Oid: case Int8Oid: case OidOid: {
        const qint64 v = binaryInteger(type, s, len, &ok);
        if (ok)
            return QVariant(qlonglong(v));
        break;
    }
    case Float8Oid: {
        double real = 0;
        ok = binaryDouble(s, len, real);
        if (ok)
            return QVariant(real);
        break;
    }
    case ByteaOid:
        return QVariant(QByteArray(s, len));
    case NameOid: case TextOid: case BpcharOid: case VarcharOid:
        return textValue(s, len);
    default: {
        QByteArray text;
        ok = binaryAsText(type, s, len, text);
        if (ok)
            return textFormValue(type, text.constData(), int(text.size()));
        break;
    }
    }
    throw DbError(Msg(Msgs::UnknownDatabaseError));
}
}

QVariant valueAt(const PGresult* result, int row, int column)
{
    if (PQgetisnull(result, row, column))
        return QVariant();
    const char* s = PQgetvalue(result, row, column);
    const int len = PQgetlength(result, row, column);
    const Oid type = PQftype(result, column);
    if (PQfformat(result, column) == 1)
        return binaryFormValue(type, s, len);
    return textFormValue(type, s, len);
}

QSqlRecord recordOf(const PGresult* result)
{
    QSqlRecord r;
    const int n = PQnfields(result);
    for (int i = 0; i < n; ++i) {
        const Oid type = PQftype(result, i);
        QMetaType meta(QMetaType::QString);
        int length = -1;
        int scale = -1; // digits after the point of a NUMERIC(p,s)
        const int mod = PQfmod(result, i);
        switch (type) {
        case BoolOid: meta = QMetaType(QMetaType::Bool); break;
        case Int2Oid: case Int4Oid: case OidOid: meta = QMetaType(QMetaType::Int); break;
        case Int8Oid: meta = QMetaType(QMetaType::LongLong); break;
        case Float4Oid: case Float8Oid: meta = QMetaType(QMetaType::Double); break;
        case NumericOid:
            meta = QMetaType(QMetaType::Double);
            if (mod >= 4) {
                length = ((mod - 4) >> 16) & 0xffff;
                scale = (mod - 4) & 0xffff;
            }
            break;
        case DateOid: meta = QMetaType(QMetaType::QDate); break;
        case TimeOid: meta = QMetaType(QMetaType::QTime); break;
        case TimestampOid: case TimestamptzOid: meta = QMetaType(QMetaType::QDateTime); break;
        case ByteaOid: meta = QMetaType(QMetaType::QByteArray); break;
        case BpcharOid: case VarcharOid:
            if (mod >= 4)
                length = mod - 4;
            break;
        default: break;
        }
        QSqlField f(QString::fromUtf8(PQfname(result, i)), meta);
        f.setSqlType(int(type));
        f.setLength(length);
        f.setPrecision(scale);
        r.append(f);
    }
    return r;
}

bool succeeded(const PGresult* result)
{
    if (!result)
        return false;
    const ExecStatusType s = PQresultStatus(result);
    return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK || s == PGRES_SINGLE_TUPLE || s == PGRES_EMPTY_QUERY;
}

// Collects every result of what was sent; keeps the first failure, else
// the last result.
static Result collect(PGconn* conn)
{
    Result last, failed;
    for (;;) {
        StatementWatch::awaitPostgres(conn);
        PGresult* r = PQgetResult(conn);
        if (!r)
            break;
        if (!failed && !succeeded(r))
            failed.reset(r);
        else
            last.reset(r);
    }
    return failed ? std::move(failed) : std::move(last);
}

Result exec(PGconn* conn, const QByteArray& sql)
{
    settle(conn);
    if (!PQsendQuery(conn, sql.constData()))
        return Result();
    return collect(conn);
}

Result execParams(PGconn* conn, const QByteArray& sql, const QVariantList& binds)
{
    settle(conn);
    const Params p(binds);
    if (!PQsendQueryParams(conn, sql.constData(), p.count(), nullptr, p.values(), p.lengths(), p.formats(), 0))
        return Result();
    return collect(conn);
}

// --- ChunkCursor -------------------------------------------------------------

namespace {
const QByteArray kGuard = QByteArrayLiteral("quarlo_fetch");

int nextCursorNumber()
{
    static int n = 0;
    return ++n;
}

}

// Queues a statement without bound values in pipeline mode; its rows come
// as text, or in binary form (resultFormat 1).
static bool sendPlain(PGconn* conn, const QByteArray& text, int resultFormat = 0)
{
    return PQsendQueryParams(conn, text.constData(), 0, nullptr, nullptr, nullptr, nullptr, resultFormat) == 1;
}

// Takes in the results of `commands` commands sent in pipeline mode and
// the sync after them: the result of command `keep` and the first failure.
// False when the connection was lost on the way.
static bool receivePipeline(PGconn* conn, int commands, int keep, Result& kept, Result& failed)
{
    for (int k = 0; k < commands; ++k) {
        StatementWatch::awaitPostgres(conn);
        PGresult* r = PQgetResult(conn);
        if (!r) {
            if (PQstatus(conn) != CONNECTION_OK)
                return false;
            continue;
        }
        const ExecStatusType st = PQresultStatus(r);
        if ((st == PGRES_FATAL_ERROR || st == PGRES_BAD_RESPONSE) && !failed)
            failed.reset(r);
        else if (k == keep)
            kept.reset(r);
        else
            PQclear(r);
        while (PGresult* rest = PQgetResult(conn))
            PQclear(rest);
    }
    StatementWatch::awaitPostgres(conn);
    while (PGresult* r = PQgetResult(conn)) {
        const bool sync = PQresultStatus(r) == PGRES_PIPELINE_SYNC;
        PQclear(r);
        if (sync)
            return true;
    }
    return PQstatus(conn) == CONNECTION_OK;
}

Result runGuarded(PGconn* conn, const QByteArray& before, const QByteArray& savepoint, const QByteArray& sql,
                  const QVariantList& binds)
{
    settle(conn);
    // One pipeline, one round trip: each command its own message, so a
    // statement the server cannot even parse leaves the savepoint made.
    const QByteArray make = "SAVEPOINT " + savepoint;
    const QByteArray release = "RELEASE SAVEPOINT " + savepoint;
    bool sent = PQenterPipelineMode(conn) == 1;
    const int commands = (before.isEmpty() ? 0 : 1) + 3;
    if (sent && !before.isEmpty())
        sent = sendPlain(conn, before);
    sent = sent && sendPlain(conn, make);
    if (sent) {
        const Params p(binds);
        sent = PQsendQueryParams(conn, sql.constData(), p.count(), nullptr, p.values(), p.lengths(), p.formats(), 0) == 1;
    }
    sent = sent && sendPlain(conn, release) && PQpipelineSync(conn) == 1;
    if (!sent) {
        const DbError e = failure(conn, nullptr);
        PQexitPipelineMode(conn);
        throw e;
    }
    // The statement's own result is kept (the rows of a SELECT).
    Result kept, failed;
    receivePipeline(conn, commands, commands - 2, kept, failed);
    PQexitPipelineMode(conn);
    if (failed || PQstatus(conn) != CONNECTION_OK) {
        const DbError e = failure(conn, failed.get());
        if (PQstatus(conn) == CONNECTION_OK)
            exec(conn, "ROLLBACK TO SAVEPOINT " + savepoint + ";" + release);
        throw e;
    }
    return kept;
}

Result guarded(PGconn* conn, const QByteArray& sql, const QVariantList& binds)
{
    return runGuarded(conn, {}, kGuard, sql, binds);
}

namespace {
// The work on its way, by connection: at most one per connection, since
// nothing else can be sent before its answer is in.
QHash<PGconn*, Pending*>& inFlight()
{
    static QHash<PGconn*, Pending*> work;
    return work;
}
}

void setPending(PGconn* conn, Pending* work) { inFlight().insert(conn, work); }

void clearPending(PGconn* conn) { inFlight().remove(conn); }

void settle(PGconn* conn)
{
    auto& work = inFlight();
    if (work.isEmpty())
        return;
    if (Pending* p = work.value(conn))
        p->settle();
}

ChunkCursor::ChunkCursor(PGconn* conn, const QString& select, const QVariantList& binds, bool readAhead)
    : conn_(conn), name_("quarlo_cursor_" + QByteArray::number(nextCursorNumber())), readAhead_(readAhead)
{
    guarded(conn_, "DECLARE " + name_ + " NO SCROLL CURSOR FOR " + select.toUtf8(), binds);
    fetch();
    record_ = recordOf(chunk_.get());
}

ChunkCursor::~ChunkCursor()
{
    settle();
    // The cursor ends with its transaction; one that is still open is
    // closed, quietly (a commit may have ended it already).
    if (PQstatus(conn_) == CONNECTION_OK && PQtransactionStatus(conn_) == PQTRANS_INTRANS) {
        try {
            guarded(conn_, "CLOSE " + name_, {});
        } catch (const DbError&) {
        }
    }
}

// Each FETCH goes as its own pipeline step: savepoint, FETCH, release and a
// sync. Several can be on their way at once, so the server starts the next
// chunk as soon as one is written, with no round trip in between.
void ChunkCursor::send(int want)
{
    if (sentWants_.empty())
        Pg::settle(conn_);
    if (!piped_) {
        if (PQenterPipelineMode(conn_) != 1)
            throw failure(conn_, nullptr);
        piped_ = true;
    }
    const bool sent = sendPlain(conn_, "SAVEPOINT " + kGuard)
        && sendPlain(conn_, "FETCH " + QByteArray::number(want) + " FROM " + name_, binary_ ? 1 : 0)
        && sendPlain(conn_, "RELEASE SAVEPOINT " + kGuard) && PQpipelineSync(conn_) == 1;
    if (!sent) {
        const DbError e = failure(conn_, nullptr);
        // What went before this FETCH is still to be taken in.
        if (sentWants_.empty())
            endPipeline();
        throw e;
    }
    sentWants_.push_back(want);
    setPending(conn_, this);
}

// Takes in the oldest FETCH on its way: its rows, or the failure it brought.
// After a failure the FETCHes behind it fail too (the transaction is
// aborted); they are taken in, and the transaction is made usable again at
// once: whatever runs next on the connection must not find it aborted.
void ChunkCursor::takeOne()
{
    const int asked = sentWants_.front();
    sentWants_.pop_front();
    Result rows, failed;
    bool reached = receivePipeline(conn_, 3, 1, rows, failed);
    if (reached && !failed && rows && PQresultStatus(rows.get()) == PGRES_TUPLES_OK) {
        ahead_.emplace_back(std::move(rows), asked);
        if (sentWants_.empty())
            endPipeline();
        return;
    }
    // The chunks taken in before this one stay: their rows come first.
    aheadError_ = failure(conn_, failed.get());
    for (; reached && !sentWants_.empty(); sentWants_.pop_front()) {
        Result moreRows, moreFailed;
        reached = receivePipeline(conn_, 3, 1, moreRows, moreFailed);
    }
    sentWants_.clear();
    endPipeline();
    if (reached && PQstatus(conn_) == CONNECTION_OK)
        exec(conn_, "ROLLBACK TO SAVEPOINT " + kGuard + ";RELEASE SAVEPOINT " + kGuard);
}

// The first chunk comes as text, and tells the columns' types; the chunks
// after it come in binary form when every type has one that reads back as
// its text does (servers before 12 wrote reals with fewer digits than
// their shortest exact form, so they keep to text).
void ChunkCursor::learnTypes()
{
    const int columns = PQnfields(chunk_.get());
    bool binary = columns > 0 && PQserverVersion(conn_) >= 120000;
    for (int k = 0; k < columns; ++k) {
        types_.push_back(PQftype(chunk_.get(), k));
        binary = binary && binaryReadable(types_.back());
    }
    binary_ = binary;
    scratch_.resize(size_t(columns));
}

void ChunkCursor::endPipeline()
{
    if (piped_)
        PQexitPipelineMode(conn_);
    piped_ = false;
    clearPending(conn_);
}

void ChunkCursor::settle()
{
    while (!sentWants_.empty())
        takeOne();
}

void ChunkCursor::fetch()
{
    StatementWatch watch;
    if (sentWants_.empty() && ahead_.empty() && !aheadError_)
        send(chunk_ ? kChunkRows : kFirstChunkRows);
    if (ahead_.empty() && !aheadError_)
        takeOne();
    if (ahead_.empty()) { // the failure of the chunk that was next
        if (!aheadError_)
            aheadError_ = failure(conn_, nullptr);
        const DbError e = *aheadError_;
        aheadError_.reset();
        chunk_.reset();
        rows_ = 0;
        row_ = -1;
        last_ = true;
        throw e;
    }
    int asked = 0;
    std::tie(chunk_, asked) = std::move(ahead_.front());
    ahead_.pop_front();
    rows_ = PQntuples(chunk_.get());
    row_ = -1;
    last_ = rows_ < asked;
    if (types_.empty())
        learnTypes();
    chunkBinary_ = PQnfields(chunk_.get()) > 0 && PQfformat(chunk_.get(), 0) == 1;
    if (readAhead_ && !last_ && !aheadError_) {
        while (sentWants_.size() + ahead_.size() < kChunksAhead)
            send(kChunkRows);
    }
}

bool ChunkCursor::next()
{
    if (row_ + 1 < rows_) {
        ++row_;
        // The chunk on its way is taken off the socket now and then: once
        // the socket's buffers are full the server would stop and wait
        // for us instead of making the rest of the chunk.
        if (!sentWants_.empty() && row_ % kRowsPerTake == 0)
            PQconsumeInput(conn_);
        return true;
    }
    if (last_)
        return false;
    fetch();
    if (rows_ == 0)
        return false;
    row_ = 0;
    return true;
}

QVariant ChunkCursor::value(int column) const
{
    if (!chunk_ || row_ < 0 || row_ >= rows_ || column < 0 || column >= PQnfields(chunk_.get()))
        return QVariant();
    return valueAt(chunk_.get(), row_, column);
}

bool ChunkCursor::rawValue(int column, RawValue& out) const
{
    const PGresult* r = chunk_.get();
    if (!r || row_ < 0 || row_ >= rows_ || column < 0 || column >= int(types_.size()))
        return false;
    // A NULL has length 0: only an empty value needs the second look.
    const int len = PQgetlength(r, row_, column);
    if (len == 0 && PQgetisnull(r, row_, column)) {
        out.type = RawValue::Null;
        return true;
    }
    const char* s = PQgetvalue(r, row_, column);
    if (chunkBinary_)
        return binaryRawValue(column, s, len, out);
    switch (types_[size_t(column)]) {
    case BoolOid: case ByteaOid:
        return false;
    case Int2Oid: case Int4Oid: case Int8Oid: case OidOid: {
        // The number valueAt reads (strtoll), for the server's plain
        // digits; anything else is left to valueAt itself.
        const auto [end, ec] = std::from_chars(s, s + len, out.integer);
        out.type = RawValue::Integer;
        return ec == std::errc() && end == s + len;
    }
    case Float4Oid: case Float8Oid: {
        // The server's digits; the words (NaN, Infinity) are left to valueAt.
        const char lead = len > 1 && s[0] == '-' ? s[1] : s[0];
        if (lead < '0' || lead > '9')
            return false;
        out.type = RawValue::RealText;
        out.data = s;
        out.size = len;
        return true;
    }
    default:
        out.type = RawValue::Text;
        out.data = s;
        out.size = len;
        return true;
    }
}

// The same values as from a text chunk: integers, reals as their double
// (what the server's shortest digits read as), every other value as the
// text the server would have written.
bool ChunkCursor::binaryRawValue(int column, const char* s, int len, RawValue& out) const
{
    const Oid type = types_[size_t(column)];
    switch (type) {
    case BoolOid: case ByteaOid:
        return false;
    case Int2Oid: case Int4Oid: case Int8Oid: case OidOid: {
        bool ok = false;
        out.integer = binaryInteger(type, s, len, &ok);
        out.type = RawValue::Integer;
        return ok;
    }
    case Float8Oid:
        out.type = RawValue::Real;
        return binaryDouble(s, len, out.real) && std::isfinite(out.real);
    case NameOid: case TextOid: case BpcharOid: case VarcharOid:
        out.type = RawValue::Text;
        out.data = s;
        out.size = len;
        return true;
    default: {
        QByteArray& text = scratch_[size_t(column)];
        if (!binaryAsText(type, s, len, text))
            return false;
        if (type == Float4Oid) {
            const char lead = text.size() > 1 && text[0] == '-' ? text[1] : text[0];
            if (lead < '0' || lead > '9')
                return false;
            out.type = RawValue::RealText;
        } else {
            out.type = RawValue::Text;
        }
        out.data = text.constData();
        out.size = text.size();
        return true;
    }
    }
}

} // namespace Pg
