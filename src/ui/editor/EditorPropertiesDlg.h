#pragma once
#include <QColor>
#include <QDialog>
#include <QFont>
#include <QList>

class QPushButton;
class TSqlEditor;

// The editor control's own properties dialog: the font and the colours of
// the background and of the kinds of SQL text. OK applies them to the
// editor; Cancel leaves it as it was.
class TEditorPropertiesDlg : public QDialog {
    Q_OBJECT
public:
    explicit TEditorPropertiesDlg(TSqlEditor* editor, QWidget* parent = nullptr);

    // One colour the dialog edits: the background, or the text of a group
    // of lexer styles.
    struct ColourItem {
        QString caption;
        QList<int> styles; // empty: the background
        QColor colour;
        QPushButton* button = nullptr;
    };

    QFont ChosenFont() const { return font_; }
    void SetChosenFont(const QFont& font);
    const QList<ColourItem>& Colours() const { return colours_; }
    void SetColour(int item, const QColor& colour);

    QPushButton* btFont;

    // Puts the chosen font and colours into the editor.
    void Apply();
    // OK: applies, then closes.
    void accept() override;

private:
    void showColour(const ColourItem& item);
    TSqlEditor* editor_;
    QFont font_;
    QList<ColourItem> colours_;
};
