#include "ExactSqlExport.h"
#include "session/SessionState.h"
#include "lang/Messages.h"
#include "lang/LangUnit.h"

#include "db/Dataset.h"
#include "db/DbError.h"
#include "ExportSource.h"
#include "FastRows.h"
#include "db/Field.h"
#include "db/Query.h"
#include "db/RowCursor.h"
#include "text/CodePage.h"
#include "session/JobCancel.h"
#include "text/Decimal.h"
#include "text/Escapes.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>
#include <charconv>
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

namespace {

// Whether a text is "-?digits(.digits)?": an exact decimal the general way
// writes as it stands.
bool plainDecimal(const char* s, qsizetype size)
{
    const char* const end = s + size;
    if (s < end && *s == '-')
        ++s;
    const char* digits = s;
    while (s < end && *s >= '0' && *s <= '9')
        ++s;
    if (s == digits)
        return false;
    if (s == end)
        return true;
    if (*s++ != '.' || s == end)
        return false;
    while (s < end && *s >= '0' && *s <= '9')
        ++s;
    return s == end;
}

// The rows of a query written from its cursor's raw values, in the file's
// encoding, without a QVariant or QString per value: the bytes the general
// way writes (AppendExactLiteral on the value the dataset holds), which
// stays the one truth of them. A value the fast way is not sure of (a
// boolean, a blob, a decimal column held as a real, a date in another form,
// a text that is not well-formed UTF-8 or not in the code page) goes the
// general way.
class ExactRows {
public:
    ExactRows(const RowCursor* cursor, const QList<const Field*>& fields, const ExactSqlOptions& options)
        : cursor_(cursor), fields_(fields), options_(options)
    {
    }

    void appendValue(ByteLine& out, int column, qint64& replaced) const
    {
        const Field& field = *fields_.at(column);
        RawValue v;
        if (cursor_->rawValue(field.index(), v) && appendRaw(out, field, v))
            return;
        QString text;
        AppendExactLiteral(text, field.normalize(cursor_->value(field.index())), field, options_.dialect);
        if (options_.utf8) {
            out.append(text.toUtf8());
        } else {
            QByteArray bytes;
            CodePage::appendCp1251(bytes, text, replaced);
            out.append(bytes);
        }
    }

private:
    bool appendRaw(ByteLine& out, const Field& field, const RawValue& v) const
    {
        switch (v.type) {
        case RawValue::Null:
            out.append("null", 4);
            return true;
        case RawValue::Integer: {
            char* d = out.room(24);
            out.commit(std::to_chars(d, d + 24, v.integer).ptr);
            return true;
        }
        case RawValue::Real:
            return appendReal(out, v.real, field.isDecimal());
        case RawValue::RealText: {
            double real = 0;
            const auto [end, ec] = std::from_chars(v.data, v.data + v.size, real);
            return ec == std::errc() && end == v.data + v.size && appendReal(out, real, field.isDecimal());
        }
        case RawValue::Text:
            if (field.kind() == FieldKind::Numeric) {
                if (!field.isDecimal() || !plainDecimal(v.data, v.size))
                    return false;
                out.append(v.data, v.size);
                return true;
            }
            if (field.kind() == FieldKind::DateTime) {
                // The date a date-time field reads either form as (a text of
                // a date and nothing else is a date), in ISO form.
                int year, month, day;
                if (!ReadPlainDate(v.data, v.size, year, month, day))
                    return false;
                char* d = out.room(12);
                d[0] = d[11] = '\'';
                for (int i = 4; i >= 1; --i, year /= 10)
                    d[i] = char('0' + year % 10);
                d[5] = d[8] = '-';
                d[6] = char('0' + month / 10), d[7] = char('0' + month % 10);
                d[9] = char('0' + day / 10), d[10] = char('0' + day % 10);
                out.commit(d + 12);
                return true;
            }
            return appendQuoted(out, v.data, v.size);
        default:
            return false;
        }
    }

    // The shortest digits that read back as the double, as QString::number
    // writes them ('g', or 'f' for a decimal column held as a real), but for
    // zero (whose sign it drops) and whole numbers of more than 15 digits
    // (it writes zeros after the shortest digits).
    static bool appendReal(ByteLine& out, double real, bool decimal)
    {
        if (!std::isfinite(real) || real == 0)
            return false;
        constexpr qsizetype room = 400; // a plain decimal of any double
        char* d = out.room(room);
        char* end = decimal ? std::to_chars(d, d + room, real, std::chars_format::fixed).ptr
                            : std::to_chars(d, d + room, real).ptr;
        const char* digits = d[0] == '-' ? d + 1 : d;
        if (end - digits > 15 && !std::memchr(digits, '.', size_t(end - digits))
            && !std::memchr(digits, 'e', size_t(end - digits)))
            return false;
        out.commit(end);
        return true;
    }

    bool appendQuoted(ByteLine& out, const char* text, qsizetype size) const
    {
        char* d = out.room(2 * size + 2);
        *d = '\'';
        char* end = options_.utf8 ? CodePage::copyUtf8QuotesDoubled(d + 1, text, size)
                                  : CodePage::writeUtf8AsCp1251(d + 1, text, size, CodePage::Utf8Escape::DoubledQuote);
        if (!end)
            return false;
        *end++ = '\'';
        out.commit(end);
        return true;
    }

    const RowCursor* cursor_;
    QList<const Field*> fields_;
    ExactSqlOptions options_;
};

void writeExactRowsFast(ExportFile& out, Query& query, const QList<const Field*>& fields, const QString& head,
                        const ExactSqlOptions& options, qint64& rows, RowJobProgress& job)
{
    const ExactRows values(query.rowCursor(), fields, options);
    // The statement's head once; a character of it the code page cannot
    // hold counts in every statement, as it is written in every one.
    qint64 headReplaced = 0;
    QByteArray headBytes;
    if (options.utf8)
        headBytes = head.toUtf8();
    else
        CodePage::appendCp1251(headBytes, head, headReplaced);
    WriteFastRows(out, query, headBytes, headReplaced, int(fields.size()), ");\r\nGO", rows, job,
                  [&values](ByteLine& line, int column, qint64& replaced) { values.appendValue(line, column, replaced); });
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
        if (Query* query = options.directRows ? FastRows::queryOf(ds) : nullptr) {
            summary.directRows = true;
            writeExactRowsFast(out, *query, fields, head, options, rows, job);
        }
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
