#include "Formats.h"

#include <cmath>

namespace Formats {

QString date(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString(); }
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
    QDate d = t.size() == 10 ? QDate::fromString(t, Qt::ISODate) : QDate();
    if (d.isValid())
        return d;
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

}
