#pragma once
#include <QDate>
#include <QString>
#include <QTime>

// Lenient number reading: the rightmost "." or "," is the decimal point,
// the first "-" the sign, group separators and currency marks vanish.
// "1.234,56" and "1,234.56" give 1234.56, "12-" gives -12, "" and "-" give 0.
// Raises DbError for a text with letters left in it.
double ParseNumber(const QString& text);

// Formats a value by a mask such as "#,##0.00": "#" an optional digit, "0" a
// required one, any other character of the integer part a literal inserted
// at its place. Raises DbError for a value that is not finite.
QString FormatNumber(const QString& mask, double value);

// Date and time from text in the fixed formats ("DD.MM.YYYY", "HH:MM").
// Raise DbError when the text is no date or time.
QDate TextToDate(const QString& text);
QTime TextToTime(const QString& text);
