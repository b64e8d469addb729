/*
 * Reads and writes the TAB-separated lines of a definition file. JoinLine encodes each of the
 * three fields with the file escapes and joins them with TABs. ParseLine splits a line with
 * SplitLine and decodes each field, and it rejects any line that does not give exactly three.
 * SplitLine leaves escape sequences in place for decode to handle, apart from a backslash-TAB
 * pair.
 */
#include "DdfFile.h"

#include "text/Escapes.h"

namespace Ddf {

QStringList SplitLine(const QString& line)
{
    QStringList fields;
    QString field;
    const qsizetype n = line.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = line.at(i);
        if (c == u'\\' && i + 1 < n) {
            const QChar next = line.at(i + 1);
            if (next == u'\\') {
                field += c;
                field += next;
                ++i;
                continue;
            }
            if (next == u'\t') {
                field += next;
                ++i;
                continue;
            }
        }
        if (c == u'\t') {
            fields << field;
            field.clear();
            continue;
        }
        field += c;
    }
    // The last field is pushed after the loop. A line with no TAB therefore gives one field, and a
    // trailing TAB gives an empty last field: "a<TAB>b<TAB>" yields a, b and "".
    fields << field;
    return fields;
}

QString JoinLine(const QString& object, const QString& name, const QString& definition)
{
    QString line;
    Escapes::appendEncoded(line, object);
    line += u'\t';
    Escapes::appendEncoded(line, name);
    line += u'\t';
    Escapes::appendEncoded(line, definition);
    return line;
}

bool ParseLine(const QString& line, Line& out)
{
    const QStringList fields = SplitLine(line);
    // The count is checked on the raw fields before decoding, since a decoded field may hold a
    // TAB.
    if (fields.size() != 3)
        return false;
    out.object = Escapes::decode(fields.at(0));
    out.name = Escapes::decode(fields.at(1));
    out.definition = Escapes::decode(fields.at(2));
    return true;
}

}
