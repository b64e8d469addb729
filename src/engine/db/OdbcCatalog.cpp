/*
 * Reads an ODBC data source's catalog by calling the ODBC API directly on the connection handle
 * that Qt's driver holds. Each catalog function allocates a Statement on that handle, passes its
 * text arguments through Arg as wide strings, makes one catalog call and fetches the result rows,
 * reading their columns as text. A failure at any step gives an empty result, or the default
 * quote.
 */
#include "OdbcCatalog.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>

#include <sql.h>
#include <sqlext.h>

namespace OdbcCatalog {

SQLHANDLE connectionHandle(QSqlDatabase& db)
{
    if (!db.driver())
        return nullptr;
    // Qt's driver hands the handle over as a void* (SQLHANDLE is a typedef).
    const QVariant h = db.driver()->handle();
    if (!h.isValid() || (qstrcmp(h.typeName(), "SQLHANDLE") != 0 && qstrcmp(h.typeName(), "void*") != 0))
        return nullptr;
    // The variant stores the handle itself, so its data is read as a pointer to an SQLHANDLE and
    // dereferenced.
    return *static_cast<SQLHANDLE const*>(h.data());
}

namespace {

// A statement handle for one catalog call, freed with it.
class Statement {
public:
    explicit Statement(QSqlDatabase& db)
    {
        // Without a connection handle, or when allocation fails, stmt_ stays null; callers test
        // get() before using it, and fetch() then yields no rows.
        if (SQLHANDLE dbc = connectionHandle(db))
            if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt_)))
                stmt_ = nullptr;
    }
    ~Statement()
    {
        if (stmt_)
            SQLFreeHandle(SQL_HANDLE_STMT, stmt_);
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    SQLHSTMT get() const { return stmt_; }
    bool fetch() const { return stmt_ && SQL_SUCCEEDED(SQLFetch(stmt_)); }
    // A text column of the current row; empty for NULL.
    QString text(int column) const
    {
        SQLWCHAR buffer[512];
        SQLLEN length = 0;
        if (!SQL_SUCCEEDED(SQLGetData(stmt_, SQLUSMALLINT(column), SQL_C_WCHAR, buffer, sizeof buffer, &length))
            || length == SQL_NULL_DATA)
            return {};
        // length is in bytes and can exceed the buffer when the value was cut short, so it is
        // capped at 511 characters, leaving room for the terminator; 40 bytes with a 2-byte
        // SQLWCHAR give 20 characters.
        const qsizetype chars = qMin<qsizetype>(length / qsizetype(sizeof(SQLWCHAR)), 511);
        if constexpr (sizeof(SQLWCHAR) == 2)
            return QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer), chars);
        else
            return QString::fromUcs4(reinterpret_cast<const char32_t*>(buffer), chars);
    }

private:
    SQLHSTMT stmt_ = nullptr;
};

// A text argument of a catalog call; NULL for the empty text (any).
class Arg {
public:
    explicit Arg(const QString& text)
    {
        if (text.isEmpty())
            return;
        if constexpr (sizeof(SQLWCHAR) == 2) {
            for (QChar c : text)
                data_.push_back(SQLWCHAR(c.unicode()));
        } else {
            for (char32_t c : text.toUcs4())
                data_.push_back(SQLWCHAR(c));
        }
        // The terminating zero is stored but not counted by len().
        data_.push_back(0);
    }
    SQLWCHAR* ptr() { return data_.empty() ? nullptr : data_.data(); }
    SQLSMALLINT len() const { return data_.empty() ? 0 : SQLSMALLINT(data_.size() - 1); }

private:
    std::vector<SQLWCHAR> data_;
};

}

QString dbmsName(QSqlDatabase& db)
{
    SQLHANDLE dbc = connectionHandle(db);
    SQLCHAR name[128] = {0};
    SQLSMALLINT length = 0;
    if (!dbc || !SQL_SUCCEEDED(SQLGetInfo(dbc, SQL_DBMS_NAME, name, sizeof name, &length)))
        return {};
    return QString::fromLatin1(reinterpret_cast<const char*>(name));
}

QChar identifierQuote(QSqlDatabase& db)
{
    SQLHANDLE dbc = connectionHandle(db);
    SQLCHAR quote[8] = {0};
    SQLSMALLINT length = 0;
    if (!dbc || !SQL_SUCCEEDED(SQLGetInfo(dbc, SQL_IDENTIFIER_QUOTE_CHAR, quote, sizeof quote, &length)))
        return QLatin1Char('"');
    // An empty quote string from the driver leaves quote[0] zero, which is turned into a blank.
    return QLatin1Char(char(quote[0] ? quote[0] : ' '));
}

QList<TableEntry> tables(QSqlDatabase& db)
{
    QList<TableEntry> out;
    Statement s(db);
    if (!s.get())
        return out;
    // With every argument null, the call lists all catalogs, schemas, tables and types.
    if (!SQL_SUCCEEDED(SQLTablesW(s.get(), nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0)))
        return out;
    while (s.fetch())
        out << TableEntry{s.text(2), s.text(3), s.text(4).toUpper()};
    return out;
}

QStringList primaryKey(QSqlDatabase& db, const QString& schema, const QString& table)
{
    QList<QPair<int, QString>> parts;
    Statement s(db);
    Arg sch(schema), name(table);
    if (!s.get() || !SQL_SUCCEEDED(SQLPrimaryKeysW(s.get(), nullptr, 0, sch.ptr(), sch.len(), name.ptr(), name.len())))
        return {};
    while (s.fetch())
        parts << qMakePair(s.text(5).toInt(), s.text(4));
    std::sort(parts.begin(), parts.end());
    QStringList out;
    for (const auto& p : parts)
        out << p.second;
    return out;
}

QStringList bestRowId(QSqlDatabase& db, const QString& schema, const QString& table)
{
    Statement s(db);
    Arg sch(schema), name(table);
    if (!s.get()
        || !SQL_SUCCEEDED(SQLSpecialColumnsW(s.get(), SQL_BEST_ROWID, nullptr, 0, sch.ptr(), sch.len(), name.ptr(),
                                             name.len(), SQL_SCOPE_SESSION, SQL_NULLABLE)))
        return {};
    QStringList out;
    while (s.fetch())
        out << s.text(2);
    return out;
}

}
