/*
 * Builds the message list window and the two ways of showing it. ShowMessageList first reduces the
 * owner to a placement owner. A modal list is then a top-level window run in a local event loop
 * until it closes or is destroyed, after which it is deleted. A non-modal list is a
 * TMsgModalListForm added as a sub-window of the main window's MDI area, or shown on its own when
 * there is no main window. Both take the owner's size, offset 6 pixels down and right and kept
 * inside the available area by KeepInside, or open maximized when the owner is.
 */
#include "MsgListUnit.h"

#include "MsgModalListUnit.h"
#include "app/QuarloUnit.h"
#include "lang/TranslateUnit.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QTextBlock>
#include <QVBoxLayout>

// The public constructor always prepares the window itself.
TMsgListForm::TMsgListForm(QWidget* parent) : TMsgListForm(parent, true) {}

TMsgListForm::TMsgListForm(QWidget* parent, bool prepare) : QWidget(parent)
{
    setObjectName(QStringLiteral("MsgListForm"));
    setWindowTitle(QStringLiteral("Списък"));
    setMinimumSize(240, 160);
    resize(520, 340);

    lbMessage = new QLabel(QStringLiteral("..."), this);
    lbMessage->setObjectName(QStringLiteral("lbMessage"));
    lbMessage->setWordWrap(true);

    edMemo = new QPlainTextEdit(this);
    edMemo->setObjectName(QStringLiteral("edMemo"));
    edMemo->setReadOnly(true);
    // Read-only, yet the caret shows where Ctrl+Del will act.
    edMemo->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Without wrapping, each visible line is one text block, so Ctrl+Del removes exactly the line
    // the user sees.
    edMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    edMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edMemo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(lbMessage);
    layout->addWidget(edMemo, 1);

    // Keys reach the window before its memo.
    edMemo->installEventFilter(this);
    installEventFilter(this);
    // Focusing the form hands the focus to the memo, which is where the keys are read.
    setFocusProxy(edMemo);
    if (prepare)
        PrepareWindow(this);
}

void TMsgListForm::SetMessage(const QString& message)
{
    // The 4-pixel margins come back as soon as a message is set again.
    if (message.isEmpty()) {
        lbMessage->hide();
        layout()->setContentsMargins(0, 0, 0, 0);
    } else {
        lbMessage->setText(message);
        lbMessage->show();
        layout()->setContentsMargins(4, 4, 4, 4);
    }
}

void TMsgListForm::SetText(const QString& text)
{
    // CRLF must be replaced before lone CRs, or each CRLF would become two line breaks. For
    // example, "a\r\nb\rc" becomes "a\nb\nc", three lines.
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace('\r', '\n');
    edMemo->setPlainText(lines);
}

void TMsgListForm::DeleteCaretLine()
{
    // For "a\nb\nc" with the caret on "b" (position 2, next block at 4), "b\n" is removed, giving
    // "a\nc". On the last line "c" (position 4, length 2 including its separator), positions 3 to
    // 5 are selected, giving "a\nb". A lone line only loses its text, so one empty block remains.
    const QTextBlock block = edMemo->textCursor().block();
    QTextCursor cut(edMemo->document());
    if (block.next().isValid()) {
        cut.setPosition(block.position());
        cut.setPosition(block.next().position(), QTextCursor::KeepAnchor);
    } else if (block.previous().isValid()) {
        // The last line takes the line break before it along.
        cut.setPosition(block.position() - 1);
        cut.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
    } else {
        cut.setPosition(block.position());
        cut.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
    }
    cut.removeSelectedText();
}

void TMsgListForm::CloseForm()
{
    // Inside an MDI sub-window the frame is what the user sees as the window, so the frame is
    // closed.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
        frame->close();
    else
        close();
}

bool TMsgListForm::handleKey(QKeyEvent* event)
{
    // Only a bare F4 and exactly Ctrl+Del are taken; returning true consumes the key, and other
    // combinations reach their target unchanged.
    if (event->key() == Qt::Key_F4 && event->modifiers() == Qt::NoModifier) {
        CloseForm();
        return true;
    }
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::ControlModifier) {
        DeleteCaretLine();
        return true;
    }
    return false;
}

bool TMsgListForm::eventFilter(QObject* watched, QEvent* event)
{
    // Key presses of the memo and of the form go through handleKey; a key it does not handle
    // returns false and is delivered normally.
    if (event->type() == QEvent::KeyPress && (watched == edMemo || watched == this))
        return handleKey(static_cast<QKeyEvent*>(event));
    return QWidget::eventFilter(watched, event);
}

void TMsgListForm::closeEvent(QCloseEvent* event)
{
    // Closed is emitted only when the close was accepted; showModal's loop ends on it.
    QWidget::closeEvent(event);
    if (event->isAccepted())
        emit closed();
}

// Walks up from the owner to the first MDI sub-window frame, stopping at the first top-level
// window. Otherwise the owner's top-level window is returned, except for a main window whose
// central widget is an MDI area, which yields null. A null owner skips the loop and returns null.
QWidget* TMsgListForm::PlacementOwner(QWidget* owner)
{
    for (QWidget* w = owner; w; w = w->parentWidget()) {
        if (auto* frame = qobject_cast<QMdiSubWindow*>(w))
            return frame;
        if (w->isWindow())
            break;
    }
    if (!owner)
        return nullptr;
    QWidget* window = owner->window();
    auto* main = qobject_cast<QMainWindow*>(window);
    if (main && qobject_cast<QMdiArea*>(main->centralWidget()))
        return nullptr;
    return window;
}

// Only moves the rectangle and never resizes it. With an area of 800x600 and a rect at x=700 with
// width 200, 900 exceeds 796, so it moves to max(0, 800-200-8)=592. A rect wider than the area
// ends at x=0.
QRect TMsgListForm::KeepInside(QRect rect, const QSize& area)
{
    if (rect.x() + rect.width() > area.width() - 4)
        rect.moveLeft(qMax(0, area.width() - rect.width() - 8));
    if (rect.y() + rect.height() > area.height() - 4)
        rect.moveTop(qMax(0, area.height() - rect.height() - 8));
    if (rect.x() < 0)
        rect.moveLeft(0);
    if (rect.y() < 0)
        rect.moveTop(0);
    return rect;
}

namespace {

void fill(TMsgListForm* form, const QString& caption, const QString& message, const QString& text)
{
    // An empty caption keeps the window's default title.
    if (!caption.isEmpty())
        form->setWindowTitle(caption);
    form->SetMessage(message);
    form->SetText(text);
}

QWidget* showModal(const QString& caption, const QString& message, const QString& text, QWidget* owner)
{
    QWidget* parent = owner ? owner->window() : TQuarloForm::Instance();
    // The pointer becomes null if the form is destroyed during the loop, and deleting null does
    // nothing.
    QPointer<TMsgListForm> form = new TMsgListForm(parent);
    form->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                         | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    form->setWindowModality(Qt::ApplicationModal);
    fill(form, caption, message, text);

    if (owner && owner->isMaximized()) {
        form->setWindowState(Qt::WindowMaximized);
    } else if (owner) {
        const bool isFrame = qobject_cast<QMdiSubWindow*>(owner);
        // A sub-window's origin is mapped to screen coordinates, while a top-level window's frame
        // geometry is already in them.
        const QPoint ownerPos = isFrame ? owner->mapToGlobal(QPoint(0, 0)) : owner->frameGeometry().topLeft();
        QScreen* screen = owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
        const QRect area = screen->geometry();
        QRect r(ownerPos + QPoint(6, 6), owner->size());
        // The rectangle is made relative to the screen for KeepInside and moved back afterwards.
        r = TMsgListForm::KeepInside(r.translated(-area.topLeft()), area.size()).translated(area.topLeft());
        form->move(r.topLeft());
        form->resize(r.size());
    }
    form->show();
    form->edMemo->setFocus();

    QEventLoop loop;
    QObject::connect(form, &TMsgListForm::closed, &loop, &QEventLoop::quit);
    QObject::connect(form, &QObject::destroyed, &loop, &QEventLoop::quit);
    // Blocks the caller until the list is closed or destroyed; the form is not deleted on close,
    // so it is deleted here.
    loop.exec();
    delete form.data();
    return nullptr;
}

QWidget* showChild(const QString& caption, const QString& message, const QString& text, QWidget* owner)
{
    auto* form = new TMsgModalListForm;
    fill(form, caption, message, text);
    TQuarloForm* main = TQuarloForm::Instance();
    if (!main) {
        // Without a main window the list stands on its own.
        form->show();
        form->edMemo->setFocus();
        return form;
    }
    QMdiArea* mdi = main->MdiArea();
    QMdiSubWindow* frame = mdi->addSubWindow(form);
    frame->setAttribute(Qt::WA_DeleteOnClose);
    if (owner && owner->isMaximized()) {
        frame->showMaximized();
    } else {
        // Without an owner, the frame opens at the viewport's top left with its size hint.
        QRect r(QPoint(0, 0), frame->sizeHint());
        if (owner) {
            const bool isFrame = qobject_cast<QMdiSubWindow*>(owner);
            // A frame's pos is already in viewport coordinates; a top-level window's is mapped
            // from global ones.
            const QPoint ownerPos = isFrame ? owner->pos()
                                            : mdi->viewport()->mapFromGlobal(owner->frameGeometry().topLeft());
            r = QRect(ownerPos + QPoint(6, 6), isFrame ? owner->size() : owner->frameGeometry().size());
            QSize area = mdi->viewport()->size();
            // The lowest 48 pixels of the viewport are left out of the area the list is kept
            // inside.
            area.setHeight(area.height() - 48);
            r = TMsgListForm::KeepInside(r, area);
        }
        frame->setGeometry(r);
        frame->show();
    }
    mdi->setActiveSubWindow(frame);
    form->edMemo->setFocus();
    return form;
}

}

QWidget* TMsgListForm::ShowMessageList(const QString& caption, const QString& message,
                                       const QString& text, bool modal, QWidget* owner)
{
    QWidget* placementOwner = PlacementOwner(owner);
    return modal ? showModal(caption, message, text, placementOwner)
                 : showChild(caption, message, text, placementOwner);
}
