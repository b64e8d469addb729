// quarlo-cli: the Quarlo engine from the command line, for scripts and
// scheduled jobs. One command per run, on one alias; see --help.

#include "CliContext.h"
#include "Commands.h"
#include "Console.h"
#include "ConsoleProgress.h"
#include "ConsolePrompter.h"
#include "db/DbError.h"
#include "lang/LangUnit.h"
#include "lang/Messages.h"
#include "session/Paths.h"
#include "session/ProgressSink.h"
#include "session/SessionState.h"

#include <QCoreApplication>
#include <QDir>

#include <atomic>
#include <csignal>
#include <unistd.h>

namespace {

const char* const kVersion = "quarlo-cli 4.1.1.12";

enum ExitStatus { Success = 0, JobFailed = 1, UsageFailed = 2, Interrupted = 130 };

// Ctrl+C: the first asks the job to stop (the running statement is
// interrupted, the job stops at its next row or statement, its work is
// rolled back); a second one ends the process at once, leaving the server
// to drop the open transaction.
std::atomic<ProgressSink*> interruptSink{nullptr};
volatile std::sig_atomic_t interrupts = 0;
// The line of a second Ctrl+C, in the language of the run: made before the
// handler is installed, since the handler may only write bytes.
QByteArray interruptedAgainText;

extern "C" void onInterrupt(int)
{
    if (interrupts++ > 0) {
        (void)!::write(STDERR_FILENO, interruptedAgainText.constData(), size_t(interruptedAgainText.size()));
        ::_exit(Interrupted);
    }
    if (ProgressSink* sink = interruptSink.load())
        sink->requestCancel();
}

void catchInterrupts(ProgressSink& sink)
{
    interruptedAgainText = (QStringLiteral("\nquarlo-cli: ") + Msg(Msgs::CliInterruptedAgain) + QLatin1Char('\n')).toUtf8();
    interruptSink.store(&sink);
    struct sigaction action = {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a wait for the server returns at once to look.
    action.sa_flags = 0;
    sigaction(SIGINT, &action, nullptr);
}

bool interrupted() { return Progress().ProgressSink::cancelRequested(); }

// Qt's ODBC driver writes a warning of its own for every statement that
// fails (the probes of a connection's setup among them, and a statement
// stopped by Ctrl+C). The command reports its failures itself, so these
// would only stand between the user and the one line that matters.
QtMessageHandler defaultHandler = nullptr;

void messageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("QODBC")))
        return;
    defaultHandler(type, context, message);
}

// A failure a box has already shown is not repeated.
void reportFailure(const QString& message, const ConsolePrompter& prompter)
{
    Progress().hide();
    if (!prompter.reported(message))
        Console::errLine(QStringLiteral("quarlo-cli: ") + Console::toConsoleLines(message));
}

// Runs the command, then commits (or rolls back) whatever the command left:
// a job whose steps partly failed keeps what succeeded, as in the windows.
int runJob(CliContext& context, const Invocation& inv, const ConsolePrompter& prompter)
{
    int status = Success;
    try {
        status = inv.command->run(context, inv.args);
    } catch (const UsageError& e) {
        // Arguments a command checks itself, before it does anything.
        Console::errLine(usageErrorLine(e.message()));
        status = UsageFailed;
    } catch (const DbError& e) {
        // A job stopped by Ctrl+C is reported once, below.
        if (!interrupted())
            reportFailure(e.message(), prompter);
        status = JobFailed;
    } catch (const std::exception& e) {
        reportFailure(QString::fromUtf8(e.what()), prompter);
        status = JobFailed;
    }
    Progress().hide();
    if (interrupted()) {
        try {
            context.abandon();
        } catch (const DbError&) {
            // A connection that fails now takes its transaction with it.
        }
        Console::errLine(QStringLiteral("quarlo-cli: ") + Msg(Msgs::CliInterrupted));
        return Interrupted;
    }
    try {
        context.finish();
    } catch (const DbError& e) {
        reportFailure(e.message(), prompter);
        status = JobFailed;
    }
    return status;
}

}

int main(int argc, char* argv[])
{
    defaultHandler = qInstallMessageHandler(messageHandler);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quarlo-cli"));
    const QStringList arguments = QCoreApplication::arguments().mid(1);

    // Questions and messages speak the language of the windows: the file
    // named, else the one chosen in the windows or the system's. Without a
    // file the program's own texts stay. The file is loaded before the
    // command line is checked, so its errors speak that language too; a
    // name without a file leaves the chosen or system language for them.
    const QString named = languageOption(arguments);
    const QString language = named.isEmpty() ? StartupLanguage() : FindLanguage(named);
    const QString shown = language.isEmpty() ? StartupLanguage() : language;
    if (!FindLanguage(shown).isEmpty())
        StartLanguage(FindLanguage(shown), false);
    const QList<CommandDef>& commands = commandTable();

    Invocation inv;
    try {
        inv = parseCommandLine(arguments, commands);
    } catch (const UsageError& e) {
        Console::errLine(usageErrorLine(e.message()));
        return UsageFailed;
    }
    if (inv.kind == Invocation::Version) {
        Console::outLine(QString::fromLatin1(kVersion));
        return Success;
    }
    if (inv.kind == Invocation::Help) {
        Console::out(inv.command ? commandUsageText(*inv.command) : usageText(commands));
        return Success;
    }
    if (!inv.options.language.isEmpty() && FindLanguage(inv.options.language).isEmpty()) {
        Console::errLine(usageErrorLine(
            FormatMsg(Msg(Msgs::CliNoLanguageFile), {inv.options.language, Paths::programFolder()})));
        return UsageFailed;
    }

    CliContext context(inv.options, QDir::currentPath());
    ConsolePrompter prompter({inv.options.ask, context.absolutePath(inv.options.passwordFile)});
    ConsoleProgress progress(Console::stderrIsTerminal());
    InstallPrompter(&prompter);
    InstallProgressSink(&progress);
    catchInterrupts(progress);
    const int status = runJob(context, inv, prompter);
    signal(SIGINT, SIG_DFL);
    interruptSink.store(nullptr);
    InstallProgressSink(nullptr);
    InstallPrompter(nullptr);
    return status;
}
