#include "CliContext.h"
#include "Commands.h"
#include "ExportArgs.h"
#include "db/Connection.h"
#include "db/Query.h"
#include "export/TextExport.h"
#include "session/SessionState.h"
#include "text/CodePage.h"
#include "lang/LangUnit.h"
#include "lang/Messages.h"
#include "session/SessionState.h"

namespace {

// "tab", "none" or one character.
bool delimiterOf(const QString& text, QString& delimiter)
{
    if (text.compare(QLatin1String("tab"), Qt::CaseInsensitive) == 0)
        delimiter = QStringLiteral("\t");
    else if (text.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0)
        delimiter.clear();
    else if (text.size() == 1)
        delimiter = text;
    else
        return false;
    return true;
}

bool cyrillicOf(const QString& text, quint8& set)
{
    const QString t = text.toLower();
    if (t == QLatin1String("windows"))
        set = TExportTxtOpts::CyrWindows;
    else if (t == QLatin1String("dos"))
        set = TExportTxtOpts::CyrDosBg;
    else if (t == QLatin1String("russian"))
        set = TExportTxtOpts::CyrRussian;
    else
        return false;
    return true;
}

}

// The text export of the windows, with the settings from the options
// instead of the export setup dialog. The title and the notes are the ones
// the windows pass: a table as the table window shows it (its caption, no
// notes), a query as the query window does ("Export", the query's lines).
int runExportText(CliContext& context, const CommandArgs& args)
{
    if (const QString problem = ExportArgs::problem(args); !problem.isEmpty())
        return ExportArgs::usageFailure(problem);
    TExportTxtOpts options;
    if (!delimiterOf(args.option(QStringLiteral("--delimiter"), QStringLiteral("tab")), options.delimiter))
        return ExportArgs::usageFailure(Msg(Msgs::CliDelimiter));
    if (!cyrillicOf(args.option(QStringLiteral("--cyrillic"), QStringLiteral("windows")), options.cyrillicSet))
        return ExportArgs::usageFailure(Msg(Msgs::CliCyrillic));
    options.headerAndFooter = !args.flag(QStringLiteral("--no-header"));
    options.columnNames = !args.flag(QStringLiteral("--no-names"));
    options.fixedWidth = args.flag(QStringLiteral("--fixed"));
    options.valueQuote = args.option(QStringLiteral("--quote"));

    Connection& connection = context.connect(args.value(0));
    const std::unique_ptr<Query> rows = ExportArgs::openRows(connection, args);
    const QString table = args.option(QStringLiteral("--table"));
    QString title = args.option(QStringLiteral("--title"));
    QStringList notes;
    if (table.isEmpty()) {
        notes = CodePage::splitLines(rows->sqlText());
        if (title.isEmpty())
            title = QStringLiteral("Export");
    } else if (title.isEmpty()) {
        title = connection.databaseName() + QStringLiteral(" Table: ") + table;
    }

    State().ExportTxtOpts = options;
    QString message;
    ExportText(ExportSource(*rows), notes, message, ExportArgs::outputPath(context, args.option(QStringLiteral("--out"))),
               title);
    // A failure has been shown as a box already.
    return message.isEmpty() ? 0 : 1;
}
