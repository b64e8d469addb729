#pragma once
#include <Qsci/qsciscintilla.h>

#include <QStringList>

class QsciLexerSQL;

// Options of Search, shared with the find dialog and Find Again.
namespace SearchOptions {
enum : int {
    FromCaret = 0x08,  // start at the caret (else at the start, or the end when backwards)
    MatchCase = 0x10,
    RegExp = 0x20,     // Perl-compatible regular expression
    WholeWords = 0x40, // the match neither starts nor ends inside a word
    Backwards = 0x80,
};
}

// What Search found: the start and length of the match in characters.
struct TSearchResult {
    bool found = false;
    int start = -1;
    int length = 0;
};

// The SQL editing control of the query, DDL and memo windows: QScintilla
// with SQL colouring. Positions and lengths are in characters from the
// start of the text, whatever the document's byte encoding; lines count
// from 0 and are given without their line end.
class TSqlEditor : public QsciScintilla {
    Q_OBJECT
public:
    explicit TSqlEditor(QWidget* parent = nullptr);
    ~TSqlEditor() override;

    QsciLexerSQL* Lexer() const { return lexer_; }

    // Lines.
    int LineCount() const;
    QString Line(int line) const;
    void SetLine(int line, const QString& text);
    void DeleteLine(int line);
    QStringList Lines() const;
    // The whole text with the given line end between lines.
    QString JoinedText(const QString& lineEnd = QStringLiteral("\r\n")) const;

    // Selection and caret.
    QString SelText() const;
    int SelStart() const;
    int SelLength() const;
    void SelectRange(int start, int end);
    int CaretPos() const;
    void SetCaretPos(int pos);

    // Look.
    int FontSize() const;
    void SetFontSize(int points);
    QFont EditorFont() const;
    void SetEditorFont(const QFont& font); // every style, the line numbers included
    bool LineNumbers() const { return lineNumbers_; }
    void SetLineNumbers(bool on);
    int RightMargin() const { return rightMargin_; }
    void SetRightMargin(int column); // 0: none
    // Whether the selection stays visible while the editor has no focus.
    bool KeepSelection() const { return keepSelection_; }
    void SetKeepSelection(bool on);

    // Finds text by the option bits of SearchOptions. Forwards, a match
    // starts at or after the start point; backwards, it ends at or before
    // it. An invalid regular expression finds nothing.
    TSearchResult Search(const QString& text, int options) const;
    // Selects what Search found.
    void SelectFound(const TSearchResult& found);

    // The properties dialog: font and colours. True when confirmed.
    bool ShowPropertiesDialog();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    int bytePos(int charPos) const;
    int charPos(int bytePos) const;
    void updateLineNumberWidth();

    QsciLexerSQL* lexer_;
    bool lineNumbers_ = false;
    int rightMargin_ = 0;
    bool keepSelection_ = false;
};
