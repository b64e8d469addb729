#include "Connection.h"

#include "DbError.h"
#include "DbSession.h"
#include "Dialect.h"
#include "OdbcCatalog.h"
#include "PgLink.h"
#include "RowCursor.h"
#include "StatementWatch.h"
#include "session/Prompter.h"
#include "session/SessionState.h"
#include "lang/Messages.h"
#include "lang/LangUnit.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlResult>
#include <QUuid>

#include <libpq-fe.h>
#include <sql.h>
#include <sqlite3.h>

namespace {
const QString kSavepoint = QStringLiteral("quarlo_stmt");

QString errorText(const QSqlError& e)
{
    QString t = e.databaseText().trimmed();
    if (t.isEmpty())
        t = e.text().trimmed();
    if (t.isEmpty())
        t = Msg(Msgs::UnknownDatabaseError);
    return t;
}

bool isPlaceholderChar(QChar ch)
{
    const char16_t u = ch.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
}

// Whether Qt would change the text when it prepares it: for a driver
// without named placeholders it turns each ":name" outside quotes into
// "?". Such a text is executed as it stands instead.
bool hasNamedPlaceholder(const QString& text)
{
    QChar quote;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (!quote.isNull()) {
            if (ch == quote)
                quote = QChar();
        } else if (ch == QLatin1Char('\'') || ch == QLatin1Char('"') || ch == QLatin1Char('`')) {
            quote = ch;
        } else if (ch == QLatin1Char(':') && (i == 0 || text.at(i - 1) != QLatin1Char(':')) && i + 1 < text.size()
                   && isPlaceholderChar(text.at(i + 1))) {
            return true;
        }
    }
    return false;
}

// The SQLHSTMT a prepared query of Qt's ODBC driver executes.
void* odbcStatementHandle(const QSqlQuery& q)
{
    const QSqlResult* result = q.result();
    const QVariant h = result ? result->handle() : QVariant();
    if (!h.isValid() || (qstrcmp(h.typeName(), "SQLHANDLE") != 0 && qstrcmp(h.typeName(), "void*") != 0))
        return nullptr;
    return *static_cast<void* const*>(h.data());
}

// Whether a running statement of the data source may be cancelled. An
// interrupted SQLite write takes the whole open transaction with it, and
// the SQLite driver's cancel also closes the statement it cancels, which is
// not safe while the other thread still runs it: there the statement runs
// to its end and the request waits for the job around it.
bool odbcCancellable(QSqlDatabase& db)
{
    return !OdbcCatalog::dbmsName(db).contains(QLatin1String("SQLite"), Qt::CaseInsensitive);
}

// Executes a prepared query of Qt's ODBC driver, which blocks in the driver
// until the statement is over, on the statement thread: the watch ticks
// meanwhile and Cancel reaches the statement with SQLCancel, which the
// driver takes from another thread while the statement runs.
bool runPreparedOdbc(QSqlDatabase& db, QSqlQuery& q)
{
    std::function<void()> stop;
    if (void* handle = odbcCancellable(db) ? odbcStatementHandle(q) : nullptr)
        stop = [handle] { SQLCancel(static_cast<SQLHSTMT>(handle)); };
    return StatementWatch::awaitCall([&q] { return q.exec(); }, stop);
}

// Runs a call of Qt's PostgreSQL driver, which blocks inside libpq until
// the statement's first answer, on the statement thread: the watch ticks
// meanwhile and Cancel sends the server a cancel request, which libpq
// allows from any thread.
bool runOnQtPostgres(pg_conn* conn, const std::function<bool()>& run)
{
    const std::unique_ptr<PGcancel, void (*)(PGcancel*)> cancel(conn ? PQgetCancel(conn) : nullptr, PQfreeCancel);
    std::function<void()> stop;
    if (PGcancel* c = cancel.get())
        stop = [c] {
            char error[256];
            PQcancel(c, error, int(sizeof error));
        };
    return StatementWatch::awaitCall(run, stop);
}

// Runs a statement on Qt's ODBC driver, watched. The statement is prepared
// first so that its handle is known before it runs; Qt makes the handle
// only as it executes an unprepared text.
bool runOdbc(QSqlDatabase& db, QSqlQuery& q, const QString& statement, const QVariantList& binds,
             const Dialect& dialect)
{
    if (binds.isEmpty() && hasNamedPlaceholder(statement))
        return StatementWatch::awaitCall([&q, &statement] { return q.exec(statement); }, {});
    if (!q.prepare(statement))
        return false;
    for (const QVariant& v : binds)
        q.addBindValue(dialect.bindable(v));
    return runPreparedOdbc(db, q);
}
}

// The failure a driver error raises, with its kind; a lost connection often
// leaves no text of its own, so it gets one.
DbError Connection::failure(const QSqlError& error)
{
    const DbError::Kind kind = dialect().failureKind(db_, error);
    QString message = errorText(error);
    if (kind == DbError::Connection && error.databaseText().trimmed().isEmpty()
        && error.driverText().trimmed().isEmpty())
        message = Msg(Msgs::ConnectionLost);
    return DbError(message, kind);
}

QList<Connection*>& connectionRegistry();

Connection::Connection(QObject* parent) : QObject(parent)
{
    connectionRegistry().append(this);
}

Connection::~Connection()
{
    close();
    connectionRegistry().removeAll(this);
}

void Connection::setDatabaseName(const QString& name)
{
    if (connected_ && name != databaseName_)
        close();
    databaseName_ = name;
}

void Connection::setAliasName(const QString& name)
{
    if (connected_ && name != aliasName_)
        close();
    aliasName_ = name;
}

const Dialect& Connection::dialect() const { return Dialect::forKind(alias_.driver); }

void Connection::setConnected(bool on)
{
    if (on)
        open();
    else
        close();
}

// Whether an ODBC connect failed for want of a (right) user or password:
// SQLSTATE 28000 (invalid authorization), or a driver's own words for a
// missing password.
static bool IsOdbcLoginRefusal(const QSqlError& error)
{
    const QString all = error.nativeErrorCode() + QLatin1Char(' ') + error.databaseText() + QLatin1Char(' ')
                        + error.driverText();
    static const QRegularExpression login(
        QStringLiteral("28000|28P01|password|authenticat|login|user name|username|role .* does not exist"),
        QRegularExpression::CaseInsensitiveOption);
    return login.match(all).hasMatch();
}

QSqlDatabase OpenAliasDatabase(const AliasDef& alias, const QString& loginUser, const QString& connectionName)
{
    if (alias.driver == DriverKind::Unknown)
        throw DbError(alias.file.isEmpty() ? FormatMsg(Msg(Msgs::AliasNoDriver), {alias.name})
                                           : FormatMsg(Msg(Msgs::AliasFileNoDriver), {alias.name, alias.file}));
    const Dialect& d = Dialect::forKind(alias.driver);
    if (!QSqlDatabase::isDriverAvailable(d.qtDriver()))
        throw DbError(FormatMsg(Msg(Msgs::DriverNotInstalled), {d.qtDriver()}));

    QString user = loginUser.isEmpty() ? alias.user : loginUser;
    QString password = alias.password;
    if (alias.driver == DriverKind::SQLite) {
        // A missing file is an error: opening it would create an empty database.
        if (!QFileInfo(alias.database).isFile())
            throw DbError(FormatMsg(Msg(Msgs::DatabaseFileNotFound), {alias.database}));
    } else if (!alias.hasPassword && alias.driver != DriverKind::ODBC) {
        if (!ThePrompter().askLogin(alias.name, user, password))
            throw DbError(FormatMsg(Msg(Msgs::LoginCancelled), {alias.name}));
    }

    QSqlDatabase db = QSqlDatabase::addDatabase(d.qtDriver(), connectionName);
    db.setDatabaseName(alias.database);
    if (!alias.host.isEmpty())
        db.setHostName(alias.host);
    if (alias.port > 0)
        db.setPort(alias.port);
    QString options = alias.options;
    if (alias.driver == DriverKind::SQLite && !options.contains(QLatin1String("QSQLITE_BUSY_TIMEOUT")))
        options = options.isEmpty() ? QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000")
                                    : options + QStringLiteral(";QSQLITE_BUSY_TIMEOUT=5000");
    db.setConnectOptions(options);
    const auto giveUp = [&db, &connectionName](const DbError& failure) {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        throw failure;
    };
    // An ODBC data source may hold its own credentials or need none: it is
    // tried as it stands, and the user is asked only when the driver says
    // that the login is missing or refused.
    bool opened = db.open(user, password);
    if (!opened && alias.driver == DriverKind::ODBC && !alias.hasPassword && IsOdbcLoginRefusal(db.lastError())) {
        db.close();
        if (!ThePrompter().askLogin(alias.name, user, password))
            giveUp(DbError(FormatMsg(Msg(Msgs::LoginCancelled), {alias.name})));
        opened = db.open(user, password);
    }
    if (!opened)
        giveUp(DbError(errorText(db.lastError())));
    // SQLite opens any file; a damaged or foreign one fails only when it is
    // read. It is read now, so it is reported instead of looking empty.
    if (alias.driver == DriverKind::SQLite) {
        QString message;
        {
            QSqlQuery check(db);
            if (!check.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master")) || !check.next())
                message = errorText(check.lastError());
        }
        if (!message.isEmpty())
            giveUp(DbError(FormatMsg(Msg(Msgs::CannotOpenDatabase), {alias.database, message}),
                           DbError::Connection));
    }
    return db;
}

AliasDef Connection::aliasFor(const QString& aliasName) const
{
    if (aliasName.isEmpty())
        throw DbError(Msg(Msgs::DatabaseNameMissing));
    AliasDef alias;
    if (!DbSession::instance().findAlias(aliasName, &alias)) {
        const QString fileError = DbSession::instance().aliasFileError();
        throw DbError(FormatMsg(Msg(Msgs::UnknownAlias), {aliasName})
                      + (fileError.isEmpty() ? QString() : QStringLiteral("\r") + fileError));
    }
    if (!alias.problem.isEmpty())
        throw DbError(alias.problem);
    return alias;
}

namespace {
QString newConnectionName()
{
    return QStringLiteral("quarlo-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}
// Messages and the login question name the alias as it was asked for.
AliasDef askedAs(AliasDef alias, const QString& name)
{
    alias.name = name;
    return alias;
}
}

void Connection::open()
{
    if (connected_)
        return;
    const QString aliasName = aliasName_.isEmpty() ? databaseName_ : aliasName_;
    const AliasDef alias = aliasFor(aliasName);
    const QString connectionName = newConnectionName();
    adopt(OpenAliasDatabase(askedAs(alias, aliasName), loginUser_, connectionName), connectionName, alias);
}

void Connection::switchTo(const QString& aliasName)
{
    const AliasDef alias = aliasFor(aliasName);
    const QString connectionName = newConnectionName();
    const QSqlDatabase db = OpenAliasDatabase(askedAs(alias, aliasName), loginUser_, connectionName);
    close();
    databaseName_ = aliasName_ = aliasName;
    adopt(db, connectionName, alias);
}

void Connection::adopt(const QSqlDatabase& db, const QString& connectionName, const AliasDef& alias)
{
    db_ = db;
    connectionName_ = connectionName;
    alias_ = alias;
    dialect().prepareSession(db_);
    if (isolation_ == DirtyRead)
        dialect().setDirtyRead(db_);
    connected_ = true;
    StatementWatch::watchSqlite(sqliteHandle());
    beginChained();
    emit connectedChanged(true);
}

void Connection::close()
{
    if (!connected_)
        return;
    emit aboutToClose();
    scratch_.reset();
    if (inTransaction_)
        db_.rollback();
    inTransaction_ = false;
    savepointOpen_ = false;
    changed_ = false;
    db_.close();
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(connectionName_);
    connectionName_.clear();
    connected_ = false;
    emit connectedChanged(false);
}

void Connection::beginChained()
{
    changed_ = false;
    emit workChanged();
    savepointOpen_ = false;
    inTransaction_ = false;
    if (!dialect().beginsOnFirstWrite())
        inTransaction_ = db_.driver()->hasFeature(QSqlDriver::Transactions) && db_.transaction();
}

bool Connection::isReadOnlyText(const QString& statement)
{
    static const QRegularExpression lead(QStringLiteral("^[\\s(]*(\\w+)"));
    static const QRegularExpression writes(QStringLiteral("\\b(INSERT|UPDATE|DELETE|REPLACE)\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QString word = lead.match(statement).captured(1).toUpper();
    if (word == QLatin1String("SELECT") || word == QLatin1String("VALUES") || word == QLatin1String("EXPLAIN"))
        return true;
    if (word == QLatin1String("WITH"))
        return !writes.match(statement).hasMatch();
    return false;
}

void Connection::beginBeforeWrite(const QString& statement)
{
    if (!inTransaction_ && dialect().beginsOnFirstWrite() && !isReadOnlyText(statement))
        inTransaction_ = db_.transaction();
}

void Connection::startTransaction()
{
    requireConnected();
    if (!inTransaction_)
        beginChained();
}

void Connection::commit()
{
    requireConnected();
    releaseSavepoint();
    if (inTransaction_ && !db_.commit()) {
        const QString message = errorText(db_.lastError());
        throw DbError(message);
    }
    beginChained();
}

void Connection::rollback()
{
    requireConnected();
    pgHandle();
    savepointOpen_ = false;
    if (inTransaction_ && !db_.rollback()) {
        const QString message = errorText(db_.lastError());
        throw DbError(message);
    }
    beginChained();
}

bool Connection::hasPendingChanges()
{
    if (!connected_)
        return false;
    // Asked while a statement runs (a window repainting): the server is busy.
    if (StatementWatch::asking())
        return changed_;
    const int writes = dialect().pendingWrites(db_);
    return writes >= 0 ? writes > 0 : changed_;
}

void Connection::requireConnected() const
{
    StatementWatch::refuseWhileAsking();
    if (!connected_)
        throw DbError(FormatMsg(Msg(Msgs::DatabaseNotConnected), {databaseName_}));
}

bool Connection::runsTransactionControl(const QString& statement)
{
    // Cheap test first: the text must begin with C or R after blanks.
    qsizetype i = 0;
    while (i < statement.size() && statement.at(i).isSpace())
        ++i;
    if (i == statement.size())
        return false;
    const QChar first = statement.at(i).toUpper();
    if (first != QLatin1Char('C') && first != QLatin1Char('R'))
        return false;
    static const QRegularExpression control(
        QStringLiteral("^\\s*(COMMIT|ROLLBACK)(\\s+(WORK|TRANSACTION|TRAN))?\\s*;?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = control.match(statement);
    if (!m.hasMatch())
        return false;
    if (m.captured(1).compare(QLatin1String("COMMIT"), Qt::CaseInsensitive) == 0)
        commit();
    else
        rollback();
    return true;
}

void Connection::releaseSavepoint()
{
    pgHandle();
    if (savepointOpen_) {
        savepointOpen_ = false;
        QSqlQuery(db_).exec(QStringLiteral("RELEASE SAVEPOINT ") + kSavepoint);
    }
}

void Connection::beforeStatement()
{
    if (!inTransaction_ || !dialect().statementSavepoints())
        return;
    pgHandle();
    releaseSavepoint();
    QSqlQuery(db_).exec(QStringLiteral("SAVEPOINT ") + kSavepoint);
}

void Connection::afterStatement(bool ok, bool keepsCursor)
{
    if (!inTransaction_ || !dialect().statementSavepoints())
        return;
    if (!ok) {
        QSqlQuery q(db_);
        q.exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") + kSavepoint);
        q.exec(QStringLiteral("RELEASE SAVEPOINT ") + kSavepoint);
        savepointOpen_ = false;
    } else if (keepsCursor) {
        // Releasing now would end the open cursor; the next statement does it.
        savepointOpen_ = true;
    } else {
        QSqlQuery(db_).exec(QStringLiteral("RELEASE SAVEPOINT ") + kSavepoint);
    }
}

void Connection::runOne(const QString& statement, QSqlQuery* keep, const QVariantList& binds)
{
    if (runsTransactionControl(statement))
        return;
    StatementWatch watch(statement);
    if (!keep) {
        if (PGconn* conn = pgHandle()) {
            runOnPostgres(conn, statement, binds);
            return;
        }
    }
    beginBeforeWrite(statement);
    beforeStatement();
    if (!keep && binds.isEmpty()) {
        if (sqlite3* handle = sqliteHandle()) {
            runOnSqlite(handle, statement);
            return;
        }
    }
    // Statements whose result is not kept share one query object: a script
    // of many small statements then allocates no driver result per statement.
    if (!keep && !scratch_)
        scratch_ = std::make_unique<QSqlQuery>(db_);
    QSqlQuery local;
    if (keep)
        local = QSqlQuery(db_);
    QSqlQuery& q = keep ? local : *scratch_;
    q.setForwardOnly(true);
    bool ok;
    if (alias_.driver == DriverKind::ODBC) {
        ok = runOdbc(db_, q, statement, binds, dialect());
    } else if (binds.isEmpty()) {
        ok = alias_.driver == DriverKind::PostgreSQL
                 ? runOnQtPostgres(pgHandle(), [&q, &statement] { return q.exec(statement); })
                 : q.exec(statement);
    } else {
        ok = q.prepare(statement);
        for (const QVariant& v : binds)
            q.addBindValue(dialect().bindable(v));
        if (ok)
            ok = alias_.driver == DriverKind::PostgreSQL ? runOnQtPostgres(pgHandle(), [&q] { return q.exec(); })
                                                         : q.exec();
    }
    emit statementRun(statement, ok);
    if (!ok) {
        const QSqlError error = q.lastError();
        q.finish();
        const DbError e = StatementWatch::failure(failure(error));
        afterStatement(false, false);
        throw e;
    }
    const bool isSelect = q.isSelect();
    if (!isSelect)
        noteChange();
    afterStatement(true, keep && isSelect);
    if (keep)
        *keep = std::move(local);
    else
        q.finish();
}

sqlite3* Connection::sqliteHandle() const
{
    if (alias_.driver != DriverKind::SQLite || !connected_)
        return nullptr;
    const QVariant h = db_.driver()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(h.data());
}

pg_conn* Connection::pgHandle()
{
    if (alias_.driver != DriverKind::PostgreSQL || !connected_)
        return nullptr;
    const QVariant h = db_.driver()->handle();
    // Qt names the type by its typedef or by the struct behind it.
    if (!h.isValid() || (qstrcmp(h.typeName(), "PGconn*") != 0 && qstrcmp(h.typeName(), "pg_conn*") != 0))
        return nullptr;
    PGconn* conn = *static_cast<PGconn* const*>(h.data());
    // A read-ahead chunk on its way is taken in by its cursor first.
    if (conn)
        Pg::settle(conn);
    // A forward-only result of Qt's that is still being read holds the
    // connection; it ends here, as Qt's driver ends it before its own next
    // statement (its reader then sees the end of its rows).
    if (conn && PQtransactionStatus(conn) == PQTRANS_ACTIVE)
        while (PGresult* r = PQgetResult(conn))
            PQclear(r);
    return conn;
}

void Connection::beginWrite()
{
    requireConnected();
    beginBeforeWrite(QStringLiteral("INSERT"));
    noteChange();
}

// A statement whose result nobody reads goes to PostgreSQL through libpq,
// with its savepoint and the savepoint's release in one pipeline: one
// round trip instead of three. A failure rolls the savepoint back, so the
// work before it stays pending.
void Connection::runOnPostgres(pg_conn* conn, const QString& statement, const QVariantList& binds)
{
    QByteArray before;
    if (savepointOpen_) {
        before = "RELEASE SAVEPOINT " + kSavepoint.toLatin1();
        savepointOpen_ = false;
    }
    try {
        if (inTransaction_) {
            Pg::runGuarded(conn, before, kSavepoint.toLatin1(), statement.toUtf8(), binds);
        } else {
            Pg::Result r = Pg::execParams(conn, statement.toUtf8(), binds);
            if (!Pg::succeeded(r.get()))
                throw Pg::failure(conn, r.get());
        }
    } catch (const DbError&) {
        emit statementRun(statement, false);
        throw;
    }
    emit statementRun(statement, true);
    if (!isReadOnlyText(statement))
        noteChange();
}

// A statement whose result nobody reads goes to SQLite directly: a script of
// many small statements then pays for SQLite's work only. Like an opened
// query, a SELECT is stepped to its first row.
void Connection::runOnSqlite(sqlite3* handle, const QString& statement)
{
    const QByteArray text = statement.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &stmt, nullptr);
    if (rc == SQLITE_OK && stmt) {
        rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW || rc == SQLITE_DONE)
            rc = SQLITE_OK;
        if (!sqlite3_stmt_readonly(stmt))
            noteChange();
    }
    const QString message = rc == SQLITE_OK ? QString() : QString::fromUtf8(sqlite3_errmsg(handle));
    sqlite3_finalize(stmt);
    emit statementRun(statement, rc == SQLITE_OK);
    if (rc != SQLITE_OK)
        throw StatementWatch::failure(DbError(message, SqliteFailureKind(rc)));
}

void Connection::execute(const QString& sql)
{
    requireConnected();
    for (const QString& statement : dialect().splitBatch(sql))
        runOne(statement, nullptr, {});
}

// Runs every statement of a batch but the last, which it returns for the
// caller to open.
QString Connection::runLeadingStatements(const QString& sql)
{
    requireConnected();
    const QStringList statements = dialect().splitBatch(sql);
    if (statements.isEmpty())
        throw DbError(Msg(Msgs::NoStatementToOpen));
    for (qsizetype i = 0; i + 1 < statements.size(); ++i)
        runOne(statements.at(i), nullptr, {});
    return statements.last();
}

QSqlQuery Connection::openQuery(const QString& sql, const QVariantList& binds)
{
    const QString last = runLeadingStatements(sql);
    QSqlQuery q(db_);
    runOne(last, &q, binds);
    return q;
}

std::unique_ptr<RowCursor> Connection::openCursor(const QString& sql, const QVariantList& binds)
{
    const QString last = runLeadingStatements(sql);
    if (sqlite3* handle = sqliteHandle()) {
        if (runsTransactionControl(last))
            return std::make_unique<QtRowCursor>(QSqlQuery(), QStringList());
        beginBeforeWrite(last);
        StatementWatch watch(last);
        try {
            auto cursor = std::make_unique<SqliteRowCursor>(handle, last, binds);
            emit statementRun(last, true);
            if (!cursor->isSelect())
                noteChange();
            return cursor;
        } catch (const DbError&) {
            emit statementRun(last, false);
            throw;
        }
    }
    // A PostgreSQL query is read in chunks from a cursor of the open
    // transaction: other statements may run on the connection between
    // two chunks without ending it. A statement a cursor cannot be
    // declared for (SELECT ... INTO) runs the plain way below, which also
    // reports a real error.
    if (inTransaction_ && isReadOnlyText(last) && !last.trimmed().startsWith(QLatin1String("EXPLAIN"), Qt::CaseInsensitive)) {
        if (PGconn* conn = pgHandle()) {
            releaseSavepoint();
            StatementWatch watch(last);
            try {
                auto cursor = std::make_unique<Pg::ChunkCursor>(conn, last, binds, readAhead_);
                emit statementRun(last, true);
                return cursor;
            } catch (const DbError& e) {
                // Stopped by the user: not tried again the plain way.
                if (e.kind() == DbError::Cancelled) {
                    emit statementRun(last, false);
                    throw;
                }
            }
        }
    }
    QSqlQuery q(db_);
    runOne(last, &q, binds);
    QStringList declared = dialect().resultDeclaredTypes(q);
    return std::make_unique<QtRowCursor>(std::move(q), std::move(declared));
}

int Connection::executePrepared(QSqlQuery& query)
{
    requireConnected();
    beginBeforeWrite(query.lastQuery());
    const QVariantList bound = query.boundValues();
    for (int i = 0; i < bound.size(); ++i) {
        const QVariant v = dialect().bindable(bound.at(i));
        if (v.typeId() != bound.at(i).typeId())
            query.bindValue(i, v);
    }
    beforeStatement();
    StatementWatch watch(query.lastQuery());
    bool ok;
    if (alias_.driver == DriverKind::ODBC)
        ok = runPreparedOdbc(db_, query);
    else if (alias_.driver == DriverKind::PostgreSQL)
        ok = runOnQtPostgres(pgHandle(), [&query] { return query.exec(); });
    else
        ok = query.exec();
    if (!ok) {
        const QSqlError error = query.lastError();
        const DbError e = StatementWatch::failure(failure(error));
        afterStatement(false, false);
        throw e;
    }
    noteChange();
    afterStatement(true, false);
    return query.numRowsAffected();
}

QSqlQuery Connection::newQuery() const
{
    QSqlQuery q(db_);
    q.setForwardOnly(true);
    return q;
}

Connection* Connection::find(const QString& databaseName)
{
    for (Connection* c : connectionRegistry())
        if (c->databaseName_.compare(databaseName, Qt::CaseInsensitive) == 0)
            return c;
    return nullptr;
}

QList<Connection*> Connection::all() { return connectionRegistry(); }
