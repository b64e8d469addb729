/*
 * Shows one value the import could not match and offers the valid values in an editable list. Each
 * button ends the modal dialog with its own Result code. SetData fills the list and preselects the
 * closest entry, and Choice reads what the user picked or typed. Escape is mapped to the same
 * result as skipping the line.
 */
#include "ImportErrUnit1.h"

#include "lang/TranslateUnit.h"
#include "session/ZelUtil.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

TImportErrForm1::TImportErrForm1(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ImportErrForm1"));
    setWindowTitle(QStringLiteral("Невалидни данни"));
    setModal(true);

    lbDataLbl = new QLabel(QStringLiteral("Неразпознати данни:"), this);
    lbDataLbl->setObjectName(QStringLiteral("lbDataLbl"));
    lbData = new QLabel(this);
    lbData->setObjectName(QStringLiteral("lbData"));
    // The value can be selected and copied but not edited. Plain-text format stops markup in the
    // data from being rendered.
    lbData->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lbData->setTextFormat(Qt::PlainText);
    lbListBox = new QLabel(QStringLiteral("Изберете от списък:"), this);
    lbListBox->setObjectName(QStringLiteral("lbListBox"));
    edData = new QComboBox(this);
    edData->setObjectName(QStringLiteral("edData"));
    edData->setEditable(true);
    edData->setMaxVisibleItems(20);
    edData->setInsertPolicy(QComboBox::NoInsert);
    lbListBox->setBuddy(edData);

    // Each button ends the dialog with its own Result, so exec() returns that code. Auto-default
    // is off for every button, so Enter triggers only the default button.
    auto button = [this](const char* name, const QString& text, int result) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, result] { done(result); });
        return b;
    };
    btRetry = button("btRetry", QStringLiteral("Добре"), Retry);
    btRetry->setDefault(true);
    // The skip button and the hidden plain cancel button both return SkipLine.
    btCancel = button("btCancel", QStringLiteral("Пропускане на реда"), SkipLine);
    btCancelAll = button("btCancelAll", QStringLiteral("Пропускане на всички редове"), SkipAll);
    btAbort = button("btAbort", QStringLiteral("Прекратяване на операцията"), Abort);
    btCancel2 = button("btCancel2", QStringLiteral("Отказ"), SkipLine);
    btCancel2->hide();

    auto* grid = new QGridLayout(this);
    grid->addWidget(lbDataLbl, 0, 0);
    grid->addWidget(lbData, 0, 1);
    grid->addWidget(lbListBox, 1, 0);
    grid->addWidget(edData, 1, 1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btRetry, btCancel, btCancelAll, btAbort, btCancel2})
        buttons->addWidget(b);
    grid->addLayout(buttons, 2, 0, 1, 2);
    // The dialog takes the size its layout needs and cannot be resized.
    grid->setSizeConstraint(QLayout::SetFixedSize);
    PrepareWindow(this);
}

// With an empty list, the edit text is cleared and nothing is preselected.
void TImportErrForm1::SetData(const QString& value, const QStringList& validValues)
{
    lbData->setText(value);
    edData->clear();
    edData->addItems(validValues);
    if (validValues.isEmpty()) {
        edData->setEditText(QString());
        return;
    }
    // Uses the index BestPrefixMatch gives and also sets the edit text, because the combo box is
    // editable and Choice reads that text.
    const int best = BestPrefixMatch(validValues, value);
    edData->setCurrentIndex(best);
    edData->setEditText(validValues.at(best));
}

QString TImportErrForm1::Choice() const { return edData->currentText(); }

// The cancel key skips the line, as the "skip" button does.
void TImportErrForm1::keyPressEvent(QKeyEvent* event)
{
    // QDialog's own Escape handling would reject with result 0, which is none of the Result codes,
    // so Escape is turned into SkipLine here.
    if (event->key() == Qt::Key_Escape) {
        done(SkipLine);
        return;
    }
    QDialog::keyPressEvent(event);
}
