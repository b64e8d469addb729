#include "ProgressUnit.h"

#include "lang/TranslateUnit.h"
#include "session/SessionState.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>

namespace {
// A busy job lets the window's input through at most this often: often
// enough for a click to feel answered, rarely enough to cost nothing.
constexpr qint64 kPumpMs = 40;

// While a job polls for Cancel, only the progress window takes input; the
// other windows still paint but cannot start anything.
class OnlyProgressInput final : public QObject {
public:
    explicit OnlyProgressInput(QWidget* progress) : progress_(progress) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::ContextMenu:
        case QEvent::Close:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop: {
            auto* w = qobject_cast<QWidget*>(watched);
            if (w && (w == progress_ || progress_->isAncestorOf(w)))
                return false;
            if (watched->isWindowType()) // the QWindow under a widget
                return false;
            // Not accepted: a close box pressed meanwhile must not close
            // the window behind the filter's back.
            event->ignore();
            return true;
        }
        default:
            return false;
        }
    }

private:
    QWidget* progress_;
};
}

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
    lbInfo->setGeometry(8, 66, 262, 20);

    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(276, 64, 74, 24);
    btnCancel->setFocusPolicy(Qt::NoFocus);
    connect(btnCancel, &QPushButton::clicked, this, [this]() { cancelPressed(); });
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

void TProgressForm::hide()
{
    shownForStatement_ = false;
    QWidget::hide();
}

void TProgressForm::cancelPressed()
{
    requestCancel();
    btnCancel->setEnabled(false);
    btnCancel->repaint();
}

void TProgressForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        cancelPressed();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The window's close box stands for Cancel: the job decides when it ends.
void TProgressForm::closeEvent(QCloseEvent* event)
{
    if (event->spontaneous()) {
        cancelPressed();
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void TProgressForm::letInputThrough()
{
    if (sincePumped_.isValid() && sincePumped_.elapsed() < kPumpMs)
        return;
    sincePumped_.start();
    if (!qApp)
        return;
    OnlyProgressInput filter(this);
    qApp->installEventFilter(&filter);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    qApp->removeEventFilter(&filter);
}

bool TProgressForm::cancelRequested()
{
    if (isVisible())
        letInputThrough();
    return ProgressSink::cancelRequested();
}

void TProgressForm::clearCancel()
{
    ProgressSink::clearCancel();
    btnCancel->setEnabled(true);
}

void TProgressForm::statementBusy(const QString& text)
{
    if (isVisible())
        return;
    // A request left from an earlier job is not this statement's.
    clearCancel();
    shownForStatement_ = true;
    setLabel(text);
    show();
}

void TProgressForm::statementDone()
{
    if (shownForStatement_)
        hide();
}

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
