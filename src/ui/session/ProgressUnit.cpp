#include "ProgressUnit.h"

#include "lang/TranslateUnit.h"
#include "session/SessionState.h"

#include <QHideEvent>
#include <QLabel>
#include <QProgressBar>
#include <QShowEvent>

TProgressForm::TProgressForm(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint
                          | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("ProgressForm"));
    setWindowTitle(QStringLiteral("Обработка"));
    setFixedSize(358, 91);

    Label1 = new QLabel(QStringLiteral("Моля изчакайте..."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(true);
    Label1->setGeometry(8, 4, 342, 32);

    Gauge = new QProgressBar(this);
    Gauge->setObjectName(QStringLiteral("Gauge"));
    Gauge->setRange(0, 54);
    Gauge->setValue(0);
    Gauge->setTextVisible(false);
    QPalette navy = Gauge->palette();
    navy.setColor(QPalette::Highlight, QColor(0, 0, 128));
    Gauge->setPalette(navy);
    Gauge->setGeometry(8, 40, 342, 20);

    lbProgres = new QLabel(QStringLiteral("0"), this);
    lbProgres->setObjectName(QStringLiteral("lbProgres"));
    QFont bold = lbProgres->font();
    bold.setBold(true);
    lbProgres->setFont(bold);
    lbProgres->setAlignment(Qt::AlignCenter);
    lbProgres->setGeometry(8, 40, 342, 20);
    lbProgres->setVisible(false);

    lbInfo = new QLabel(QStringLiteral("..."), this);
    lbInfo->setObjectName(QStringLiteral("lbInfo"));
    lbInfo->setAlignment(Qt::AlignCenter);
    lbInfo->setGeometry(8, 66, 342, 20);
    PrepareWindow(this);
}

void TProgressForm::SetProgress(int value)
{
    Gauge->setValue(value);
    lbProgres->setText(QString::number(value));
    // The caller is busy and will not return to the event loop soon.
    Gauge->repaint();
    if (isVisible())
        repaint();
}

void TProgressForm::setCaption(const QString& caption) { setWindowTitle(caption); }
void TProgressForm::setLabel(const QString& text) { Label1->setText(text); }
void TProgressForm::setInfo(const QString& text) { lbInfo->setText(text); }
void TProgressForm::setMaximum(int maximum) { Gauge->setMaximum(maximum); }

void TProgressForm::show()
{
    QWidget::show();
    raise();
    repaint();
}

void TProgressForm::hide() { QWidget::hide(); }

void TProgressForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        SetProgress(0);
}

void TProgressForm::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (event->spontaneous())
        return;
    // The next user starts from the standard texts.
    setWindowTitle(Msg(54));
    Label1->setText(QStringLiteral("..."));
    lbInfo->setText(QStringLiteral("..."));
}
