/*
 * Reports each script line that holds a character coded 128 or above, numbered from one, once per
 * line.
 */
#include "StructureScript.h"

QStringList CyrillicLines(const QStringList& lines)
{
    QStringList out;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        for (const QChar c : line) {
            if (c.unicode() >= 128) {
                out << u'[' + QString::number(i + 1) + QStringLiteral("] ") + line;
                break;
            }
        }
    }
    return out;
}
