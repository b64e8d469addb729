/*
 * Runs SQL script files statement by statement and reports their failures. RunScript reads a file
 * through LineReader, lets ScriptSplitter cut it into statements and sends each one with
 * ExecuteForValue, then reads the outcome back from the shared session state (LastSqlFailed,
 * LastErrorText, LastErrorKind). RunnerSwitches sets that state's switches for the run of one
 * file. RunScriptFiles calls RunScript for each file under QuietMessages, reports through a
 * ScriptRunView and asks between failed files whether to go on. LoadScriptFile and
 * ConvertSybase5Lines only load a script as lines.
 */
#include "ScriptRunner.h"

#include "db/DbError.h"
#include "session/JobCancel.h"
#include "session/Prompter.h"
#include "lang/LangUnit.h"
#include "session/SessionState.h"
#include "session/ZelUtil.h"
#include "text/CodePage.h"
#include "ScriptSplitter.h"
#include "lang/Messages.h"

const char* const kRunQuestionMainWindow =
    "Грешка при изпълнение на скрипт.\r\nЩе продължите ли с останалите файлове ?";
const char* const kRunQuestionScriptList =
    "Грешка при изпълнение на скрипт.\r\nЩе продължите ли с останалите файли ?";

QString RunQuestionMainWindow() { return Msg(57); }
QString RunQuestionScriptList() { return Msg(58); }

namespace {

// Sets the runner's switches for its lifetime; they are cleared afterwards,
// not restored, also when the run ends by an exception.
class RunnerSwitches {
public:
    RunnerSwitches()
    {
        State().LastErrorText.clear();
        State().ContinueOnSqlError = true;
        State().ExecuteSelectAsStatement = true;
        ++State().MessageQuietCount;
    }
    ~RunnerSwitches()
    {
        --State().MessageQuietCount;
        State().ExecuteSelectAsStatement = false;
        State().ContinueOnSqlError = false;
    }
};

}

QString RunScriptFile(const QString& fileName)
{
    // Cancel is cleared first, so a cancel left over from an earlier run does not stop this file
    // at its first statement.
    Progress().clearCancel();
    return RunScript(fileName, {}).text;
}

ScriptFileResult RunScript(const QString& fileName, const ScriptRunOptions& options)
{
    ScriptFileResult result;
    QStringList errors;
    int count = 0;
    int run = 0; // statements the server ran (or refused)
    QString stopText;
    LineReader reader;
    reader.setEncoding(options.encoding);
    // A file that cannot be opened gives the reader's reason as its text, shows no message box and
    // leaves halted false.
    if (!reader.open(fileName)) {
        result.text = reader.error();
        return result;
    }
    {
        // Scoped so the switches are cleared, and MessageQuietCount lowered, before the summary
        // box below is shown.
        RunnerSwitches switches;
        ScriptSplitter splitter;
        ProgressSink& progress = Progress();
        auto stop = [&]() {
            result.cancelled = result.halted = true;
            // Example: after 3 statements have run, Msg(83) is formatted with "3"; exactly one
            // statement run selects Msg(82) instead.
            stopText = FormatMsg(Msg(run == 1 ? 82 : 83), {QString::number(run)});
        };
        auto send = [&](const ScriptStatement& statement) {
            // Checked before each statement, so Cancel ends the file between two statements.
            if (progress.cancelRequested()) {
                stop();
                return;
            }
            ++count;
            if (statement.unclosed) {
                errors << FormatMsg(Msg(Msgs::ScriptQuoteNeverClosed), {QString::number(statement.literalLine)});
                // An unclosed literal counts toward count but is never sent; it halts the file
                // only when bail is set.
                result.halted = options.bail;
                return;
            }
            ++run;
            // The loop repeats only when the user picks Retry at a locked database; every other
            // path returns.
            while (true) {
                ExecuteForValue(statement.text);
                if (!State().LastSqlFailed)
                    return;
                const QString failure = State().LastErrorText;
                switch (State().LastErrorKind) {
                case DbError::Connection:
                    errors << FormatMsg(Msg(Msgs::ScriptConnectionLost),
                                        {failure, QString::number(statement.firstLine)});
                    result.halted = true;
                    return;
                case DbError::Locked: {
                    // Each statement would wait for the lock again; the
                    // user decides once instead.
                    const int answer = AskEvenWhenQuiet(FormatMsg(Msg(Msgs::DatabaseLocked), {failure}), Msg(4),
                                                        {Msg(Msgs::ButtonRetry), Msg(Msgs::ButtonStop)}, 1);
                    if (answer == 0)
                        continue;
                    errors << FormatMsg(Msg(Msgs::ScriptStoppedAtLine), {failure, QString::number(statement.firstLine)});
                    result.halted = true;
                    return;
                }
                case DbError::Cancelled:
                    // The statement itself was stopped: it did nothing.
                    --run;
                    stop();
                    return;
                case DbError::Statement:
                    // A plain statement failure falls through: its text is collected and the file
                    // goes on unless bail is set.
                    break;
                }
                errors << failure;
                result.halted = options.bail;
                return;
            }
        };
        QString line;
        // Reading stops once halted, so a halt leaves the rest of the file unread.
        while (!result.halted && reader.next(line))
            if (splitter.addLine(line, reader.lineEnd()))
                send(splitter.take());
        // A file that could not be read to its end runs nothing of its
        // unfinished statement.
        if (!result.halted && reader.error().isEmpty() && splitter.finish())
            send(splitter.take());
        // A read error is added after the statements' failures, so it reaches the summary even
        // when every statement passed.
        if (!reader.error().isEmpty())
            errors << reader.error();
    }
    if (errors.isEmpty() && stopText.isEmpty())
        return result;
    QString list;
    for (const QString& e : errors)
        list += QStringLiteral(">> ") + e + QLatin1Char('\r');
    // With a cancel, the stop text comes first and any failures follow it; otherwise the summary
    // gives count and the number of failures.
    if (!stopText.isEmpty())
        result.text = errors.isEmpty() ? stopText : stopText + QStringLiteral("\r\r") + list;
    else
        result.text = FormatMsg(Msg(Msgs::ScriptSummary), {QString::number(count), QString::number(errors.size())})
            + QStringLiteral("\r\r") + list;
    MessageBox(result.text, Msg(Msgs::CaptionWarning), Mb::IconExclamation);
    return result;
}

QStringList LoadScriptFile(const QString& fileName)
{
    QStringList lines;
    try {
        lines = CodePage::readLines(fileName);
    } catch (const DbError& e) {
        QString message = e.message();
        if (!message.contains(fileName))
            message += QStringLiteral(" : ") + fileName;
        MessageBox(message, Msg(2), Mb::IconExclamation);
        return {};
    }
    ConvertSybase5Lines(lines);
    return lines;
}

void ConvertSybase5Lines(QStringList& lines)
{
    if (!State().Sybase5Mode)
        return;
    // Walks backwards so removing a line never shifts lines not yet visited; this also means the
    // line after a CONNECT is already converted, so a "GO" following it is removed as ";;".
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        if (lines.at(i).toUpper() == QLatin1String("GO"))
            lines[i] = QStringLiteral(";;");
        if (lines.at(i).left(8) == QLatin1String("CONNECT ")) {
            lines.removeAt(i);
            if (i < lines.size() && lines.at(i) == QLatin1String(";;"))
                lines.removeAt(i);
        }
    }
}

ScriptRunOutcome RunScriptFiles(const QStringList& files, const QString& question, ScriptRunView& view,
                                const ScriptRunOptions& options)
{
    ScriptRunOutcome outcome;
    if (files.isEmpty())
        return outcome;
    ProgressSink& progress = Progress();
    // Cleared once per batch, not per file, because RunScript itself never clears it.
    progress.clearCancel();
    bool yesToAll = false;
    view.runStarted(int(files.size()));
    for (int i = 0; i < files.size(); ++i) {
        const QString& file = files.at(i);
        if (progress.cancelRequested()) {
            outcome.cancelled = true;
            break;
        }
        view.fileStarted(i, file);
        ScriptFileResult result;
        {
            // With messages quiet, RunScript's own summary box is not shown; the text goes to
            // view.fileFinished instead.
            QuietMessages quiet;
            result = RunScript(file, options);
        }
        ++outcome.filesRun;
        view.fileFinished(file, result.text);
        if (result.text.isEmpty())
            continue;
        outcome.hadErrors = true;
        if (result.halted) {
            outcome.halted = true;
            // A halt caused by Cancel passes cancelled on; a halt at a lost connection, a locked
            // database or bail leaves it false.
            outcome.cancelled = result.cancelled;
            break;
        }
        if (yesToAll || i == files.size() - 1)
            continue;
        // Answer 0 (Yes) goes on, 1 (No) stops the batch, and 2 (Yes to all) goes on and asks no
        // more.
        const int answer = AskChoice(question, Msg(4),
                                     {Msg(Msgs::ButtonYes), Msg(Msgs::ButtonNo), Msg(Msgs::ButtonYesToAll)}, 0);
        if (answer == 1) {
            outcome.stopped = true;
            break;
        }
        if (answer == 2)
            yesToAll = outcome.yesToAll = true;
    }
    view.runFinished(outcome.hadErrors);
    return outcome;
}
