#include "TableAppender.h"

#include "db/Connection.h"
#include "db/DbError.h"
#include "db/PgBulk.h"
#include "db/Dialect.h"
#include "db/Query.h"
#include "text/Formats.h"
#include "lang/Messages.h"
#include "session/SessionState.h"

#include <QDate>
#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringEncoder>
#include <QTime>

#include <libpq-fe.h>
#include <sqlite3.h>
#include <vector>

AppendColumn::Temporal AppendColumn::temporal() const
{
    if (kind != FieldKind::DateTime)
        return NotTemporal;
    switch (type.id()) {
    case QMetaType::QDate: return Date;
    case QMetaType::QTime: return Time;
    case QMetaType::QDateTime: return DateTime;
    default: break;
    }
    if (declared.contains(QLatin1String("DATETIME")) || declared.contains(QLatin1String("TIMESTAMP")))
        return DateTime;
    if (declared.contains(QLatin1String("DATE")))
        return Date;
    return declared.contains(QLatin1String("TIME")) ? Time : DateTime;
}

// How rows reach the server; false from either call: the append stopped.
struct TableAppender::Writer {
    explicit Writer(TableAppender& owner) : owner(owner) {}
    virtual ~Writer() = default;
    virtual bool add(const QVariantList& values, const Row& context) = 0;
    // Writes the rows held back, if any.
    virtual bool flush() { return true; }
    TableAppender& owner;
};

namespace {

// Each row is written as it comes.
struct RowWriter : TableAppender::Writer {
    using Writer::Writer;
    // The server's message when the row was refused, else empty.
    virtual QString writeOne(const QVariantList& values) = 0;
    bool add(const QVariantList& values, const Row& context) override
    {
        const QString error = writeOne(values);
        return error.isEmpty() ? owner.rowWritten() : owner.rowFailed(values, context, error);
    }
};

// PostgreSQL: rows are held back and written as a batch (COPY, or
// pipelined INSERTs where the server refuses some of them). The server
// works on one batch while the next is gathered, so a refused row of it is
// handed to the failure handler when the next batch is sent.
struct PgWriter final : TableAppender::Writer {
    PgWriter(TableAppender& owner, PGconn* conn, const QString& table, const QStringList& columns)
        : Writer(owner), bulk(conn, table, columns)
    {
    }
    bool add(const QVariantList& values, const Row& context) override
    {
        rows << values;
        contexts << context;
        if ((rows.size() & 63) == 0)
            bulk.pump();
        for (const QVariant& v : values)
            if (v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray)
                bytes += v.typeId() == QMetaType::QString ? v.toString().size() * 2 : v.toByteArray().size();
        if (rows.size() >= Pg::BulkAppend::kBatchRows || bytes >= Pg::BulkAppend::kBatchBytes)
            return sendBatch();
        return true;
    }
    bool flush() override
    {
        if (!rows.isEmpty() && !sendBatch())
            return false;
        bool stopped = false;
        owner.rowsWritten(bulk.finish(refusedHandler(), &stopped));
        sent.clear();
        return !stopped;
    }
    bool sendBatch()
    {
        bool stopped = false;
        owner.rowsWritten(bulk.send(std::move(rows), refusedHandler(), &stopped));
        sent = std::move(contexts);
        rows.clear();
        contexts.clear();
        bytes = 0;
        return !stopped;
    }
    // Refused rows belong to the batch sent before.
    Pg::BulkAppend::Refused refusedHandler()
    {
        return [this](const QVariantList& row, int i, const QString& error) {
            return owner.rowFailed(row, i < sent.size() ? sent.at(i) : Row(), error);
        };
    }
    Pg::BulkAppend bulk;
    QList<QVariantList> rows;
    QList<Row> contexts;
    QList<Row> sent; // the contexts of the batch sent last
    qsizetype bytes = 0;
};

QString insertText(const QString& table, const QStringList& names, const QString& mark)
{
    if (names.isEmpty())
        return QStringLiteral("INSERT INTO ") + table + QStringLiteral(" DEFAULT VALUES");
    QStringList marks;
    for (qsizetype i = 0; i < names.size(); ++i)
        marks << (mark.contains(QLatin1Char('%')) ? mark.arg(i + 1) : mark);
    return QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + names.join(QStringLiteral(", "))
        + QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QString timeText(const QTime& t)
{
    return t.toString(t.msec() ? QStringLiteral("HH:mm:ss.zzz") : QStringLiteral("HH:mm:ss"));
}

// SQLite through the library itself: one prepared statement, bound and
// stepped per row. A refused row undoes only itself; the transaction goes on.
struct SqliteWriter final : RowWriter {
    SqliteWriter(TableAppender& owner, sqlite3* db, const QString& sql) : RowWriter(owner), db(db)
    {
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK || !stmt) {
            const QString message = QString::fromUtf8(sqlite3_errmsg(db));
            sqlite3_finalize(stmt);
            stmt = nullptr;
            throw DbError(message);
        }
    }
    ~SqliteWriter() override { sqlite3_finalize(stmt); }

    int bind(int index, const QVariant& v)
    {
        if (v.isNull())
            return sqlite3_bind_null(stmt, index);
        switch (v.typeId()) {
        case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::Bool:
        case QMetaType::Short: case QMetaType::UShort: case QMetaType::Long: case QMetaType::Char:
        case QMetaType::SChar: case QMetaType::UChar:
            return sqlite3_bind_int64(stmt, index, v.toLongLong());
        case QMetaType::Double: case QMetaType::Float:
            return sqlite3_bind_double(stmt, index, v.toDouble());
        case QMetaType::QByteArray: {
            const QByteArray b = v.toByteArray();
            return sqlite3_bind_blob64(stmt, index, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
        }
        case QMetaType::QDate: {
            char text[10];
            if (Formats::isoDateChars(v.toDate(), text))
                return sqlite3_bind_text64(stmt, index, text, 10, SQLITE_TRANSIENT, SQLITE_UTF8);
            return bindText(index, v.toDate().toString(QStringLiteral("yyyy-MM-dd")));
        }
        case QMetaType::QTime: return bindText(index, timeText(v.toTime()));
        case QMetaType::QDateTime: {
            const QDateTime dt = v.toDateTime();
            return bindText(index, dt.date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ')
                                       + timeText(dt.time()));
        }
        default:
            return bindText(index, v.toString());
        }
    }
    // Texts are encoded into a buffer of the parameter's own, kept until the
    // next row binds it again, so SQLite reads them in place instead of
    // taking a copy of a copy.
    int bindText(int index, const QString& s)
    {
        if (size_t(index) > utf8.size())
            utf8.resize(size_t(index));
        QByteArray& b = utf8[size_t(index) - 1];
        b.resize(s.size() * 3);
        QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
        char* end = encoder.appendToBuffer(b.data(), s);
        return sqlite3_bind_text64(stmt, index, b.constData(), sqlite3_uint64(end - b.constData()), SQLITE_STATIC,
                                   SQLITE_UTF8);
    }
    std::vector<QByteArray> utf8;

    QString writeOne(const QVariantList& values) override
    {
        int rc = SQLITE_OK;
        for (int i = 0; i < values.size() && rc == SQLITE_OK; ++i)
            rc = bind(i + 1, values.at(i));
        if (rc == SQLITE_OK)
            rc = sqlite3_step(stmt);
        const QString error = rc == SQLITE_DONE || rc == SQLITE_ROW ? QString()
                                                                    : QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        // A full disk, a damaged or vanished file, a lock held elsewhere:
        // no record's fault, and no later record would fare better.
        if (!error.isEmpty() && SqliteFailureKind(rc) != DbError::Statement)
            throw DbError(error, SqliteFailureKind(rc));
        return error;
    }

    sqlite3* db;
    sqlite3_stmt* stmt = nullptr;
};

// Any driver through Qt's query: each row is one prepared execution (on
// PostgreSQL guarded by the connection's statement savepoint).
struct QtWriter final : RowWriter {
    QtWriter(TableAppender& owner, Connection& connection, const QString& sql)
        : RowWriter(owner), connection(connection), query(connection.newQuery())
    {
        if (!query.prepare(sql)) {
            const QSqlError e = query.lastError();
            throw DbError(e.databaseText().isEmpty() ? e.text() : e.databaseText());
        }
    }
    QString writeOne(const QVariantList& values) override
    {
        for (int i = 0; i < values.size(); ++i)
            query.bindValue(i, values.at(i));
        try {
            connection.executePrepared(query);
        } catch (const DbError& e) {
            return e.message();
        }
        return {};
    }
    Connection& connection;
    QSqlQuery query;
};

}

TableAppender::TableAppender(Connection& connection, const QString& table) : connection_(connection)
{
    const Dialect& d = connection.dialect();
    const QString name = d.catalogName(connection.db(), table);
    quotedTable_ = d.quoteIdentifier(name);
    // The columns as a query of the table reports them, so their kinds are
    // those the table window shows.
    Query probe;
    probe.setConnection(&connection);
    const QStringList declared = d.declaredTypes(connection.db(), name);
    probe.setDeclaredTypes(declared);
    probe.setSql(QStringLiteral("SELECT * FROM ") + quotedTable_ + QStringLiteral(" WHERE 1=0"));
    probe.open();
    const QList<ColumnRule> rules = d.columnRules(connection.db(), name);
    for (int i = 0; i < probe.fieldCount(); ++i) {
        const Field* f = probe.field(i);
        AppendColumn c;
        c.name = f->name();
        c.kind = f->kind();
        c.type = f->type();
        c.decimal = f->isDecimal();
        c.declared = i < declared.size() ? declared.at(i) : QString();
        for (const ColumnRule& r : rules) {
            if (r.name == c.name) {
                c.required = r.required;
                c.generated = r.generated;
                break;
            }
        }
        columns_ << c;
    }
    probe.close();
}

TableAppender::~TableAppender() = default;

void TableAppender::setAssigned(const QList<int>& assigned)
{
    assigned_ = assigned;
    writer_.reset();
    const Dialect& d = connection_.dialect();
    QStringList names;
    dateTexts_.clear();
    for (int k = 0; k < assigned_.size(); ++k) {
        const AppendColumn& c = columns_.at(assigned_.at(k));
        names << d.quoteIdentifier(c.name);
        if (c.kind == FieldKind::DateTime && connection_.driver() != DriverKind::SQLite)
            dateTexts_ << k;
    }
    if (PGconn* conn = connection_.pgHandle())
        writer_ = std::make_unique<PgWriter>(*this, conn, quotedTable_, names);
    else if (sqlite3* db = connection_.sqliteHandle())
        writer_ = std::make_unique<SqliteWriter>(*this, db, insertText(quotedTable_, names, QStringLiteral("?%1")));
    else
        writer_ = std::make_unique<QtWriter>(*this, connection_, insertText(quotedTable_, names, QStringLiteral("?")));
}

bool TableAppender::append(const QVariantList& values, const Row& context)
{
    if (stopped_)
        return false;
    if (!writer_)
        throw DbError(Msg(Msgs::NoAppendColumns));
    if (appended_ == 0 && failed_ == 0)
        connection_.beginWrite();
    if (dateTexts_.isEmpty())
        return writer_->add(values, context);
    // A date held as text (a SQLite column) goes to a server with real
    // dates as a date: the server would read "01.02.2024" in its own order.
    QVariantList converted = values;
    for (int i : dateTexts_) {
        if (i < converted.size() && converted.at(i).typeId() == QMetaType::QString) {
            const QVariant t = Formats::parseTemporal(converted.at(i).toString());
            if (t.typeId() != QMetaType::QString && !t.isNull())
                converted[i] = t;
        }
    }
    return writer_->add(converted, context);
}

bool TableAppender::finish()
{
    if (stopped_ || !writer_)
        return !stopped_;
    return writer_->flush();
}

bool TableAppender::rowWritten()
{
    ++appended_;
    return true;
}

void TableAppender::rowsWritten(int count) { appended_ += count; }

bool TableAppender::rowFailed(const QVariantList& values, const Row& context, const QString& error)
{
    ++failed_;
    if (onFailure_ && !onFailure_(values, context, error))
        stopped_ = true;
    return !stopped_;
}
