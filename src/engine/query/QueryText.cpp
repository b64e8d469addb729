#include "QueryText.h"

bool IsTrimChar(QChar c) { return c.unicode() <= 0x20; }

bool IsBlankLine(const QString& line)
{
    for (QChar c : line)
        if (!IsTrimChar(c))
            return false;
    return true;
}

int LeadingBlankLength(const QString& text)
{
    // Whole blank lines and then the blanks that begin the first line with
    // text: line ends are characters of this kind too, so this is exactly
    // the run of them at the front.
    int n = 0;
    while (n < text.size() && IsTrimChar(text.at(n)))
        ++n;
    return n;
}

QString CleanUpQueryText(const QString& text) { return text.mid(LeadingBlankLength(text)); }

QString HistoryText(const QString& text)
{
    QString out;
    out.reserve(text.size() + text.size() / 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r' || c == u'\n') {
            out += QStringLiteral("\r\n");
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
        } else {
            out += c;
        }
    }
    return out;
}

bool IsSelectStatement(const QString& firstLine)
{
    return firstLine.left(6).toUpper() == QLatin1String("SELECT");
}

QString QueryCaption(const QString& databaseName, const QString& firstLine)
{
    return databaseName + QStringLiteral(" Query:  ") + firstLine;
}
