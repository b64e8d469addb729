#include "Escapes.h"

namespace Escapes {

namespace {
bool needsEscape(char16_t c) { return c == u'\t' || c == u'\r' || c == u'\n' || c == u'\\'; }
}

void appendEscaped(QString& out, QStringView text)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && !needsEscape(text[i].unicode()))
        ++i;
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
}

QString escape(QStringView text)
{
    QString out;
    out.reserve(text.size());
    appendEscaped(out, text);
    return out;
}

}
