/*
 * Brings one field of a table into line with a list of valid values. ReadValidValues loads the
 * list from a file, SynchronizeField walks the records by position and posts the list's form of
 * each value, asking through the callback about values it cannot find, and SyncSummary turns the
 * counts into text. Across records the walk carries only the skip-all answer and the keys of
 * records it has moved further on.
 */
#include "SynhroField.h"

#include "db/DbError.h"
#include "db/Field.h"
#include "db/Table.h"
#include "session/ProgressSink.h"
#include "session/JobCancel.h"
#include "session/Prompter.h"
#include "session/SessionState.h"
#include "session/ZelUtil.h"
#include "text/CodePage.h"
#include "text/Matching.h"
#include "lang/Messages.h"

#include <QSet>

namespace {

// The record's key as one text (empty when the table has no key).
QString keyOf(const Table& table, const QList<int>& keyColumns)
{
    // The columns are joined with a NUL after each, so ("ab", "c") and ("a", "bc") give different
    // keys; a null value gets a fixed marker, so it is told apart from an empty string.
    QString key;
    for (int c : keyColumns) {
        const QVariant v = table.value(c);
        key += v.isNull() ? QStringLiteral("\x01") : v.toString();
        key += QChar(0);
    }
    return key;
}

}

bool ReadValidValues(const QString& fileName, QStringList& values)
{
    // Cleared first, so values is left empty on every false return.
    values.clear();
    QStringList lines;
    try {
        lines = CodePage::readLines(fileName);
    } catch (const DbError&) {
        return false;
    }
    for (const QString& line : lines) {
        if (!line.trimmed().isEmpty()) {
            // The whole list is kept, blank lines included, once any line holds more than spaces.
            values = lines;
            return true;
        }
    }
    return false;
}

SyncResult SynchronizeField(Table& table, int fieldIndex, const QStringList& valid, const QString& progressLabel,
                            const SyncAsk& ask, const std::function<void(const QString&)>& notSynchronized)
{
    SyncResult result;
    // The record count is taken once, before the walk. A closed table or a negative count gives
    // zero, which leaves field null, so the loop never runs.
    const int total = table.active() ? qMax(0, table.recordCount()) : 0;
    ProgressSink& progress = Progress();
    progress.setMaximum(total);
    progress.setProgress(0);
    progress.setCaption(Msg(Msgs::SyncCaption));
    progress.setLabel(progressLabel);
    progress.clearCancel();
    progress.show();

    Field* field = total > 0 ? table.field(fieldIndex) : nullptr;
    QList<int> keyColumns;
    if (field) {
        for (const QString& name : table.keyFields())
            for (int i = 0; i < table.fieldCount(); ++i)
                if (table.field(i)->name() == name)
                    keyColumns << i;
    }
    // Records written with a value that moved them further on in the
    // table's order; met again there, they are passed over.
    QSet<QString> moved;
    bool skipAll = false;
    int pos = 0;
    // The walk ends when moveTo fails or lands past the last record.
    while (field && pos < total && table.moveTo(pos) && !table.eof()) {
        // done counts every visited record, so the info shows the one-based number of the record
        // at hand.
        const int done = result.Synchronized + result.NotSynchronized;
        progress.setInfo(QString::number(done + 1));
        progress.setProgress(done);
        // The records written so far stay written.
        if (progress.cancelRequested()) {
            result.Cancelled = true;
            break;
        }
        // A record that was moved and posted is met again further on; it is stepped over and not
        // counted.
        if (!keyColumns.isEmpty() && !moved.isEmpty() && moved.contains(keyOf(table, keyColumns))) {
            ++pos;
            continue;
        }
        const QString stored = field->asString();
        QString current = stored;
        int match = MatchInList(current, valid);
        bool skipped = false;
        // Each Retry text is looked up again, so the user is asked until a text matches;
        // Preselected follows the latest text.
        while (match < 0) {
            if (skipAll) {
                skipped = true;
                break;
            }
            const SyncAnswer answer = ask(SyncQuestion{valid, stored, current, BestPrefixMatch(valid, current)});
            if (answer.Choice == SyncAnswer::Retry) {
                current = answer.Text;
                match = MatchInList(current, valid);
            } else if (answer.Choice == SyncAnswer::Abort) {
                result.Aborted = true;
                break;
            } else {
                // SkipAll skips this row as well, and every later unmatched row is then skipped
                // without asking.
                skipAll = answer.Choice == SyncAnswer::SkipAll;
                skipped = true;
                break;
            }
        }
        if (result.Aborted)
            break;

        int next = pos + 1;
        bool failed = false;
        if (!skipped) {
            const QString& entry = valid.at(match);
            // A value already in its list form is not written, but it still counts as
            // synchronized.
            if (entry != stored) {
                try {
                    table.edit();
                    field->setAsString(entry);
                    table.post();
                    // Moved further on: the records after it moved up one
                    // place, the next of them is at this position now.
                    if (table.recNo() > pos && !keyColumns.isEmpty()) {
                        moved.insert(keyOf(table, keyColumns));
                        next = pos;
                    }
                } catch (const DbError& e) {
                    // The table is cancelled only while it is still editing or inserting, so a
                    // failure in edit() itself leaves nothing to undo.
                    if (table.state() == Table::Edit || table.state() == Table::Insert)
                        table.cancel();
                    MessageBox(e.message(), Msg(2), Mb::IconExclamation);
                    failed = true;
                }
            }
            if (!failed)
                ++result.Synchronized;
        }
        if (skipped || failed) {
            // The callback gets the stored value, not any text the user tried.
            if (notSynchronized)
                notSynchronized(stored);
            ++result.NotSynchronized;
        }
        pos = next;
    }
    // The bar is filled even after Cancel or Abort, before the window closes.
    progress.setProgress(total);
    progress.hide();
    return result;
}

QString SyncSummary(const SyncResult& result)
{
    return Msg(Msgs::Synchronized) + QString::number(result.Synchronized) + QStringLiteral("\r\r")
        + Msg(Msgs::NotSynchronized) + QString::number(result.NotSynchronized) + QStringLiteral("\r\r");
}
