#pragma once
#include "Alias.h"

#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariantList>
#include <memory>

class DbError;
class Dialect;
class QSqlError;
class RowCursor;
struct sqlite3;
struct pg_conn;

// Opens a driver connection of the given name with an alias definition:
// the SQLite file must exist, a password the alias does not store is asked
// through the Prompter (with loginUser, when given, as the user name). The
// caller removes the connection name when done. Raises DbError with the
// driver's message.
QSqlDatabase OpenAliasDatabase(const AliasDef& alias, const QString& loginUser, const QString& connectionName);

// A connection of the "Default" session, opened by alias (TargetDatabase,
// SourceDatabase). Transactions are chained: one is always open while
// connected; commit and rollback start the next one.
class Connection : public QObject {
    Q_OBJECT
public:
    enum Isolation { DirtyRead, ReadCommitted, RepeatableRead };

    explicit Connection(QObject* parent = nullptr);
    ~Connection() override;

    QString databaseName() const { return databaseName_; }
    void setDatabaseName(const QString& name);
    QString aliasName() const { return aliasName_; }
    void setAliasName(const QString& name);
    QString sessionName() const { return QStringLiteral("Default"); }

    Isolation isolation() const { return isolation_; }
    void setIsolation(Isolation level) { isolation_ = level; }

    bool connected() const { return connected_; }
    void setConnected(bool on);
    void open();   // raises DbError: unknown alias, refused login, server down
    // Connects to another alias and only then lets the current one go: an
    // unknown alias or a refused login raises DbError and leaves the
    // connection, its transaction and the datasets on it as they were.
    void switchTo(const QString& alias);
    void close();  // discards what is not committed

    // Login details taken before the Prompter is asked (the CLI's --user).
    void setLoginUser(const QString& user) { loginUser_ = user; }

    void startTransaction();
    void commit();
    void rollback();
    bool inTransaction() const { return inTransaction_; }
    // True when the open transaction holds changes that a close would lose.
    bool hasPendingChanges();

    DriverKind driver() const { return alias_.driver; }
    const AliasDef& alias() const { return alias_; }
    const Dialect& dialect() const;
    QSqlDatabase& db() { return db_; }

    // Runs a text that produces no result set. "COMMIT [WORK]" and
    // "ROLLBACK [WORK]" are carried out by the layer. A text of several
    // statements runs them in order and stops at the first failure.
    void execute(const QString& sql);
    // Opens a forward-only result set for the last statement of the text
    // (earlier statements of a batch are executed first).
    QSqlQuery openQuery(const QString& sql, const QVariantList& binds = {});
    // As openQuery, for reading the result forward only; on SQLite the rows
    // are read from the library directly.
    std::unique_ptr<RowCursor> openCursor(const QString& sql, const QVariantList& binds = {});
    // A connection that serves one reader at a time (a command-line export)
    // lets a PostgreSQL cursor ask for its next chunk while the caller works
    // through the one in hand. Off by default: the windows interleave reads.
    void setReadAhead(bool on) { readAhead_ = on; }
    // Runs a prepared write with its bound values; returns the rows affected.
    int executePrepared(QSqlQuery& query);
    QSqlQuery newQuery() const;
    // Marks the transaction as holding changes (drivers that cannot tell).
    void noteChange()
    {
        changed_ = true;
        emit workChanged();
    }
    // A job that writes through the driver's library itself (a bulk
    // append) calls this first: the chained transaction begins where it
    // waits for the first write, and the connection knows it holds changes.
    void beginWrite();

    // The library handles under Qt's driver, for the jobs that speak to
    // the library directly; nullptr on another driver or when closed.
    sqlite3* sqliteHandle() const;
    // Nothing of Qt's is left running on the connection when this returns.
    pg_conn* pgHandle();

    // The open connection whose database name is the given one.
    static Connection* find(const QString& databaseName);
    static QList<Connection*> all();

signals:
    void connectedChanged(bool connected);
    // Datasets on the connection close themselves before it goes.
    void aboutToClose();
    // Every statement sent, with its outcome (an SQL monitor listens here).
    void statementRun(const QString& statement, bool ok);
    // The open transaction may have gained changes (a write) or lost them
    // (a commit, a rollback, a new connection): hasPendingChanges() may
    // answer differently now.
    void workChanged();

private:
    AliasDef aliasFor(const QString& aliasName) const;
    void adopt(const QSqlDatabase& db, const QString& connectionName, const AliasDef& alias);
    void beginChained();
    void beginBeforeWrite(const QString& statement);
    static bool isReadOnlyText(const QString& statement);
    void requireConnected() const;
    bool runsTransactionControl(const QString& statement);
    QString runLeadingStatements(const QString& sql);
    void runOne(const QString& statement, QSqlQuery* keep, const QVariantList& binds);
    void beforeStatement();
    void afterStatement(bool ok, bool keepsCursor);
    void releaseSavepoint();
    DbError failure(const QSqlError& error);
    void runOnSqlite(sqlite3* handle, const QString& statement);
    void runOnPostgres(pg_conn* conn, const QString& statement, const QVariantList& binds);

    QString databaseName_;
    QString aliasName_;
    QString connectionName_;
    QString loginUser_;
    Isolation isolation_ = ReadCommitted;
    bool connected_ = false;
    bool inTransaction_ = false;
    bool readAhead_ = false;
    bool changed_ = false;
    bool savepointOpen_ = false;
    AliasDef alias_;
    QSqlDatabase db_;
    std::unique_ptr<QSqlQuery> scratch_;
};
