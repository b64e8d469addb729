#include "Commands.h"

const QList<CommandDef>& commandTable()
{
    static const QList<CommandDef> commands{
        {"aliases", {}, {}, {}, "alias names, one per line, sorted", runAliases},
        {"tables", {"ALIAS"}, {"--system"}, {}, "table names of the alias, one per line", runTables},
        {"sql", {"ALIAS", "STATEMENT"}, {}, {},
         "execute-for-value: prints the value (NULL: an empty line)", runSql},
        {"run-script", {"ALIAS", "FILE..."}, {}, {},
         "runs the script files in order; exit 1 when any file failed", runRunScript},
    };
    return commands;
}
