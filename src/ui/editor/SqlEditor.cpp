/*
 * Wraps QScintilla as the application's SQL editor. It counts positions in QString characters
 * while Scintilla works in UTF-8 bytes, so bytePos and charPos convert at every caret, selection
 * and search call. It offers line access, font and colour settings kept in its own SQL lexer, a
 * line number margin that grows with the line count, a right-margin edge, selection hiding on
 * focus loss, and a plain or regular-expression Search whose result SelectFound selects.
 */
#include "SqlEditor.h"

#include "EditorPropertiesDlg.h"

#include <Qsci/qscilexersql.h>

#include <QFocusEvent>
#include <QFontMetrics>
#include <QRegularExpression>

namespace {

using ulong_t = unsigned long;

// Letters, digits and underscore make up a word.
bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// True when the match touches no word character on either side: "id" at 5 in "user_id" follows '_'
// and so fails.
bool wholeWordAt(const QString& text, qsizetype start, qsizetype length)
{
    if (start > 0 && isWordChar(text.at(start - 1)))
        return false;
    const qsizetype end = start + length;
    return end >= text.size() || !isWordChar(text.at(end));
}

}

// UTF-8 text with CR LF line ends; the TypeWriter hint picks a monospaced family when Courier New
// is missing.
TSqlEditor::TSqlEditor(QWidget* parent) : QsciScintilla(parent), lexer_(new QsciLexerSQL(this))
{
    setUtf8(true);
    setEolMode(EolWindows);
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSize(10);
    lexer_->setDefaultFont(font);
    setLexer(lexer_);
    SetEditorFont(font);
    setAutoIndent(true);
    setTabWidth(4);
    setFrameShape(QFrame::NoFrame);
    // The line number margin widens as the line count gains digits.
    connect(this, &QsciScintilla::linesChanged, this, &TSqlEditor::updateLineNumberWidth);
}

TSqlEditor::~TSqlEditor() = default;

// ------------------------------------------------------------ positions

// Scintilla counts bytes of its UTF-8 text; the editor's users count
// characters as QString does (UTF-16 code units).
int TSqlEditor::bytePos(int pos) const
{
    if (pos <= 0)
        return 0;
    const long end = SendScintilla(SCI_GETTEXTLENGTH);
    const long byte = SendScintilla(SCI_POSITIONRELATIVECODEUNITS, ulong_t(0), long(pos));
    // Scintilla returns 0 for a position past the end of the text, so such a pos maps to the text
    // length; a real 0 was handled above.
    return byte == 0 ? int(end) : int(byte);
}

int TSqlEditor::charPos(int byte) const
{
    // Counts UTF-16 units from the start up to the byte: in "ä=1", byte 2 is character 1; negative
    // bytes count as 0.
    return int(SendScintilla(SCI_COUNTCODEUNITS, ulong_t(0), long(qMax(0, byte))));
}

// ------------------------------------------------------------------ lines

int TSqlEditor::LineCount() const { return lines(); }

QString TSqlEditor::Line(int line) const
{
    // Out-of-range lines read as empty.
    if (line < 0 || line >= lines())
        return {};
    QString t = text(line);
    // Strips the line's CR LF (or lone CR or LF), so lines read the same whatever line end they
    // carry.
    while (t.endsWith(u'\n') || t.endsWith(u'\r'))
        t.chop(1);
    return t;
}

void TSqlEditor::SetLine(int line, const QString& value)
{
    if (line < 0 || line >= lines())
        return;
    // The range stops before the line end, so the line break stays and the line count is
    // unchanged.
    const long start = SendScintilla(SCI_POSITIONFROMLINE, ulong_t(line));
    const long end = SendScintilla(SCI_GETLINEENDPOSITION, ulong_t(line));
    const QByteArray bytes = value.toUtf8();
    SendScintilla(SCI_SETTARGETRANGE, ulong_t(start), end);
    SendScintilla(SCI_REPLACETARGET, ulong_t(bytes.size()), bytes.constData());
}

void TSqlEditor::DeleteLine(int line)
{
    const int count = lines();
    if (line < 0 || line >= count)
        return;
    long start = SendScintilla(SCI_POSITIONFROMLINE, ulong_t(line));
    // A line that is not the last goes with its own line break.
    long end = line + 1 < count ? SendScintilla(SCI_POSITIONFROMLINE, ulong_t(line + 1))
                                : SendScintilla(SCI_GETLINEENDPOSITION, ulong_t(line));
    if (line + 1 >= count && line > 0) // the last line takes the line end before it along
        start = SendScintilla(SCI_GETLINEENDPOSITION, ulong_t(line - 1));
    SendScintilla(SCI_DELETERANGE, ulong_t(start), end - start);
}

QStringList TSqlEditor::Lines() const
{
    QStringList out;
    for (int i = 0; i < lines(); ++i)
        out << Line(i);
    return out;
}

// Line ends are rewritten to lineEnd; a text ending in a line break gives an empty last line, so
// the joined text ends in lineEnd too.
QString TSqlEditor::JoinedText(const QString& lineEnd) const { return Lines().join(lineEnd); }

// ----------------------------------------------------- selection, caret

QString TSqlEditor::SelText() const { return selectedText(); }

int TSqlEditor::SelStart() const { return charPos(int(SendScintilla(SCI_GETSELECTIONSTART))); }

int TSqlEditor::SelLength() const
{
    // Both ends are converted before subtracting, so the length counts characters, not bytes.
    return charPos(int(SendScintilla(SCI_GETSELECTIONEND))) - SelStart();
}

void TSqlEditor::SelectRange(int start, int end)
{
    SendScintilla(SCI_SETSEL, ulong_t(bytePos(start)), long(bytePos(end)));
}

int TSqlEditor::CaretPos() const { return charPos(int(SendScintilla(SCI_GETCURRENTPOS))); }

void TSqlEditor::SetCaretPos(int pos) { SendScintilla(SCI_GOTOPOS, ulong_t(bytePos(pos))); }

// -------------------------------------------------------------------- look

int TSqlEditor::FontSize() const { return lexer_->font(QsciLexerSQL::Default).pointSize(); }

void TSqlEditor::SetFontSize(int points)
{
    // Zero or negative sizes are ignored.
    if (points <= 0)
        return;
    QFont f = EditorFont();
    f.setPointSize(points);
    SetEditorFont(f);
}

QFont TSqlEditor::EditorFont() const { return lexer_->font(QsciLexerSQL::Default); }

void TSqlEditor::SetEditorFont(const QFont& font)
{
    lexer_->setDefaultFont(font);
    // Each style keeps its weight and slant (keywords bold, comments
    // italic); family and size are the editor's.
    for (int style = 0; style < 32; ++style) {
        if (lexer_->description(style).isEmpty())
            continue;
        QFont f = font;
        const QFont own = lexer_->font(style);
        f.setBold(own.bold());
        f.setItalic(own.italic());
        lexer_->setFont(f, style);
    }
    // The margins follow the text font, and the number margin is resized for it.
    setMarginsFont(font);
    updateLineNumberWidth();
}

void TSqlEditor::SetLineNumbers(bool on)
{
    lineNumbers_ = on;
    setMarginLineNumbers(0, on);
    updateLineNumberWidth();
}

void TSqlEditor::updateLineNumberWidth()
{
    if (!lineNumbers_) {
        setMarginWidth(0, 0);
        return;
    }
    // One more digit than the line count needs, and at least four: 50 lines gives "9999", 12345
    // lines gives "999999"; six pixels of padding follow.
    const QString digits = QString(qMax(3, int(QString::number(lines()).size())) + 1, u'9');
    setMarginWidth(0, QFontMetrics(EditorFont()).horizontalAdvance(digits) + 6);
}

void TSqlEditor::SetRightMargin(int column)
{
    // Negative columns count as 0, which removes the edge line.
    rightMargin_ = qMax(0, column);
    if (rightMargin_ == 0) {
        setEdgeMode(EdgeNone);
        return;
    }
    setEdgeMode(EdgeLine);
    setEdgeColumn(rightMargin_);
    setEdgeColor(QColor(0xC0, 0xC0, 0xC0));
}

void TSqlEditor::SetKeepSelection(bool on)
{
    keepSelection_ = on;
    // When unfocused, the setting takes effect now; otherwise the next focus change applies it.
    if (!hasFocus())
        SendScintilla(SCI_HIDESELECTION, ulong_t(on ? 0 : 1));
}

void TSqlEditor::focusInEvent(QFocusEvent* event)
{
    // A focused editor always shows its selection.
    SendScintilla(SCI_HIDESELECTION, ulong_t(0));
    QsciScintilla::focusInEvent(event);
}

void TSqlEditor::focusOutEvent(QFocusEvent* event)
{
    if (!keepSelection_)
        SendScintilla(SCI_HIDESELECTION, ulong_t(1));
    QsciScintilla::focusOutEvent(event);
}

// ------------------------------------------------------------------ search

TSearchResult TSqlEditor::Search(const QString& what, int options) const
{
    TSearchResult result;
    if (what.isEmpty())
        return result;
    // Offsets are QString characters of the whole text, matching CaretPos.
    const QString all = text();
    const bool backwards = options & SearchOptions::Backwards;
    const bool wholeWords = options & SearchOptions::WholeWords;
    const Qt::CaseSensitivity cs = (options & SearchOptions::MatchCase) ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // Without FromCaret the search starts at the end of the text going backwards, otherwise at its
    // start.
    const qsizetype from = (options & SearchOptions::FromCaret) ? CaretPos() : (backwards ? all.size() : 0);

    auto found = [&](qsizetype start, qsizetype length) {
        result.found = true;
        result.start = int(start);
        result.length = int(length);
        // Returns a copy of result, so each branch can return it directly.
        return result;
    };

    if (options & SearchOptions::RegExp) {
        QRegularExpression::PatternOptions po = QRegularExpression::MultilineOption;
        if (cs == Qt::CaseInsensitive)
            po |= QRegularExpression::CaseInsensitiveOption;
        // Wrapping in a non-capturing group keeps an alternation such as "a|b" inside the word
        // bounds.
        const QRegularExpression re(wholeWords ? QStringLiteral("\\b(?:%1)\\b").arg(what) : what, po);
        // An invalid pattern finds nothing.
        if (!re.isValid())
            return result;
        if (!backwards) {
            // An empty match finds nothing to select; the search goes on.
            for (auto it = re.globalMatch(all, from); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                if (m.capturedLength() > 0)
                    return found(m.capturedStart(), m.capturedLength());
            }
            return result;
        }
        QRegularExpressionMatch last;
        // Backwards, every match from the start is walked and the last non-empty one that ends at
        // or before the start point is kept.
        for (auto it = re.globalMatch(all); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            if (m.capturedEnd() > from)
                break;
            if (m.capturedLength() > 0)
                last = m;
        }
        if (last.hasMatch())
            return found(last.capturedStart(), last.capturedLength());
        return result;
    }

    const qsizetype len = what.size();
    if (!backwards) {
        // The next try starts one character on, so overlapping matches are found: "aa" in "aaa"
        // may match at 0 and at 1.
        for (qsizetype at = all.indexOf(what, from, cs); at >= 0; at = all.indexOf(what, at + 1, cs))
            if (!wholeWords || wholeWordAt(all, at, len))
                return found(at, len);
        return result;
    }
    // A match must end at or before from, so it can start no later than from - len: from 10 with
    // "abc" starts at 7.
    if (from - len < 0)
        return result;
    for (qsizetype at = all.lastIndexOf(what, from - len, cs); at >= 0;
         at = at > 0 ? all.lastIndexOf(what, at - 1, cs) : -1)
        if (!wholeWords || wholeWordAt(all, at, len))
            return found(at, len);
    return result;
}

void TSqlEditor::SelectFound(const TSearchResult& found)
{
    // A failed search leaves the selection and view alone.
    if (found.found) {
        SelectRange(found.start, found.start + found.length);
        ensureCursorVisible();
    }
}

bool TSqlEditor::ShowPropertiesDialog()
{
    TEditorPropertiesDlg dialog(this, this);
    // The dialog's accept applies its choices, so true means the editor has changed.
    return dialog.exec() == QDialog::Accepted;
}
