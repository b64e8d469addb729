#pragma once
#include "CommandLine.h"

#include <QString>
#include <memory>

class CliContext;
class Connection;
class Query;

// What export-text and export-sql share: the rows (--table T or --query
// SQL) and the file (--out FILE).
namespace ExportArgs {

// The usage problem of the shared arguments; empty when there is none.
QString problem(const CommandArgs& args);

// Reports a usage problem the way the parser does and gives its exit status.
int usageFailure(const QString& message);

// The file to write from --out: "-" stays standard output, a name is made
// absolute against the start folder.
QString outputPath(const CliContext& context, const QString& out);

// --encoding utf8|cp1251 (either case); false for any other value. Keeps
// utf8 as it is when the option is not given.
bool encodingOf(const CommandArgs& args, bool& utf8);

// A statement argument: "-" reads it from standard input.
QString statementArgument(const QString& argument);

// The rows to export, open, read forward only. A table is read whole in
// its column order, with the kinds its declared column types give, as the
// table window shows them; a query is run as it is given. Either way the
// fields get the display formats and widths a window's grid gives them.
std::unique_ptr<Query> openRows(Connection& connection, const CommandArgs& args);

}
