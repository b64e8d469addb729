#pragma once
#include <QString>

// What a move did, for callers that report more than the result.
struct MoveOutcome {
    // The number of skipped records (0: every record was moved), or -1 when
    // nothing was moved (a failure before the copy, no matching field, or
    // a source that could not be read to its end).
    int result = -1;
    qint64 moved = 0;
    qint64 skipped = 0;
    // The user stopped the move between two rows: the rows moved so far
    // stay in the destination's open transaction.
    bool cancelled = false;
};

// Copies the rows of one table into another, of the same or another alias,
// matching fields by name. References are ":ALIAS:TABLE" (or "ALIAS:TABLE",
// or a bare table name). recordCount: 0 counts the rows first and moves
// them all, a positive number moves at most that many, -1 moves all without
// counting. where: the condition without the word WHERE, empty for none.
//
// The rows are read through one forward-only cursor and appended through
// one prepared INSERT inside the destination connection's open transaction
// (the caller commits). An alias with no open connection is connected for
// the move; such a destination connection commits at the end of the move.
// Failures are shown through the Prompter and written to the session log,
// with a problem report of the skipped records.
//
// The move asks the progress window for Cancel before every row; a stopped
// move reports "N rows moved, stopped by the user" (information box and
// session log) and its result counts as a move with no skipped record.
int MoveTableData(const QString& source, const QString& destination, bool deleteFirst, int recordCount,
                  const QString& where);
MoveOutcome MoveTable(const QString& source, const QString& destination, bool deleteFirst, int recordCount,
                      const QString& where);
