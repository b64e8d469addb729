#include "CliContext.h"
#include "Commands.h"
#include "Console.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "import/MoveTableData.h"
#include "scripts/ScriptLog.h"
#include "lang/LangUnit.h"
#include "lang/Messages.h"
#include "session/SessionState.h"

namespace {

struct TableArg {
    QString alias;
    QString table;
};

// "ALIAS:TABLE"; both parts must be there.
TableArg tableArg(const QString& text, int mustBeMessage)
{
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    TableArg t;
    if (colon > 0) {
        t.alias = text.left(colon).trimmed();
        t.table = text.mid(colon + 1).trimmed();
    }
    if (t.alias.isEmpty() || t.table.isEmpty())
        throw UsageError(FormatMsg(Msg(mustBeMessage), {text}));
    return t;
}

}

// Moves the rows of one table into another through the move engine of the
// Import Data window and commits at the end like every command. The result
// is the engine's: 0 when every record was moved.
int runMove(CliContext& context, const CommandArgs& args)
{
    const TableArg src = tableArg(args.value(0), Msgs::CliSourceTable);
    const TableArg dst = tableArg(args.value(1), Msgs::CliDestinationTable);
    int count = 0;
    if (args.options.contains(QStringLiteral("--count"))) {
        bool ok = false;
        count = args.option(QStringLiteral("--count")).toInt(&ok);
        if (!ok || count < -1)
            throw UsageError(Msg(Msgs::CliMoveCount));
    }
    Connection& dest = context.connect(dst.alias);
    // The source on the same alias reads through the same connection.
    const QString srcDatabase =
        src.alias.compare(dst.alias, Qt::CaseInsensitive) == 0 ? dest.databaseName() : src.alias;
    const MoveOutcome o = MoveTable(QLatin1Char(':') + srcDatabase + QLatin1Char(':') + src.table,
                                    QLatin1Char(':') + dest.databaseName() + QLatin1Char(':') + dst.table,
                                    args.flag(QStringLiteral("--delete-first")), count,
                                    args.option(QStringLiteral("--where")));
    // A move that failed as a whole leaves nothing to commit: neither the
    // rows written before a lost source nor the emptied destination of
    // --delete-first.
    if (o.result == -1 && dest.connected()) {
        try {
            dest.rollback();
        } catch (const DbError&) {
        }
    }
    const qint64 moved = o.result == -1 ? 0 : o.moved;
    Console::outLine(QStringLiteral("%1 moved, %2 skipped").arg(moved).arg(o.skipped));
    if (o.result == -1)
        Console::errLine(QStringLiteral("quarlo-cli: ") + Msg(Msgs::GeneralErrorNotMoved));
    if (o.skipped > 0)
        Console::errLine(QStringLiteral("quarlo-cli: ")
                         + FormatMsg(Msg(Msgs::CliRecordsSkipped), {QString::number(o.skipped), LogFileName()}));
    return o.result == 0 ? 0 : 1;
}
