#include "Dialect.h"
#include "session/SessionState.h"
#include "lang/Messages.h"
#include "lang/LangUnit.h"

#include "OdbcCatalog.h"
#include "text/Escapes.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTimeZone>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>

#include <sqlite3.h>
#include <sql.h>
#include <sqlext.h>

namespace {

bool isIdentChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }

// Catalog reads report a failure instead of answering with nothing: a
// damaged file must not look like an empty database.
[[noreturn]] void raiseQueryError(const QSqlQuery& q)
{
    const QSqlError e = q.lastError();
    const QString text = e.databaseText().trimmed().isEmpty() ? e.text().trimmed() : e.databaseText().trimmed();
    throw DbError(text.isEmpty() ? Msg(Msgs::UnknownDatabaseError) : text);
}

void execOrRaise(QSqlQuery& q, const QString& sql)
{
    if (!q.exec(sql))
        raiseQueryError(q);
}

// After a loop of next(): the loop also ends when reading failed.
void raiseIfReadFailed(const QSqlQuery& q)
{
    if (q.lastError().isValid())
        raiseQueryError(q);
}

// Skips a comment or quoted run starting at i; returns the index after it,
// or i when nothing starts there. Knows '...', "...", -- and /* */ (nested
// as PostgreSQL nests them) and, for PostgreSQL, $tag$...$tag$ and E'...'
// with backslash escapes.
qsizetype skipQuotedOrComment(const QString& s, qsizetype i, bool postgres)
{
    const qsizetype n = s.size();
    const QChar c = s.at(i);
    if (postgres && c == '\'' && i > 0 && (s.at(i - 1) == u'E' || s.at(i - 1) == u'e')
        && (i < 2 || !isIdentChar(s.at(i - 2)))) {
        for (qsizetype j = i + 1; j < n; ++j) {
            if (s.at(j) == u'\\') {
                ++j;
            } else if (s.at(j) == u'\'') {
                if (j + 1 < n && s.at(j + 1) == u'\'') {
                    ++j;
                    continue;
                }
                return j + 1;
            }
        }
        return n;
    }
    if (c == '\'' || c == '"') {
        qsizetype j = i + 1;
        while (j < n) {
            if (s.at(j) == c) {
                if (j + 1 < n && s.at(j + 1) == c) {
                    j += 2;
                    continue;
                }
                return j + 1;
            }
            ++j;
        }
        return n;
    }
    if (c == '-' && i + 1 < n && s.at(i + 1) == '-') {
        const qsizetype e = s.indexOf('\n', i);
        return e < 0 ? n : e + 1;
    }
    if (c == '/' && i + 1 < n && s.at(i + 1) == '*') {
        int depth = 1;
        qsizetype j = i + 2;
        while (j < n && depth > 0) {
            if (s.at(j) == '/' && j + 1 < n && s.at(j + 1) == '*') {
                ++depth;
                j += 2;
            } else if (s.at(j) == '*' && j + 1 < n && s.at(j + 1) == '/') {
                --depth;
                j += 2;
            } else {
                ++j;
            }
        }
        return j;
    }
    if (postgres && c == '$' && (i == 0 || !isIdentChar(s.at(i - 1)))) {
        static const QRegularExpression tag(QStringLiteral("\\G\\$([A-Za-z_][A-Za-z_0-9]*)?\\$"));
        const auto m = tag.match(s, i);
        if (m.hasMatch()) {
            const QString t = m.captured(0);
            const qsizetype e = s.indexOf(t, i + t.size());
            return e < 0 ? n : e + t.size();
        }
    }
    return i;
}

// True when the text holds nothing but blanks and comments.
bool isBlankSql(const QString& s)
{
    qsizetype i = 0;
    while (i < s.size()) {
        const QChar c = s.at(i);
        if (c.isSpace() || c == ';') {
            ++i;
            continue;
        }
        if (c == '-' || c == '/') {
            const qsizetype j = skipQuotedOrComment(s, i, false);
            if (j != i) {
                i = j;
                continue;
            }
        }
        return false;
    }
    return true;
}

// Splits at each ";" outside quotes and comments where `complete` accepts
// the text so far as a whole statement.
template <typename Complete>
QStringList splitStatements(const QString& sql, bool postgres, Complete complete)
{
    // Most texts hold one statement: no ";" means nothing to split.
    if (!sql.contains(QLatin1Char(';')))
        return isBlankSql(sql) ? QStringList() : QStringList{sql};
    QStringList out;
    qsizetype start = 0, i = 0;
    const qsizetype n = sql.size();
    while (i < n) {
        const qsizetype j = skipQuotedOrComment(sql, i, postgres);
        if (j != i) {
            i = j;
            continue;
        }
        if (sql.at(i) == ';' && complete(QStringView(sql).mid(start, i - start + 1))) {
            const QString piece = sql.mid(start, i - start);
            if (!isBlankSql(piece))
                out << piece;
            start = i + 1;
        }
        ++i;
    }
    const QString tail = sql.mid(start);
    if (!isBlankSql(tail))
        out << tail;
    return out;
}

QStringList splitOnSemicolons(const QString& sql, bool postgres)
{
    return splitStatements(sql, postgres, [](QStringView) { return true; });
}

// A PostgreSQL session shows and reads times with zone in the desktop's
// zone (by its name, so summer time is followed), whatever the server's
// own setting. A zone the server does not know leaves the setting alone.
void SetDesktopTimeZone(QSqlDatabase& db)
{
    const QByteArray id = QTimeZone::systemTimeZoneId();
    if (id.isEmpty())
        return;
    QSqlQuery q(db);
    q.exec(QStringLiteral("SET TIME ZONE '%1'").arg(QString::fromLatin1(id).remove(QLatin1Char('\''))));
}

// Splits "schema.name" at the dots outside quotes and takes the quotes off
// each part.
QStringList nameParts(const QString& name)
{
    QStringList parts;
    QString part;
    bool quoted = false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (c == u'"') {
            if (quoted && i + 1 < name.size() && name.at(i + 1) == u'"') {
                part += c;
                ++i;
            } else {
                quoted = !quoted;
            }
        } else if (c == u'.' && !quoted) {
            parts << part;
            part.clear();
        } else {
            part += c;
        }
    }
    parts << part;
    return parts;
}

// The identifier quote of the ODBC driver connected last (data sources of
// one session are of one kind in practice); the standard quote before.
QChar& odbcQuote()
{
    static QChar quote = QLatin1Char('"');
    return quote;
}

class SqliteDialect final : public Dialect {
public:
    DriverKind kind() const override { return DriverKind::SQLite; }
    QString qtDriver() const override { return QStringLiteral("QSQLITE"); }
    bool beginsOnFirstWrite() const override { return true; }

    // SQLite's own tokenizer decides where a statement ends, which keeps
    // trigger bodies (BEGIN ... END;) in one piece.
    QStringList splitBatch(const QString& sql) const override
    {
        return splitStatements(sql, false, [](QStringView piece) {
            return sqlite3_complete(piece.toUtf8().constData()) != 0;
        });
    }

    QStringList tableNames(QSqlDatabase& db, bool system) const override
    {
        QStringList out;
        QSqlQuery q(db);
        execOrRaise(q, QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table','view') ORDER BY name"));
        while (q.next()) {
            const QString name = q.value(0).toString();
            if (system || !name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive))
                out << name;
        }
        raiseIfReadFailed(q);
        if (system)
            out << QStringLiteral("sqlite_master");
        return out;
    }

    QList<IndexDef> indexDefs(QSqlDatabase& db, const QString& table) const override
    {
        QList<IndexDef> out = Dialect::indexDefs(db, table);
        QSqlQuery list(db);
        list.exec(QStringLiteral("PRAGMA index_list(%1)").arg(quoteIdentifier(table)));
        while (list.next()) {
            IndexDef d;
            d.name = list.value(1).toString();
            d.unique = list.value(2).toInt() != 0;
            if (list.value(3).toString() == QLatin1String("pk"))
                continue; // already reported as the primary index
            QSqlQuery info(db);
            info.exec(QStringLiteral("PRAGMA index_info(%1)").arg(quoteIdentifier(d.name)));
            while (info.next())
                d.fields << info.value(2).toString();
            out << d;
        }
        return out;
    }

    // Every table has a row id under one of three names unless it was made
    // WITHOUT ROWID; a view has none. The server itself is asked, as it
    // knows which of the names a column has taken.
    QStringList rowIdentity(QSqlDatabase& db, const QString& table, const QStringList& columns) const override
    {
        for (const QString name : {QStringLiteral("rowid"), QStringLiteral("_rowid_"), QStringLiteral("oid")}) {
            if (columns.contains(name, Qt::CaseInsensitive))
                continue;
            QSqlQuery probe(db);
            if (probe.exec(QStringLiteral("SELECT %1 FROM %2 LIMIT 0").arg(name, quoteIdentifier(table))))
                return {name};
            return {};
        }
        return {};
    }

    QStringList declaredTypes(QSqlDatabase& db, const QString& table) const override
    {
        QStringList out;
        QSqlQuery q(db);
        execOrRaise(q, QStringLiteral("PRAGMA table_info(%1)").arg(quoteIdentifier(table)));
        while (q.next())
            out << q.value(2).toString().toUpper();
        raiseIfReadFailed(q);
        return out;
    }

    // A column declared INTEGER that is the whole primary key is the row id:
    // SQLite numbers it when the INSERT leaves it out.
    QList<ColumnRule> columnRules(QSqlDatabase& db, const QString& table) const override
    {
        QList<ColumnRule> out;
        int keyParts = 0, rowIdColumn = -1;
        QSqlQuery q(db);
        q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(quoteIdentifier(table)));
        while (q.next()) {
            ColumnRule r;
            r.name = q.value(1).toString();
            r.required = q.value(3).toInt() != 0;
            if (q.value(5).toInt() > 0) {
                ++keyParts;
                if (q.value(2).toString().compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0)
                    rowIdColumn = int(out.size());
            }
            out << r;
        }
        if (keyParts == 1 && rowIdColumn >= 0)
            out[rowIdColumn].generated = true;
        return out;
    }

    void setDirtyRead(QSqlDatabase& db) const override
    {
        QSqlQuery(db).exec(QStringLiteral("PRAGMA read_uncommitted = 1"));
    }

    // SQLite values carry no type of their own beyond integer, real and
    // text: a DATE column of a table reads as text. The declared type of the
    // column the result reads tells the query that it holds dates.
    QStringList resultDeclaredTypes(const QSqlQuery& query) const override
    {
        QStringList out;
        const QSqlResult* result = query.result();
        const QVariant h = result ? result->handle() : QVariant();
        if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3_stmt*") != 0)
            return out;
        sqlite3_stmt* stmt = *static_cast<sqlite3_stmt* const*>(h.data());
        if (!stmt)
            return out;
        const int n = sqlite3_column_count(stmt);
        for (int i = 0; i < n; ++i) {
            const char* type = sqlite3_column_decltype(stmt, i);
            out << (type ? QString::fromUtf8(type).toUpper() : QString());
        }
        return out;
    }

    int pendingWrites(QSqlDatabase& db) const override
    {
        const QVariant h = db.driver()->handle();
        if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
            return -1;
        sqlite3* handle = *static_cast<sqlite3* const*>(h.data());
        if (!handle)
            return -1;
        return sqlite3_txn_state(handle, nullptr) == SQLITE_TXN_WRITE ? 1 : 0;
    }

    DbError::Kind failureKind(QSqlDatabase&, const QSqlError& error) const override
    {
        bool ok = false;
        const int code = error.nativeErrorCode().toInt(&ok);
        return ok ? SqliteFailureKind(code) : DbError::Statement;
    }
};

class PostgresDialect final : public Dialect {
public:
    DriverKind kind() const override { return DriverKind::PostgreSQL; }
    QString qtDriver() const override { return QStringLiteral("QPSQL"); }
    QStringList splitBatch(const QString& sql) const override { return splitOnSemicolons(sql, true); }

    // PostgreSQL folds unquoted names to lower case, so a name that holds an
    // upper-case letter (as the catalog reports a table created with quotes)
    // is quoted; a schema-qualified name is quoted part by part.
    QString quoteIdentifier(const QString& name) const override
    {
        static const QRegularExpression plain(QStringLiteral("^[a-z_][a-z_0-9$]*$"));
        QStringList parts = name.split(QLatin1Char('.'));
        for (QString& part : parts) {
            if (plain.match(part).hasMatch())
                continue;
            part.replace(QLatin1Char('"'), QLatin1String("\"\""));
            part = QLatin1Char('"') + part + QLatin1Char('"');
        }
        return parts.join(QLatin1Char('.'));
    }

    // A typed name takes the catalog's spelling when only the letter case
    // differs (the server would fold "Customer" to customer).
    QString catalogName(QSqlDatabase& db, const QString& table) const override
    {
        const QStringList names = tableNames(db, true);
        if (names.contains(table))
            return table;
        for (const QString& n : names)
            if (n.compare(table, Qt::CaseInsensitive) == 0)
                return n;
        return table;
    }
    bool statementSavepoints() const override { return true; }

    // Identity columns and columns whose default draws from a sequence
    // (serial) are numbered by the server.
    QList<ColumnRule> columnRules(QSqlDatabase& db, const QString& table) const override
    {
        QList<ColumnRule> out;
        QSqlQuery q(db);
        q.prepare(QStringLiteral(
            "SELECT a.attname, a.attnotnull, a.attidentity <> '' OR a.attgenerated <> '' "
            "OR COALESCE(pg_get_expr(d.adbin, d.adrelid) LIKE 'nextval(%', false) "
            "FROM pg_attribute a LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum "
            "WHERE a.attrelid = to_regclass(?) AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum"));
        q.addBindValue(quoteIdentifier(table));
        if (!q.exec())
            return out;
        while (q.next()) {
            ColumnRule r;
            r.name = q.value(0).toString();
            r.required = q.value(1).toBool();
            r.generated = q.value(2).toBool();
            out << r;
        }
        return out;
    }

    // A table's rows carry their place (ctid); a partitioned table's are
    // unique only together with the partition they live in. Views and
    // foreign tables have none. The catalog is asked, not the table: a
    // refused probe would abort the open transaction.
    QStringList rowIdentity(QSqlDatabase& db, const QString& table, const QStringList& columns) const override
    {
        if (columns.contains(QLatin1String("ctid")) || columns.contains(QLatin1String("tableoid")))
            return {};
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT relkind FROM pg_class WHERE oid = to_regclass(?)"));
        q.addBindValue(quoteIdentifier(table));
        if (!q.exec() || !q.next())
            return {};
        const QString kind = q.value(0).toString();
        if (kind == QLatin1String("r") || kind == QLatin1String("m"))
            return {QStringLiteral("ctid")};
        if (kind == QLatin1String("p"))
            return {QStringLiteral("tableoid"), QStringLiteral("ctid")};
        return {};
    }

    QStringList tableNames(QSqlDatabase& db, bool system) const override
    {
        QStringList out;
        QSqlQuery q(db);
        execOrRaise(q, QStringLiteral(
            "SELECT table_schema, table_name FROM information_schema.tables "
            "ORDER BY CASE WHEN table_schema IN ('pg_catalog','information_schema') THEN 1 ELSE 0 END, "
            "table_schema, table_name"));
        while (q.next()) {
            const QString schema = q.value(0).toString();
            const QString name = q.value(1).toString();
            const bool isSystem = schema == QLatin1String("pg_catalog")
                || schema == QLatin1String("information_schema") || schema.startsWith(QLatin1String("pg_"));
            if (isSystem && !system)
                continue;
            out << (schema == QLatin1String("public") ? name : schema + '.' + name);
        }
        return out;
    }

    QList<IndexDef> indexDefs(QSqlDatabase& db, const QString& table) const override
    {
        QList<IndexDef> out;
        QSqlQuery q(db);
        q.prepare(QStringLiteral(
            "SELECT i.relname, ix.indisprimary, ix.indisunique, a.attname "
            "FROM pg_index ix JOIN pg_class i ON i.oid = ix.indexrelid "
            "JOIN LATERAL unnest(ix.indkey) WITH ORDINALITY AS k(attnum, ord) ON true "
            "JOIN pg_attribute a ON a.attrelid = ix.indrelid AND a.attnum = k.attnum "
            "WHERE ix.indrelid = to_regclass(?) ORDER BY ix.indisprimary DESC, i.relname, k.ord"));
        q.addBindValue(quoteIdentifier(table));
        if (!q.exec())
            return out;
        while (q.next()) {
            const QString name = q.value(0).toString();
            if (out.isEmpty() || out.last().name != name) {
                IndexDef d;
                d.name = name;
                d.primary = q.value(1).toBool();
                d.unique = q.value(2).toBool();
                out << d;
            }
            out.last().fields << q.value(3).toString();
        }
        return out;
    }

    void setDirtyRead(QSqlDatabase& db) const override
    {
        QSqlQuery(db).exec(QStringLiteral(
            "SET SESSION CHARACTERISTICS AS TRANSACTION ISOLATION LEVEL READ UNCOMMITTED"));
    }

    // NUMERIC as its text, not a double; "05.03.2024" is the 5th of March;
    // a time with zone is shown and read in the desktop's zone.
    void prepareSession(QSqlDatabase& db) const override
    {
        db.setNumericalPrecisionPolicy(QSql::HighPrecision);
        QSqlQuery(db).exec(QStringLiteral("SET DateStyle = 'ISO, DMY'"));
        SetDesktopTimeZone(db);
    }

    // The wall-clock time and its offset: a column without zone keeps the
    // time as typed (the server ignores the offset there), a column with
    // zone gets the instant.
    QVariant bindable(const QVariant& value) const override
    {
        if (value.typeId() != QMetaType::QDateTime || value.isNull())
            return value;
        const QDateTime dt = value.toDateTime();
        if (!dt.isValid())
            return value;
        const int offset = dt.offsetFromUtc();
        return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))
            + QStringLiteral("%1%2:%3")
                  .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                  .arg(qAbs(offset) / 3600, 2, 10, QLatin1Char('0'))
                  .arg(qAbs(offset) % 3600 / 60, 2, 10, QLatin1Char('0'));
    }

    int pendingWrites(QSqlDatabase& db) const override
    {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT pg_current_xact_id_if_assigned() IS NOT NULL")) || !q.next())
            return -1;
        return q.value(0).toBool() ? 1 : 0;
    }

    // A lost connection leaves no SQLSTATE, or one of class 08 (connection
    // exception) or 57P01-57P03 (the server shuts down); the server is then
    // asked whether it still answers.
    DbError::Kind failureKind(QSqlDatabase& db, const QSqlError& error) const override
    {
        const QString state = error.nativeErrorCode();
        const bool suspect = state.isEmpty() || state.startsWith(QLatin1String("08"))
            || state.startsWith(QLatin1String("57P0"));
        if (!suspect)
            return state == QLatin1String("55P03") ? DbError::Locked : DbError::Statement;
        QSqlQuery probe(db);
        return probe.exec(QStringLiteral("SELECT 1")) ? DbError::Statement : DbError::Connection;
    }
};

// ODBC data sources (SQL Anywhere among them) take a batch as it stands.
class OdbcDialect final : public Dialect {
public:
    DriverKind kind() const override { return DriverKind::ODBC; }
    QString qtDriver() const override { return QStringLiteral("QODBC"); }

    // Names come from the driver's catalog with their case: a part that is
    // not a plain lower-case word is quoted with the driver's quote, so a
    // server that folds names (PostgreSQL folds to lower case) keeps it.
    QString quoteIdentifier(const QString& name) const override
    {
        static const QRegularExpression plain(QStringLiteral("^[a-z_][a-z_0-9$]*$"));
        const QChar q = odbcQuote();
        if (q == u' ')
            return name;
        QStringList parts = nameParts(name);
        for (QString& part : parts) {
            if (plain.match(part).hasMatch())
                continue;
            part.replace(q, QString(q) + q);
            part = q + part + q;
        }
        return parts.join(QLatin1Char('.'));
    }

    // A typed name takes the catalog's spelling when only the case differs.
    QString catalogName(QSqlDatabase& db, const QString& table) const override
    {
        const QStringList names = tableNames(db, true);
        if (names.contains(table))
            return table;
        for (const QString& n : names)
            if (n.compare(table, Qt::CaseInsensitive) == 0)
                return n;
        return table;
    }

    // The driver's own list, with each name's case and schema: a table of
    // the data source's default schema by its name, others as
    // "schema.name"; the server's own tables and views after the user's.
    QStringList tableNames(QSqlDatabase& db, bool system) const override
    {
        QStringList user, own;
        const QString login = db.userName();
        for (const OdbcCatalog::TableEntry& e : OdbcCatalog::tables(db)) {
            const QString schema = e.schema.toLower();
            const bool isSystem = e.type.contains(QLatin1String("SYSTEM")) || schema == QLatin1String("pg_catalog")
                || schema == QLatin1String("information_schema") || schema == QLatin1String("sys")
                || schema.startsWith(QLatin1String("pg_"));
            if (isSystem && !system)
                continue;
            if (!e.type.contains(QLatin1String("TABLE")) && !e.type.contains(QLatin1String("VIEW")))
                continue;
            const bool bare = e.schema.isEmpty() || schema == QLatin1String("public")
                || e.schema.compare(login, Qt::CaseInsensitive) == 0;
            (isSystem ? own : user) << (bare ? e.name : e.schema + QLatin1Char('.') + e.name);
        }
        return user + own;
    }

    // The key from the driver's primary-key call, for the table as the
    // catalog spells it.
    QList<IndexDef> indexDefs(QSqlDatabase& db, const QString& table) const override
    {
        const QStringList parts = nameParts(table);
        const QString schema = parts.size() > 1 ? parts.at(parts.size() - 2) : QString();
        const QStringList key = OdbcCatalog::primaryKey(db, schema, parts.last());
        if (key.isEmpty())
            return {};
        IndexDef d;
        d.name = QStringLiteral("PRIMARY");
        d.primary = d.unique = true;
        d.fields = key;
        return {d};
    }

    // The driver's best row identifier, when it names a column the table
    // does not have as a column of its own (ctid, rowid).
    QStringList rowIdentity(QSqlDatabase& db, const QString& table, const QStringList& columns) const override
    {
        const QStringList parts = nameParts(table);
        const QString schema = parts.size() > 1 ? parts.at(parts.size() - 2) : QString();
        QStringList out;
        for (const QString& c : OdbcCatalog::bestRowId(db, schema, parts.last())) {
            if (c.isEmpty() || columns.contains(c, Qt::CaseInsensitive))
                return {};
            out << quoteIdentifier(c);
        }
        return out;
    }
    QStringList splitBatch(const QString& sql) const override
    {
        return isBlankSql(sql) ? QStringList() : QStringList{sql};
    }
    void setDirtyRead(QSqlDatabase& db) const override
    {
        QSqlQuery(db).exec(QStringLiteral("SET TRANSACTION ISOLATION LEVEL READ UNCOMMITTED"));
    }

    // Exact decimals as their text (reals come as texts too and are turned
    // back into doubles by their fields). The date order is the data
    // source's own setting.
    // A PostgreSQL server behind the data source shows times with zone in
    // the desktop's zone, as it does natively.
    // A boolean column reaches Qt as a bit (a number) or, as the PostgreSQL
    // driver gives it by default, as a one-character text; only its type
    // name says that it is a boolean. Those columns are declared BOOLEAN,
    // and decimals by their type names, so that they show as they do on the
    // other drivers; the others are left to the driver's own description.
    QStringList resultDeclaredTypes(const QSqlQuery& query) const override
    {
        QStringList out;
        const QSqlResult* result = query.result();
        const QVariant h = result ? result->handle() : QVariant();
        if (!h.isValid() || (qstrcmp(h.typeName(), "SQLHANDLE") != 0 && qstrcmp(h.typeName(), "void*") != 0))
            return out;
        SQLHANDLE stmt = *static_cast<SQLHANDLE const*>(h.data());
        SQLSMALLINT columns = 0;
        if (!stmt || !SQL_SUCCEEDED(SQLNumResultCols(stmt, &columns)))
            return out;
        bool any = false;
        for (SQLUSMALLINT i = 1; i <= SQLUSMALLINT(columns); ++i) {
            SQLCHAR name[64] = {};
            SQLSMALLINT length = 0;
            QString type;
            if (SQL_SUCCEEDED(SQLColAttribute(stmt, i, SQL_DESC_TYPE_NAME, name, sizeof name, &length, nullptr)))
                type = QString::fromLatin1(reinterpret_cast<const char*>(name)).toUpper();
            const bool boolean = type == QLatin1String("BOOL") || type == QLatin1String("BOOLEAN");
            // The SQLite driver names a decimal by its declaration, places
            // and all ("NUMERIC(10,3)"), and reports it as a double.
            const bool decimal = type.startsWith(QLatin1String("NUMERIC")) || type.startsWith(QLatin1String("DECIMAL"));
            any = any || boolean || decimal;
            out << (boolean ? QStringLiteral("BOOLEAN") : decimal ? type : QString());
        }
        return any ? out : QStringList();
    }

    void prepareSession(QSqlDatabase& db) const override
    {
        db.setNumericalPrecisionPolicy(QSql::HighPrecision);
        odbcQuote() = OdbcCatalog::identifierQuote(db);
        if (OdbcCatalog::dbmsName(db).contains(QLatin1String("PostgreSQL"), Qt::CaseInsensitive))
            SetDesktopTimeZone(db);
    }

    // The driver manager knows whether the link to the server is gone.
    DbError::Kind failureKind(QSqlDatabase& db, const QSqlError& error) const override
    {
        if (error.nativeErrorCode().contains(QLatin1String("08S01")))
            return DbError::Connection;
        SQLHANDLE dbc = OdbcCatalog::connectionHandle(db);
        SQLUINTEGER dead = SQL_CD_FALSE;
        if (dbc && SQL_SUCCEEDED(SQLGetConnectAttr(dbc, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr))
            && dead == SQL_CD_TRUE)
            return DbError::Connection;
        return DbError::Statement;
    }
};

}

QString Dialect::quoteIdentifier(const QString& name) const
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z_0-9$#@.]*$"));
    if (plain.match(name).hasMatch())
        return name;
    return Quoting::quoted(name, u'"');
}

QStringList Dialect::splitBatch(const QString& sql) const { return splitOnSemicolons(sql, false); }

QStringList Dialect::tableNames(QSqlDatabase& db, bool system) const
{
    QSql::TableType types = QSql::Tables;
    QStringList out = db.tables(types) + db.tables(QSql::Views);
    if (system)
        out += db.tables(QSql::SystemTables);
    return out;
}

QList<IndexDef> Dialect::indexDefs(QSqlDatabase& db, const QString& table) const
{
    QList<IndexDef> out;
    const QSqlIndex pk = db.primaryIndex(table);
    if (!pk.isEmpty()) {
        IndexDef d;
        d.name = pk.name().isEmpty() ? QStringLiteral("PRIMARY") : pk.name();
        d.primary = d.unique = true;
        for (int i = 0; i < pk.count(); ++i)
            d.fields << pk.fieldName(i);
        out << d;
    }
    return out;
}

QString Dialect::limitClause(int limit, int offset) const
{
    if (kind() == DriverKind::ODBC)
        return {};
    return QStringLiteral(" LIMIT %1 OFFSET %2").arg(limit).arg(offset);
}

QString Dialect::offsetClause(int offset) const
{
    switch (kind()) {
    case DriverKind::SQLite: return QStringLiteral(" LIMIT -1 OFFSET %1").arg(offset);
    case DriverKind::PostgreSQL: return QStringLiteral(" OFFSET %1").arg(offset);
    default: return {};
    }
}

QList<ColumnRule> Dialect::columnRules(QSqlDatabase& db, const QString& table) const
{
    QList<ColumnRule> out;
    const QSqlRecord record = db.record(table);
    for (int i = 0; i < record.count(); ++i) {
        const QSqlField f = record.field(i);
        out << ColumnRule{f.name(), f.requiredStatus() == QSqlField::Required, f.isAutoValue()};
    }
    return out;
}

QStringList Dialect::declaredTypes(QSqlDatabase&, const QString&) const { return {}; }
QStringList Dialect::rowIdentity(QSqlDatabase&, const QString&, const QStringList&) const { return {}; }
DbError::Kind Dialect::failureKind(QSqlDatabase&, const QSqlError&) const { return DbError::Statement; }

void RequireOneCondition(const QString& condition)
{
    // Read as the most permissive dialect reads it: quotes, comments and
    // dollar quotes are skipped, any other ";" would end the statement.
    for (qsizetype i = 0; i < condition.size();) {
        const qsizetype j = skipQuotedOrComment(condition, i, true);
        if (j != i) {
            i = j;
            continue;
        }
        if (condition.at(i) == u';')
            throw DbError(FormatMsg(Msg(Msgs::FilterOneCondition), {condition}));
        ++i;
    }
}

DbError::Kind SqliteFailureKind(int resultCode)
{
    switch (resultCode & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return DbError::Locked;
    // The file can serve no more statements: damaged, not a database,
    // unreadable, gone, or its disk full.
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
    case SQLITE_FULL:
        return DbError::Connection;
    default:
        return DbError::Statement;
    }
}
void Dialect::setDirtyRead(QSqlDatabase&) const {}
int Dialect::pendingWrites(QSqlDatabase&) const { return -1; }

const Dialect& Dialect::forKind(DriverKind kind)
{
    static const SqliteDialect sqlite;
    static const PostgresDialect postgres;
    static const OdbcDialect odbc;
    switch (kind) {
    case DriverKind::PostgreSQL: return postgres;
    case DriverKind::ODBC: return odbc;
    default: return sqlite;
    }
}

