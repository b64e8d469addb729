#pragma once
#include <QString>
#include <QStringList>
#include <functional>

class Table;

// Key field synchronization: the values of one field of a table brought
// into line with a list of valid values.

// What the invalid-data dialog is shown with, and what it answers.
struct SyncQuestion {
    QStringList Valid;     // the list of valid values
    QString Stored;        // the record's value
    QString Current;       // the text looked up last (the stored value, then the user's)
    int Preselected = 0;   // the entry sharing the longest beginning with Current
};
struct SyncAnswer {
    enum Kind { Retry, SkipRow, SkipAll, Abort };
    Kind Choice = SkipRow;
    QString Text;          // with Retry: the chosen or typed text
};
using SyncAsk = std::function<SyncAnswer(const SyncQuestion&)>;

struct SyncResult {
    int Synchronized = 0;
    int NotSynchronized = 0;
    bool Aborted = false;
    bool Cancelled = false; // Cancel in the progress window: the walk ended
                            // before a record; the rest were not visited
};

// The lines of a file of valid values, in file order. False when the file
// cannot be read or holds nothing but blank lines.
bool ReadValidValues(const QString& fileName, QStringList& values);

// Walks every record of the open table: a stored value found in the list
// (MatchInList) is replaced by the list's form of it when the two differ
// (the record is edited and posted: the value bound, never spliced); a
// value not found is put to ask until an answer matches, the row is
// skipped, every later unmatched row is skipped, or the walk is aborted.
// A record that cannot be posted shows its error under the message
// table's "Error" and counts as not synchronized. notSynchronized gets the
// stored value of every skipped or failed record. The progress window
// shows the walk under progressLabel.
//
// A record whose new value moves it in the table's order (the field is
// part of the key or of the sort) is not met twice and moves no other
// record out of the walk.
SyncResult SynchronizeField(Table& table, int fieldIndex, const QStringList& valid, const QString& progressLabel,
                            const SyncAsk& ask, const std::function<void(const QString&)>& notSynchronized);

// "Синхронизирани: S\r\rНесинхронизирани: N\r\r"
QString SyncSummary(const SyncResult& result);
