#pragma once
#include "CommandLine.h"

#include <QList>

// Every command of quarlo-cli, in the order --help lists them. A command is
// one function in its own file that calls the engine function the window
// calls; adding one means adding its file and its row in Commands.cpp.
const QList<CommandDef>& commandTable();

int runAliases(CliContext& context, const CommandArgs& args);
int runTables(CliContext& context, const CommandArgs& args);
int runSql(CliContext& context, const CommandArgs& args);
int runQuery(CliContext& context, const CommandArgs& args);
int runRunScript(CliContext& context, const CommandArgs& args);
int runExportText(CliContext& context, const CommandArgs& args);
int runExportSql(CliContext& context, const CommandArgs& args);
int runMove(CliContext& context, const CommandArgs& args);
int runImportText(CliContext& context, const CommandArgs& args);
int runDravik(CliContext& context, const CommandArgs& args);
int runExportStructure(CliContext& context, const CommandArgs& args);
int runImportStructure(CliContext& context, const CommandArgs& args);
