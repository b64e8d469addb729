#include "CliContext.h"
#include "Commands.h"
#include "ExportArgs.h"
#include "db/Query.h"
#include "export/SqlExport.h"

// The SQL export of the windows, writing to the file given without asking.
// The table name after "insert into" is --into, else the --table name, else
// empty, as the query window writes it for a query.
int runExportSql(CliContext& context, const CommandArgs& args)
{
    if (const QString problem = ExportArgs::problem(args); !problem.isEmpty())
        return ExportArgs::usageFailure(problem);
    Connection& connection = context.connect(args.value(0));
    const std::unique_ptr<Query> rows = ExportArgs::openRows(connection, args);
    const QString into = args.options.contains(QStringLiteral("--into")) ? args.option(QStringLiteral("--into"))
                                                                         : args.option(QStringLiteral("--table"));
    QString message;
    ExportSql(ExportSource(*rows), QStringLiteral("Export to SQL"),
              context.absolutePath(args.option(QStringLiteral("--out"))), message, into,
              ExportFileChoice::UseGivenName);
    // A file that cannot be created has been shown as a box; other failures
    // are raised and reported by the caller.
    return message.isEmpty() ? 0 : 1;
}
