#include "Commands.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>
#include <Qsci/qsciscintilla.h>

CommandEvent::CommandEvent(int code, intptr_t wParam, intptr_t lParam)
    : QEvent(eventType()), code_(code), wParam_(wParam), lParam_(lParam)
{
    setAccepted(false);
}

QEvent::Type CommandEvent::eventType()
{
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

namespace {

// The edit control behind a widget: the widget itself, or the scroll area
// whose viewport it is (the text widgets take their keys on the viewport).
QWidget* editControlOf(QWidget* w)
{
    for (int depth = 0; w && depth < 2; ++depth, w = w->parentWidget()) {
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QTextEdit*>(w)
            || qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QsciScintilla*>(w))
            return w;
    }
    return nullptr;
}

template <class Edit> bool clipboardAction(QWidget* w, int code)
{
    auto* e = qobject_cast<Edit*>(w);
    if (!e)
        return false;
    switch (code) {
    case cmCut: e->cut(); break;
    case cmCopy: e->copy(); break;
    case cmPaste: e->paste(); break;
    default: return false;
    }
    return true;
}

bool standardEditReaction(QWidget* w, int code)
{
    w = editControlOf(w);
    if (!w)
        return false;
    return clipboardAction<QLineEdit>(w, code) || clipboardAction<QPlainTextEdit>(w, code)
        || clipboardAction<QTextEdit>(w, code) || clipboardAction<QsciScintilla>(w, code);
}

}

bool DeliverCommand(QObject* target, int code, intptr_t wParam, intptr_t lParam)
{
    if (!target)
        return false;
    CommandEvent event(code, wParam, lParam);
    QCoreApplication::sendEvent(target, &event);
    if (event.isAccepted())
        return true;
    if (code != cmCut && code != cmCopy && code != cmPaste)
        return false;
    auto* widget = qobject_cast<QWidget*>(target);
    if (!widget)
        return false;
    if (standardEditReaction(widget, code))
        return true;
    // A window that does not answer the clipboard itself passes it on to
    // its focused edit control, which is what the user sees selected.
    QWidget* focused = widget->focusWidget();
    return focused && focused != widget && widget->isAncestorOf(focused)
        && standardEditReaction(focused, code);
}
