/*
 * Reads the pieces of a text import file without a database: directive items, header names, "name:
 * value" lines, and integer, floating, date, time and date-time values from their written text.
 * Most number and date readers try a quick character check first and fall back to the general
 * readers, turning their DbError into an empty optional, so a caller only tests the result.
 * dateTimeOf builds on dateOf and timeOf. The directive, header and group-line helpers stand
 * alone.
 */
#include "TextValues.h"

#include "db/DbError.h"
#include "text/Numbers.h"

#include <QLocale>
#include <charconv>
#include <limits>

QStringList DirectiveItems(const QString& trimmedLine)
{
    // Needs a bracket at each end of a line of at least two characters; "[]" passes and yields one
    // empty item.
    if (trimmedLine.size() < 2 || !trimmedLine.startsWith(QLatin1Char('[')) || !trimmedLine.endsWith(QLatin1Char(']')))
        return {};
    const QString inner = trimmedLine.mid(1, trimmedLine.size() - 2);
    QStringList items;
    QString item;
    for (qsizetype i = 0; i < inner.size(); ++i) {
        const QChar c = inner.at(i);
        // Only a backslash directly before ";" escapes it; any other backslash stays in the item
        // as written. Example: "[a\;b;c]" gives "a;b" and "c".
        if (c == QLatin1Char('\\') && i + 1 < inner.size() && inner.at(i + 1) == QLatin1Char(';')) {
            item += QLatin1Char(';');
            ++i;
        } else if (c == QLatin1Char(';')) {
            items << item;
            item.clear();
        } else {
            item += c;
        }
    }
    // The text after the last ";" is always an item, so "[a;]" gives "a" and an empty item.
    items << item;
    return items;
}

QStringList UniqueHeaderNames(const QStringList& names)
{
    QStringList out;
    for (int i = 0; i < names.size(); ++i) {
        QString name = names.at(i).trimmed();
        // The last name is only trimmed: it keeps an empty or repeated spelling.
        const bool last = i == names.size() - 1;
        if (!last) {
            if (name.isEmpty())
                name = QStringLiteral("F") + QString::number(i + 1);
            // Comparison ignores case. Trailing digits are dropped before numbering, and numbers
            // from 2 up are tried until one is free among the names made so far: "Col1", "col1",
            // "x" gives "Col1", "col2", "x".
            if (out.contains(name, Qt::CaseInsensitive)) {
                QString base = name;
                while (!base.isEmpty() && base.back().isDigit())
                    base.chop(1);
                int n = 2;
                while (out.contains(base + QString::number(n), Qt::CaseInsensitive))
                    ++n;
                name = base + QString::number(n);
            }
        }
        out << name;
    }
    return out;
}

namespace TextValues {

namespace {

// Empty text is no number here, so a lone "-" fails the quick paths.
bool allDigits(QStringView s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

}

std::optional<qlonglong> integerOf(const QString& text)
{
    QStringView v(text);
    const bool negative = v.startsWith(u'-');
    if (negative)
        v = v.mid(1);
    // Fast path for an optional "-" and plain digits; a value beyond 64 bits makes toLongLong
    // fail, and that ends the read without trying the general reader.
    if (allDigits(v)) {
        bool ok = false;
        const qlonglong n = v.toLongLong(&ok);
        if (!ok)
            return std::nullopt;
        return negative ? -n : n;
    }
    QString digits;
    try {
        // The general reader hands back the number as text; its DbError means no number.
        digits = ParseNumberText(text);
    } catch (const DbError&) {
        return std::nullopt;
    }
    // With an exponent the digits no longer give the integer directly, so the value goes through a
    // double, limited to about ±9.2e18 so qRound64 stays inside qlonglong.
    if (digits.contains(QLatin1Char('e')) || digits.contains(QLatin1Char('E'))) {
        bool ok = false;
        const double d = QLocale::c().toDouble(digits, &ok);
        if (!ok || !(d > -9.2e18 && d < 9.2e18))
            return std::nullopt;
        return qRound64(d);
    }
    QStringView d(digits);
    const bool neg = d.startsWith(u'-');
    if (neg)
        d = d.mid(1);
    const qsizetype point = d.indexOf(u'.');
    const QStringView whole = point < 0 ? d : d.left(point);
    // Rounding looks only at the first fraction digit and works on the magnitude before the sign
    // returns, so "2.5" gives 3, "-2.5" gives -3 and "2.49" gives 2.
    const bool up = point >= 0 && point + 1 < d.size() && d.at(point + 1) >= u'5';
    // An empty whole part, as in ".7", counts as 0, which the rounding then lifts to 1.
    bool ok = whole.isEmpty();
    qlonglong n = whole.isEmpty() ? 0 : whole.toLongLong(&ok);
    // Rounding up the largest qlonglong would overflow, so that case gives none.
    if (!ok || (up && n == std::numeric_limits<qlonglong>::max()))
        return std::nullopt;
    if (up)
        ++n;
    return neg ? -n : n;
}

std::optional<qlonglong> plainIntegerOf(QStringView text)
{
    // The sign is checked apart from the digits, and toLongLong still reports overflow:
    // "99999999999999999999" gives none.
    if (!allDigits(text.startsWith(u'-') ? text.mid(1) : text))
        return std::nullopt;
    bool ok = false;
    const qlonglong n = text.toLongLong(&ok);
    return ok ? std::optional<qlonglong>(n) : std::nullopt;
}

// Most numbers of a file are plain, and Qt's locale reader costs more than
// the rest of the line's work.
std::optional<double> plainDoubleOf(QStringView text)
{
    char buffer[64];
    const qsizetype n = text.size();
    // The text must fit the char buffer; 64 characters or more give none here.
    if (n == 0 || n >= qsizetype(sizeof buffer))
        return std::nullopt;
    bool digit = false;
    bool point = false;
    // Copies UTF-16 to chars while checking: only digits, one point and a leading "-" pass, so
    // every copied char is ASCII.
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c >= u'0' && c <= u'9')
            digit = true;
        else if (c == u'.' && !point)
            point = true;
        else if (!(c == u'-' && i == 0))
            return std::nullopt;
        buffer[i] = char(c);
    }
    if (!digit)
        return std::nullopt;
    double d = 0;
    // std::from_chars ignores the locale and must consume every character; "-" or "." never gets
    // here because it holds no digit.
    const auto [end, error] = std::from_chars(buffer, buffer + n, d);
    if (error != std::errc() || end != buffer + n)
        return std::nullopt;
    return d;
}

std::optional<QDate> plainDateOf(QStringView text)
{
    if (text.size() != 10)
        return std::nullopt;
    // Returns -1 at the first non-digit so a malformed part fails the check below.
    const auto digits = [&text](int from, int count) {
        int n = 0;
        for (int i = from; i < from + count; ++i) {
            const char16_t c = text.at(i).unicode();
            if (c < u'0' || c > u'9')
                return -1;
            n = n * 10 + (c - u'0');
        }
        return n;
    };
    int y = -1, m = -1, d = -1;
    // The separator positions pick the order: "2024-02-29" reads year first, "29.02.2024" day
    // first; any other layout leaves -1.
    if (text.at(4) == u'-' && text.at(7) == u'-')
        y = digits(0, 4), m = digits(5, 2), d = digits(8, 2);
    else if (text.at(2) == u'.' && text.at(5) == u'.')
        d = digits(0, 2), m = digits(3, 2), y = digits(6, 4);
    if (y < 0 || m < 0 || d < 0)
        return std::nullopt;
    // QDate rejects days that do not exist, such as 2023-02-29.
    const QDate date(y, m, d);
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

std::optional<double> doubleOf(const QString& text)
{
    if (const auto plain = plainDoubleOf(text))
        return plain;
    bool ok = false;
    // The C locale reader takes forms the quick check refuses, such as exponents; only after it
    // fails does the general reader run.
    const double fast = QLocale::c().toDouble(text, &ok);
    if (ok)
        return fast;
    try {
        return ParseNumber(text);
    } catch (const DbError&) {
        return std::nullopt;
    }
}

std::optional<QDate> dateOf(const QString& text)
{
    if (const auto d = plainDateOf(text))
        return d;
    // All separators become "." so "2024/2/9" and "2024-2-9" both split into three parts.
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.')).replace(QLatin1Char('/'), QLatin1Char('.'));
    t.replace(QLatin1Char('-'), QLatin1Char('.'));
    const QStringList parts = t.split(QLatin1Char('.'));
    // A four-digit first part means year, month, day with one- or two-digit parts: "2024/2/9"
    // gives 2024-02-09.
    if (parts.size() == 3 && parts.at(0).size() == 4 && allDigits(parts.at(0))) {
        QString day = parts.at(2);
        while (!day.isEmpty() && !day.back().isDigit())
            day.chop(1);
        if (!allDigits(parts.at(1)) || !allDigits(day) || parts.at(1).size() > 2 || day.size() > 2)
            return std::nullopt;
        const QDate d(parts.at(0).toInt(), parts.at(1).toInt(), day.toInt());
        return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
    }
    // Other layouts go to TextToDate with the separators already made ".".
    try {
        return TextToDate(t);
    } catch (const DbError&) {
        return std::nullopt;
    }
}

std::optional<QTime> timeOf(const QString& text)
{
    QString t = text.trimmed();
    // All separators become ":" before TextToTime reads the text.
    t.replace(QLatin1Char(','), QLatin1Char(':')).replace(QLatin1Char('/'), QLatin1Char(':'));
    t.replace(QLatin1Char('-'), QLatin1Char(':'));
    try {
        return TextToTime(t);
    } catch (const DbError&) {
        return std::nullopt;
    }
}

std::optional<QDateTime> dateTimeOf(const QString& text)
{
    QString t = text.trimmed();
    // The date ends at the first blank, or at a "T" in position 10 as in "2024-02-29T13:05";
    // timeOf trims any further blanks.
    qsizetype cut = t.indexOf(QLatin1Char(' '));
    if (cut < 0 && t.size() > 10 && t.at(10) == QLatin1Char('T'))
        cut = 10;
    const auto date = dateOf(cut < 0 ? t : t.left(cut));
    if (!date)
        return std::nullopt;
    if (cut < 0)
        return QDateTime(*date, QTime(0, 0));
    const auto time = timeOf(t.mid(cut + 1));
    if (!time)
        return std::nullopt;
    return QDateTime(*date, *time);
}

bool splitGroupLine(const QString& line, QString& name, QString& value)
{
    // The first ":" splits, so "Start: 12:30" gives name "Start" and value "12:30"; name and value
    // are set even when false comes back for an empty value.
    const qsizetype colon = line.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return false;
    name = line.left(colon).trimmed();
    value = line.mid(colon + 1).trimmed();
    return !value.isEmpty();
}

}
