#include "SqlExport.h"
#include "lang/Messages.h"
#include "lang/LangUnit.h"

#include "db/Connection.h"
#include "db/Dataset.h"
#include "db/DbError.h"
#include "db/Field.h"
#include "db/Query.h"
#include "FastRows.h"
#include "text/CodePage.h"
#include "session/JobCancel.h"
#include "session/Prompter.h"
#include "session/SessionState.h"
#include "text/Escapes.h"

#include <QSqlQuery>

namespace {

const QString kSqlFilter = QStringLiteral("SQL files (*.sql)|*.sql|All files|*.*");

// A name between double quotes; a double quote inside is doubled so that a
// name holding one still gives a statement the server can read.
QString quotedName(const QString& name)
{
    return Quoting::quoted(name, u'"');
}

// The table's name quoted part by part: "sales.Customer" is the table
// Customer of the schema sales, "sales"."Customer" (a part already in
// quotes stays as it is). Only a SQLite table whose own name holds the
// dot, as the source lists it, stays one name.
QString quotedTableName(const QString& name, Dataset& ds)
{
    QStringList parts;
    QString part;
    bool inQuotes = false;
    for (const QChar ch : name) {
        if (ch == u'"')
            inQuotes = !inQuotes;
        if (ch == u'.' && !inQuotes) {
            parts << part;
            part.clear();
        } else {
            part += ch;
        }
    }
    parts << part;
    if (parts.size() > 1) {
        try {
            Connection* c = ds.connection();
            if (c->driver() == DriverKind::SQLite) {
                QSqlQuery q = c->openQuery(
                    QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = ? COLLATE NOCASE"), {name});
                if (q.next())
                    return quotedName(name);
            }
        } catch (const DbError&) {
        }
    }
    for (QString& p : parts) {
        if (p.size() >= 2 && p.startsWith(u'"') && p.endsWith(u'"'))
            continue;
        p = quotedName(p);
    }
    return parts.join(u'.');
}

struct SqlColumn {
    const Field* field = nullptr;
    FieldKind kind = FieldKind::Other;
    DriverKind driver = DriverKind::SQLite;
};

// The visible columns and their list for the insert line. ", " goes
// between the names that are written: a hidden last column must not leave
// a dangling separator, which would make every statement of the script fail.
QList<SqlColumn> visibleColumns(const ExportSource& source, QString& columnList)
{
    QList<SqlColumn> columns;
    columnList.clear();
    DriverKind driver = DriverKind::SQLite;
    try {
        driver = source.dataset().connection()->driver();
    } catch (const DbError&) {
    }
    for (const ExportColumn& c : source.columns()) {
        if (!c.visible)
            continue;
        SqlColumn sc;
        sc.field = source.dataset().field(c.fieldIndex);
        sc.kind = sc.field->kind();
        sc.driver = driver;
        if (!columns.isEmpty())
            columnList += QLatin1String(", ");
        const QString name = c.title.trimmed();
        columnList += quotedName(name.isEmpty() ? sc.field->name() : name);
        columns << sc;
    }
    return columns;
}


// The rows of a query read straight from its cursor (FastRows): the same
// bytes as the loop of ExportSql, without a QVariant or QString per value.
void writeRowsFast(ExportFile& out, Query& query, const QString& insertLine, const QList<SqlColumn>& columns,
                   qint64& rows, RowJobProgress& job)
{
    FastRows values(query, FastRows::Target::Sql, columns.isEmpty() ? DriverKind::SQLite : columns.first().driver);
    for (const SqlColumn& c : columns)
        values.addColumn(c.field, true);
    // The insert line and its line end, once; a character of it that the
    // code page cannot hold counts in every statement, as it is written
    // in every one.
    qint64 insertReplaced = 0;
    QByteArray insert;
    CodePage::appendCp1251(insert, insertLine, insertReplaced);
    insert.append("\r\nvalues(");
    WriteFastRows(out, query, insert, insertReplaced, int(columns.size()), ");\n\rGO\n\r", rows, job,
                  [&values](ByteLine& line, int column, qint64& replaced) { values.appendValue(line, column, replaced); });
}

}

void AppendSqlValue(QString& out, const Field& field, DriverKind driver, const QVariant& value)
{
    switch (field.kind()) {
    case FieldKind::Numeric: {
        const QString shown = field.displayTextOf(value);
        if (shown.isEmpty())
            out += QLatin1String("null");
        else
            out += shown;
        break;
    }
    case FieldKind::DateTime:
        Quoting::appendQuoted(out, field.displayTextOf(value), u'\'');
        break;
    case FieldKind::Blob:
        // The bytes themselves, as a literal of the database they were
        // read from: a script that runs back must put the same bytes (and
        // NULL) back, not the text the grid shows for them.
        if (value.isNull()) {
            out += QLatin1String("null");
        } else if (driver == DriverKind::PostgreSQL) {
            out += QLatin1String("'\\x");
            out += QLatin1String(value.toByteArray().toHex());
            out += QLatin1String("'::bytea");
        } else {
            out += QLatin1String("X'");
            out += QLatin1String(value.toByteArray().toHex());
            out += u'\'';
        }
        break;
    default:
        Quoting::appendQuoted(out, field.render(value), u'\'');
        break;
    }
}

ExportSummary ExportSql(const ExportSource& source, const QString& title, const QString& fileName,
                        QString& message, const QString& tableName, ExportFileChoice choice)
{
    ExportSummary summary;
    message = Msg(11);
    Dataset& ds = source.dataset();
    if (!ds.active())
        ds.open();

    QString file = fileName;
    if (choice == ExportFileChoice::AskUser) {
        const bool hasTarget = !State().ExportTxtOpts.defaultTarget.isEmpty();
        const QString dialogTitle = title.isEmpty() ? ds.objectName() : title;
        file = AskExportFile(CleanProposedName(fileName.isEmpty() ? tableName : fileName, hasTarget), dialogTitle,
                             kSqlFilter, QStringLiteral("sql"));
        if (file.isEmpty())
            return summary;
    }

    ExportFile out(file);
    if (!OpenOrReport(out, message))
        return summary;

    qint64 rows = 0;
    try {
        // Asked before the rows are read: a statement of its own would end
        // an open cursor on some servers.
        const QString target = quotedTableName(tableName, ds);
        ExportRowWalk walk(ds);
        // Going to the first row may run a forward-only query again, which
        // makes its fields anew: the columns are taken only after that.
        ds.first();
        QString columnList;
        const QList<SqlColumn> columns = visibleColumns(source, columnList);
        const QString insertLine = QStringLiteral("insert into ") + target + QStringLiteral(" (")
                                   + columnList + QStringLiteral(") ");
        QString values;
        RowJobProgress job(FormatMsg(Msg(Msgs::ExportingTo), {file}), !out.toStandardOutput());
        if (Query* query = out.utf8() || !source.directRows() ? nullptr : FastRows::queryOf(ds)) {
            summary.directRows = true;
            writeRowsFast(out, *query, insertLine, columns, rows, job);
        }
        while (!ds.eof()) {
            if (job.cancelled(rows)) // the text only when it is needed: not per row
                throw DbError(ExportStoppedText(rows), DbError::Cancelled);
            out.writeLine(insertLine);
            values.resize(0);
            values += QLatin1String("values(");
            for (qsizetype i = 0; i < columns.size(); ++i) {
                if (i > 0)
                    values += QLatin1String(", ");
                AppendSqlValue(values, *columns.at(i).field, columns.at(i).driver, columns.at(i).field->value());
            }
            values += QLatin1String(");\n\rGO\n\r");
            out.writeLine(values);
            ++rows;
            ds.next();
        }
        out.commit();
    } catch (const DbError& e) {
        out.discard();
        message = e.message();
        throw;
    }
    message.clear();

    summary.fileName = file;
    summary.rows = rows;
    summary.replacedChars = out.replacedChars();
    if (summary.replacedChars > 0)
        MessageBox(ReplacedCharsText(summary), Msg(1), Mb::IconExclamation);
    return summary;
}
