#include "Numbers.h"

#include "Decimal.h"
#include "db/DbError.h"
#include "lang/LangUnit.h"
#include "lang/Messages.h"
#include "session/SessionState.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>

namespace {

// Blanks and the ASCII punctuation marks: blank to "/", ":" to "?",
// "[" to "^", "{" to "~". "@", "_" and "`" are not among them.
bool isNoise(QChar c)
{
    if (c.isSpace())
        return true;
    const char16_t u = c.unicode();
    return (u >= 0x20 && u <= 0x2F) || (u >= 0x3A && u <= 0x3F) || (u >= 0x5B && u <= 0x5E)
        || (u >= 0x7B && u <= 0x7E);
}

bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// A "-" right after an exponent mark that follows a digit or the decimal
// point ("1.5e-3", "1e-05" as numbers are written by QString::number) signs
// the exponent, not the number.
bool isExponentSign(const QString& text, qsizetype i)
{
    if (i < 2)
        return false;
    const QChar e = text.at(i - 1);
    if (e != u'e' && e != u'E')
        return false;
    const QChar before = text.at(i - 2);
    return isAsciiDigit(before) || before == u'.' || before == u',';
}

QString withoutTrailingNonDigits(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && !isAsciiDigit(text.at(end - 1)))
        --end;
    return text.left(end);
}

bool allDigits(const QString& s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (!isAsciiDigit(c))
            return false;
    return true;
}

constexpr int MaxMaskDecimals = 31;

} // namespace

QString ParseNumberText(const QString& text)
{
    qsizetype point = -1;
    for (qsizetype i = text.size() - 1; i >= 0; --i)
        if (text.at(i) == u'.' || text.at(i) == u',') {
            point = i;
            break;
        }
    qsizetype sign = -1;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text.at(i) == u'-' && !isExponentSign(text, i)) {
            sign = i;
            break;
        }

    QString clean;
    clean.reserve(text.size() + 1);
    if (sign >= 0)
        clean += u'-';
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (i == point)
            clean += u'.';
        else if (c == u'-' && i != sign && isExponentSign(text, i))
            clean += c;
        else if (!isNoise(c))
            clean += c; // any other "-" is noise, like the group separators
    }

    if (clean.isEmpty() || clean == QLatin1String("-"))
        return QStringLiteral("0");

    // Only digits, one decimal point and an exponent may be left; anything
    // else (letters, "@", "_") makes the text no number.
    static const QRegularExpression number(
        QStringLiteral("^-?(?:[0-9]+\\.?[0-9]*|\\.[0-9]+)(?:[eE]-?[0-9]+)?$"));
    // A plain decimal is exact whatever its length; one with an exponent
    // must be a finite double.
    bool ok = number.match(clean).hasMatch();
    if (ok && !Decimal::isPlain(clean)) {
        const double value = QLocale::c().toDouble(clean, &ok);
        ok = ok && std::isfinite(value);
    }
    if (!ok)
        throw DbError(FormatMsg(Msg(Msgs::InvalidFloat), {text}));
    return clean;
}

double ParseNumber(const QString& text)
{
    bool ok = false;
    const double value = QLocale::c().toDouble(ParseNumberText(text), &ok);
    if (!ok || !std::isfinite(value))
        throw DbError(FormatMsg(Msg(Msgs::InvalidFloat), {text}));
    return value;
}

namespace {

// The places of a mask of the form "0.00####" (one 0 before the point, then
// required and optional places); false for any other mask.
bool plainPlaces(const QString& mask, int& required, int& places)
{
    if (mask.size() < 2 || mask.at(0) != u'0' || mask.at(1) != u'.' || mask.size() - 2 > MaxMaskDecimals)
        return false;
    required = 0;
    qsizetype i = 2;
    while (i < mask.size() && mask.at(i) == u'0')
        ++i, ++required;
    places = required;
    while (i < mask.size() && mask.at(i) == u'#')
        ++i, ++places;
    return i == mask.size();
}

// FormatNumber for the plain masks, on the shortest digits of the double in
// a buffer: the same rounding (half away from zero, on the digits) and the
// same result, without the texts the general formatter builds; the exports
// format every real of a table with such a mask.
bool formatPlain(const QString& mask, double value, QString& out)
{
    int required = 0, places = 0;
    if (!plainPlaces(mask, required, places))
        return false;
    char text[PlainNumberChars];
    const int n = FormatPlainChars(required, places, value, text);
    if (n < 0)
        return false;
    out = QString::fromLatin1(text, n);
    return true;
}

}

bool PlainMaskPlaces(const QString& mask, int& required, int& places)
{
    return plainPlaces(mask, required, places);
}

namespace {
// The value as a decimal of at most `places` places when that decimal reads
// back as the value exactly, in plain digits ("-12.5" for -12.5 and 6
// places); 0 when it does not (or the value is too large to tell).
//
// Such a decimal is then the value's shortest text: where the value's unit
// in the last place is below 10^-places, no two decimals of that many
// places read as the same double, so the shortest digits (which read back
// as the value, and have no more places) are that decimal. The double
// division r / 10^places is correctly rounded, as reading the text is.
int exactFewPlaces(int places, double value, char* out)
{
    static constexpr double powers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    if (places >= int(std::size(powers)) || value == 0)
        return 0;
    const double scale = powers[places];
    if (!(std::fabs(value) < 4503599627370496.0 / scale)) // 2^52: ulp(value) < 10^-places
        return 0;
    const long long scaled = std::llround(value * scale);
    if (double(scaled) / scale != value)
        return 0;
    char digits[24];
    const long long magnitude = scaled < 0 ? -scaled : scaled;
    int n = int(std::to_chars(digits, digits + sizeof digits, magnitude).ptr - digits);
    int shown = places; // places left after the trailing zeros go
    while (shown > 0 && digits[n - 1] == '0')
        --n, --shown;
    char* o = out;
    if (scaled < 0)
        *o++ = '-';
    const int whole = n - shown; // digits before the point
    if (whole <= 0) {
        *o++ = '0';
    } else {
        std::memcpy(o, digits, size_t(whole));
        o += whole;
    }
    if (shown > 0) {
        *o++ = '.';
        for (int k = whole; k < 0; ++k)
            *o++ = '0';
        const int from = std::max(whole, 0);
        std::memcpy(o, digits + from, size_t(n - from));
        o += n - from;
    }
    return int(o - out);
}
}

int FormatPlainChars(int required, int places, double value, char* out)
{
    if (!std::isfinite(value) || required < 0 || places < required || places > MaxMaskDecimals)
        return -1;
    char few[40];
    if (const int n = exactFewPlaces(places, value, few))
        return FormatPlainDigits(required, places, few, n, out);
    // The shortest digits and their exponent ("-1.2345e-07"), written out
    // as a plain decimal ("-0.00000012345").
    char scientific[64];
    const auto [sciEnd, error] =
        std::to_chars(scientific, scientific + sizeof scientific, value, std::chars_format::scientific);
    if (error != std::errc())
        return -1;
    const char* e = std::find(static_cast<const char*>(scientific), static_cast<const char*>(sciEnd), 'e');
    if (e == sciEnd)
        return -1;
    int exponent = 0;
    if (std::from_chars(e + (e[1] == '+' ? 2 : 1), sciEnd, exponent).ec != std::errc())
        return -1;
    char shortest[32];
    int count = 0;
    for (const char* c = scientific; c < e; ++c)
        if (*c >= '0' && *c <= '9' && count < int(sizeof shortest))
            shortest[count++] = *c;
    char digits[400];
    char* end = digits;
    if (scientific[0] == '-')
        *end++ = '-';
    if (exponent >= 0) {
        for (int k = 0; k <= exponent; ++k)
            *end++ = k < count ? shortest[k] : '0';
        if (count > exponent + 1) {
            *end++ = '.';
            for (int k = exponent + 1; k < count; ++k)
                *end++ = shortest[k];
        }
    } else {
        *end++ = '0';
        *end++ = '.';
        for (int k = 0; k < -exponent - 1; ++k)
            *end++ = '0';
        for (int k = 0; k < count; ++k)
            *end++ = shortest[k];
    }
    return FormatPlainDigits(required, places, digits, end - digits, out);
}

int FormatPlainDigits(int required, int places, const char* plain, qsizetype size, char* out)
{
    if (required < 0 || places < required || places > MaxMaskDecimals || size <= 0 || size > 340)
        return -1;
    const char* p = plain;
    const char* const end = plain + size;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    // Digits, then at most one point with digits after it; no leading zero
    // before another digit.
    {
        const char* c = p;
        while (c < end && *c >= '0' && *c <= '9')
            ++c;
        if (c == p || (*p == '0' && c - p > 1))
            return -1;
        if (c < end) {
            if (*c != '.' || c + 1 == end)
                return -1;
            for (++c; c < end; ++c)
                if (*c < '0' || *c > '9')
                    return -1;
        }
    }
    const char* point = std::find(p, end, '.');
    const char* fraction = point == end ? end : point + 1;
    // Whole digits with room for a carry in front, then the kept places.
    char text[400 + MaxMaskDecimals + 4];
    char* w = text + 1;
    for (const char* c = p; c < point; ++c)
        *w++ = *c;
    char* const dot = w;
    const qsizetype fractionDigits = end - fraction;
    for (int k = 0; k < places; ++k)
        *w++ = k < fractionDigits ? fraction[k] : '0';
    char* first = text + 1;
    if (fractionDigits > places && fraction[places] >= '5') {
        char* c = w;
        while (c > first && *(c - 1) == '9')
            *--c = '0';
        if (c > first)
            ++*(c - 1);
        else
            *--first = '1';
    }
    // Optional places that are zero go.
    char* last = w;
    while (last > dot + required && *(last - 1) == '0')
        --last;
    bool zero = true;
    for (const char* c = first; c < last; ++c)
        zero = zero && *c == '0';
    char* o = out;
    if (negative && !zero)
        *o++ = '-';
    for (const char* c = first; c < dot; ++c)
        *o++ = *c;
    if (last > dot) {
        *o++ = '.';
        for (const char* c = dot; c < last; ++c)
            *o++ = *c;
    }
    return int(o - out);
}

QString FormatNumber(const QString& mask, double value)
{
    if (!std::isfinite(value))
        throw DbError(FormatMsg(Msg(Msgs::NotAFiniteNumber), {QString::number(value)}));
    QString plain;
    if (formatPlain(mask, value, plain))
        return plain;
    // The value's shortest exact decimal text is what is rounded: rounding
    // the binary value scaled up gave 1.000001 for 1.0000004999995 (and
    // needed a fudge to get 1.005 right).
    return FormatNumber(mask, Decimal::fromDouble(value));
}

QString FormatNumber(const QString& mask, const QString& number)
{
    const QString plain = Decimal::plainOf(number);
    if (plain.isEmpty())
        throw DbError(FormatMsg(Msg(Msgs::NotAFiniteNumber), {number}));

    const qsizetype maskDot = mask.indexOf(u'.');
    const QString intMask = maskDot < 0 ? mask : mask.left(maskDot);
    // Decimals beyond the 31st are ignored.
    QString decMask = maskDot < 0 ? QString() : mask.mid(maskDot + 1, MaxMaskDecimals);
    const int d = int(decMask.size());

    // 1. Round half away from zero at the d-th decimal, on the digits.
    QString text = Decimal::round(plain, d);

    // 2. Optional decimals that are zero go, and the point with them when
    // none is left.
    if (text.startsWith(u'.'))
        text.prepend(u'0');
    else if (text.startsWith(QLatin1String("-.")))
        text.insert(1, u'0');
    while (text.endsWith(u'0') && decMask.endsWith(u'#')) {
        text.chop(1);
        decMask.chop(1);
    }
    if (text.endsWith(u'.'))
        text.chop(1);

    // 3. The mask's literals go into the integer digits at their places,
    // both walked from the right.
    const bool negative = text.startsWith(u'-');
    if (negative)
        text.remove(0, 1);
    const qsizetype textDot = text.indexOf(u'.');
    QString digits = textDot < 0 ? text : text.left(textDot);
    const QString fraction = textDot < 0 ? QString() : text.mid(textDot);

    qsizetype m = intMask.size() - 1;
    qsizetype r = digits.size() - 1;
    while (m >= 0 && r >= 0) {
        const QChar c = intMask.at(m);
        if (c != u'#' && c != u'0')
            digits.insert(r + 1, c);
        else
            --r;
        --m;
    }
    if (intMask.size() > digits.size()) {
        digits.prepend(intMask.left(intMask.size() - digits.size()));
        qsizetype lead = 0;
        while (lead < digits.size() && !isAsciiDigit(digits.at(lead)))
            ++lead;
        digits.remove(0, lead);
    }

    // 4.
    return (negative ? QStringLiteral("-") : QString()) + digits + fraction;
}

QDate TextToDate(const QString& text)
{
    const QString t = withoutTrailingNonDigits(text.trimmed()).replace(u',', u'.');
    const QStringList parts = t.split(u'.');
    const auto fail = [&]() -> QDate {
        throw DbError(FormatMsg(Msg(Msgs::InvalidDate), {text}));
    };
    if (parts.size() < 2 || parts.size() > 3)
        return fail();
    for (const QString& p : parts)
        if (!allDigits(p.trimmed()))
            return fail();
    const QString dayText = parts.at(0).trimmed();
    const QString monthText = parts.at(1).trimmed();
    if (dayText.size() > 2 || monthText.size() > 2)
        return fail();
    const int day = dayText.toInt();
    const int month = monthText.toInt();
    const int thisYear = QDate::currentDate().year();
    int year = thisYear; // day and month alone mean this year
    if (parts.size() == 3) {
        const QString yearText = parts.at(2).trimmed();
        if (yearText.size() > 4)
            return fail();
        year = yearText.toInt();
        // A one- or two-digit year lies within 50 years back and 49 ahead.
        if (yearText.size() <= 2) {
            const int base = thisYear - 50;
            year += base / 100 * 100;
            if (year < base)
                year += 100;
        }
    }
    const QDate date(year, month, day);
    if (!date.isValid())
        return fail();
    return date;
}

QTime TextToTime(const QString& text)
{
    QString t = text.trimmed();
    const auto fail = [&]() -> QTime {
        throw DbError(FormatMsg(Msg(Msgs::InvalidTime), {text}));
    };

    // A 12-hour time keeps its marker, in front or behind.
    int marker = 0; // 1 morning, 2 afternoon
    const QString upper = t.toUpper();
    if (upper.endsWith(QLatin1String("AM")) || upper.startsWith(QLatin1String("AM")))
        marker = 1;
    else if (upper.endsWith(QLatin1String("PM")) || upper.startsWith(QLatin1String("PM")))
        marker = 2;
    if (upper.contains(QLatin1String("AM")) || upper.contains(QLatin1String("PM"))) {
        if (marker == 0)
            return fail();
        t = (upper.startsWith(QLatin1String("AM")) || upper.startsWith(QLatin1String("PM")))
                ? t.mid(2)
                : t.left(t.size() - 2);
        t = t.trimmed();
    } else {
        t = withoutTrailingNonDigits(t);
    }

    // HH:MM or HH:MM:SS, seconds with an optional fraction.
    static const QRegularExpression form(
        QStringLiteral("^([0-9]{1,2}):([0-9]{1,2})(?::([0-9]{1,2})(?:\\.([0-9]+))?)?$"));
    const QRegularExpressionMatch match = form.match(t);
    if (!match.hasMatch())
        return fail();
    int hour = match.captured(1).toInt();
    const int minute = match.captured(2).toInt();
    const int second = match.captured(3).isEmpty() ? 0 : match.captured(3).toInt();
    const int ms = match.captured(4).isEmpty() ? 0 : (match.captured(4) + "00").left(3).toInt();
    if (marker != 0) {
        if (hour > 12)
            return fail();
        if (hour == 12)
            hour = 0;
        if (marker == 2)
            hour += 12;
    }
    const QTime time(hour, minute, second, ms);
    if (!time.isValid())
        return fail();
    return time;
}
