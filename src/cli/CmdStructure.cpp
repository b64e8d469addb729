#include "CliContext.h"
#include "Commands.h"
#include "Console.h"

#include "db/Connection.h"
#include "lang/Messages.h"
#include "session/SessionState.h"
#include "structure/StructureExport.h"
#include "structure/StructureImport.h"

#include <QFileInfo>

namespace {

// The structure catalog of the alias, or the "Sorry" box (exit 1).
StructureServer serverOrSorry(Connection& connection)
{
    const StructureServer server = StructureServerOf(&connection);
    if (server == StructureServer::None)
        ShowStructureSorry();
    return server;
}

}

// Writes the alias's procedures and functions, views and triggers into a
// definition file, as the Export Database Structure command does.
int runExportStructure(CliContext& context, const CommandArgs& args)
{
    Connection& connection = context.connect(args.value(0));
    const QString file = context.absolutePath(args.value(1));
    const StructureServer server = serverOrSorry(connection);
    if (server == StructureServer::None)
        return 1;
    if (!ExportStructure(file, server))
        return 1;
    Console::outLine(file);
    return 0;
}

// Drops and re-creates them from a definition file in one transaction;
// the "Error(s)" lines go to standard error and everything is rolled back.
int runImportStructure(CliContext& context, const CommandArgs& args)
{
    Connection& connection = context.connect(args.value(0));
    const QString file = context.absolutePath(args.value(1));
    const StructureServer server = serverOrSorry(connection);
    if (server == StructureServer::None)
        return 1;
    const QString errors = ImportStructure(file, server);
    if (!errors.isEmpty()) {
        Console::errLine(Msg(Msgs::CaptionErrors) + QLatin1Char(':'));
        Console::err(Console::toConsoleLines(errors));
        return 1;
    }
    Console::outLine(QStringLiteral("Success."));
    return 0;
}
