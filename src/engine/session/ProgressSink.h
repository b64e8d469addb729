#pragma once
#include <QString>

#include <atomic>

// The shared progress window as the engine sees it.
class ProgressSink {
public:
    ProgressSink() = default;
    ProgressSink(const ProgressSink& other) : cancel_(other.cancel_.load()) {}
    ProgressSink& operator=(const ProgressSink& other)
    {
        cancel_.store(other.cancel_.load());
        return *this;
    }
    virtual ~ProgressSink() = default;
    virtual void setCaption(const QString& caption) = 0;
    virtual void setLabel(const QString& text) = 0;
    virtual void setInfo(const QString& text) = 0;
    virtual void setMaximum(int maximum) = 0;
    // SetProgress: shows the value and repaints at once.
    virtual void setProgress(int value) = 0;
    virtual void show() = 0;
    virtual void hide() = 0;

    // Stopping a long job. The window's Cancel button, Esc, or Ctrl+C on the
    // console raise the request; a job asks between two rows or statements
    // and stops at that boundary. A window first lets its own input through
    // (the job runs inside the command, away from the event loop), so the
    // button can be pressed at all.
    virtual bool cancelRequested() { return cancel_.load(std::memory_order_relaxed); }
    // Safe from a signal handler and from any thread.
    void requestCancel() noexcept { cancel_.store(true, std::memory_order_relaxed); }
    // A job forgets a request left over from an earlier one before it starts.
    // The console keeps it: Ctrl+C stands for the rest of the command.
    virtual void clearCancel() { cancel_.store(false, std::memory_order_relaxed); }

    // One statement has been running for a while: the window shows (with
    // Cancel) until statementDone(), unless a job has it up already. The
    // caller keeps asking cancelRequested() while it waits.
    virtual void statementBusy(const QString& text) { (void)text; }
    virtual void statementDone() {}

private:
    std::atomic<bool> cancel_{false};
};

ProgressSink& Progress();

// The text a job reports when it stopped at the user's request, and the
// message a statement stopped that way fails with.
inline QString StoppedByUserText() { return QStringLiteral("stopped by the user"); }
inline QString CancelledByUserText() { return QStringLiteral("Cancelled by the user"); }
