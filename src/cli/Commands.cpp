#include "Commands.h"

const QList<CommandDef>& commandTable()
{
    static const QList<CommandDef> commands{
        {"aliases", {}, {}, {}, "alias names, one per line, sorted", runAliases},
        {"tables", {"ALIAS"}, {"--system"}, {}, "table names of the alias, one per line", runTables},
        {"sql", {"ALIAS", "STATEMENT"}, {}, {},
         "execute-for-value: prints the value (NULL: an empty line); \"-\" reads the statement from "
         "standard input",
         runSql},
        {"query", {"ALIAS", "[SQL]"}, {"--header", "--no-header"},
         {"--format tsv|csv|json|table", "--out FILE", "--encoding utf8|cp1251", "--null TEXT"},
         "runs one statement (\"-\" or none: from standard input) and prints its whole result set "
         "(--out: to a file instead)",
         runQuery},
        {"run-script", {"ALIAS", "FILE..."}, {"--bail", "--single-transaction"}, {"--encoding cp1251|utf8"},
         "runs the script files in order (\"-\": standard input); exit 1 when any file failed", runRunScript},
        {"export-text", {"ALIAS"}, {"--no-header", "--no-names", "--fixed"},
         {"--table T", "--query SQL", "--out FILE", "--delimiter tab|none|C", "--cyrillic windows|dos|russian",
          "--quote Q", "--title T"},
         "writes a table (--table) or a query's rows (--query) to a text file (--out; \"-\": standard "
         "output); an existing file is overwritten",
         runExportText},
        {"export-sql", {"ALIAS"}, {"--exact"},
         {"--table T", "--query SQL", "--out FILE", "--into NAME", "--encoding utf8|cp1251",
          "--to sqlite|postgresql|other"},
         "writes a table (--table) or a query's rows (--query) as an INSERT script (--out; \"-\": standard "
         "output); an existing file is overwritten. --exact: a lossless script for moving the rows to another "
         "database",
         runExportSql},
        {"move", {"SRC_ALIAS:TABLE", "DEST_ALIAS:TABLE"}, {"--delete-first"}, {"--where COND", "--count N"},
         "moves the rows of a table into a table of the same or another alias (fields matched by name); "
         "exit 1 when records were skipped or nothing was moved",
         runMove},
        {"import-text", {"ALIAS", "FILE"}, {"--group-layout", "--no-transaction"},
         {"--into TABLE", "--group-delimiter TEXT"},
         "appends the lines of a text file (TAB columns under a header of names, or name: value groups) "
         "to a table (--into, else the file's directive line, else ImportData); exit 1 when it failed",
         runImportText},
        {"dravik", {"ALIAS", "SCRIPT"}, {"--delete-first", "--quiet"},
         {"--source ALIAS", "--where COND", "--count N"},
         "runs a Dravik script: \"++Table\" lines move the table from --source, other lines gathered to "
         "\";;\" run as SQL; exit 1 when a line failed",
         runDravik},
        {"export-structure", {"ALIAS", "FILE"}, {}, {},
         "writes the procedures and functions, views and triggers of the alias to a definition file (.ddf)",
         runExportStructure},
        {"import-structure", {"ALIAS", "FILE"}, {}, {},
         "drops and re-creates them from a definition file in one transaction; "
         "exit 1 with the Error(s) lines when it fails",
         runImportStructure},
    };
    return commands;
}
