#include "CliContext.h"
#include "Commands.h"
#include "Console.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "import/MoveTableData.h"
#include "scripts/ScriptLog.h"

namespace {

struct TableArg {
    QString alias;
    QString table;
};

// "ALIAS:TABLE"; both parts must be there.
TableArg tableArg(const QString& text, const char* what)
{
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    TableArg t;
    if (colon > 0) {
        t.alias = text.left(colon).trimmed();
        t.table = text.mid(colon + 1).trimmed();
    }
    if (t.alias.isEmpty() || t.table.isEmpty())
        throw UsageError(QStringLiteral("%1 must be ALIAS:TABLE, not '%2'").arg(QLatin1String(what), text));
    return t;
}

}

// Moves the rows of one table into another through the move engine of the
// Import Data window and commits at the end like every command. The result
// is the engine's: 0 when every record was moved.
int runMove(CliContext& context, const CommandArgs& args)
{
    const TableArg src = tableArg(args.value(0), "the source");
    const TableArg dst = tableArg(args.value(1), "the destination");
    int count = 0;
    if (args.options.contains(QStringLiteral("--count"))) {
        bool ok = false;
        count = args.option(QStringLiteral("--count")).toInt(&ok);
        if (!ok || count < -1)
            throw UsageError(QStringLiteral("--count takes a number of rows (0: all, -1: all without counting)"));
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
        Console::errLine(QStringLiteral("quarlo-cli: General error. No records have been moved."));
    if (o.skipped > 0)
        Console::errLine(QStringLiteral("quarlo-cli: %1 record(s) have been skipped; the problem report is in %2")
                             .arg(o.skipped)
                             .arg(LogFileName()));
    return o.result == 0 ? 0 : 1;
}
