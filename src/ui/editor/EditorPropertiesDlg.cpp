/*
 * The editor properties dialog edits a copy of the editor's font and six colour groups. OK writes
 * them back through Apply. The constructor reads the current font and colours from the editor's
 * SQL lexer, builds a form row with a button for each, and keeps the buttons in the ColourItem
 * entries. SetChosenFont and SetColour change only the dialog's copies and its button captions.
 * Apply pushes the font and colours into the lexer and the editor, and accept calls it before
 * closing.
 */
#include "EditorPropertiesDlg.h"

#include "SqlEditor.h"

#include "lang/TranslateUnit.h"

#include <Qsci/qscilexersql.h>

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// The font starts as the editor's current font, so Cancel without changes leaves nothing to undo.
TEditorPropertiesDlg::TEditorPropertiesDlg(TSqlEditor* editor, QWidget* parent)
    : QDialog(parent), editor_(editor), font_(editor->EditorFont())
{
    setObjectName(QStringLiteral("EditorPropertiesDlg"));
    setWindowTitle(QStringLiteral("Editor Properties"));

    QsciLexerSQL* lexer = editor->Lexer();
    // Each group starts from the lexer's colour for its first style; the background has no styles
    // and takes the Default style's paper.
    colours_ = {
        {QStringLiteral("Background"), {}, lexer->paper(QsciLexerSQL::Default)},
        {QStringLiteral("Text"), {QsciLexerSQL::Default, QsciLexerSQL::Identifier, QsciLexerSQL::Operator},
         lexer->color(QsciLexerSQL::Default)},
        {QStringLiteral("Keywords"), {QsciLexerSQL::Keyword, QsciLexerSQL::KeywordSet5, QsciLexerSQL::KeywordSet6},
         lexer->color(QsciLexerSQL::Keyword)},
        {QStringLiteral("Comments"), {QsciLexerSQL::Comment, QsciLexerSQL::CommentLine, QsciLexerSQL::CommentDoc},
         lexer->color(QsciLexerSQL::Comment)},
        {QStringLiteral("Strings"), {QsciLexerSQL::SingleQuotedString, QsciLexerSQL::DoubleQuotedString},
         lexer->color(QsciLexerSQL::SingleQuotedString)},
        {QStringLiteral("Numbers"), {QsciLexerSQL::Number}, lexer->color(QsciLexerSQL::Number)},
    };

    auto* form = new QFormLayout;
    btFont = new QPushButton(this);
    btFont->setObjectName(QStringLiteral("btFont"));
    auto* lbFont = new QLabel(QStringLiteral("&Font"), this);
    lbFont->setObjectName(QStringLiteral("lbFont"));
    lbFont->setBuddy(btFont);
    form->addRow(lbFont, btFont);
    connect(btFont, &QPushButton::clicked, this, [this] {
        bool ok = false;
        const QFont f = QFontDialog::getFont(&ok, font_, this);
        if (ok)
            SetChosenFont(f);
    });
    SetChosenFont(font_);

    for (int i = 0; i < colours_.size(); ++i) {
        ColourItem& item = colours_[i];
        item.button = new QPushButton(this);
        // Buttons and labels are named by index (btColour0 to btColour5) in the order of colours_.
        item.button->setObjectName(QStringLiteral("btColour") + QString::number(i));
        auto* label = new QLabel(item.caption, this);
        label->setObjectName(QStringLiteral("lbColour") + QString::number(i));
        label->setBuddy(item.button);
        form->addRow(label, item.button);
        showColour(item);
        // The colour box is titled with the label as translated.
        connect(item.button, &QPushButton::clicked, this, [this, i, label] {
            const QColor c = QColorDialog::getColor(colours_[i].colour, this, label->text().remove(u'&'));
            // An invalid colour means the colour box was cancelled; the old colour stays.
            if (c.isValid())
                SetColour(i, c);
        });
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btOk"));
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btCancel"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    PrepareWindow(this);
}

void TEditorPropertiesDlg::SetChosenFont(const QFont& font)
{
    font_ = font;
    // For example "Courier New, 10".
    btFont->setText(QStringLiteral("%1, %2").arg(font.family()).arg(font.pointSize()));
}

void TEditorPropertiesDlg::SetColour(int item, const QColor& colour)
{
    // Out-of-range indexes and invalid colours are ignored.
    if (item < 0 || item >= colours_.size() || !colour.isValid())
        return;
    colours_[item].colour = colour;
    showColour(colours_[item]);
}

void TEditorPropertiesDlg::showColour(const ColourItem& item)
{
    item.button->setText(item.colour.name());
    // The caption is the colour's hex name, shown on that colour; dark colours get white text,
    // e.g. navy #000080 has lightness 64 and so is written in white.
    item.button->setStyleSheet(QStringLiteral("background-color: %1; color: %2")
                                   .arg(item.colour.name(),
                                        item.colour.lightness() < 128 ? QStringLiteral("white") : QStringLiteral("black")));
}

void TEditorPropertiesDlg::Apply()
{
    QsciLexerSQL* lexer = editor_->Lexer();
    for (const ColourItem& item : colours_) {
        // An empty style list marks the background item, which changes the paper of the lexer as a
        // whole.
        if (item.styles.isEmpty()) {
            lexer->setDefaultPaper(item.colour);
            lexer->setPaper(item.colour); // every style
        } else {
            // The colour goes to each style of the group, e.g. Keyword, KeywordSet5 and
            // KeywordSet6 for "Keywords".
            for (int style : item.styles)
                lexer->setColor(item.colour, style);
        }
    }
    // The font goes last through SetEditorFont, which keeps each style's bold and italic and
    // resizes the line number margin.
    editor_->SetEditorFont(font_);
}

void TEditorPropertiesDlg::accept()
{
    // Applied before closing, so when exec returns Accepted the editor already shows the choices.
    Apply();
    QDialog::accept();
}
