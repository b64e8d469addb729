#pragma once
#include <QString>

class Dataset;
class Field;

// What a walk over one column found.
struct ColumnSumResult {
    long double sum = 0;
    QString sumText = QStringLiteral("0"); // the exact sum, as a plain decimal
    bool cancelled = false; // the user stopped the walk at a value that is no number
    int records = 0;        // records visited
    int blanks = 0;         // records whose value was empty
};

// Adds up one field over every record of an open dataset, from the first
// to the last, and puts the dataset back on its record. Numeric fields
// give their values; any other field's trimmed text is read as a number
// (an empty text counts as a blank zero). A text that is no number asks
// "... Zero is assumed! ... Press [Cancel] to abort." under "Error": OK
// adds zero and goes on, Cancel ends the walk. A closed dataset gives 0.
ColumnSumResult WalkColumnSum(Dataset& dataset, const QString& fieldName);

// The walk, with the result shown under message 0 when show is set.
// Returns the sum.
long double SumColumn(Dataset& dataset, const QString& fieldName, bool show);

// The mask the sum is written with: the field's display format when it is
// a numeric field that has one, else "### ### ##0" and, for fields whose
// values can have decimals (floating-point fields and texts read as
// numbers), ".00##".
QString ColumnSumMask(const Field& field);

// The message of the result: message 16, the label in quotes, the sum,
// message 17 with the record count and, with blank records, message 18
// with their count. A count of the records read by a walk that stopped
// before the end (the size of a forward-only result is not known then)
// follows message 19 instead of 17.
QString ColumnSumText(const QString& label, const QString& sumText, int recordCount, int blanks,
                      bool stoppedEarly = false);
