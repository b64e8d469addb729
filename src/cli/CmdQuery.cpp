/*
 * Checks the query command's format, header, null text, encoding and output options, and gets the
 * statement, before connecting. It then writes the whole result set through WriteQueryResult into
 * an ExportFile that is committed only after writing ends.
 */
#include "CliContext.h"
#include "Commands.h"
#include "Console.h"
#include "ExportArgs.h"
#include "db/DbError.h"
#include "export/ResultWriter.h"
#include "session/Prompter.h"
#include "session/SessionState.h"
#include "lang/LangUnit.h"
#include "lang/Messages.h"
#include "session/SessionState.h"

namespace {

// Matching ignores case: "CSV" gives ResultFormat::Csv. Unknown text leaves format untouched and
// returns false.
bool formatOf(const QString& text, ResultFormat& format)
{
    const QString t = text.toLower();
    if (t == QLatin1String("tsv"))
        format = ResultFormat::Tsv;
    else if (t == QLatin1String("csv"))
        format = ResultFormat::Csv;
    else if (t == QLatin1String("json"))
        format = ResultFormat::Json;
    else if (t == QLatin1String("table"))
        format = ResultFormat::Table;
    else
        return false;
    return true;
}

}

// Runs one statement and prints its whole result set, for the shell and
// for programs that read it: UTF-8 by default, to standard output unless
// --out names a file (written whole or not at all, as the exports do).
int runQuery(CliContext& context, const CommandArgs& args)
{
    ResultWriterOptions options;
    if (!formatOf(args.option(QStringLiteral("--format"), QStringLiteral("tsv")), options.format))
        return ExportArgs::usageFailure(Msg(Msgs::CliFormat));
    // Both header switches together are refused rather than letting one win.
    if (args.flag(QStringLiteral("--header")) && args.flag(QStringLiteral("--no-header")))
        return ExportArgs::usageFailure(Msg(Msgs::CliHeader));
    options.header = !args.flag(QStringLiteral("--no-header"));
    options.nullText = args.option(QStringLiteral("--null"));
    bool utf8 = true;
    if (!ExportArgs::encodingOf(args, utf8))
        return ExportArgs::usageFailure(Msg(Msgs::CliEncodingUtf8First));
    // Without --out the output is standard output; an explicit empty value such as "--out=" is
    // refused next.
    const QString out = args.option(QStringLiteral("--out"), ExportFile::StandardOutput);
    if (out.isEmpty())
        return ExportArgs::usageFailure(Msg(Msgs::CliOutNeedsFile));

    const QString sql = ExportArgs::statementArgument(args.values.size() > 1 ? args.value(1) : QStringLiteral("-"));
    if (sql.trimmed().isEmpty())
        return ExportArgs::usageFailure(Msg(Msgs::CliNoStatement));

    // All usage checks run before connecting, so a bad option fails without touching the database.
    context.connect(args.value(0));
    ExportFile file(ExportArgs::outputPath(context, out));
    file.setUtf8(utf8);
    // Opening fails before any row is read, and the failure is raised as DbError.
    if (!file.open())
        throw DbError(CannotCreateText(file.fileName(), file.errorString()));
    WriteQueryResult(*context.connection(), sql, file, options);
    // Committed only after the whole result is written, so a failing query leaves no partial file.
    file.commit();
    // Characters the encoding could not hold are counted; the notice goes to standard error so it
    // stays out of a result written to standard output.
    if (file.replacedChars() > 0) {
        ExportSummary summary;
        summary.fileName = file.toStandardOutput() ? Msg(Msgs::StandardOutput) : file.fileName();
        summary.replacedChars = file.replacedChars();
        Console::errLine(QStringLiteral("quarlo-cli: ") + ReplacedCharsText(summary));
    }
    return 0;
}
