#include "ExportArgs.h"

#include "CliContext.h"
#include "Console.h"
#include "export/ExportFile.h"
#include "db/Connection.h"
#include "db/Dialect.h"
#include "db/Query.h"
#include "db/Table.h"
#include "table/GridDisplay.h"
#include "lang/LangUnit.h"
#include "lang/Messages.h"
#include "session/SessionState.h"

namespace ExportArgs {

QString problem(const CommandArgs& args)
{
    const bool table = args.options.contains(QStringLiteral("--table"));
    const bool query = args.options.contains(QStringLiteral("--query"));
    if (table == query)
        return Msg(Msgs::CliTableOrQuery);
    if (args.option(QStringLiteral("--out")).isEmpty())
        return Msg(Msgs::CliOutRequired);
    if (table && args.option(QStringLiteral("--table")).trimmed().isEmpty())
        return FormatMsg(Msg(Msgs::CliNeedsTableName), {QStringLiteral("--table")});
    if (query && args.option(QStringLiteral("--query")).trimmed().isEmpty())
        return FormatMsg(Msg(Msgs::CliNeedsStatement), {QStringLiteral("--query")});
    return {};
}

QString outputPath(const CliContext& context, const QString& out)
{
    return out == ExportFile::StandardOutput ? out : context.absolutePath(out);
}

bool encodingOf(const CommandArgs& args, bool& utf8)
{
    if (!args.options.contains(QStringLiteral("--encoding")))
        return true;
    const QString e = args.option(QStringLiteral("--encoding")).toLower();
    if (e == QLatin1String("utf8") || e == QLatin1String("utf-8"))
        utf8 = true;
    else if (e == QLatin1String("cp1251"))
        utf8 = false;
    else
        return false;
    return true;
}

QString statementArgument(const QString& argument)
{
    if (argument == QLatin1String("-"))
        return Console::readAllInput();
    return argument;
}

int usageFailure(const QString& message)
{
    Console::errLine(usageErrorLine(message));
    return 2;
}

std::unique_ptr<Query> openRows(Connection& connection, const CommandArgs& args)
{
    auto rows = std::make_unique<Query>();
    rows->setConnection(&connection);
    const QString table = args.option(QStringLiteral("--table"));
    if (!table.isEmpty()) {
        const Dialect& dialect = connection.dialect();
        rows->setDeclaredTypes(dialect.declaredTypes(connection.db(), table));
        rows->setSql(QStringLiteral("SELECT * FROM ") + dialect.quoteIdentifier(table)
                     + Table::keyOrderClause(connection, table));
    } else {
        rows->setSql(args.option(QStringLiteral("--query")));
    }
    // Nothing else runs on the connection while a command exports: a
    // PostgreSQL cursor may ask for its next chunk ahead.
    connection.setReadAhead(true);
    rows->open();
    // The fields as the table and query windows show them at their default
    // column widths: the same display formats and widths, so the command
    // line writes the bytes the window's export writes.
    GridDisplay::ApplyDefaults(*rows);
    return rows;
}

}
