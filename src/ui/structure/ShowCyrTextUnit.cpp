/*
 * Shows, read-only and without wrapping, the lines that CyrillicLines picks from a script's lines.
 */
#include "ShowCyrTextUnit.h"

#include "lang/TranslateUnit.h"
#include "structure/StructureScript.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

TShowCyrTextForm::TShowCyrTextForm(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ShowCyrTextForm"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Show Cyrillic Text"));
    resize(479, 271);
    setFont(QFont(QStringLiteral("Tahoma"), 9));
    ShowBox = new QPlainTextEdit(this);
    ShowBox->setObjectName(QStringLiteral("ShowBox"));
    ShowBox->setReadOnly(true);
    ShowBox->setLineWrapMode(QPlainTextEdit::NoWrap);
    ShowBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ShowBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ShowBox);
    PrepareWindow(this);
}

void TShowCyrTextForm::Fill(const QStringList& lines)
{
    // Clearing first makes each Fill replace the previous list rather than add to it.
    ShowBox->clear();
    for (const QString& line : CyrillicLines(lines))
        ShowBox->appendPlainText(line);
}
