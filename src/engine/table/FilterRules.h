#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>

class Dataset;
class Field;

// The rules of the filter box and of the histories that work like it.

// Puts text at the top of a history list, newest first. An entry equal to
// it without regard to case is removed first, so the list holds each
// expression once, in the letter case it was last used in.
void MoveToFront(QStringList& list, const QString& text);

// The condition a filter by the selected field adds: name=value for
// numeric fields, name='value' (inner quotes doubled) for the others.
// The name is quoted where the server needs it (blanks); a NULL value
// gives "name IS NULL", and dates and times are written the way SQL reads
// them ('2024-03-15'), not as the grid shows them.
QString FilterTerm(const Field& field, const QString& quotedName);
// The same from a value, for grids whose rows are buffered apart from the
// dataset's current row.
QString FilterTerm(const Field& field, const QString& quotedName, const QVariant& value);

// The filter box text after a filter by field: the term is appended,
// after " AND " when the box was not empty, unless the box text already
// contains it.
QString AppendFilterTerm(const QString& boxText, const QString& term);
