/*
 * Runs single SQL statements through the session's work query and records each outcome in
 * SessionState, rethrowing failures unless ContinueOnSqlError is on. BeginWork with CommitWork or
 * RollbackWork nest through TransactionDepth: only the outermost pair opens and ends the
 * connection's transaction and sends COMMIT WORK or ROLLBACK WORK, then reads the server's
 * bvrErrorMessage into LastErrorText.
 */
#include "ZelUtil.h"

#include "Prompter.h"
#include "SessionState.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "lang/Messages.h"

TZelWorkQuery::TZelWorkQuery(const QString& databaseName, QObject* parent) : Query(parent)
{
    setDatabaseName(databaseName);
}

namespace {
// The values of up to this many columns of the first row are read.
constexpr int kColumnsRead = 40;

QVariant runForValue(Query* query, const QString& sql)
{
    QVariant result;
    // The outcome fields are reset first, so after a success they describe this statement rather
    // than an earlier failure.
    State().LastSqlFailed = 0;
    State().LastErrorKind = DbError::Statement;
    try {
        // A missing query or database is raised inside the try, so it is recorded and shown like
        // any failed statement.
        if (!query || query->databaseName().isEmpty())
            throw DbError(Msg(Msgs::DatabaseNotSelected));
        query->close();
        query->clearSql();
        query->addLine(sql);
        const QString head = sql.left(6).toUpper();
        if ((head == QLatin1String("SELECT") || head == QLatin1String(" CALL ")) && !State().ExecuteSelectAsStatement) {
            query->open();
            // Only the first row's first column is returned; a null, an empty result or a
            // statement run through execSQL gives an invalid QVariant.
            if (!query->isEmpty()) {
                QVariantList values;
                const int n = qMin(query->fieldCount(), kColumnsRead);
                for (int i = 0; i < n; ++i) {
                    const QVariant v = query->field(i)->value();
                    values << (v.isNull() ? QVariant() : v);
                }
                if (!values.isEmpty())
                    result = values.first();
            }
        } else {
            query->execSQL();
        }
        query->close();
    } catch (const DbError& e) {
        if (query)
            query->close();
        State().LastSqlFailed = -1;
        State().LastErrorText = e.message();
        State().LastErrorKind = e.kind();
        // The box is quiet while MessageQuietCount is above zero, but the failure is still
        // recorded.
        MessageBox(e.message(), Msg(Msgs::CaptionSqlException), Mb::IconStop);
        // With ContinueOnSqlError on, the caller gets an invalid value and must check
        // LastSqlFailed.
        if (!State().ContinueOnSqlError)
            throw;
    }
    return result;
}

Connection* transactionConnection()
{
    Connection* c = State().CurrentConnection.data();
    // Without a recorded connection, the one named by the work query's database is used, if any.
    if (!c && State().WorkQuery)
        c = Connection::find(State().WorkQuery->databaseName());
    return c;
}

// Reads the server-side error message left by the application's procedures.
// A server without the variable leaves LastErrorText empty: its failure is
// no error of the work that was committed.
void readServerErrorMessage()
{
    QuietMessages quiet;
    const bool savedSelect = State().ExecuteSelectAsStatement;
    const bool savedContinue = State().ContinueOnSqlError;
    // Forced so the SELECT is opened and its failure is neither thrown nor shown; both switches
    // are put back afterwards.
    State().ExecuteSelectAsStatement = false;
    State().ContinueOnSqlError = true;
    const QVariant v = ExecuteForValue(QStringLiteral("SELECT bvrErrorMessage"));
    State().LastErrorText = State().LastSqlFailed ? QString() : v.toString();
    State().ExecuteSelectAsStatement = savedSelect;
    State().ContinueOnSqlError = savedContinue;
}

void endWork(const QString& name, bool commit)
{
    // Example: BeginWork, BeginWork, CommitWork, CommitWork moves the depth 1, 2, 1, 0, and only
    // the last call commits.
    if (State().TransactionDepth == 1) {
        if (Connection* c = transactionConnection())
            commit ? c->commit() : c->rollback();
        ExecuteForValue(commit ? QStringLiteral("COMMIT WORK") : QStringLiteral("ROLLBACK WORK"));
        readServerErrorMessage();
        WriteLogFile(commit ? 2 : 3, name);
    }
    // An end without a begin leaves the depth at zero.
    if (State().TransactionDepth > 0)
        --State().TransactionDepth;
}
}

QVariant ExecuteForValue(const QString& sql) { return runForValue(State().WorkQuery.get(), sql); }

QVariant ExecuteForValue(Query& query, const QString& sql) { return runForValue(&query, sql); }

void BeginWork(const QString& name)
{
    if (State().TransactionDepth == 0) {
        {
            QuietMessages quiet;
            const bool saved = State().ContinueOnSqlError;
            State().ContinueOnSqlError = true;
            // Clears the server's error variable so a message read at the end belongs to this
            // work; a server without it fails quietly.
            ExecuteForValue(QStringLiteral("SET bvrErrorMessage=''"));
            State().ContinueOnSqlError = saved;
        }
        State().LastErrorText.clear();
        WriteLogFile(1, name);
        if (Connection* c = transactionConnection())
            c->startTransaction();
    }
    ++State().TransactionDepth;
}

void CommitWork(const QString& name) { endWork(name, true); }

void RollbackWork(const QString& name) { endWork(name, false); }

void SendCommit() { ExecuteForValue(QStringLiteral("COMMIT WORK")); }

void WriteLogFile(int type, const QString& text)
{
    // Types 1 to 3 return here; other types insert a row with the text quoted by QuotedSql.
    if (type >= 1 && type <= 3)
        return;
    ExecuteForValue(QStringLiteral("INSERT INTO LogFile(UserN, Tip, LogText) VALUES(%1, %2, %3)")
                        .arg(-1)
                        .arg(type)
                        .arg(QuotedSql(text)));
}
