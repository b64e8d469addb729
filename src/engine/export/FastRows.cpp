/*
 * Writes one cell of a query's current row as Windows-1251 bytes straight from the cursor's raw
 * value, with no QVariant or QString. addColumn picks a form per column once (integer, real under
 * a plain mask, date, text, or general). appendValue then tries that form's fast path for the raw
 * value's type. Whenever the type, the content or the encoding does not fit, it falls through to
 * appendGeneral, which renders through the field and encodes as the general export does. A NULL is
 * written as nothing for the text target, and as null or '' for SQL, depending on the form.
 */
#include "FastRows.h"

#include "SqlExport.h"
#include "db/Alias.h"
#include "db/Field.h"
#include "db/Query.h"
#include "db/RowCursor.h"
#include "text/CodePage.h"
#include "text/Escapes.h"
#include "text/Numbers.h"

#include <QDate>

#include <charconv>

namespace {

void appendBytes(ByteLine& out, const char* bytes, qsizetype size) { out.append(bytes, size); }

void appendInteger(ByteLine& out, qint64 value)
{
    // 24 bytes hold any qint64 in decimal: the longest, the lowest value, is a sign and 19 digits.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    appendBytes(out, digits, end - digits);
}

// Whether a number text has at most 15 significant digits: such a decimal
// is the shortest text of the double it reads as (no two of them read as
// the same double), so formatting its digits gives what formatting the
// double gives, without reading and writing the double.
bool fewSignificantDigits(const char* s, qsizetype size)
{
    const char* const end = s + size;
    // The sign and then leading zeros and points are skipped, so "-0.000123" counts only the three
    // digits 1, 2 and 3.
    if (s < end && *s == '-')
        ++s;
    while (s < end && (*s == '0' || *s == '.'))
        ++s;
    int count = 0;
    // Points and any other non-digits after that are passed over without counting; the sixteenth
    // digit ends the scan with false.
    for (; s < end; ++s)
        if (*s >= '0' && *s <= '9' && ++count > 15)
            return false;
    return true;
}

int twoDigits(const char* s)
{
    // -1 marks a non-digit; every caller tests for it before using the value.
    if (s[0] < '0' || s[0] > '9' || s[1] < '0' || s[1] > '9')
        return -1;
    return (s[0] - '0') * 10 + (s[1] - '0');
}

}

bool ReadPlainDate(const char* s, qsizetype size, int& year, int& month, int& day)
{
    if (size != 10)
        return false;
    // "YYYY-MM-DD": the year is read as two two-digit halves at 0 and 2, the month at 5 and the
    // day at 8.
    if (s[4] == '-' && s[7] == '-') {
        const int high = twoDigits(s), low = twoDigits(s + 2);
        month = twoDigits(s + 5);
        day = twoDigits(s + 8);
        // Month and day are tested for -1 only in the final check.
        if (high < 0 || low < 0)
            return false;
        year = high * 100 + low;
    } else if (s[2] == '.' && s[5] == '.') {
        const int high = twoDigits(s + 6), low = twoDigits(s + 8);
        day = twoDigits(s);
        month = twoDigits(s + 3);
        if (high < 0 || low < 0)
            return false;
        year = high * 100 + low;
    } else {
        return false;
    }
    // year >= 1 refuses year 0000; QDate::isValid refuses a month 13 or a day 31 in a 30-day
    // month.
    return day >= 0 && month >= 0 && year >= 1 && QDate::isValid(year, month, day);
}

namespace {
// A date text as a date field shows it ("DD.MM.YYYY"); false for a text
// ReadPlainDate does not take, which the field's own reading decides.
bool shownDate(const char* s, qsizetype size, char* out)
{
    int day, month, year;
    if (!ReadPlainDate(s, size, year, month, day))
        return false;
    // Fills ten bytes of out, with no terminator; the year goes in from its last digit backwards,
    // and four places always suffice because it came from two two-digit halves.
    out[0] = char('0' + day / 10), out[1] = char('0' + day % 10), out[2] = '.';
    out[3] = char('0' + month / 10), out[4] = char('0' + month % 10), out[5] = '.';
    for (int i = 9; i >= 6; --i, year /= 10)
        out[i] = char('0' + year % 10);
    return true;
}

}

Query* FastRows::queryOf(Dataset& dataset)
{
    auto* query = qobject_cast<Query*>(&dataset);
    // Not a Query, not browsing, or set to give raw values: null, so the export uses the general
    // way.
    if (!query || query->state() != Dataset::Browse || query->rawValues())
        return nullptr;
    const RowCursor* cursor = query->rowCursor();
    return cursor && cursor->hasRawValues() ? query : nullptr;
}

FastRows::FastRows(Query& query, Target target, DriverKind driver)
    : cursor_(query.rowCursor()), target_(target), driver_(driver)
{
}

void FastRows::addColumn(const Field* field, bool display)
{
    Column c;
    c.field = field;
    c.index = field->index();
    c.display = display;
    // Booleans always go the general way, so the field renders them as words.
    if (field->type().id() == QMetaType::Bool) {
        c.form = Form::General; // shown as words, whatever form it came in
    } else {
        switch (field->kind()) {
        case FieldKind::Numeric:
            // No display format reads as an integer; a mask PlainMaskPlaces accepts fills required
            // and places; any other mask leaves the column General, its default.
            if (field->displayFormat().isEmpty())
                c.form = Form::Integer;
            else if (PlainMaskPlaces(field->displayFormat(), c.required, c.places))
                c.form = Form::PlainReal;
            break;
        case FieldKind::DateTime:
            c.form = Form::Date;
            break;
        case FieldKind::Blob:
            break;
        default:
            c.form = Form::Text;
            break;
        }
    }
    columns_ << c;
}

void FastRows::appendValue(ByteLine& out, int column, qint64& replaced) const
{
    const Column& c = columns_.at(column);
    RawValue v;
    // A General column, or an index the cursor gives no raw value for, is rendered by the field.
    if (c.form == Form::General || !cursor_->rawValue(c.index, v)) {
        appendGeneral(out, c, replaced);
        return;
    }
    const bool sql = target_ == Target::Sql;
    switch (c.form) {
    case Form::Integer:
        if (v.type == RawValue::Integer) {
            appendInteger(out, v.integer);
            return;
        }
        if (v.type == RawValue::Null) {
            if (sql)
                out.append("null", 4);
            return;
        }
        // Every break below ends at the general way after the switch, for example a real value in
        // an Integer column.
        break;
    case Form::PlainReal:
        if (v.type == RawValue::Real) {
            char text[PlainNumberChars];
            // A negative count means the value does not fit the plain form and it goes the general
            // way.
            const int n = FormatPlainChars(c.required, c.places, v.real, text);
            if (n >= 0) {
                appendBytes(out, text, n);
                return;
            }
        } else if (v.type == RawValue::RealText) {
            // Plain digits format as they stand (other forms, an exponent,
            // return -1 there); the rest as the double they read as.
            char text[PlainNumberChars];
            // For example "123.4500" has seven significant digits and is formatted from its
            // digits; a text with 17 significant digits is read as a double first.
            int n = fewSignificantDigits(v.data, v.size)
                ? FormatPlainDigits(c.required, c.places, v.data, v.size, text)
                : -1;
            if (n < 0) {
                double real = 0;
                const auto [end, ec] = std::from_chars(v.data, v.data + v.size, real);
                // The whole text must be consumed; a partial read leaves n negative and sends the
                // value the general way.
                if (ec == std::errc() && end == v.data + v.size)
                    n = FormatPlainChars(c.required, c.places, real, text);
            }
            if (n >= 0) {
                appendBytes(out, text, n);
                return;
            }
        } else if (v.type == RawValue::Integer || (v.type == RawValue::Text && c.field->isDecimal())) {
            // The digits themselves: an integer's, or an exact decimal's
            // as the server wrote them (a real field would read a text as
            // a double first).
            char digits[24];
            const char* plain = digits;
            qsizetype size = 0;
            if (v.type == RawValue::Integer) {
                size = std::to_chars(digits, digits + sizeof digits, v.integer).ptr - digits;
            } else {
                plain = v.data;
                size = v.size;
            }
            char text[PlainNumberChars];
            const int n = FormatPlainDigits(c.required, c.places, plain, size, text);
            if (n >= 0) {
                appendBytes(out, text, n);
                return;
            }
        } else if (v.type == RawValue::Null) {
            if (sql)
                out.append("null", 4);
            return;
        }
        break;
    case Form::Date:
        if (v.type == RawValue::Text) {
            char text[12];
            // The date goes to text + 1 so that SQL can put quotes at 0 and 11 around the ten
            // bytes.
            if (shownDate(v.data, v.size, text + 1)) {
                if (sql) {
                    text[0] = text[11] = '\'';
                    appendBytes(out, text, 12);
                } else {
                    appendBytes(out, text + 1, 10);
                }
                return;
            }
        } else if (v.type == RawValue::Null) {
            // A NULL date is the empty literal '' in SQL, not null.
            if (sql)
                out.append("''", 2);
            return;
        }
        break;
    case Form::Text:
        if (v.type == RawValue::Text) {
            // Two bytes per input byte plus two quotes are reserved, then written in place; commit
            // keeps only what was written.
            char* d = out.room(2 * v.size + 2);
            if (!sql) {
                // A null end (a character the code page cannot hold) commits nothing, so the
                // general way overwrites the partial bytes and counts the "?" replacements.
                if (char* end = CodePage::writeUtf8AsCp1251(d, v.data, v.size, CodePage::Utf8Escape::Backslash)) {
                    out.commit(end);
                    return;
                }
                break;
            }
            *d = '\'';
            if (char* end = CodePage::writeUtf8AsCp1251(d + 1, v.data, v.size, CodePage::Utf8Escape::DoubledQuote)) {
                *end++ = '\'';
                out.commit(end);
                return;
            }
            break;
        }
        // An integer in a text column is written as its digits, quoted for SQL.
        if (v.type == RawValue::Integer) {
            if (sql)
                out.append('\'');
            appendInteger(out, v.integer);
            if (sql)
                out.append('\'');
            return;
        }
        if (v.type == RawValue::Null) {
            if (sql)
                out.append("''", 2);
            return;
        }
        break;
    case Form::General:
        break;
    }
    appendGeneral(out, c, replaced);
}

// The value as the dataset would hold it, rendered by the field and encoded
// as the general export writes its lines.
void FastRows::appendGeneral(ByteLine& out, const Column& c, qint64& replaced) const
{
    // The value is normalized as the dataset would hold it; the text target writes the displayed
    // text when display is set, the rendered value otherwise, and escapes it.
    const QVariant value = c.field->normalize(cursor_->value(c.index));
    QString text;
    if (target_ == Target::Sql) {
        AppendSqlValue(text, *c.field, driver_, value);
    } else {
        const QString shown = c.display ? c.field->displayTextOf(value) : c.field->render(value);
        Escapes::appendEncoded(text, shown);
    }
    QByteArray bytes;
    // Characters Windows-1251 cannot hold are written as "?" and added to replaced.
    CodePage::appendCp1251(bytes, text, replaced);
    out.append(bytes);
}
