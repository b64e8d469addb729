#include "FilterRules.h"

#include "db/Field.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace {
// ".5", ".123"; empty for a whole second.
QString fractionOf(const QTime& t)
{
    if (t.msec() == 0)
        return {};
    QString f = QStringLiteral(".%1").arg(t.msec(), 3, 10, QLatin1Char('0'));
    while (f.endsWith(QLatin1Char('0')))
        f.chop(1);
    return f;
}
}

void MoveToFront(QStringList& list, const QString& text)
{
    for (qsizetype i = list.size() - 1; i >= 0; --i)
        if (list.at(i).compare(text, Qt::CaseInsensitive) == 0)
            list.removeAt(i);
    list.prepend(text);
}

QString FilterTerm(const Field& field, const QString& quotedName)
{
    return FilterTerm(field, quotedName, field.value());
}

QString FilterTerm(const Field& field, const QString& quotedName, const QVariant& value)
{
    if (value.isNull())
        return quotedName + QStringLiteral(" IS NULL");
    QString text;
    switch (value.typeId()) {
    case QMetaType::QDate:
        text = value.toDate().toString(Qt::ISODate);
        break;
    // The fraction of a second is part of the value: a condition without
    // it would hide the very row it was taken from. Its digits end at the
    // last that is not zero, as times are usually written (SQLite compares
    // the text).
    case QMetaType::QTime:
        text = value.toTime().toString(QStringLiteral("hh:mm:ss")) + fractionOf(value.toTime());
        break;
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        text = dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) + fractionOf(dt.time());
        break;
    }
    case QMetaType::QString:
        // A time finer than milliseconds is held as the server's own text.
        text = field.kind() == FieldKind::DateTime ? value.toString() : field.render(value);
        break;
    default:
        text = field.render(value);
        break;
    }
    if (field.kind() == FieldKind::Numeric)
        return quotedName + '=' + text;
    text.replace('\'', QStringLiteral("''"));
    return quotedName + QStringLiteral("='") + text + '\'';
}

QString AppendFilterTerm(const QString& boxText, const QString& term)
{
    if (boxText.contains(term))
        return boxText;
    return boxText.isEmpty() ? term : boxText + QStringLiteral(" AND ") + term;
}
