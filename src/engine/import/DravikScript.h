#pragma once
#include "DravikLines.h"

#include <QString>
#include <QStringList>

// A Dravik script: the lines of the Import Data window, mixing table moves
// ("++Table") from the source alias with SQL statements gathered to a line
// that ends with ";;", run on the current database.

// How much of the script a run covers: the Execute commands of the window.
enum class DravikRunMode {
    All,  // cmExecute: first line to last
    One,  // cmExecuteOne: the caret line only
    From, // cmExecuteFrom: the caret line to the last
};

// What the run needs of the window it runs in.
class DravikHost {
public:
    virtual ~DravikHost() = default;
    // The caret follows the run: put at the start of this line.
    virtual void setCaretLine(int line) = 0;
    // The names of the destination table list (the current database's tables).
    virtual QStringList destinationTables() = 0;
    // One table move from the source alias into the current database, with
    // the window's record count, WHERE text and delete-first switch; the
    // move's result (0: every record moved).
    virtual int moveTable(const QString& table) = 0;
};

struct DravikRunResult {
    int statements = 0; // statements sent
    int moves = 0;      // moves run
    int failed = 0;     // failed lines (statements and moves)
    int unknown = 0;    // "++" lines naming no table of the database
    bool stopped = false; // the user answered Cancel after a failure
    bool cancelled = false; // the user pressed Cancel: the run stopped
                            // before the next line (also set with stopped)
};

// Runs the script from the caret line (mode One and From) or from the
// first line (All). Statements go through execute-for-value with
// ExecuteSelectAsStatement set, so a SELECT runs without keeping a result.
// A failed line is written to the session log with ">>> " and its error;
// except for a single-line run, "Continue the execution?" asks whether to
// go on. A line ending with ";;" inside a quoted literal does not end the
// statement: the literal's text stays whole, whatever it holds. Cancel in
// the progress window ends the run before the next line; what ran stays in
// the open transaction.
DravikRunResult RunDravikScript(const QStringList& lines, DravikRunMode mode, int caretLine, DravikHost& host);

// What one move of the Import Data window reads from its controls.
struct MoveSettings {
    int recordCount = 0;   // 0: count first and move all
    QString where;         // condition without WHERE
    bool deleteFirst = false;
};

// The window's move: ":" + source alias + ":" + table into ":" + database +
// ":" + table through the move engine, with its reports: -1 "General error.
// No records have been moved.", skipped records "N record(s) have been
// skipped."; inside a script a whole move shows nothing, else "\"T\" is
// done!". Returns the move's result.
int ExecMove(const MoveSettings& settings, const QString& sourceAlias, const QString& sourceTable,
             const QString& destTable, const QString& destDatabase, bool inScript);
