#include "CliContext.h"
#include "Commands.h"
#include "Console.h"
#include "ExportArgs.h"
#include "db/Connection.h"
#include "scripts/ScriptRunner.h"
#include "lang/LangUnit.h"
#include "lang/Messages.h"
#include "session/SessionState.h"

namespace {

// Prints each file's line as the results window shows it: "FILE ... ok", or
// "FILE ... failed" followed by the runner's summary.
class ConsoleRunView : public ScriptRunView {
public:
    void runStarted(int) override {}
    void fileStarted(int, const QString& fileName) override { Console::out(fileName + QStringLiteral(" ... ")); }
    void fileFinished(const QString&, const QString& result) override
    {
        if (result.isEmpty()) {
            Console::outLine(QStringLiteral("ok"));
            return;
        }
        Console::outLine(QStringLiteral("failed"));
        QString text = result;
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
        while (text.endsWith(QLatin1Char('\n')))
            text.chop(1);
        Console::outLine(text);
    }
    void runFinished(bool) override {}
};

}

// Runs the files in order through the same runner as the windows; after a
// failed file the question takes its default answer (go on) unless --ask.
// "-" reads the script from standard input; --encoding overrides the
// guess between UTF-8 and Windows-1251. --bail stops the run at the first
// failing statement; --single-transaction keeps nothing of a run in which
// any statement failed (without it, what succeeded is committed, as F12
// commits it in the windows).
int runRunScript(CliContext& context, const CommandArgs& args)
{
    ScriptRunOptions options;
    const QString encoding = args.option(QStringLiteral("--encoding")).toLower();
    if (encoding == QLatin1String("cp1251"))
        options.encoding = TextEncoding::Cp1251;
    else if (encoding == QLatin1String("utf8"))
        options.encoding = TextEncoding::Utf8;
    else if (!encoding.isEmpty())
        return ExportArgs::usageFailure(Msg(Msgs::CliEncodingCp1251First));
    QStringList files;
    for (int i = 1; i < args.values.size(); ++i) {
        const QString file = args.value(i);
        files << (file == LineReader::StandardInput ? file : context.absolutePath(file));
    }
    options.bail = args.flag(QStringLiteral("--bail"));
    const bool single = args.flag(QStringLiteral("--single-transaction"));
    Connection& connection = context.connect(args.value(0));
    ConsoleRunView view;
    const ScriptRunOutcome outcome =
        RunScriptFiles(files, RunQuestionMainWindow(), view, options);
    if (outcome.hadErrors && single) {
        // Nothing of the run is kept; the end of the job then has nothing
        // left to commit.
        connection.rollback();
        Console::errLine(QStringLiteral("quarlo-cli: ") + Msg(Msgs::CliScriptRolledBack));
    }
    return outcome.hadErrors ? 1 : 0;
}
