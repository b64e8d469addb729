/*
 * Converts text to and from the backslash escape form, and wraps text in quotes with each inner
 * quote doubled. decode reads an escape pair in one step. encode and appendEncoded write the same
 * four escapes, so the output of either decodes back to its input.
 */
#include "Escapes.h"

namespace Escapes {

QString decode(const QString& text)
{
    const qsizetype n = text.size();
    QString out;
    out.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == '\\' && i + 1 < n) {
            const QChar next = text.at(i + 1);
            QChar decoded;
            if (next == '-')
                decoded = '\t';
            else if (next == '.')
                decoded = '\r';
            else if (next == '_')
                decoded = '\n';
            else if (next == '\\')
                decoded = '\\';
            // An unassigned QChar is null, which marks a backslash followed by any other
            // character; both characters then go out unchanged, so "\x" stays "\x".
            if (!decoded.isNull()) {
                out += decoded;
                // Skipping the pair's second character reads pairs left to right: backslash,
                // backslash, underscore gives one backslash and then "_", not a backslash and a
                // line feed.
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

QString encode(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\t': out += QLatin1String("\\-"); break;
        case '\r': out += QLatin1String("\\."); break;
        case '\n': out += QLatin1String("\\_"); break;
        case '\\': out += QLatin1String("\\\\"); break;
        default: out += c;
        }
    }
    return out;
}

void appendEncoded(QString& out, QStringView text)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const char16_t c = text[i].unicode();
        if (c == u'\t' || c == u'\r' || c == u'\n' || c == u'\\')
            break;
        ++i;
    }
    // Everything before the first special character goes in with one append; the loop below
    // handles the rest one character at a time.
    out.append(text.left(i));
    for (; i < n; ++i) {
        switch (text[i].unicode()) {
        case u'\t': out += QLatin1String("\\-"); break;
        case u'\r': out += QLatin1String("\\."); break;
        case u'\n': out += QLatin1String("\\_"); break;
        case u'\\': out += QLatin1String("\\\\"); break;
        default: out += text[i];
        }
    }
}

}

namespace Quoting {

void appendQuoted(QString& out, QStringView text, QChar quote)
{
    out += quote;
    qsizetype start = 0;
    for (qsizetype i = text.indexOf(quote); i >= 0; i = text.indexOf(quote, start)) {
        // Copies up to and including the quote that was found, then adds a second one: with quote
        // ' the text O'Brien becomes 'O''Brien'.
        out.append(text.mid(start, i - start + 1));
        out += quote;
        start = i + 1;
    }
    out.append(text.mid(start));
    out += quote;
}

QString quoted(QStringView text, QChar quote)
{
    QString out;
    out.reserve(text.size() + 2);
    appendQuoted(out, text, quote);
    return out;
}

}
