#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// Where a text is, seen as SQL: in code, inside a quoted literal or inside a
// comment. Fed one line at a time, it carries literals and block comments
// over line ends. Knows '...' (quotes doubled inside), E'...' with
// backslash escapes, "..." names, $tag$...$tag$, -- and // line comments and
// /* */ block comments (nested, as PostgreSQL nests them).
class SqlLexState {
public:
    enum Mode { Code, Single, Escaped, Double, Dollar, BlockComment };

    // Walks the line from `from`; returns where the part in code ends: the
    // line's size, or where a line comment begins (the rest is comment).
    qsizetype scan(QStringView line, qsizetype from = 0);
    Mode mode() const { return mode_; }
    // Inside a quoted literal or name, whose text must stay as it is.
    bool inLiteral() const { return mode_ != Code && mode_ != BlockComment; }
    // A literal was opened during the last scan.
    bool openedLiteral() const { return opened_; }
    void reset() { *this = SqlLexState(); }

private:
    Mode mode_ = Code;
    int depth_ = 0;   // block comment nesting
    QString tag_;     // the $tag$ of a dollar-quoted text
    bool opened_ = false;
};

// One statement of a script, as the runner sends it.
struct ScriptStatement {
    QString text;
    int firstLine = 0;     // 1-based line where it begins; 0 for an empty one
    int literalLine = 0;   // with unclosed: where the open literal begins
    bool unclosed = false; // the input ended inside a quoted literal
};

// Cuts a script into statements, line by line, as script files are run:
// - a line that reads ";;" or "GO" (any letter case), once blanks and
//   control characters are trimmed from both ends, ends a statement, also
//   an empty one;
// - every other line is trimmed the same way and added after a CR; blank
//   lines neither end a statement nor appear in it;
// - the statement left at the end of the input is trimmed and given when
//   something is left.
// A quoted literal (single quotes, double-quoted names, with doubled quotes
// inside) is data, not script: from its opening quote to its closing one
// the text is kept exactly as it stands, line ends included, and separator
// lines, trimming and the blank-line rule do not apply inside it. So a
// value that holds a line reading "GO" comes back as the same value
// instead of ending the statement. Quotes inside comments open nothing.
// An input that ends inside a literal gives its last statement marked
// unclosed.
class ScriptSplitter {
public:
    // Feeds a line without its line end; lineEnd is the line end that
    // followed it in the input. True when the line ended a statement:
    // take() it.
    bool addLine(QStringView line, QStringView lineEnd = u"\r\n");
    // The end of the input: true when a last statement is left to take().
    bool finish();
    ScriptStatement take();

    bool insideLiteral() const { return lex_.inLiteral(); }

private:
    SqlLexState lex_;
    ScriptStatement current_;
    ScriptStatement ready_;
    int lineNo_ = 0;
    int literalLine_ = 0;
};

// Blanks and control characters (codes up to 32) taken from both ends.
QStringView TrimControls(QStringView text);
// A separator line of a script: ";;" or "GO" in any letter case, once trimmed.
bool IsScriptSeparator(QStringView trimmedLine);

// Every statement of a script held in memory; a line end is CR, LF or CR LF.
QList<ScriptStatement> SplitScript(const QString& text);
