/*
 * Does exact arithmetic on numbers held as plain decimal text. split cuts a text into sign, whole
 * digits and fraction digits, and round, normalized and Sum build on it. increment and
 * subtractDigits work digit by digit, so no value passes through a double except when plainOf
 * parses a text that is not plain. Sum keeps positive and negative values in separate magnitudes
 * and subtracts them only when text() is called.
 */
#include "Decimal.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace Decimal {

namespace {

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// The parts of a plain text: sign, integer digits, fraction digits.
struct Parts {
    bool negative = false;
    QStringView whole;
    QStringView fraction;
};

// A leading "+" is dropped like "-". "7." gives an empty fraction and ".5" an empty whole, which
// callers turn into "0".
Parts split(QStringView plain)
{
    Parts p;
    if (!plain.isEmpty() && (plain.front() == u'-' || plain.front() == u'+')) {
        p.negative = plain.front() == u'-';
        plain = plain.mid(1);
    }
    const qsizetype dot = plain.indexOf(u'.');
    p.whole = dot < 0 ? plain : plain.left(dot);
    p.fraction = dot < 0 ? QStringView() : plain.mid(dot + 1);
    return p;
}

// Adds one to a string of decimal digits in place; true when it carried
// out of the first digit.
bool increment(QString& digits)
{
    // Example: "199" becomes "200" and returns false. "99" becomes "00" and returns true, leaving
    // the caller to prepend the "1". An empty string returns true at once.
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        if (digits[i] == u'9') {
            digits[i] = u'0';
        } else {
            digits[i] = QChar(digits[i].unicode() + 1);
            return false;
        }
    }
    return true;
}

bool allZero(QStringView digits)
{
    for (QChar c : digits)
        if (c != u'0')
            return false;
    return true;
}

// a - b for magnitudes a >= b, both as whole and fraction digit strings of
// equal lengths.
QByteArray subtractDigits(const QByteArray& a, const QByteArray& b)
{
    // Example: "0500" minus "0123" gives "0377". The callers pad both strings to the same size.
    QByteArray out(a.size(), '0');
    int borrow = 0;
    for (qsizetype i = a.size() - 1; i >= 0; --i) {
        int d = (a[i] - '0') - (b[i] - '0') - borrow;
        borrow = d < 0;
        if (d < 0)
            d += 10;
        out[i] = char('0' + d);
    }
    return out;
}

}

bool isPlain(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    if (i < n && (text.at(i) == u'-' || text.at(i) == u'+'))
        ++i;
    bool digits = false, dot = false;
    for (; i < n; ++i) {
        const QChar c = text.at(i);
        if (isDigit(c))
            digits = true;
        else if (c == u'.' && !dot)
            dot = true;
        else
            return false;
    }
    // At least one digit is needed, so "", "-" and "." are not plain.
    return digits;
}

QString fromDouble(double value)
{
    // Also catches -0.0, which would otherwise be written "-0".
    if (value == 0)
        return QStringLiteral("0");
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

QString plainOf(QStringView text)
{
    const QStringView t = text.trimmed();
    if (isPlain(t))
        return t.toString();
    bool ok = false;
    // The C locale always reads a point as the separator, so "1.5e-3" becomes 0.0015 and then
    // "0.0015".
    const double d = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(d))
        return {};
    return fromDouble(d);
}

QString round(QStringView plain, int decimals)
{
    const Parts p = split(plain);
    QString digits = p.whole.toString();
    if (digits.isEmpty())
        digits = QStringLiteral("0");
    QString fraction = p.fraction.left(decimals).toString();
    if (fraction.size() < decimals)
        fraction += QString(decimals - fraction.size(), u'0');
    // Example: "9.96" to 1 decimal keeps fraction "9". The dropped "6" rounds up: "9" carries to
    // "0", the whole "9" carries to "0", and "1" is prepended, giving "10.0". With 0 decimals the
    // fraction is empty, so the whole part goes up directly.
    if (p.fraction.size() > decimals && p.fraction.at(decimals) >= u'5') {
        // Half away from zero: the magnitude goes up by one last place.
        if (increment(fraction) || decimals == 0)
            if (increment(digits))
                digits.prepend(u'1');
    }
    // "-0.004" to 2 decimals gives "0.00", which stays unsigned.
    const bool zero = allZero(digits) && allZero(fraction);
    QString out = (p.negative && !zero) ? QStringLiteral("-") : QString();
    out += digits;
    if (decimals > 0)
        out += u'.' + fraction;
    return out;
}

QString normalized(QStringView plain)
{
    const Parts p = split(plain);
    qsizetype lead = 0;
    // Zeros are stripped one short of the end, so "000" keeps a single "0".
    while (lead < p.whole.size() - 1 && p.whole.at(lead) == u'0')
        ++lead;
    QString whole = p.whole.mid(lead).toString();
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    qsizetype end = p.fraction.size();
    while (end > 0 && p.fraction.at(end - 1) == u'0')
        --end;
    const QStringView fraction = p.fraction.left(end);
    const bool zero = allZero(whole) && fraction.isEmpty();
    QString out = (p.negative && !zero) ? QStringLiteral("-") : QString();
    out += whole;
    if (!fraction.isEmpty())
        out += u'.' + fraction.toString();
    return out;
}

void Sum::Magnitude::add(QStringView digits, QStringView fractionDigits)
{
    // Line both numbers up: fractions padded at the end, wholes in front.
    const qsizetype f = std::max(fraction.size(), fractionDigits.size());
    // The extra whole digit holds a carry out of the top. Example: 95.5 plus 7.25 lines up "09550"
    // and "00725", sums to "10275", and keeps whole "102" and fraction "75".
    const qsizetype w = std::max(whole.size(), digits.size()) + 1;
    QByteArray a = QByteArray(w - whole.size(), '0') + whole + fraction + QByteArray(f - fraction.size(), '0');
    QByteArray b(w - digits.size(), '0');
    b += digits.toLatin1();
    b += fractionDigits.toLatin1();
    b += QByteArray(f - fractionDigits.size(), '0');
    int carry = 0;
    for (qsizetype i = a.size() - 1; i >= 0; --i) {
        const int d = (a[i] - '0') + (b[i] - '0') + carry;
        a[i] = char('0' + d % 10);
        carry = d / 10;
    }
    qsizetype lead = 0;
    // The fraction keeps its trailing zeros, so its width only grows; text() normalizes at the
    // end.
    while (lead < w - 1 && a[lead] == '0')
        ++lead;
    whole = a.mid(lead, w - lead);
    fraction = a.mid(w);
}

void Sum::add(QStringView plain)
{
    const Parts p = split(plain);
    (p.negative ? negative_ : positive_).add(p.whole, p.fraction);
}

QString Sum::text() const
{
    // Both magnitudes on the same lengths, then the smaller taken from the
    // larger.
    const qsizetype f = std::max(positive_.fraction.size(), negative_.fraction.size());
    const qsizetype w = std::max(positive_.whole.size(), negative_.whole.size());
    auto lineUp = [&](const Magnitude& m) {
        return QByteArray(w - m.whole.size(), '0') + m.whole + m.fraction
               + QByteArray(f - m.fraction.size(), '0');
    };
    const QByteArray pos = lineUp(positive_);
    const QByteArray neg = lineUp(negative_);
    const bool negative = neg > pos; // equal lengths: byte order is numeric order
    // Example: positive 102.75 and negative 3.5 line up as "10275" and "00350". The difference
    // "09925" becomes "099.25", which normalizes to "99.25". Equal magnitudes give "0".
    const QByteArray diff = negative ? subtractDigits(neg, pos) : subtractDigits(pos, neg);
    QString text = QString::fromLatin1(diff.left(w));
    // With nothing added, w and f are 0 and the text is "0".
    if (text.isEmpty())
        text = QStringLiteral("0");
    if (f > 0)
        text += u'.' + QString::fromLatin1(diff.mid(w));
    return normalized(negative ? u'-' + text : text);
}

}
