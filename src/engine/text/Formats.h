#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>

// The fixed display formats of the process: "." as decimal separator,
// "DD.MM.YYYY" dates and "HH:MM" times, whatever the regional settings.
namespace Formats {
QString date(const QDate& d);
QString time(const QTime& t);
QString dateTime(const QDateTime& dt);
QString number(double value);
// Reads a date or date-time as the databases hand it over as text
// (ISO forms, and the display form "DD.MM.YYYY").
QVariant parseTemporal(const QString& text);
// "2024-02-29", the form databases read, written by hand for the years 1
// to 9999 (Qt's formatter costs more than a row's insert); out gets ten
// characters. False for other years, which Qt's formatter writes.
bool isoDateChars(const QDate& d, char* out);
// The ISO date as bytes, by either way.
QByteArray isoDateBytes(const QDate& d);
}
