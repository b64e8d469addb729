#pragma once
#include "Alias.h"
#include "DbError.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

struct IndexDef {
    QString name;
    QStringList fields;
    bool primary = false;
    bool unique = false;
};

// What a table's catalog says of one column beyond its type: whether it
// takes no NULL, and whether the server fills it itself (an identity or
// serial key, SQLite's row id).
struct ColumnRule {
    QString name;
    bool required = false;
    bool generated = false;
};

// Everything the drivers differ in: identifiers, batches, catalogs,
// isolation and pending-change detection. One instance per driver kind.
class Dialect {
public:
    virtual ~Dialect() = default;
    virtual DriverKind kind() const = 0;
    virtual QString qtDriver() const = 0;

    // Quotes an identifier when it needs quoting (blanks, odd characters).
    virtual QString quoteIdentifier(const QString& name) const;
    // The catalog's spelling of a table name typed by the user.
    virtual QString catalogName(QSqlDatabase& db, const QString& table) const
    {
        Q_UNUSED(db)
        return table;
    }
    // Splits a text of several statements separated by ";" into statements.
    virtual QStringList splitBatch(const QString& sql) const;
    virtual QStringList tableNames(QSqlDatabase& db, bool system) const;
    virtual QList<IndexDef> indexDefs(QSqlDatabase& db, const QString& table) const;
    // Required and generated columns of a table, in column order.
    virtual QList<ColumnRule> columnRules(QSqlDatabase& db, const QString& table) const;
    // What tells one row of a table from every other when the table has no
    // primary key: the server's own row identity (SQLite's rowid,
    // PostgreSQL's ctid), as SQL expressions; empty when there is none (a
    // view, a table without a row id). `columns` are the table's columns: a
    // column that takes the identity's name hides it.
    virtual QStringList rowIdentity(QSqlDatabase& db, const QString& table, const QStringList& columns) const;
    // Declared column types of a table (upper case), for field kinds.
    virtual QStringList declaredTypes(QSqlDatabase& db, const QString& table) const;
    // Declared types (upper case) of the columns of an open result, where
    // the driver keeps them (SQLite: a column read straight from a table).
    virtual QStringList resultDeclaredTypes(const QSqlQuery& query) const
    {
        Q_UNUSED(query)
        return {};
    }
    // Applies the lowest isolation level the server offers; failures ignored.
    virtual void setDirtyRead(QSqlDatabase& db) const;
    // Readies a new connection before its first transaction: exact decimals
    // are read as their digits, and the server reads dates day first, as
    // Quarlo writes them ("DD.MM.YYYY"). Failures ignored.
    virtual void prepareSession(QSqlDatabase& db) const { Q_UNUSED(db) }
    // A value as it is handed to Qt's driver for binding. PostgreSQL's
    // driver would send a date and time as an instant in UTC, which a
    // column without time zone stores shifted by the desktop's offset: it
    // gets the wall-clock text with its offset instead.
    virtual QVariant bindable(const QVariant& value) const { return value; }
    // Every statement runs under a savepoint (PostgreSQL aborts the whole
    // transaction on an error otherwise).
    virtual bool statementSavepoints() const { return false; }
    // " LIMIT n OFFSET m" where the server has it; empty: read and skip.
    virtual QString limitClause(int limit, int offset) const;
    // The rows from an offset on, without a limit; empty: read and skip.
    virtual QString offsetClause(int offset) const;
    // The transaction is begun just before the first write instead of at
    // once (SQLite: an open read transaction would block other writers'
    // commits for as long as the connection lives).
    virtual bool beginsOnFirstWrite() const { return false; }
    // Whether the open transaction holds writes; -1 when the server cannot tell.
    virtual int pendingWrites(QSqlDatabase& db) const;
    // What kind of failure a driver error is: a statement the server
    // refused, a connection that can run nothing more, or a lock. May ask
    // the server (only after a failure).
    virtual DbError::Kind failureKind(QSqlDatabase& db, const QSqlError& error) const;

    static const Dialect& forKind(DriverKind kind);
};

// A filter is one condition put into a WHERE clause: a text that would end
// the statement and start another (a ";" outside quotes and comments) is
// refused with DbError, so a filter can never run statements of its own.
void RequireOneCondition(const QString& condition);

// The kind of failure a SQLite result code stands for.
DbError::Kind SqliteFailureKind(int resultCode);
