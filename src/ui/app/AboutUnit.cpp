/*
 * Builds the About dialog and keeps it centred. The constructor lays out a sunken panel holding
 * the program icon beside the product name (bold, two points larger than the default font) and the
 * version text, with an OK button below that accepts the dialog. showEvent moves the dialog to the
 * centre of its screen each time the program shows it.
 */
#include "AboutUnit.h"

#include "ProgramIcon.h"
#include "lang/TranslateUnit.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About"));
    setModal(true);

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setFrameShadow(QFrame::Sunken);

    ProgramIconLabel = new QLabel(panel);
    ProgramIconLabel->setObjectName(QStringLiteral("ProgramIcon"));
    ProgramIconLabel->setPixmap(ProgramIcon().pixmap(48, 48));

    ProductName = new QLabel(QStringLiteral("Quarlo"), panel);
    ProductName->setObjectName(QStringLiteral("ProductName"));
    QFont bold = ProductName->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    ProductName->setFont(bold);

    Version = new QLabel(QStringLiteral("Version 4.1.1.12"), panel);
    Version->setObjectName(QStringLiteral("Version"));

    auto* texts = new QVBoxLayout;
    texts->addWidget(ProductName);
    texts->addWidget(Version);
    texts->addStretch();
    auto* inPanel = new QHBoxLayout(panel);
    inPanel->addWidget(ProgramIconLabel, 0, Qt::AlignTop);
    inPanel->addSpacing(12);
    inPanel->addLayout(texts, 1);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panel, 1);
    layout->addWidget(OKButton, 0, Qt::AlignHCenter);

    // A fixed size means the layout cannot grow the dialog, so the texts have to fit in 300 by 170
    // pixels.
    setFixedSize(300, 170);
    PrepareWindow(this);
}

void TAboutBox::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when the window is
    // restored. Returning here keeps any place the user moved the dialog to.
    if (event->spontaneous())
        return;
    // screen() can be null before the window is placed, so the primary screen is used instead.
    // With neither, the dialog stays where it is.
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        // The frame geometry includes the title bar, so the whole window is centred. moveCenter
        // changes only the position, not the size.
        QRect r = frameGeometry();
        r.moveCenter(screen->availableGeometry().center());
        move(r.topLeft());
    }
}
