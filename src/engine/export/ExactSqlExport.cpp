#include "ExactSqlExport.h"
#include "session/SessionState.h"
#include "lang/Messages.h"
#include "lang/LangUnit.h"

#include "db/Dataset.h"
#include "db/DbError.h"
#include "ExportSource.h"
#include "db/Field.h"
#include "session/JobCancel.h"
#include "text/Decimal.h"
#include "text/Escapes.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>
#include <cmath>

namespace {

QString quotedName(const QString& name)
{
    return Quoting::quoted(name, u'"');
}

void appendQuoted(QString& out, QStringView text)
{
    Quoting::appendQuoted(out, text, u'\'');
}

QString timeText(const QTime& t)
{
    return t.toString(t.msec() != 0 ? QStringLiteral("HH:mm:ss.zzz") : QStringLiteral("HH:mm:ss"));
}

void appendReal(QString& out, double d, bool decimal, SqlDialect dialect)
{
    if (std::isnan(d)) {
        // SQLite keeps no NaN: it stores NULL for one.
        out += dialect == SqlDialect::PostgreSQL ? QLatin1String("'NaN'") : QLatin1String("null");
        return;
    }
    if (std::isinf(d)) {
        if (dialect == SqlDialect::PostgreSQL)
            out += d > 0 ? QLatin1String("'Infinity'") : QLatin1String("'-Infinity'");
        else
            out += d > 0 ? QLatin1String("9e999") : QLatin1String("-9e999");
        return;
    }
    // A decimal column held as a real (SQLite) writes the digits stored.
    if (decimal)
        out += Decimal::fromDouble(d);
    else
        out += QString::number(d, 'g', QLocale::FloatingPointShortest);
}

}

void AppendExactLiteral(QString& out, const QVariant& value, const Field& field, SqlDialect dialect)
{
    if (value.isNull()) {
        out += QLatin1String("null");
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        if (dialect == SqlDialect::PostgreSQL)
            out += value.toBool() ? QLatin1String("true") : QLatin1String("false");
        else
            out += value.toBool() ? u'1' : u'0';
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        out += value.toString();
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        appendReal(out, value.toDouble(), field.isDecimal(), dialect);
        return;
    case QMetaType::QDate:
        appendQuoted(out, value.toDate().toString(Qt::ISODate));
        return;
    case QMetaType::QTime:
        appendQuoted(out, timeText(value.toTime()));
        return;
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        appendQuoted(out, dt.date().toString(Qt::ISODate) + u' ' + timeText(dt.time()));
        return;
    }
    case QMetaType::QByteArray: {
        const QByteArray hex = value.toByteArray().toHex();
        if (dialect == SqlDialect::PostgreSQL)
            out += QLatin1String("'\\x") + QLatin1String(hex) + u'\'';
        else
            out += QLatin1String("X'") + QLatin1String(hex.toUpper()) + u'\'';
        return;
    }
    case QMetaType::QString: {
        // Exact decimals (and reals a driver hands over as text) go as
        // their digits; anything else in a number column stays a text.
        const QString text = value.toString();
        if (field.kind() == FieldKind::Numeric && Decimal::isPlain(text) && !text.isEmpty()
            && text != QLatin1String("-") && text != QLatin1String(".")) {
            out += text;
            return;
        }
        appendQuoted(out, text);
        return;
    }
    default:
        appendQuoted(out, value.toString());
        return;
    }
}

ExportSummary ExportSqlExact(Dataset& ds, const QString& fileName, const QString& tableName,
                             const ExactSqlOptions& options)
{
    ExportSummary summary;
    if (!ds.active())
        ds.open();
    ExportFile out(fileName);
    out.setUtf8(options.utf8);
    if (!out.open())
        throw DbError(CannotCreateText(fileName, out.errorString()));
    qint64 rows = 0;
    try {
        ExportRowWalk walk(ds);
        ds.first();
        // Going to the first row may make the fields anew: they are taken
        // only after it.
        QString columnList;
        QList<const Field*> fields;
        for (int i = 0; i < ds.fieldCount(); ++i) {
            if (i > 0)
                columnList += QLatin1String(", ");
            columnList += quotedName(ds.field(i)->name());
            fields << ds.field(i);
        }
        const QString head =
            QStringLiteral("insert into ") + quotedName(tableName) + QStringLiteral(" (") + columnList
            + QStringLiteral(") values (");
        QString statement;
        RowJobProgress job(FormatMsg(Msg(Msgs::ExportingTo), {fileName}), !out.toStandardOutput());
        while (!ds.eof()) {
            if (job.cancelled(rows)) // the text only when it is needed: not per row
                throw DbError(ExportStoppedText(rows), DbError::Cancelled);
            statement.resize(0);
            statement += head;
            const Row& row = ds.currentRow();
            for (qsizetype i = 0; i < fields.size(); ++i) {
                if (i > 0)
                    statement += QLatin1String(", ");
                AppendExactLiteral(statement, row.at(i), *fields.at(i), options.dialect);
            }
            statement += QLatin1String(");\r\nGO\r\n");
            out.write(statement);
            ++rows;
            ds.next();
        }
        out.commit();
    } catch (const DbError&) {
        out.discard();
        throw;
    }
    summary.fileName = fileName;
    summary.rows = rows;
    summary.replacedChars = out.replacedChars();
    return summary;
}
