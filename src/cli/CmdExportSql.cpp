#include "CliContext.h"
#include "Commands.h"
#include "Console.h"
#include "ExportArgs.h"
#include "db/Connection.h"
#include "db/Query.h"
#include "export/ExactSqlExport.h"
#include "export/SqlExport.h"
#include "lang/LangUnit.h"
#include "lang/Messages.h"
#include "session/SessionState.h"

namespace {

bool dialectOf(const QString& text, SqlDialect& dialect)
{
    const QString t = text.toLower();
    if (t == QLatin1String("sqlite"))
        dialect = SqlDialect::SQLite;
    else if (t == QLatin1String("postgresql") || t == QLatin1String("postgres"))
        dialect = SqlDialect::PostgreSQL;
    else if (t == QLatin1String("other"))
        dialect = SqlDialect::Other;
    else
        return false;
    return true;
}

SqlDialect dialectOfDriver(DriverKind driver)
{
    switch (driver) {
    case DriverKind::SQLite: return SqlDialect::SQLite;
    case DriverKind::PostgreSQL: return SqlDialect::PostgreSQL;
    default: return SqlDialect::Other;
    }
}

}

// The SQL export of the windows, writing to the file given without asking.
// The table name after "insert into" is --into, else the --table name, else
// empty, as the query window writes it for a query. --exact writes the
// lossless script for moving rows to another database instead, in UTF-8
// unless --encoding says otherwise, with the literals of the --to dialect
// (by default the alias's own).
int runExportSql(CliContext& context, const CommandArgs& args)
{
    if (const QString problem = ExportArgs::problem(args); !problem.isEmpty())
        return ExportArgs::usageFailure(problem);
    const bool exact = args.flag(QStringLiteral("--exact"));
    bool utf8 = exact;
    if (!ExportArgs::encodingOf(args, utf8))
        return ExportArgs::usageFailure(Msg(Msgs::CliEncodingUtf8First));
    if (!exact && (args.options.contains(QStringLiteral("--encoding")) || args.options.contains(QStringLiteral("--to"))))
        return ExportArgs::usageFailure(Msg(Msgs::CliExactOnly));
    SqlDialect dialect = SqlDialect::SQLite;
    const bool dialectGiven = args.options.contains(QStringLiteral("--to"));
    if (dialectGiven && !dialectOf(args.option(QStringLiteral("--to")), dialect))
        return ExportArgs::usageFailure(Msg(Msgs::CliTargetDatabase));

    Connection& connection = context.connect(args.value(0));
    const std::unique_ptr<Query> rows = ExportArgs::openRows(connection, args);
    const QString into = args.options.contains(QStringLiteral("--into")) ? args.option(QStringLiteral("--into"))
                                                                         : args.option(QStringLiteral("--table"));
    const QString file = ExportArgs::outputPath(context, args.option(QStringLiteral("--out")));
    if (exact) {
        ExactSqlOptions options;
        options.dialect = dialectGiven ? dialect : dialectOfDriver(connection.driver());
        options.utf8 = utf8;
        ExportSummary summary = ExportSqlExact(*rows, file, into, options);
        if (summary.replacedChars > 0) {
            if (file == ExportFile::StandardOutput)
                summary.fileName = Msg(Msgs::StandardOutput);
            Console::errLine(QStringLiteral("quarlo-cli: ") + ReplacedCharsText(summary));
        }
        return 0;
    }
    QString message;
    ExportSql(ExportSource(*rows), QStringLiteral("Export to SQL"), file, message, into,
              ExportFileChoice::UseGivenName);
    // A file that cannot be created has been shown as a box; other failures
    // are raised and reported by the caller.
    return message.isEmpty() ? 0 : 1;
}
