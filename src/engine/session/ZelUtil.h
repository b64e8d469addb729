#pragma once
#include <QStringList>
#include <QVariant>

#include "db/Query.h"

class Connection;

// The work query: a forward-only query bound to a database name, with no
// parameter parsing. Execute-for-value runs on it.
class TZelWorkQuery : public Query {
    Q_OBJECT
public:
    explicit TZelWorkQuery(const QString& databaseName, QObject* parent = nullptr);
};

// Runs a statement and returns the first value of its result (empty: an
// unassigned QVariant; NULL is returned as empty too). The first six
// characters, upper-cased, decide: "SELECT" and " CALL " open a result set
// unless ExecuteSelectAsStatement is on; anything else is executed.
// A failure sets LastSqlFailed to -1 and LastErrorText, shows "SQL Exception"
// (flags 16) and is passed on as DbError unless ContinueOnSqlError is on.
QVariant ExecuteForValue(const QString& sql);
QVariant ExecuteForValue(Query& query, const QString& sql);

// Transaction helpers with the server-side error message protocol
// (bvrErrorMessage); nested calls count depth, the outermost one acts.
void BeginWork(const QString& name);
void CommitWork(const QString& name);
void RollbackWork(const QString& name);
// "COMMIT WORK" through execute-for-value.
void SendCommit();

void WriteLogFile(int type, const QString& text);

// ":ALIAS:TABLE" -> (ALIAS, TABLE); "TABLE" -> ("", TABLE).
struct BdeTableName {
    QString alias;
    QString table;
};
BdeTableName ParseBDETableName(const QString& name);

// Returns the trimmed part before the first separator; text becomes the
// trimmed rest (or empty when the separator does not occur).
QString SplitFirst(QString& text, const QString& separator);

// Index of the first item with the longest common beginning with key
// (case-insensitive, at least one character); 0 when none shares one.
int BestPrefixMatch(const QStringList& list, const QString& key);

// Size in bytes; -1 when the file cannot be opened.
qint64 FileSizeOf(const QString& fileName);

// Quotes a text as an SQL string literal (inner quotes doubled).
QString QuotedSql(const QString& text);
