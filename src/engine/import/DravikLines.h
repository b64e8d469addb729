#pragma once
#include <QString>
#include <QStringList>

// How the lines of a Dravik script read: comments, table moves ("++Table")
// and SQL statements gathered to a line that ends with ";;".

enum class DravikLineKind { Comment, Blank, Move, Statement };

// Decided after leading blanks and control characters are removed.
DravikLineKind ClassifyDravikLine(const QString& line);
// The table of a "++" line: the rest of the line (at most 255 characters)
// trimmed, then at most two trailing ";" removed. "++ Orders ;;" names
// "Orders " (the blank before the semicolons stays).
QString DravikTableName(const QString& line);

// The statement that begins at line `first` (a Statement line): the lines
// up to one that ends with ";;" outside a quoted literal, or to the last
// line, joined by CR LF, without the leading blanks of the first and the
// closing semicolons. `last` gets the index of its last line.
QString DravikStatement(const QStringList& lines, int first, int& last);
