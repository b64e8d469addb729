/*
 * Holds the table of quarlo-cli commands. Each row gives a command's name, its positional
 * arguments, its flags, its options with the names of their values, a one-line summary, the
 * function that runs it, the help text for each argument, flag and option, and the options it
 * cannot do without. A list of this shape is what parseCommandLine and usageText take to check a
 * command line and print help. The run pointer of the matched row is what is called with the
 * parsed CommandArgs. Rows are listed in the order --help shows them.
 */
#include "Commands.h"

// Returns a reference to one function-local static list. The list is built on the first call, and
// every later call shares it, so callers may keep the reference for the whole run.
const QList<CommandDef>& commandTable()
{
    // The help text for every ALIAS argument, shared by the eight rows that take one; move uses
    // SRC_ALIAS:TABLE instead. It is read into the rows only while the static is being built, so
    // only its value on the first call ends up in the table.
    const QString alias = QStringLiteral("the database alias (as in the alias list; any letter case)");
    // Rows fill CommandDef in field order: name, arguments, flags, options, summary, run, then
    // help and required. A row that stops early keeps the empty defaults, so "aliases" has no
    // help, and only export-text and export-sql list required options. Help keys drop the value
    // name: "--format tsv|csv|json|table" is explained under "--format". In required, "--table
    // T|--query SQL" means one of the two must be given. "FILE..." takes one or more files, and
    // "[SQL]" may be left out.
    static const QList<CommandDef> commands{
        {"aliases", {}, {}, {}, "alias names, one per line, sorted", runAliases},
        {"tables", {"ALIAS"}, {"--system"}, {}, "table names of the alias, one per line", runTables,
         {{"ALIAS", alias}, {"--system", "the system tables too"}}},
        {"sql", {"ALIAS", "STATEMENT"}, {}, {},
         "execute-for-value: prints the value (NULL: an empty line); \"-\" reads the statement from "
         "standard input",
         runSql,
         {{"ALIAS", alias},
          {"STATEMENT", "the statement; \"-\": read it from standard input (UTF-8, or Windows-1251 when the "
                        "bytes are no UTF-8)"}}},
        {"query", {"ALIAS", "[SQL]"}, {"--header", "--no-header"},
         {"--format tsv|csv|json|table", "--out FILE", "--encoding utf8|cp1251", "--null TEXT"},
         "runs one statement (\"-\" or none: from standard input) and prints its whole result set "
         "(--out: to a file instead)",
         runQuery,
         {{"ALIAS", alias},
          {"SQL", "the statement; \"-\" or none: read it from standard input"},
          {"--format", "tsv (the default: tab between values, \\t \\n \\r \\\\ inside them), csv (RFC 4180), "
                       "json (an array of objects) or table (aligned columns)"},
          {"--header", "the column names first (the default)"},
          {"--no-header", "no column names"},
          {"--out", "write to FILE instead of standard output (\"-\"); the file appears only when complete"},
          {"--encoding", "utf8 (the default) or cp1251 (what it cannot hold is written as \"?\")"},
          {"--null", "the text written for NULL (empty by default; json writes null)"}}},
        {"run-script", {"ALIAS", "FILE..."}, {"--bail", "--single-transaction"}, {"--encoding cp1251|utf8"},
         "runs the script files in order (\"-\": standard input); exit 1 when any file failed", runRunScript,
         {{"ALIAS", alias},
          {"FILE", "script files, statements separated by GO or ;; lines; \"-\": standard input"},
          {"--bail", "stop at the first statement that fails"},
          {"--single-transaction", "keep nothing when any statement failed (by default what succeeded is "
                                   "committed)"},
          {"--encoding", "read the files as cp1251 or utf8 instead of telling them apart"}}},
        {"export-text", {"ALIAS"}, {"--no-header", "--no-names", "--fixed"},
         {"--table T", "--query SQL", "--out FILE", "--delimiter tab|none|C", "--cyrillic windows|dos|russian",
          "--quote Q", "--title T"},
         "writes a table (--table) or a query's rows (--query) to a text file (--out; \"-\": standard "
         "output); an existing file is overwritten",
         runExportText,
         {{"ALIAS", alias},
          {"--table", "the table to export, whole"},
          {"--query", "the statement whose rows are exported"},
          {"--out", "the file to write; \"-\": standard output"},
          {"--no-header", "no title block and closing rule"},
          {"--no-names", "no line of column names"},
          {"--fixed", "fixed-width columns"},
          {"--delimiter", "between values: tab (the default), none or one character"},
          {"--cyrillic", "code page of the letters: windows (the default), dos or russian"},
          {"--quote", "text written around each value"},
          {"--title", "the first line of the file"}},
         {"--table T|--query SQL", "--out FILE"}},
        {"export-sql", {"ALIAS"}, {"--exact"},
         {"--table T", "--query SQL", "--out FILE", "--into NAME", "--encoding utf8|cp1251",
          "--to sqlite|postgresql|other"},
         "writes a table (--table) or a query's rows (--query) as an INSERT script (--out; \"-\": standard "
         "output); an existing file is overwritten. --exact: a lossless script for moving the rows to another "
         "database",
         runExportSql,
         {{"ALIAS", alias},
          {"--table", "the table to export, whole"},
          {"--query", "the statement whose rows are exported"},
          {"--out", "the file to write; \"-\": standard output"},
          {"--into", "the table name after \"insert into\" (default: the --table name)"},
          {"--exact", "NULL as null, ISO dates, reals and decimals with all their digits, binary data as hex"},
          {"--encoding", "with --exact: utf8 (the default) or cp1251"},
          {"--to", "with --exact: the destination's kind, for its literals (default: the alias's own)"}},
         {"--table T|--query SQL", "--out FILE"}},
        {"move", {"SRC_ALIAS:TABLE", "DEST_ALIAS:TABLE"}, {"--delete-first"}, {"--where COND", "--count N"},
         "moves the rows of a table into a table of the same or another alias (fields matched by name); "
         "exit 1 when records were skipped or nothing was moved",
         runMove,
         {{"SRC_ALIAS:TABLE", "the table to read"},
          {"DEST_ALIAS:TABLE", "the table to write"},
          {"--delete-first", "empty the destination table first"},
          {"--where", "move only the rows that meet the condition"},
          {"--count", "rows to move (0: all, the default; -1: all without counting first)"}}},
        {"export-structure", {"ALIAS", "FILE"}, {}, {},
         "writes the procedures and functions, views and triggers of the alias to a definition file (.ddf)",
         runExportStructure, {{"ALIAS", alias}, {"FILE", "the definition file to write"}}},
        {"import-structure", {"ALIAS", "FILE"}, {}, {},
         "drops and re-creates them from a definition file in one transaction; "
         "exit 1 with the Error(s) lines when it fails",
         runImportStructure, {{"ALIAS", alias}, {"FILE", "the definition file to read"}}},
    };
    // It is the same object every time, so a CommandDef pointer into it, such as
    // Invocation::command, stays valid until the program ends.
    return commands;
}
