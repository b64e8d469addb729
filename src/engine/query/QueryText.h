#pragma once
#include <QString>
#include <QStringList>

// What the query window does to its editor text before running it. The
// text is one statement, whatever it holds: it is never cut into pieces.

// Blank and control characters (code 32 and below), as the clean-up trims
// them: tabs, line ends and form feeds included.
bool IsTrimChar(QChar c);
// A line that holds nothing but such characters.
bool IsBlankLine(const QString& line);

// The clean-up before a run: leading blank lines go, then the leading blanks
// of the first line that is left. Both take characters from the front of
// the text only, so the result is how many characters to remove there.
// A text of blank lines only is removed whole.
int LeadingBlankLength(const QString& text);
QString CleanUpQueryText(const QString& text);

// The text as the query history keeps it: the editor's lines joined by
// CR LF, whichever line ends (CR, LF or CR LF) the text had.
QString HistoryText(const QString& text);

// Whether the statement is opened as a result set: its first line begins
// with "SELECT" in any letter case.
bool IsSelectStatement(const QString& firstLine);

// The window caption after a run.
QString QueryCaption(const QString& databaseName, const QString& firstLine);
