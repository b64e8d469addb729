#pragma once
#include "session/ProgressSink.h"

#include <QElapsedTimer>
#include <QString>

// The progress window of quarlo-cli: on a terminal, one line on standard
// error rewritten in place with the rows done, the rate and, when a maximum
// is known, the percentage. Nothing at all when standard error is not a
// terminal, so logs of scheduled jobs stay clean.
class ConsoleProgress : public ProgressSink {
public:
    explicit ConsoleProgress(bool terminal);

    void setCaption(const QString& caption) override { caption_ = caption; }
    void setLabel(const QString& text) override { label_ = text; }
    void setInfo(const QString& text) override { info_ = text; }
    void setMaximum(int maximum) override { maximum_ = maximum; }
    void setProgress(int value) override;
    void show() override;
    void hide() override;
    // Ctrl+C stands for the rest of the command: a job starting after it
    // does not forget it.
    void clearCancel() override {}

    // The line for a state, without the leading "\r"; elapsedMs 0: no rate.
    static QString line(const QString& title, qint64 done, qint64 elapsedMs, int maximum);

private:
    QString title() const;
    void draw(bool force);

    bool terminal_;
    bool visible_ = false;
    QString caption_;
    QString label_;
    QString info_;
    int maximum_ = 0;   // 0: not known
    qint64 done_ = 0;
    QElapsedTimer clock_;
    qint64 lastDrawMs_ = -1;
    int lastWidth_ = 0;
};
