#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>
#include <optional>

// How a text import reads the lines and values of its file: the directive
// and header lines, the "name: value" lines of the group layout, and the
// values of number, date and time fields as the files write them. None of
// these needs a database: the import applies them line by line.

// A directive line "[table;procedure;$USE FIRST]": the items between the
// brackets, split at ";" (a backslash before a ";" keeps it in the item);
// empty when the line is no directive.
QStringList DirectiveItems(const QString& trimmedLine);

// Header names made unique: a repeated or empty name (the last column's
// excepted) gets a number; an empty one becomes "F" and its column number.
QStringList UniqueHeaderNames(const QStringList& names);

namespace TextValues {
// A line of the group layout: the name before the first ":" and the value
// after it, both trimmed. False for a line without ":" or without a value.
bool splitGroupLine(const QString& line, QString& name, QString& value);

// An integer from a number text, rounded half away from zero on the digits
// themselves (a double would lose the last digits of a big key); none when
// the text is no number or the integer does not fit 64 bits.
std::optional<qlonglong> integerOf(const QString& text);
// The everyday forms read straight from the characters, none for any other
// text (which the readers above and below take the long way) and for a
// number or date in such a form that does not fit or exist: "-123"; "-12.5"
// (a sign, digits, at most one point); "2024-02-29" and "29.02.2024".
std::optional<qlonglong> plainIntegerOf(QStringView text);
std::optional<double> plainDoubleOf(QStringView text);
std::optional<QDate> plainDateOf(QStringView text);
std::optional<double> doubleOf(const QString& text);
// Dates as the files write them: day first, "." "," "/" or "-" between
// the parts, trailing non-digits ignored; a year written first (four
// digits) reads year, month, day.
std::optional<QDate> dateOf(const QString& text);
std::optional<QTime> timeOf(const QString& text);
// A date, then a blank or "T" and a time; a date alone is its midnight.
std::optional<QDateTime> dateTimeOf(const QString& text);
}
