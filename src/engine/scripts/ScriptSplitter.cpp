/*
 * Cuts SQL script text into statements while keeping quoted literals whole. SqlLexState is a state
 * machine carried across lines: scan moves it through code, quotes, dollar-quoted text and nested
 * block comments. ScriptSplitter feeds each line to it and applies separator lines, blank lines
 * and trimming only where a line starts in code; addLine, or finish at the end of input, makes a
 * statement ready for take(). SplitScript drives the same splitter over a string held in memory.
 */
#include "ScriptSplitter.h"

namespace {

// A quote or '$' right after a letter, digit, '_' or '$' belongs to a word, so it is neither an E
// prefix nor the start of a dollar tag.
bool isIdentChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }

bool isTagStart(QChar c) { return c.isLetter() || c == u'_'; }
bool isTagChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// The end of a quoted run that started before `from` and is closed by `quote`
// (doubled inside): the index after the closing quote, or -1 when the line
// ends inside it.
qsizetype closingQuote(QStringView line, qsizetype from, QChar quote)
{
    const qsizetype n = line.size();
    // Steps by 2 past a doubled quote. Example: in 'a''b' scanned from 1, the quote at 2 is
    // doubled, so the search resumes at 4, finds 5 and returns 6.
    for (qsizetype k = line.indexOf(quote, from); k >= 0; k = line.indexOf(quote, k + 2)) {
        if (k + 1 < n && line.at(k + 1) == quote)
            continue; // a doubled quote is one quote of the text
        return k + 1;
    }
    return -1;
}

}

qsizetype SqlLexState::scan(QStringView line, qsizetype from)
{
    const qsizetype n = line.size();
    qsizetype i = from;
    opened_ = false;
    while (i < n) {
        switch (mode_) {
        case Code: {
            const QChar c = line.at(i);
            const QChar next = i + 1 < n ? line.at(i + 1) : QChar();
            if (c == u'\'') {
                // E'...' (PostgreSQL) takes backslash escapes: E'it\'s'.
                const bool escaped = i > 0 && (line.at(i - 1) == u'E' || line.at(i - 1) == u'e')
                                     && (i < 2 || !isIdentChar(line.at(i - 2)));
                // When the E ends a longer word, as in "somee'x'", the quote opens a plain Single
                // literal.
                mode_ = escaped ? Escaped : Single;
                opened_ = true;
                ++i;
            } else if (c == u'"') {
                mode_ = Double;
                opened_ = true;
                ++i;
            } else if ((c == u'-' && next == u'-') || (c == u'/' && next == u'/')) {
                // Returns with mode still Code, so a line comment never carries over to the next
                // line.
                return i; // the rest of the line is a comment
            } else if (c == u'/' && next == u'*') {
                mode_ = BlockComment;
                depth_ = 1;
                i += 2;
            } else if (c == u'$' && (i == 0 || !isIdentChar(line.at(i - 1)))) {
                qsizetype j = i + 1;
                if (j < n && isTagStart(line.at(j)))
                    while (j < n && isTagChar(line.at(j)))
                        ++j;
                // Examples: "$$" gives tag "$$" and "$body$" gives "$body$"; "$1" has no closing
                // '$' and stays code.
                if (j < n && line.at(j) == u'$') {
                    tag_ = line.mid(i, j - i + 1).toString();
                    mode_ = Dollar;
                    opened_ = true;
                    i = j + 1;
                } else {
                    ++i;
                }
            } else {
                ++i;
            }
            break;
        }
        case Single:
        case Double: {
            const qsizetype end = closingQuote(line, i, mode_ == Single ? u'\'' : u'"');
            if (end < 0)
                return n;
            mode_ = Code;
            i = end;
            break;
        }
        case Escaped: {
            const QChar c = line.at(i);
            if (c == u'\\') {
                // A backslash as the last character pushes i past n, which only ends the loop; the
                // escape does not carry to the next line.
                i += 2; // past the escaped character (or the line end)
            } else if (c == u'\'') {
                if (i + 1 < n && line.at(i + 1) == u'\'') {
                    i += 2;
                } else {
                    mode_ = Code;
                    ++i;
                }
            } else {
                ++i;
            }
            break;
        }
        case Dollar: {
            const qsizetype end = line.indexOf(tag_, i);
            if (end < 0)
                return n;
            mode_ = Code;
            i = end + tag_.size();
            tag_.clear();
            break;
        }
        case BlockComment: {
            const QChar c = line.at(i);
            const QChar next = i + 1 < n ? line.at(i + 1) : QChar();
            if (c == u'/' && next == u'*') {
                ++depth_;
                i += 2;
            } else if (c == u'*' && next == u'/') {
                if (--depth_ == 0)
                    mode_ = Code;
                i += 2;
            } else {
                ++i;
            }
            break;
        }
        }
    }
    return n;
}

QStringView TrimControls(QStringView text)
{
    qsizetype b = 0, e = text.size();
    while (b < e && text.at(b).unicode() <= 32)
        ++b;
    while (e > b && text.at(e - 1).unicode() <= 32)
        --e;
    return text.mid(b, e - b);
}

bool IsScriptSeparator(QStringView trimmedLine)
{
    return trimmedLine == u";;" || trimmedLine.compare(u"GO", Qt::CaseInsensitive) == 0;
}

bool ScriptSplitter::addLine(QStringView line, QStringView lineEnd)
{
    ++lineNo_;
    // A line that begins inside an earlier line's literal is taken whole: no trimming, no
    // separator or blank check, and no CR before it.
    const bool continuing = lex_.inLiteral();
    qsizetype start = 0;
    if (!continuing) {
        const QStringView trimmed = TrimControls(line);
        if (trimmed.isEmpty())
            return false;
        if (IsScriptSeparator(trimmed)) {
            ready_ = std::move(current_);
            current_ = ScriptStatement();
            // A comment left open does not run on into the next statement.
            lex_.reset();
            return true;
        }
        start = trimmed.data() - line.data();
        current_.text += u'\r';
        if (current_.firstLine == 0)
            current_.firstLine = lineNo_;
    }
    lex_.scan(line, start);
    // A literal opened and closed on this line leaves literalLine_ alone; it moves only for a
    // literal still open at the line end that began on a fresh line or during this scan.
    if (lex_.inLiteral()) {
        // Where the open literal began, for the message if it never closes.
        if (!continuing || lex_.openedLiteral())
            literalLine_ = lineNo_;
        current_.text += line.mid(start);
        current_.text += lineEnd;
    } else {
        qsizetype end = line.size();
        while (end > start && line.at(end - 1).unicode() <= 32)
            --end;
        current_.text += line.mid(start, end - start);
    }
    return false;
}

bool ScriptSplitter::finish()
{
    // The statement is given untrimmed and marked unclosed, so the runner reports it instead of
    // sending it.
    if (lex_.inLiteral()) {
        ready_ = std::move(current_);
        ready_.unclosed = true;
        ready_.literalLine = literalLine_;
    } else {
        const QStringView rest = TrimControls(current_.text);
        if (rest.isEmpty()) {
            current_ = ScriptStatement();
            return false;
        }
        ready_.text = rest.toString();
        ready_.firstLine = current_.firstLine;
        ready_.unclosed = false;
    }
    current_ = ScriptStatement();
    lex_.reset();
    return true;
}

ScriptStatement ScriptSplitter::take()
{
    ScriptStatement s = std::move(ready_);
    ready_ = ScriptStatement();
    return s;
}

QList<ScriptStatement> SplitScript(const QString& text)
{
    QList<ScriptStatement> out;
    ScriptSplitter splitter;
    const QStringView all(text);
    qsizetype start = 0;
    const qsizetype n = all.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = all.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        // Example: "a\r\nGO\nb" feeds "a" with end "\r\n", then "GO", which returns the statement
        // "\ra", then "b" with no end, which finish returns as "b".
        const qsizetype endLength = c == u'\r' && i + 1 < n && all.at(i + 1) == u'\n' ? 2 : 1;
        if (splitter.addLine(all.mid(start, i - start), all.mid(i, endLength)))
            out << splitter.take();
        i += endLength - 1;
        start = i + 1;
    }
    // A last line with no line end is fed with an empty end; a text that ends in a line end feeds
    // no extra line.
    if (start < n && splitter.addLine(all.mid(start), QStringView()))
        out << splitter.take();
    if (splitter.finish())
        out << splitter.take();
    return out;
}
