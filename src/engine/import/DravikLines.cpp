/*
 * Sorts the lines of a Dravik script into kinds, reads the table name of a "++" line and gathers a
 * statement over several lines. Each gathered line is fed to an SQL lexer, so ";;" inside a quoted
 * literal does not end the statement.
 */
#include "DravikLines.h"

#include "scripts/ScriptSplitter.h"

namespace {

QString withoutLeadingBlanks(const QString& line)
{
    qsizetype i = 0;
    // Every code unit up to 32 counts as blank, so spaces, tabs and all control characters are
    // skipped.
    while (i < line.size() && line.at(i).unicode() <= 32)
        ++i;
    return line.mid(i);
}

QString withoutTrailingSemicolons(QString text)
{
    // Only two semicolons go: "x;;;" keeps one, "x;;" keeps none.
    for (int k = 0; k < 2 && text.endsWith(QLatin1Char(';')); ++k)
        text.chop(1);
    return text;
}

}

DravikLineKind ClassifyDravikLine(const QString& line)
{
    const QString text = withoutLeadingBlanks(line);
    if (text.startsWith(QLatin1String("//")))
        return DravikLineKind::Comment;
    if (text.trimmed().isEmpty())
        return DravikLineKind::Blank;
    if (text.startsWith(QLatin1String("++")))
        return DravikLineKind::Move;
    return DravikLineKind::Statement;
}

QString DravikTableName(const QString& line)
{
    return withoutTrailingSemicolons(withoutLeadingBlanks(line).mid(2, 255).trimmed());
}

QString DravikStatement(const QStringList& lines, int first, int& last)
{
    // Lines are gathered until one ends with ";;" outside a quoted literal:
    // a literal's own lines are data, not script.
    const int count = int(lines.size());
    int i = first;
    QString text = withoutLeadingBlanks(lines.at(i));
    SqlLexState lex;
    lex.scan(text);
    // The loop also stops at the last line of the script, so a statement without a closing ";;"
    // takes every line to the end.
    while (!(text.endsWith(QLatin1String(";;")) && !lex.inLiteral()) && i + 1 < count) {
        ++i;
        text += QStringLiteral("\r\n") + lines.at(i);
        lex.scan(lines.at(i));
    }
    last = i;
    return withoutTrailingSemicolons(text);
}
