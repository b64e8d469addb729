#pragma once
#include <QDate>
#include <QString>
#include <QTime>

// Lenient number reading: the rightmost "." or "," is the decimal point,
// the first "-" the sign, group separators and currency marks vanish.
// "1.234,56" and "1,234.56" give 1234.56, "12-" gives -12, "" and "-" give 0.
// Raises DbError for a text with letters left in it.
double ParseNumber(const QString& text);
// The same reading, as the cleaned number text ("1.234,56" -> "1234.56",
// "12-" -> "-12"), exact whatever its digits: what a numeric field stores.
QString ParseNumberText(const QString& text);

// Formats a value by a mask such as "#,##0.00": "#" an optional digit, "0" a
// required one, any other character of the integer part a literal inserted
// at its place. Raises DbError for a value that is not finite. A double is
// rounded as its shortest exact decimal text; a number text (an exact
// decimal) is rounded on its own digits.
QString FormatNumber(const QString& mask, double value);
QString FormatNumber(const QString& mask, const QString& number);

// The plain masks, "0" then "." then required places ("0") and optional
// ones ("#"), as the grids put on reals and exact decimals: their place
// counts, or false for any other mask.
bool PlainMaskPlaces(const QString& mask, int& required, int& places);
// FormatNumber of a double under a plain mask, written as Latin-1 bytes to
// out (room for PlainNumberChars); the length written, or -1 for a value
// that is not finite. The exports write every real of a table this way.
constexpr int PlainNumberChars = 400;
int FormatPlainChars(int required, int places, double value, char* out);
// The same for an exact decimal given as its plain digits ("-12.3400",
// "7"), as FormatNumber formats such a text; -1 for a text of another form
// (an exponent, a leading zero, blanks) or longer than 340 characters.
int FormatPlainDigits(int required, int places, const char* plain, qsizetype size, char* out);

// Date and time from text in the fixed formats ("DD.MM.YYYY", "HH:MM").
// Raise DbError when the text is no date or time.
QDate TextToDate(const QString& text);
QTime TextToTime(const QString& text);
