#include "PgBulk.h"

#include "DbError.h"
#include "PgLink.h"

#include "text/Formats.h"

#include <QDate>
#include <QStringEncoder>
#include <charconv>
#include <cmath>
#include <libpq-fe.h>
#include <poll.h>

namespace Pg {

namespace {
const QByteArray kSavepoint = QByteArrayLiteral("quarlo_batch");
// Rows of one pipelined run of INSERTs: their acknowledgements must fit in
// the socket's buffers while the run is still being sent.
constexpr int kRunRows = 512;

int nextStatementNumber()
{
    static int n = 0;
    return ++n;
}

[[noreturn]] void lost(PGconn* conn, const PGresult* r)
{
    throw failure(conn, r);
}

void undoBatch(PGconn* conn)
{
    exec(conn, "ROLLBACK TO SAVEPOINT " + kSavepoint + ";RELEASE SAVEPOINT " + kSavepoint);
}
}

namespace {
bool hasCopySeparator(const QString& s)
{
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        if (u == u'\\' || u == u'\t' || u == u'\n' || u == u'\r')
            return true;
    }
    return false;
}

template <typename T>
void appendNumber(QByteArray& out, T n)
{
    char text[32];
    const auto [end, error] = std::to_chars(text, text + sizeof text, n);
    out.append(text, end - text);
}
}

void appendCopyValue(QByteArray& out, const QVariant& value)
{
    if (value.isNull()) {
        out += "\\N";
        return;
    }
    // The everyday values go straight into the data, without a byte array
    // of their own on the way.
    switch (value.typeId()) {
    case QMetaType::QString: {
        const QString& s = *static_cast<const QString*>(value.constData());
        if (hasCopySeparator(s))
            break;
        const qsizetype at = out.size();
        out.resize(at + s.size() * 3);
        QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
        char* end = encoder.appendToBuffer(out.data() + at, s);
        out.truncate(end - out.constData());
        return;
    }
    case QMetaType::Int:
        appendNumber(out, *static_cast<const int*>(value.constData()));
        return;
    case QMetaType::LongLong:
        appendNumber(out, *static_cast<const qlonglong*>(value.constData()));
        return;
    case QMetaType::Double: {
        const double d = *static_cast<const double*>(value.constData());
        if (!std::isfinite(d))
            break;
        appendNumber(out, d);
        return;
    }
    case QMetaType::QDate: {
        char text[10];
        if (!Formats::isoDateChars(*static_cast<const QDate*>(value.constData()), text))
            break;
        out.append(text, 10);
        return;
    }
    default:
        break;
    }
    bool binary = false;
    const QByteArray text = textOf(value, &binary);
    if (binary) { // bytea in its hex text form, its backslash escaped
        out += "\\\\x";
        out += text.toHex();
        return;
    }
    // Runs without a character to escape go in whole: most values have none.
    const char* p = text.constData();
    const char* const end = p + text.size();
    while (p < end) {
        const char* run = p;
        while (p < end && *p != '\\' && *p != '\t' && *p != '\n' && *p != '\r')
            ++p;
        out.append(run, p - run);
        if (p == end)
            break;
        switch (*p++) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        default: out += "\\r"; break;
        }
    }
}

BulkAppend::BulkAppend(PGconn* conn, const QString& table, const QStringList& columns)
    : conn_(conn), statement_("quarlo_append_" + QByteArray::number(nextStatementNumber())),
      columns_(int(columns.size()))
{
    QString insert;
    if (columns.isEmpty()) {
        insert = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" DEFAULT VALUES");
    } else {
        QStringList marks;
        for (int i = 1; i <= columns_; ++i)
            marks << QLatin1Char('$') + QString::number(i);
        insert = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + columns.join(QStringLiteral(", "))
            + QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
        copySql_ = (QStringLiteral("COPY ") + table + QStringLiteral(" (") + columns.join(QStringLiteral(", "))
                    + QStringLiteral(") FROM STDIN"))
                       .toUtf8();
    }
    // A statement the server refuses would end the transaction: prepared
    // under a savepoint.
    Result r = exec(conn_, "SAVEPOINT " + kSavepoint);
    if (!succeeded(r.get()))
        lost(conn_, r.get());
    r.reset(PQprepare(conn_, statement_.constData(), insert.toUtf8().constData(), 0, nullptr));
    if (!succeeded(r.get())) {
        const DbError e = failure(conn_, r.get());
        undoBatch(conn_);
        throw e;
    }
    exec(conn_, "RELEASE SAVEPOINT " + kSavepoint);
}

BulkAppend::~BulkAppend()
{
    // A batch whose answer is still to come is taken in: the connection
    // must be free for whoever uses it next.
    if (state_ == State::Copying) {
        try {
            collect(true);
        } catch (const DbError&) {
        }
    }
    if (PQstatus(conn_) == CONNECTION_OK && PQtransactionStatus(conn_) == PQTRANS_INTRANS) {
        try {
            if (releaseDue_)
                exec(conn_, "RELEASE SAVEPOINT " + kSavepoint);
            guarded(conn_, "DEALLOCATE " + statement_);
        } catch (const DbError&) {
        }
    }
}

int BulkAppend::send(QList<QVariantList> rows, const Refused& refused, bool* stopped)
{
    *stopped = false;
    // The COPY data is made while the server may still be at the batch before.
    QByteArray data;
    data.reserve(qsizetype(rows.size()) * 128);
    if (columns_ > 0 && !rows.isEmpty()) {
        for (const QVariantList& row : std::as_const(rows)) {
            for (int c = 0; c < row.size(); ++c) {
                if (c)
                    data += '\t';
                appendCopyValue(data, row.at(c));
            }
            data += '\n';
        }
    }
    const int written = resolve(refused, stopped);
    if (*stopped || rows.isEmpty()) {
        if (releaseDue_) {
            releaseDue_ = false;
            exec(conn_, "RELEASE SAVEPOINT " + kSavepoint);
        }
        return written;
    }
    batch_ = std::move(rows);
    if (columns_ == 0) {
        state_ = State::ByRow;
        return written;
    }
    Pg::settle(conn_);
    // The last batch's savepoint is released in the same message that makes
    // this one's and starts its COPY.
    QByteArray start;
    if (releaseDue_)
        start = "RELEASE SAVEPOINT " + kSavepoint + ";";
    releaseDue_ = false;
    start += "SAVEPOINT " + kSavepoint + ";" + copySql_;
    if (!PQsendQuery(conn_, start.constData()))
        lost(conn_, nullptr);
    bool copying = false;
    while (PGresult* r = PQgetResult(conn_)) {
        const ExecStatusType s = PQresultStatus(r);
        PQclear(r);
        if (s == PGRES_COPY_IN) {
            copying = true;
            break;
        }
        if (s != PGRES_COMMAND_OK)
            break;
    }
    if (!copying) {
        // The server would not even start the COPY: the batch goes row by row.
        while (PGresult* r = PQgetResult(conn_))
            PQclear(r);
        if (PQstatus(conn_) != CONNECTION_OK)
            lost(conn_, nullptr);
        undoBatch(conn_);
        state_ = State::ByRow;
        return written;
    }
    // Queued without waiting for the server to take it in: pump() hands it
    // over while the caller gathers the next batch.
    if (PQsetnonblocking(conn_, 1) != 0)
        lost(conn_, nullptr);
    queued_ = true;
    if (PQputCopyData(conn_, data.constData(), int(data.size())) != 1 || PQputCopyEnd(conn_, nullptr) != 1) {
        flushAll();
        lost(conn_, nullptr);
    }
    flushSome();
    state_ = State::Copying;
    setPending(conn_, this);
    return written;
}

void BulkAppend::flushSome()
{
    const int r = PQflush(conn_);
    if (r == 0) {
        queued_ = false;
        PQsetnonblocking(conn_, 0);
    } else if (r < 0) {
        queued_ = false;
        PQsetnonblocking(conn_, 0);
        lost(conn_, nullptr);
    }
}

void BulkAppend::flushAll()
{
    while (queued_) {
        flushSome();
        if (!queued_)
            break;
        // The server's answers are read meanwhile, so neither side waits
        // for the other with full buffers.
        pollfd p{PQsocket(conn_), POLLOUT | POLLIN, 0};
        if (poll(&p, 1, 1000) > 0 && (p.revents & POLLIN) && !PQconsumeInput(conn_)) {
            queued_ = false;
            PQsetnonblocking(conn_, 0);
            lost(conn_, nullptr);
        }
    }
}

int BulkAppend::finish(const Refused& refused, bool* stopped)
{
    *stopped = false;
    const int written = resolve(refused, stopped);
    if (releaseDue_) {
        releaseDue_ = false;
        exec(conn_, "RELEASE SAVEPOINT " + kSavepoint);
    }
    return written;
}

void BulkAppend::collect(bool release)
{
    if (state_ != State::Copying)
        return;
    clearPending(conn_);
    flushAll();
    bool ok = true;
    while (PGresult* r = PQgetResult(conn_)) {
        if (!succeeded(r))
            ok = false;
        PQclear(r);
    }
    if (PQstatus(conn_) != CONNECTION_OK) {
        state_ = State::Idle;
        batch_.clear();
        lost(conn_, nullptr);
    }
    if (!ok) {
        undoBatch(conn_);
        state_ = State::ByRow;
        return;
    }
    state_ = State::Idle;
    if (release)
        exec(conn_, "RELEASE SAVEPOINT " + kSavepoint);
    else
        releaseDue_ = true;
}

int BulkAppend::resolve(const Refused& refused, bool* stopped)
{
    collect(false);
    QList<QVariantList> rows = std::move(batch_);
    batch_.clear();
    if (state_ == State::Idle)
        return int(rows.size());
    state_ = State::Idle;
    if (releaseDue_) {
        releaseDue_ = false;
        exec(conn_, "RELEASE SAVEPOINT " + kSavepoint);
    }
    return writeByRow(rows, refused, stopped);
}

int BulkAppend::insertRun(const QList<QVariantList>& rows, int from, int to, QString* error)
{
    if (!PQenterPipelineMode(conn_))
        lost(conn_, nullptr);
    const QByteArray savepoint = "SAVEPOINT " + kSavepoint;
    const QByteArray release = "RELEASE SAVEPOINT " + kSavepoint;
    Pg::settle(conn_);
    bool sent = PQsendQueryParams(conn_, savepoint.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0);
    for (int i = from; sent && i < to; ++i) {
        const Params p(rows.at(i));
        sent = PQsendQueryPrepared(conn_, statement_.constData(), p.count(), p.values(), p.lengths(), p.formats(), 0);
    }
    sent = sent && PQsendQueryParams(conn_, release.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0)
        && PQpipelineSync(conn_);
    if (!sent) {
        const DbError e = failure(conn_, nullptr);
        PQexitPipelineMode(conn_);
        throw e;
    }
    // One result (and its end mark) per command: the savepoint, the rows,
    // the release; then the sync.
    int failedAt = -1;
    for (int k = 0; k < to - from + 2; ++k) {
        PGresult* r = PQgetResult(conn_);
        if (!r)
            lost(conn_, nullptr);
        const ExecStatusType s = PQresultStatus(r);
        if (s == PGRES_FATAL_ERROR && failedAt < 0) {
            if (k == 0 || k == to - from + 1) {
                const DbError e = failure(conn_, r);
                PQclear(r);
                throw e;
            }
            failedAt = from + k - 1;
            *error = primaryText(conn_, r);
        }
        PQclear(r);
        while (PGresult* rest = PQgetResult(conn_))
            PQclear(rest);
    }
    PGresult* sync = PQgetResult(conn_);
    PQclear(sync);
    PQexitPipelineMode(conn_);
    if (failedAt >= 0)
        undoBatch(conn_);
    return failedAt;
}

int BulkAppend::writeByRow(const QList<QVariantList>& rows, const Refused& refused, bool* stopped)
{
    const int n = int(rows.size());
    int written = 0;
    int start = 0;
    while (start < n) {
        // A connection that is gone refuses every row alike: that is no
        // record's fault, and the append ends.
        if (PQstatus(conn_) != CONNECTION_OK)
            lost(conn_, nullptr);
        int end = qMin(n, start + kRunRows);
        QString error;
        int failed = insertRun(rows, start, end, &error);
        // The rows before the one refused were undone with it: written
        // again as a shorter run.
        while (failed > start) {
            end = failed;
            failed = insertRun(rows, start, end, &error);
        }
        if (failed < 0) {
            written += end - start;
            start = end;
            continue;
        }
        if (!refused(rows.at(start), start, error)) {
            *stopped = true;
            return written;
        }
        ++start;
    }
    return written;
}

} // namespace Pg
