#include "ScriptRunner.h"

#include "db/DbError.h"
#include "session/Prompter.h"
#include "session/SessionState.h"
#include "session/ZelUtil.h"
#include "text/CodePage.h"
#include "text/LineReader.h"

const char* const kRunQuestionMainWindow =
    "Грешка при изпълнение на скрипт.\r\nЩе продължите ли с останалите файлове ?";
const char* const kRunQuestionScriptList =
    "Грешка при изпълнение на скрипт.\r\nЩе продължите ли с останалите файли ?";

namespace {

// Blanks and control characters (codes up to 32) at both ends.
QString trimControls(const QString& s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && s.at(b).unicode() <= 32)
        ++b;
    while (e > b && s.at(e - 1).unicode() <= 32)
        --e;
    return s.mid(b, e - b);
}

bool isSeparator(const QString& trimmed)
{
    return trimmed == QLatin1String(";;") || trimmed.compare(QLatin1String("GO"), Qt::CaseInsensitive) == 0;
}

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
    QStringList errors;
    int count = 0;
    LineReader reader;
    if (!reader.open(fileName))
        return reader.error();
    {
        RunnerSwitches switches;
        QString collected;
        auto send = [&](const QString& statement) {
            ++count;
            ExecuteForValue(statement);
            if (State().LastSqlFailed)
                errors << State().LastErrorText;
        };
        QString line;
        while (reader.next(line)) {
            const QString t = trimControls(line);
            if (t.isEmpty())
                continue;
            if (isSeparator(t)) {
                send(collected);
                collected.clear();
            } else {
                collected += QLatin1Char('\r') + t;
            }
        }
        const QString rest = trimControls(collected);
        if (!rest.isEmpty())
            send(rest);
        if (!reader.error().isEmpty())
            errors << reader.error();
    }
    if (errors.isEmpty())
        return {};
    QString list;
    for (const QString& e : errors)
        list += QStringLiteral(">> ") + e + QLatin1Char('\r');
    const QString result = QString::number(count) + QStringLiteral(" statement(s), ") + QString::number(errors.size())
        + QStringLiteral(" error(s):\r\r") + list;
    MessageBox(result, QStringLiteral("Warning"), Mb::IconExclamation);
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
        MessageBox(message, QStringLiteral("Error"), Mb::IconExclamation);
        return {};
    }
    ConvertSybase5Lines(lines);
    return lines;
}

void ConvertSybase5Lines(QStringList& lines)
{
    if (!State().Sybase5Mode)
        return;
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

ScriptRunOutcome RunScriptFiles(const QStringList& files, const QString& question, ScriptRunView& view)
{
    ScriptRunOutcome outcome;
    if (files.isEmpty())
        return outcome;
    bool yesToAll = false;
    view.runStarted(int(files.size()));
    for (int i = 0; i < files.size(); ++i) {
        const QString& file = files.at(i);
        view.fileStarted(i, file);
        QString result;
        {
            QuietMessages quiet;
            result = RunScriptFile(file);
        }
        ++outcome.filesRun;
        view.fileFinished(file, result);
        if (result.isEmpty())
            continue;
        outcome.hadErrors = true;
        if (yesToAll || i == files.size() - 1)
            continue;
        const int answer = AskChoice(question, QStringLiteral("Confirm"),
                                     {QStringLiteral("&Yes"), QStringLiteral("&No"), QStringLiteral("Yes to &All")}, 0);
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
