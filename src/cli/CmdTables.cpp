#include "CliContext.h"
#include "Commands.h"
#include "Console.h"
#include "db/DbSession.h"

// The session's table names of the alias, as the engine orders them; with
// --system the server's own tables too.
int runTables(CliContext& context, const CommandArgs& args)
{
    Connection& connection = context.connect(args.value(0));
    const QStringList names = DbSession::instance().tableNames(connection, args.flag("--system"));
    for (const QString& name : names)
        Console::outLine(name);
    return 0;
}
