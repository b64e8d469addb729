/*
 * Runs a Dravik script line by line against the window's DravikHost, and performs single table
 * moves with their reports. RunDravikScript classifies each line and checks "++" names against the
 * destination table list, which it reads once. Moves go to the host and statements to
 * ExecuteForValue, and everything is counted in a DravikRunResult. The SelectAsStatement guard
 * sets ExecuteSelectAsStatement for the whole run and restores it on every exit, exceptions
 * included. Cancel is checked before each move or statement and after each move. A failed line
 * either ends the run or asks the user.
 */
#include "DravikScript.h"

#include "MoveTableData.h"
#include "db/DbError.h"
#include "scripts/ScriptLog.h"
#include "session/JobCancel.h"
#include "session/Prompter.h"
#include "session/SessionState.h"
#include "session/ZelUtil.h"
#include "lang/Messages.h"
#include "lang/LangUnit.h"

namespace {

// ExecuteSelectAsStatement for the length of a run, whatever ends it.
class SelectAsStatement {
public:
    // The previous value is saved before it is overwritten, and the destructor writes it back
    // however the function ends.
    SelectAsStatement() : saved_(State().ExecuteSelectAsStatement) { State().ExecuteSelectAsStatement = true; }
    ~SelectAsStatement() { State().ExecuteSelectAsStatement = saved_; }

private:
    bool saved_;
};

}

DravikRunResult RunDravikScript(const QStringList& lines, DravikRunMode mode, int caretLine, DravikHost& host)
{
    DravikRunResult result;
    const int count = int(lines.size());
    if (count == 0)
        return result;
    // The caret is clamped into the script: a caret of 12 in a 10-line script starts at index 9.
    int caret = qBound(0, caretLine, count - 1);
    host.setCaretLine(caret);
    int first = caret;
    // In One mode `last` is the caret line, but a statement that starts there still gathers its
    // following lines, because DravikStatement does not look at `last`.
    int last = mode == DravikRunMode::One ? caret : count - 1;
    if (mode == DravikRunMode::All) {
        first = 0;
        host.setCaretLine(0);
    }
    // The clamp keeps the caret on the final line when the loop steps past the end.
    auto moveCaret = [&](int line) { host.setCaretLine(qMin(line, count - 1)); };

    SelectAsStatement selectAsStatement;
    QStringList tables;
    bool tablesRead = false;

    // A failed line goes to the log; the user decides whether to go on.
    auto failed = [&](const QString& what, const QString& error) {
        ++result.failed;
        WriteLog(what);
        WriteLog(QStringLiteral(">>> ") + error);
        // A single-line run never asks, so failures never set `stopped` in One mode.
        if (mode == DravikRunMode::One)
            return;
        if (MessageBox(Msg(Msgs::ContinueExecution), Msg(Msgs::CaptionQuest),
                       Mb::OkCancel | Mb::IconQuestion)
            == Mb::IdCancel)
            result.stopped = true;
    };

    ProgressSink& progress = Progress();
    progress.clearCancel();
    // `i` is declared before the cancel lambda so that the lambda reports the line being run,
    // numbered from 1.
    int i = first;
    // The user stopped the run: the log and, unless a move has just said
    // so itself, a box tell what was run.
    auto cancelled = [&](bool told) {
        result.cancelled = result.stopped = true;
        const QString text = QStringLiteral("Script stopped by the user at line ") + QString::number(i + 1)
            + QStringLiteral(": ") + CountText(result.statements, QStringLiteral("statement"), QStringLiteral("statements"))
            + QStringLiteral(" and ") + CountText(result.moves, QStringLiteral("move"), QStringLiteral("moves"))
            + QStringLiteral(" run");
        WriteLog(text);
        // The log keeps its English words; the box speaks the user's language.
        if (!told) {
            auto count = [](int n, int one, int many) { return FormatMsg(Msg(n == 1 ? one : many), {QString::number(n)}); };
            MessageBox(FormatMsg(Msg(Msgs::DravikStopped),
                                 {QString::number(i + 1), count(result.statements, Msgs::StatementOne, Msgs::StatementMany),
                                  count(result.moves, Msgs::MoveOne, Msgs::MoveMany)}),
                       Msg(Msgs::CaptionInformation), Mb::IconInformation);
        }
    };

    while (i <= last && i < count) {
        const QString& raw = lines.at(i);
        const DravikLineKind kind = ClassifyDravikLine(raw);
        // Only lines that do work check for Cancel; comments and blank lines pass even after
        // Cancel was pressed.
        if ((kind == DravikLineKind::Move || kind == DravikLineKind::Statement) && progress.cancelRequested()) {
            cancelled(false);
            break;
        }
        switch (kind) {
        case DravikLineKind::Comment:
        case DravikLineKind::Blank:
            break;
        case DravikLineKind::Move: {
            const QString name = DravikTableName(raw);
            // The table list is read at the first move and then reused, so a table that a
            // statement creates after that move is not found.
            if (!tablesRead) {
                tables = host.destinationTables();
                tablesRead = true;
            }
            // The name comparison ignores case. An unknown name is counted and shown in a box, but
            // it is not a failure and does not stop the run.
            if (!tables.contains(name, Qt::CaseInsensitive)) {
                ++result.unknown;
                MessageBox(FormatMsg(Msg(Msgs::UnknownName), {name}), Msg(2),
                           Mb::IconExclamation);
                break;
            }
            ++result.moves;
            const int moved = host.moveTable(name);
            // A move that was cancelled partway ends the run without a second box.
            if (progress.cancelRequested()) {
                cancelled(true); // the move reported its own rows
                break;
            }
            // Any nonzero result counts as a failure: -1 and a positive count of skipped records
            // alike.
            if (moved != 0)
                failed(name, QStringLiteral("Operation aborted"));
            break;
        }
        case DravikLineKind::Statement: {
            int end = i;
            const QString text = DravikStatement(lines, i, end);
            // The caret walks across the statement's lines, and `i` is left on its last line, so
            // the `++i` below moves to the line after the statement.
            while (i < end)
                moveCaret(++i);
            ++result.statements;
            try {
                ExecuteForValue(text);
                // ExecuteForValue can report a failure through the session state instead of
                // throwing. The cancelled kind is tested first, so a cancel is not counted as a
                // failed line.
                if (State().LastSqlFailed && State().LastErrorKind == DbError::Cancelled) {
                    WriteLog(text);
                    WriteLog(QStringLiteral(">>> ") + State().LastErrorText);
                    cancelled(true);
                    // This break leaves only the switch; the loop then ends because cancelled()
                    // has set `stopped`.
                    break;
                }
                if (State().LastSqlFailed)
                    failed(text, State().LastErrorText);
            } catch (const DbError& e) {
                if (e.kind() == DbError::Cancelled) {
                    cancelled(true);
                    break;
                }
                failed(text, e.message());
            }
            break;
        }
        }
        // `stopped` is set by Cancel in the progress window and by the Cancel answer after a
        // failure.
        if (result.stopped)
            break;
        ++i;
        moveCaret(i);
    }
    return result;
}

int ExecMove(const MoveSettings& settings, const QString& sourceAlias, const QString& sourceTable,
             const QString& destTable, const QString& destDatabase, bool inScript)
{
    // Both ends are written as ":" + alias or database + ":" + table, and the WHERE text is
    // trimmed before it is passed on.
    const int result = MoveTableData(QLatin1Char(':') + sourceAlias + QLatin1Char(':') + sourceTable,
                                     QLatin1Char(':') + destDatabase + QLatin1Char(':') + destTable,
                                     settings.deleteFirst, settings.recordCount, settings.where.trimmed());
    // -1 is a general error and a positive result counts skipped records. Only a result of 0 can
    // reach the "done" box, and only outside a script.
    if (result == -1)
        MessageBox(Msg(Msgs::GeneralErrorNotMoved), Msg(2),
                   Mb::IconExclamation);
    else if (result > 0)
        MessageBox(FormatMsg(Msg(Msgs::RecordsSkipped), {QString::number(result)}), Msg(0),
                   Mb::IconExclamation);
    // A move the user stopped has said how far it got.
    else if (!inScript && !Progress().cancelRequested())
        MessageBox(FormatMsg(Msg(Msgs::TableDone), {destTable}), Msg(0), Mb::Ok);
    return result;
}
