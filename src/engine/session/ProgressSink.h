#pragma once
#include <QString>

// The shared progress window as the engine sees it.
class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    virtual void setCaption(const QString& caption) = 0;
    virtual void setLabel(const QString& text) = 0;
    virtual void setInfo(const QString& text) = 0;
    virtual void setMaximum(int maximum) = 0;
    // SetProgress: shows the value and repaints at once.
    virtual void setProgress(int value) = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
};

ProgressSink& Progress();
