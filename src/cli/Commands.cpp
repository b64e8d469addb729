#include "Commands.h"

const QList<CommandSpec>& commandTable()
{
    static const QList<CommandSpec> commands{
        {"aliases", {}, {}, {}, "alias names, one per line, sorted", runAliases},
        {"tables", {"ALIAS"}, {"--system"}, {}, "table names of the alias, one per line", runTables},
        {"sql", {"ALIAS", "STATEMENT"}, {}, {},
         "execute-for-value: prints the value (NULL: an empty line)", runSql},
    };
    return commands;
}
