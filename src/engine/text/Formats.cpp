#include "Formats.h"

#include <cmath>

namespace Formats {

namespace {
// Dates are written and read by the million in exports and grids; the
// common forms are done by hand instead of through Qt's format parser.
void putDigits(QChar* out, int value, int digits)
{
    for (int i = digits - 1; i >= 0; --i) {
        out[i] = QChar(u'0' + value % 10);
        value /= 10;
    }
}

int digitsAt(const QString& s, int from, int count)
{
    int v = 0;
    for (int i = from; i < from + count; ++i) {
        const char16_t c = s.at(i).unicode();
        if (c < u'0' || c > u'9')
            return -1;
        v = v * 10 + (c - u'0');
    }
    return v;
}

// "YYYY-MM-DD" exactly; an invalid date otherwise.
QDate isoDate(const QString& t)
{
    if (t.size() != 10 || t.at(4) != u'-' || t.at(7) != u'-')
        return {};
    const int y = digitsAt(t, 0, 4), m = digitsAt(t, 5, 2), d = digitsAt(t, 8, 2);
    return y < 0 || m < 0 || d < 0 ? QDate() : QDate(y, m, d);
}

// "DD.MM.YYYY" exactly, as the system writes dates; an invalid date otherwise.
QDate dayFirstDate(const QString& t)
{
    if (t.size() != 10 || t.at(2) != u'.' || t.at(5) != u'.')
        return {};
    const int d = digitsAt(t, 0, 2), m = digitsAt(t, 3, 2), y = digitsAt(t, 6, 4);
    return y < 0 || m < 0 || d < 0 ? QDate() : QDate(y, m, d);
}
}

QString date(const QDate& d)
{
    if (!d.isValid())
        return {};
    if (d.year() < 1 || d.year() > 9999)
        return d.toString(QStringLiteral("dd.MM.yyyy"));
    QString out(10, u'.');
    QChar* p = out.data();
    putDigits(p, d.day(), 2);
    putDigits(p + 3, d.month(), 2);
    putDigits(p + 6, d.year(), 4);
    return out;
}
QString time(const QTime& t) { return t.isValid() ? t.toString(QStringLiteral("hh:mm")) : QString(); }

QString dateTime(const QDateTime& dt)
{
    if (!dt.isValid())
        return {};
    // A midnight time is left out, as a date-only value shows.
    if (dt.time() == QTime(0, 0))
        return date(dt.date());
    return date(dt.date()) + ' ' + time(dt.time());
}

QString number(double value)
{
    if (std::isnan(value) || std::isinf(value))
        return QString::number(value);
    return QString::number(value, 'g', 15);
}

QVariant parseTemporal(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    // Qt's ISO date reading takes the date off the front of a longer text,
    // so "2024-03-15 10:20:30" would lose its time: only a text that is a
    // date and nothing else is read as a date.
    QDate d = isoDate(t);
    if (d.isValid())
        return d;
    d = dayFirstDate(t);
    if (!d.isValid() && t.contains(u'.'))
        d = QDate::fromString(t, QStringLiteral("dd.MM.yyyy"));
    if (d.isValid())
        return d;
    QDateTime dt = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    if (!dt.isValid())
        dt = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd hh:mm"));
    if (!dt.isValid())
        dt = QDateTime::fromString(t, QStringLiteral("dd.MM.yyyy hh:mm"));
    if (dt.isValid())
        return dt;
    QTime tm = QTime::fromString(t, QStringLiteral("hh:mm:ss"));
    if (!tm.isValid())
        tm = QTime::fromString(t, QStringLiteral("hh:mm"));
    if (tm.isValid())
        return tm;
    return text;
}


bool isoDateChars(const QDate& d, char* out)
{
    if (!d.isValid() || d.year() < 1 || d.year() > 9999)
        return false;
    int y = d.year();
    for (int i = 3; i >= 0; --i, y /= 10)
        out[i] = char('0' + y % 10);
    out[4] = out[7] = '-';
    out[5] = char('0' + d.month() / 10), out[6] = char('0' + d.month() % 10);
    out[8] = char('0' + d.day() / 10), out[9] = char('0' + d.day() % 10);
    return true;
}

QByteArray isoDateBytes(const QDate& d)
{
    char text[10];
    if (isoDateChars(d, text))
        return QByteArray(text, 10);
    return d.toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
}

}
