#include "Escapes.h"

namespace Escapes {

QString escape(QStringView text)
{
    // Most values hold none of the four characters: hand them back untouched.
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const char16_t c = text[i].unicode();
        if (c == u'\t' || c == u'\r' || c == u'\n' || c == u'\\')
            break;
        ++i;
    }
    if (i == n)
        return text.toString();

    QString out;
    out.reserve(n + 8);
    out.append(text.left(i));
    for (; i < n; ++i) {
        const QChar c = text[i];
        switch (c.unicode()) {
        case u'\t': out.append(QLatin1String("\\-")); break;
        case u'\r': out.append(QLatin1String("\\.")); break;
        case u'\n': out.append(QLatin1String("\\_")); break;
        case u'\\': out.append(QLatin1String("\\\\")); break;
        default: out.append(c); break;
        }
    }
    return out;
}

}
