#pragma once
#include <QString>

class Dataset;
class TableRowSource;

// The record keys of the table window that do not depend on widgets.

// Ctrl+B: asks "Repeat the value   "<value>"   till end of table?" under
// "Confirm" and, on OK, writes the current record's value of the field
// into every following record, each posted on its own. A record that
// fails shows its error under "Error" and the walk goes on. The dataset
// returns to the record it was on, which itself is not changed. A pending
// edit is posted first (its failure raises DbError). Nothing happens on an
// empty dataset. Returns the number of records changed. Cancel in the
// progress window stops the walk before the next record ("N records
// changed, stopped by the user"); the records changed stay.
int RepeatFieldValue(Dataset& dataset, int fieldIndex);

// The question Ctrl+B asks.
QString RepeatValueQuestion(const QString& value);

// Ctrl+N: copies the current record of a table into a new record right
// after it (appended when it is the last), left in insert state for the
// user to change and post. Values are copied as they are (NULLs stay NULL,
// dates keep their seconds, binary data its bytes). Nothing happens on an
// empty table or while a record is being edited or inserted. Returns
// whether a record was started.
bool RepeatRecord(TableRowSource& source);

// Ctrl+Shift+Del after its question: deletes records from the first until
// none is left. A failure raises DbError; the records deleted before it
// stay deleted. Stops as well when a delete does not lessen the count, and
// at Cancel in the progress window.
void DeleteAllRecords(Dataset& dataset);
