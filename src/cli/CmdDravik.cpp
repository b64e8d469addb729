#include "CliContext.h"
#include "Commands.h"
#include "Console.h"
#include "db/Connection.h"
#include "db/DbSession.h"
#include "import/DravikScript.h"
#include "scripts/ScriptRunner.h"
#include "session/Prompter.h"
#include "lang/LangUnit.h"
#include "lang/Messages.h"
#include "session/SessionState.h"

#include <QFileInfo>
#include <optional>

namespace {

// The Import Data window as a script run sees it: moves come from the
// --source alias with the command's count, condition and delete switch.
class ConsoleDravikHost : public DravikHost {
public:
    ConsoleDravikHost(Connection& target, QString source, MoveSettings settings)
        : target_(target), source_(std::move(source)), settings_(std::move(settings))
    {
    }
    void setCaretLine(int) override {}
    QStringList destinationTables() override { return DbSession::instance().tableNames(target_, false); }
    int moveTable(const QString& table) override
    {
        return ExecMove(settings_, source_, table, table, target_.databaseName(), true);
    }

private:
    Connection& target_;
    QString source_;
    MoveSettings settings_;
};

}

// Runs a Dravik script as the Import Data window's Execute does, from the
// first line to the last, with "Show Exceptions" on unless --quiet. Exit 1
// when the script could not be read, a line failed or named an unknown
// table, or the run was stopped.
int runDravik(CliContext& context, const CommandArgs& args)
{
    const QString script = context.absolutePath(args.value(1));
    const QString source = args.option(QStringLiteral("--source")).trimmed();
    if (source.isEmpty())
        throw UsageError(Msg(Msgs::CliDravikSource));
    MoveSettings settings;
    settings.where = args.option(QStringLiteral("--where"));
    settings.deleteFirst = args.flag(QStringLiteral("--delete-first"));
    if (args.options.contains(QStringLiteral("--count"))) {
        bool ok = false;
        settings.recordCount = args.option(QStringLiteral("--count")).toInt(&ok);
        if (!ok || settings.recordCount < 0)
            throw UsageError(Msg(Msgs::CliDravikCount));
    }
    Connection& target = context.connect(args.value(0));
    const QStringList lines = LoadScriptFile(script);
    if (lines.isEmpty()) {
        // An unreadable file was reported by the loader; an empty one runs nothing.
        if (!QFileInfo(script).isReadable())
            return 1;
        Console::outLine(QStringLiteral("0 statement(s), 0 move(s), 0 failed"));
        return 0;
    }
    // The source on the target's alias reads through the target's connection.
    const QString sourceDatabase =
        source.compare(args.value(0), Qt::CaseInsensitive) == 0 ? target.databaseName() : source;
    ConsoleDravikHost host(target, sourceDatabase, settings);
    std::optional<QuietMessages> quiet;
    if (args.flag(QStringLiteral("--quiet")))
        quiet.emplace();
    const DravikRunResult r = RunDravikScript(lines, DravikRunMode::All, 0, host);
    quiet.reset();
    Console::outLine(QStringLiteral("%1 statement(s), %2 move(s), %3 failed")
                         .arg(r.statements)
                         .arg(r.moves)
                         .arg(r.failed + r.unknown));
    if (r.stopped)
        Console::errLine(QStringLiteral("quarlo-cli: ") + Msg(Msgs::CliRunStopped));
    return r.failed == 0 && r.unknown == 0 && !r.stopped ? 0 : 1;
}
