#pragma once
#include <QEvent>
#include <cstdint>

class QObject;

// Numbered commands the main window sends to the window the user works in.
// The values are part of the contract with the child windows, so they stay
// fixed.
enum Command : int {
    cmCut = 768,   // the standard cut, copy and paste messages
    cmCopy = 769,
    cmPaste = 770,

    cmExportText = 1027,
    cmExportTextData = 1028,
    cmExportSql = 1029,

    cmChildClosed = 1524,

    cmExecute = 2024,
    cmExecuteOne = 2025,
    cmExecuteFrom = 2026,
    cmColumnSum = 2027,

    cmFilter = 2034,
    cmApplyFilter = 2035,
    cmFilterByField = 2036,
    cmClearFilter = 2037,
    cmBreakLink = 2038,

    cmDbOptionChange = 3024,
};

// A numbered command delivered synchronously to a window. A window answers
// commands in its event() override: it checks for CommandEvent::eventType(),
// acts on the codes it knows and accepts the event. The event starts out
// ignored, so the sender can tell whether anybody answered.
class CommandEvent : public QEvent {
public:
    explicit CommandEvent(int code, intptr_t wParam = 0, intptr_t lParam = 0);

    static QEvent::Type eventType();

    int code() const { return code_; }
    intptr_t wParam() const { return wParam_; }
    intptr_t lParam() const { return lParam_; }
    template <class T> T* lParamAs() const { return reinterpret_cast<T*>(lParam_); }

private:
    int code_;
    intptr_t wParam_;
    intptr_t lParam_;
};

// Sends the command to the target and returns whether the target accepted
// it. Cut, copy and paste that the target leaves unanswered get the
// standard reaction of an edit control: of the target itself, or of the
// control that holds the focus inside the target window.
bool DeliverCommand(QObject* target, int code, intptr_t wParam = 0, intptr_t lParam = 0);
