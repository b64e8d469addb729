#pragma once
#include <QString>
#include <QStringList>

// The database definition file (.ddf): one line per object, three fields
// separated by one TAB: the object word (Function, View or Trigger), the
// object's name and its full definition. Every field is written with the
// file escapes (tab, CR, LF and backslash), so no field holds a TAB or a
// line break. There is no header and no footer.
namespace Ddf {
// The object words, in the order their lines stand in a file.
inline const char* const kFunction = "Function";
inline const char* const kView = "View";
inline const char* const kTrigger = "Trigger";

// Splits a line at its TAB characters. A TAB that directly follows a
// backslash belongs to the field (the backslash goes, the TAB stays), as
// older writers left it; a backslash that is the second half of an escaped
// backslash ("\\") does not count, so a field ending in a backslash still
// ends at its TAB.
QStringList SplitLine(const QString& line);

// One line of a file, as the structure export writes it.
QString JoinLine(const QString& object, const QString& name, const QString& definition);

// A line read from a file: usable when it gives exactly three fields.
struct Line {
    QString object;
    QString name;
    QString definition; // unescaped
};
bool ParseLine(const QString& line, Line& out);
}
