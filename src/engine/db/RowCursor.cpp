/*
 * Reads query results forward-only in two ways: through a `QSqlQuery` for any driver, or by
 * driving a SQLite statement directly. The SQLite cursor prepares, binds and steps once in its
 * constructor, so a failing statement raises at open. The first row it finds is held back by
 * `pending_` and handed out by the first `next()`. Every SQLite error goes through `fail()`, which
 * finalizes the statement and raises through `StatementWatch::failure`, so a stop the user asked
 * for surfaces as a cancellation.
 */
#include "RowCursor.h"

#include "DbError.h"
#include "Dialect.h"
#include "StatementWatch.h"
#include "text/CodePage.h"

#include <QSqlError>
#include <QSqlField>

#include <sqlite3.h>

QtRowCursor::QtRowCursor(QSqlQuery query, QStringList declared)
    : query_(std::move(query)), declared_(std::move(declared))
{
}

QtRowCursor::~QtRowCursor() { query_.finish(); }

bool QtRowCursor::next()
{
    if (query_.next())
        return true;
    const QSqlError e = query_.lastError();
    // A false `next()` means either the end or an error; a valid `lastError` tells them apart, and
    // the server's own text is preferred over Qt's.
    if (e.isValid())
        throw DbError(e.databaseText().isEmpty() ? e.text() : e.databaseText());
    return false;
}

SqliteRowCursor::SqliteRowCursor(sqlite3* db, const QString& sql, const QVariantList& binds) : db_(db)
{
    const QByteArray text = sql.toUtf8();
    // A null statement with `SQLITE_OK` (text holding no SQL) is treated as a failure too.
    if (sqlite3_prepare_v2(db_, text.constData(), int(text.size()), &stmt_, nullptr) != SQLITE_OK || !stmt_)
        fail();
    for (int i = 0; i < binds.size(); ++i) {
        const QVariant& v = binds.at(i);
        int rc;
        if (v.isNull()) {
            // SQLite numbers parameters from 1, hence `i + 1`.
            rc = sqlite3_bind_null(stmt_, i + 1);
        } else {
            switch (v.typeId()) {
            // Integral types, `Bool` included, are bound as 64-bit integers, so `true` binds as 1.
            case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::Bool:
            case QMetaType::Short: case QMetaType::Long:
                rc = sqlite3_bind_int64(stmt_, i + 1, v.toLongLong());
                break;
            case QMetaType::Double: case QMetaType::Float:
                rc = sqlite3_bind_double(stmt_, i + 1, v.toDouble());
                break;
            case QMetaType::QByteArray: {
                const QByteArray b = v.toByteArray();
                // `SQLITE_TRANSIENT` makes SQLite copy the bytes, since `b` is destroyed at the
                // end of this block.
                rc = sqlite3_bind_blob(stmt_, i + 1, b.constData(), int(b.size()), SQLITE_TRANSIENT);
                break;
            }
            default: {
                // Any other type binds as the UTF-8 of its `toString()`, for example a date as its
                // text form.
                const QByteArray s = v.toString().toUtf8();
                rc = sqlite3_bind_text(stmt_, i + 1, s.constData(), int(s.size()), SQLITE_TRANSIENT);
            }
            }
        }
        if (rc != SQLITE_OK)
            fail();
    }
    // Read before stepping; zero columns marks a statement without a result, which `isSelect()`
    // reports.
    columns_ = sqlite3_column_count(stmt_);
    // The statement runs now, as an opened query runs: a failure is raised
    // here and the first row waits for next().
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        pending_ = true;
    else if (rc == SQLITE_DONE)
        done_ = true;
    else
        fail();
}

// `fail()` may already have finalized the statement and nulled `stmt_`.
SqliteRowCursor::~SqliteRowCursor()
{
    if (stmt_)
        sqlite3_finalize(stmt_);
}

void SqliteRowCursor::fail()
{
    // Message and code are read before finalizing, since the connection's error reflects the most
    // recent call.
    const QString message = QString::fromUtf8(sqlite3_errmsg(db_));
    const int code = sqlite3_errcode(db_);
    if (stmt_)
        sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    throw StatementWatch::failure(DbError(message, SqliteFailureKind(code)));
}

bool SqliteRowCursor::next()
{
    // The constructor already stepped onto the first row, so the first call only releases it.
    if (pending_) {
        pending_ = false;
        return true;
    }
    // A null `stmt_` means an earlier `fail()` ended the statement.
    if (done_ || !stmt_)
        return false;
    // The watch is active for the length of the step, so the progress callback can show the window
    // and interrupt the statement.
    StatementWatch watch;
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE) {
        done_ = true;
        return false;
    }
    fail();
}

QVariant SqliteRowCursor::value(int column) const
{
    switch (sqlite3_column_type(stmt_, column)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(stmt_, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt_, column));
    case SQLITE_BLOB: {
        const void* data = sqlite3_column_blob(stmt_, column);
        // The size is read after the pointer, as SQLite sizes the value in the form it last
        // converted it to.
        return QVariant(QByteArray(static_cast<const char*>(data), sqlite3_column_bytes(stmt_, column)));
    }
    case SQLITE_NULL:
        return QVariant();
    default: {
        // Text, and any type SQLite does not name, is decoded from its UTF-8 bytes.
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        return QVariant(CodePage::utf8Value(text, sqlite3_column_bytes(stmt_, column)));
    }
    }
}

bool SqliteRowCursor::rawValue(int column, RawValue& out) const
{
    // Only the accessor of the value's own type is called: another one
    // would convert the value inside SQLite.
    switch (sqlite3_column_type(stmt_, column)) {
    case SQLITE_INTEGER:
        out.type = RawValue::Integer;
        out.integer = sqlite3_column_int64(stmt_, column);
        return true;
    case SQLITE_FLOAT:
        out.type = RawValue::Real;
        out.real = sqlite3_column_double(stmt_, column);
        return true;
    case SQLITE_NULL:
        out.type = RawValue::Null;
        return true;
    case SQLITE_BLOB:
        out.type = RawValue::Blob;
        // These pointers belong to SQLite and stay valid only until the cursor steps or is
        // destroyed.
        out.data = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
        out.size = sqlite3_column_bytes(stmt_, column);
        return true;
    default:
        out.type = RawValue::Text;
        out.data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        out.size = sqlite3_column_bytes(stmt_, column);
        return true;
    }
}

// Field types as Qt's SQLite driver names them from the declared types, so
// fields look the same whichever way the rows are read.
QSqlRecord SqliteRowCursor::record() const
{
    QSqlRecord r;
    for (int i = 0; i < columns_; ++i) {
        // An expression column has no declared type: the empty text matches nothing and stays
        // `QString`. `int` is tested first, so `BIGINT` gives `LongLong` and `DOUBLE PRECISION`
        // gives `Double`.
        const QString type = QString::fromUtf8(sqlite3_column_decltype(stmt_, i)).toLower();
        QMetaType meta(QMetaType::QString);
        if (type.contains(QLatin1String("int")))
            meta = QMetaType(QMetaType::LongLong);
        else if (type.contains(QLatin1String("double")) || type.contains(QLatin1String("float"))
                 || type.contains(QLatin1String("real")))
            meta = QMetaType(QMetaType::Double);
        else if (type.contains(QLatin1String("blob")))
            meta = QMetaType(QMetaType::QByteArray);
        else if (type.contains(QLatin1String("bool")))
            meta = QMetaType(QMetaType::Bool);
        r.append(QSqlField(QString::fromUtf8(sqlite3_column_name(stmt_, i)), meta));
    }
    return r;
}

QStringList SqliteRowCursor::declaredTypes() const
{
    QStringList out;
    for (int i = 0; i < columns_; ++i) {
        const char* type = sqlite3_column_decltype(stmt_, i);
        // A column without a declared type yields an empty string, so the list stays aligned with
        // the columns.
        out << (type ? QString::fromUtf8(type).toUpper() : QString());
    }
    return out;
}
