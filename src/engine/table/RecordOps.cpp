/*
 * Carries out the table window's record commands on a dataset. Each walk over records disables
 * controls, shows a cancellable progress window through RowJobProgress, and enables controls again
 * both on a normal end and before rethrowing any exception. RepeatRecord goes through
 * TableRowSource so the new row appears where the grid expects it.
 */
#include "RecordOps.h"

#include "RowSource.h"

#include "db/Dataset.h"
#include "db/DbError.h"
#include "db/Field.h"
#include "db/Table.h"
#include "session/JobCancel.h"
#include "session/Prompter.h"
#include "lang/Messages.h"
#include "lang/LangUnit.h"
#include "session/SessionState.h"

QString RepeatValueQuestion(const QString& value)
{
    return FormatMsg(Msg(Msgs::RepeatValue), {value});
}

int RepeatFieldValue(Dataset& dataset, int fieldIndex)
{
    if (!dataset.active() || dataset.isEmpty())
        return 0;
    // Posting first makes the value read below the stored one rather than an unsaved edit.
    if (dataset.state() == Dataset::Edit || dataset.state() == Dataset::Insert)
        dataset.post();
    const QString value = dataset.field(fieldIndex)->asString();
    if (MessageBox(RepeatValueQuestion(value), Msg(4),
                   Mb::OkCancel | Mb::IconExclamation | Mb::DefButton2) != Mb::IdOk)
        return 0;

    const int saved = dataset.recNo();
    // This one move tests whether a following record exists; a recNo unchanged after next also
    // means the current record was the last. The walk then starts after the saved record, so that
    // record is never rewritten.
    dataset.next();
    if (dataset.eof() || dataset.recNo() == saved)
        return 0; // the current record is the last

    int changed = 0;
    bool cancelled = false;
    dataset.disableControls();
    try {
        RowJobProgress job(FormatMsg(Msg(Msgs::RepeatingValue), {value}));
        while (!dataset.eof()) {
            if (job.cancelled(changed)) {
                cancelled = true;
                break;
            }
            try {
                dataset.edit();
                dataset.field(fieldIndex)->setAsString(value);
                dataset.post();
                ++changed;
            } catch (const DbError& e) {
                MessageBox(e.message(), Msg(2), Mb::Ok | Mb::IconStop);
                // Cancelling drops the failed record's pending edit so the walk can move on to the
                // next record.
                dataset.cancel();
            }
            dataset.next();
        }
        // Only a dataset with a known record count can move back by position; a forward-only one
        // stays where the walk ended.
        if (dataset.recordCount() >= 0)
            dataset.moveTo(saved);
    } catch (...) {
        dataset.enableControls();
        throw;
    }
    dataset.enableControls();
    if (cancelled)
        MessageBox(FormatMsg(Msg(changed == 1 ? Msgs::RecordChanged : Msgs::RecordsChanged), {QString::number(changed)}),
                   Msg(Msgs::CaptionInformation), Mb::IconInformation);
    return changed;
}

bool RepeatRecord(TableRowSource& source)
{
    Table& table = source.table();
    if (!table.active() || table.isEmpty() || table.state() != Dataset::Browse)
        return false;
    const Row copy = table.currentRow();
    const int before = table.recNo();
    table.next();
    // moved is false when the current record was the last, so the copy is appended instead of
    // inserted at the current position.
    const bool moved = !table.eof() && table.recNo() != before;
    source.insertRecord(!moved);
    for (int i = 0; i < table.fieldCount() && i < copy.size(); ++i)
        table.field(i)->setValue(copy.at(i));
    return true;
}

void DeleteAllRecords(Dataset& dataset)
{
    if (!dataset.active())
        return;
    dataset.disableControls();
    try {
        RowJobProgress job(Msg(Msgs::DeletingAllRecords));
        dataset.first();
        qint64 deleted = 0;
        while (!dataset.isEmpty()) {
            // What was deleted stays deleted, as after a failure.
            if (job.cancelled(deleted))
                break;
            ++deleted;
            const int before = dataset.recordCount();
            dataset.deleteRecord();
            // A delete that leaves the count unchanged would loop forever. The check is skipped
            // when the count is unknown (negative).
            if (before >= 0 && dataset.recordCount() >= before)
                break;
        }
    } catch (...) {
        dataset.enableControls();
        throw;
    }
    dataset.enableControls();
}
