/*
 * Turns a result set into Tsv, Csv, Json or aligned-table text and streams it to an ExportFile.
 * WriteQueryResult opens a cursor, builds one ResultColumn per field (numeric, decimal), then
 * hands each row's values to ResultWriter::writeRow and calls finish once after the last row. The
 * ResultText helpers render a value as plain text and escape it for each format. The writer reuses
 * line_ as its line buffer and uses started_ to know whether the header, Json's opening "[" or the
 * table's widths have already gone out.
 */
#include "ResultWriter.h"

#include "db/Connection.h"
#include "db/Field.h"
#include "db/RowCursor.h"
#include "session/JobCancel.h"
#include "text/Decimal.h"
#include "text/Escapes.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QSqlField>
#include <QSqlRecord>
#include <QTime>
#include <cmath>

namespace ResultText {

namespace {
QString timeText(const QTime& t)
{
    return t.toString(t.msec() != 0 ? QStringLiteral("HH:mm:ss.zzz") : QStringLiteral("HH:mm:ss"));
}

// These are the integer and floating type ids that jsonNumber lets through as candidate Json
// numbers. Bool is not among them, so writeRow handles it separately.
bool isNumberType(int id)
{
    switch (id) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}
}

// Dispatches on the variant's type. Any type not listed falls back to QVariant::toString.
QString plain(const QVariant& value, bool decimal)
{
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        // Non-finite doubles have no digits, so they become NaN, Infinity or -Infinity.
        // isJsonNumber rejects these words, so Json writes them as strings.
        if (!std::isfinite(d))
            return std::isnan(d) ? QStringLiteral("NaN") : d > 0 ? QStringLiteral("Infinity")
                                                                 : QStringLiteral("-Infinity");
        // A decimal column held as a real (SQLite) shows the digits stored.
        if (decimal)
            return Decimal::fromDouble(d);
        // Plain 'f' notation is used for zero and for magnitudes from 1e-4 up to (not including)
        // 1e16; other values use 'g', which may add an exponent. FloatingPointShortest gives the
        // fewest digits that read back as the same double, so 0.1 stays "0.1".
        const double magnitude = std::fabs(d);
        const bool fixed = d == 0 || (magnitude >= 1e-4 && magnitude < 1e16);
        return QString::number(d, fixed ? 'f' : 'g', QLocale::FloatingPointShortest);
    }
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate);
    case QMetaType::QTime:
        return timeText(value.toTime());
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        return dt.date().toString(Qt::ISODate) + u' ' + timeText(dt.time());
    }
    // Bytes become "\x" plus lowercase hex, so the bytes 0x01 0xAB give "\x01ab".
    case QMetaType::QByteArray:
        return QStringLiteral("\\x") + QString::fromLatin1(value.toByteArray().toHex());
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default:
        return value.toString();
    }
}

// Walks the Json number grammar: an optional minus, then a lone 0 or digits not starting with 0,
// an optional fraction with at least one digit, and an optional exponent with optional sign and at
// least one digit. "-0.5e+3" passes; "01", "1.", ".5", "+1" and the empty text fail.
bool isJsonNumber(QStringView t)
{
    qsizetype i = 0;
    const qsizetype n = t.size();
    auto digit = [&](qsizetype k) { return k < n && t[k] >= u'0' && t[k] <= u'9'; };
    if (i < n && t[i] == u'-')
        ++i;
    if (!digit(i))
        return false;
    // A leading zero stands alone, so "012" stops at index 1 and fails the final check.
    if (t[i] == u'0')
        ++i;
    else
        while (digit(i))
            ++i;
    if (i < n && t[i] == u'.') {
        ++i;
        if (!digit(i))
            return false;
        while (digit(i))
            ++i;
    }
    if (i < n && (t[i] == u'e' || t[i] == u'E')) {
        ++i;
        if (i < n && (t[i] == u'+' || t[i] == u'-'))
            ++i;
        if (!digit(i))
            return false;
        while (digit(i))
            ++i;
    }
    // The whole text must be consumed, so trailing characters fail: "12abc" stops at index 2.
    return i == n;
}

// Copies runs of ordinary characters with a single append each and replaces only backslash, tab,
// LF and CR. Escaping the backslash itself keeps a literal backslash-t in the data distinguishable
// from an escaped tab.
void appendTsv(QString& out, QStringView text)
{
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const char* escape = nullptr;
        switch (c) {
        case u'\\': escape = "\\\\"; break;
        case u'\t': escape = "\\t"; break;
        case u'\n': escape = "\\n"; break;
        case u'\r': escape = "\\r"; break;
        default: continue;
        }
        out.append(text.mid(start, i - start));
        out.append(QLatin1String(escape));
        start = i + 1;
    }
    out.append(text.mid(start));
}

// The empty text is quoted, so it reads as "" and stays distinct from NULL, which writeRow leaves
// as a bare empty field.
void appendCsv(QString& out, QStringView text)
{
    bool quote = text.isEmpty();
    for (QChar c : text) {
        if (c == u',' || c == u'"' || c == u'\n' || c == u'\r') {
            quote = true;
            break;
        }
    }
    if (!quote) {
        out.append(text);
        return;
    }
    Quoting::appendQuoted(out, text, u'"');
}

void appendJsonString(QString& out, QStringView text)
{
    out += u'"';
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x20 && c != u'"' && c != u'\\')
            continue;
        out.append(text.mid(start, i - start));
        switch (c) {
        case u'"': out += QLatin1String("\\\""); break;
        case u'\\': out += QLatin1String("\\\\"); break;
        case u'\n': out += QLatin1String("\\n"); break;
        case u'\r': out += QLatin1String("\\r"); break;
        case u'\t': out += QLatin1String("\\t"); break;
        case u'\b': out += QLatin1String("\\b"); break;
        case u'\f': out += QLatin1String("\\f"); break;
        default:
            out += QStringLiteral("\\u%1").arg(int(c), 4, 16, QLatin1Char('0'));
            break;
        }
        start = i + 1;
    }
    out.append(text.mid(start));
    out += u'"';
}

// Whether a value goes into Json as a number: a number the driver gives as
// one, or the digits of a number column (exact decimals come as text).
bool jsonNumber(const QVariant& value, const QString& text, bool numericColumn)
{
    // Numbers typed by the driver still go through isJsonNumber, so NaN or Infinity from plain end
    // up quoted. A string counts as a number only in a numeric column.
    const int id = value.typeId();
    if (isNumberType(id))
        return isJsonNumber(text);
    return numericColumn && id == QMetaType::QString && isJsonNumber(text);
}

}

namespace {

// Characters a terminal shows for the text, a surrogate pair as one.
int shownWidth(const QString& text)
{
    // Counts UTF-16 units but skips low surrogates, so a surrogate pair counts once. Combining
    // marks and wide characters each count as one.
    int n = 0;
    for (QChar c : text)
        if (!c.isLowSurrogate())
            ++n;
    return n;
}

// Text already at or over the width is returned unchanged and never cut. With right set, the
// blanks go on the left.
QString padded(const QString& text, int width, bool right)
{
    const int fill = width - shownWidth(text);
    if (fill <= 0)
        return text;
    return right ? QString(fill, u' ') + text : text + QString(fill, u' ');
}

}

// Json keys are made unique in column order. The names id, id, id give id, id_2, id_3, and a
// suffix already taken by a real name is skipped: id, id_2, id give id, id_2, id_3.
ResultWriter::ResultWriter(ExportFile& out, QList<ResultColumn> columns, ResultWriterOptions options)
    : out_(out), columns_(std::move(columns)), options_(std::move(options))
{
    if (options_.format == ResultFormat::Json) {
        // A repeated column name would be lost in an object: later ones are
        // told apart by a number.
        for (const ResultColumn& c : columns_) {
            QString key = c.name;
            for (int n = 2; jsonKeys_.contains(key); ++n)
                key = c.name + u'_' + QString::number(n);
            jsonKeys_ << key;
        }
    }
}

// For Table cells, NULL becomes the null text as given. Other values get plain text with Tsv
// escapes, so a tab or line break inside a value cannot split a row across lines.
QString ResultWriter::cellText(const QVariant& value, const ResultColumn& column) const
{
    if (value.isNull())
        return options_.nullText;
    QString text = ResultText::plain(value, column.decimal);
    QString escaped;
    ResultText::appendTsv(escaped, text);
    return escaped;
}

// Widths come from the header names (when shown) and every kept row, with a minimum of 1 so that a
// column of empty cells still gets a dash in the rule. Then the header and rule are written, and
// the kept rows are flushed and their memory released.
void ResultWriter::startTable()
{
    widths_.clear();
    for (const ResultColumn& c : columns_)
        widths_ << (options_.header ? shownWidth(c.name) : 0);
    for (const QStringList& row : pending_)
        for (int i = 0; i < row.size(); ++i)
            widths_[i] = qMax(widths_[i], shownWidth(row.at(i)));
    for (int& w : widths_)
        w = qMax(w, 1);
    if (options_.header) {
        QString names;
        QString rule;
        for (int i = 0; i < columns_.size(); ++i) {
            if (i > 0) {
                names += QLatin1String(" | ");
                rule += QLatin1String("-+-");
            }
            const bool last = i + 1 == columns_.size();
            // The last header name is not padded, so the line carries no trailing blanks. For
            // widths 2 and 4, "id" and "name" give "id | name" over "---+-----".
            names += last ? columns_.at(i).name : padded(columns_.at(i).name, widths_.at(i), false);
            rule += QString(widths_.at(i), u'-');
        }
        out_.write(names);
        out_.write(u"\n");
        out_.write(rule);
        out_.write(u"\n");
    }
    writeTableLines(pending_);
    pending_.clear();
    pending_.squeeze();
}

void ResultWriter::writeTableLines(const QList<QStringList>& lines)
{
    for (const QStringList& row : lines) {
        line_.resize(0);
        for (int i = 0; i < row.size(); ++i) {
            if (i > 0)
                line_ += QLatin1String(" | ");
            const bool right = columns_.at(i).numeric;
            const bool last = i + 1 == row.size();
            // A left-aligned last cell is written as it is. Numeric columns are always padded on
            // the left, even when last, so their digits line up.
            line_ += (last && !right) ? row.at(i) : padded(row.at(i), widths_.at(i), right);
        }
        line_ += u'\n';
        out_.write(line_);
    }
}

// Reads values by index, so values must hold at least as many entries as there are columns. rows_
// goes up for every call, including table rows still kept for measuring.
void ResultWriter::writeRow(const QVariantList& values)
{
    const qsizetype n = columns_.size();
    switch (options_.format) {
    case ResultFormat::Tsv:
    case ResultFormat::Csv: {
        const bool csv = options_.format == ResultFormat::Csv;
        if (!started_) {
            started_ = true;
            // The header is written just before the first row. When no row ever comes, finish
            // writes it instead.
            if (options_.header && n > 0) {
                line_.resize(0);
                for (qsizetype i = 0; i < n; ++i) {
                    if (i > 0)
                        line_ += csv ? u',' : u'\t';
                    csv ? ResultText::appendCsv(line_, columns_.at(i).name)
                        : ResultText::appendTsv(line_, columns_.at(i).name);
                }
                line_ += csv ? QLatin1String("\r\n") : QLatin1String("\n");
                out_.write(line_);
            }
        }
        line_.resize(0);
        for (qsizetype i = 0; i < n; ++i) {
            if (i > 0)
                line_ += csv ? u',' : u'\t';
            const QVariant& v = values.at(i);
            // In Tsv the null text is appended without Tsv escapes.
            if (v.isNull()) {
                // In csv the empty text is "" and NULL nothing at all.
                if (!options_.nullText.isEmpty()) {
                    if (csv)
                        ResultText::appendCsv(line_, options_.nullText);
                    else
                        line_ += options_.nullText;
                }
                continue;
            }
            const QString text = ResultText::plain(v, columns_.at(i).decimal);
            csv ? ResultText::appendCsv(line_, text) : ResultText::appendTsv(line_, text);
        }
        line_ += csv ? QLatin1String("\r\n") : QLatin1String("\n");
        out_.write(line_);
        break;
    }
    case ResultFormat::Json: {
        line_.resize(0);
        // The first object opens the array with "[" and a line end; each later object starts with
        // ",\n", so no trailing comma is written. finish closes the array.
        line_ += started_ ? QLatin1String(",\n{") : QLatin1String("[\n{");
        started_ = true;
        for (qsizetype i = 0; i < n; ++i) {
            if (i > 0)
                line_ += u',';
            ResultText::appendJsonString(line_, jsonKeys_.at(i));
            line_ += u':';
            const QVariant& v = values.at(i);
            if (v.isNull()) {
                line_ += QLatin1String("null");
                continue;
            }
            // Bools are written as bare true or false. The text from plain would fail jsonNumber
            // and end up quoted.
            if (v.typeId() == QMetaType::Bool) {
                line_ += v.toBool() ? QLatin1String("true") : QLatin1String("false");
                continue;
            }
            const QString text = ResultText::plain(v, columns_.at(i).decimal);
            if (ResultText::jsonNumber(v, text, columns_.at(i).numeric))
                line_ += text;
            else
                ResultText::appendJsonString(line_, text);
        }
        line_ += u'}';
        out_.write(line_);
        break;
    }
    case ResultFormat::Table: {
        QStringList cells;
        cells.reserve(n);
        for (qsizetype i = 0; i < n; ++i)
            cells << cellText(values.at(i), columns_.at(i));
        // Until the widths are fixed, rows are kept. The row that brings pending_ to
        // kTableMeasureRows (1000) triggers startTable, and every later row is written at once
        // with those widths.
        if (started_) {
            writeTableLines({cells});
        } else {
            pending_ << cells;
            if (pending_.size() >= kTableMeasureRows) {
                started_ = true;
                startTable();
            }
        }
        break;
    }
    }
    ++rows_;
}

// Must be called once, after the last writeRow.
void ResultWriter::finish()
{
    switch (options_.format) {
    case ResultFormat::Tsv:
    case ResultFormat::Csv:
        // This case only arises for a result with no rows and at least one column.
        if (!started_ && options_.header && !columns_.isEmpty()) {
            // No rows: the names alone.
            started_ = true;
            const bool csv = options_.format == ResultFormat::Csv;
            line_.resize(0);
            for (qsizetype i = 0; i < columns_.size(); ++i) {
                if (i > 0)
                    line_ += csv ? u',' : u'\t';
                csv ? ResultText::appendCsv(line_, columns_.at(i).name)
                    : ResultText::appendTsv(line_, columns_.at(i).name);
            }
            line_ += csv ? QLatin1String("\r\n") : QLatin1String("\n");
            out_.write(line_);
        }
        break;
    case ResultFormat::Json:
        // With no rows, "[]" alone is written.
        out_.write(started_ ? u"\n]\n" : u"[]\n");
        break;
    case ResultFormat::Table:
        // For a table of fewer than kTableMeasureRows rows, including none, the widths are
        // measured and all lines written here.
        if (!started_) {
            started_ = true;
            startTable();
        }
        // The count covers every row passed to writeRow: "(1 row)", "(0 rows)", "(25 rows)".
        out_.write(rows_ == 1 ? QStringLiteral("(1 row)\n") : QStringLiteral("(%1 rows)\n").arg(rows_));
        break;
    }
}

// Column kinds come from the field's type, the declared type and the driver; only numeric columns
// can be decimal. One QVariantList is reused for every row.
qint64 WriteQueryResult(Connection& connection, const QString& sql, ExportFile& out,
                        const ResultWriterOptions& options)
{
    const std::unique_ptr<RowCursor> cursor = connection.openCursor(sql);
    if (!cursor->isSelect())
        return 0;
    const QSqlRecord record = cursor->record();
    const QStringList declared = cursor->declaredTypes();
    const int driver = int(connection.driver());
    QList<ResultColumn> columns;
    for (int i = 0; i < record.count(); ++i) {
        const QSqlField f = record.field(i);
        const QString type = declared.value(i);
        ResultColumn c;
        c.name = f.name();
        c.numeric = KindOfColumn(f.metaType(), f.typeID(), type, driver) == FieldKind::Numeric;
        c.decimal = c.numeric && IsDecimalColumn(f.typeID(), type, driver);
        columns << c;
    }
    ResultWriter writer(out, columns, options);
    QVariantList values(record.count());
    RowJobProgress job(QStringLiteral("Writing \"") + out.fileName() + QLatin1Char('"'), !out.toStandardOutput());
    for (;;) {
        if (job.cancelled(writer.rows())) // the text only when it is needed: not per row
            throw DbError(ExportStoppedText(writer.rows()), DbError::Cancelled);
        // Cancellation is checked before every fetch. Once it is raised as DbError, finish is not
        // called, so Json's "]" and the table's row count are not written.
        if (!cursor->next())
            break;
        for (int i = 0; i < values.size(); ++i)
            values[i] = cursor->value(i);
        writer.writeRow(values);
    }
    writer.finish();
    return writer.rows();
}
