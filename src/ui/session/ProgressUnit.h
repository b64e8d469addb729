#pragma once
#include "session/ProgressSink.h"

#include <QElapsedTimer>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

// The one progress window of the process. Long operations run inside the
// command that started them, so every step repaints the window at once
// instead of waiting for the event loop.
class TProgressForm : public QWidget, public ProgressSink {
    Q_OBJECT
public:
    explicit TProgressForm(QWidget* parent = nullptr);

    void SetProgress(int value);

    // ProgressSink
    void setCaption(const QString& caption) override;
    void setLabel(const QString& text) override;
    void setInfo(const QString& text) override;
    void setMaximum(int maximum) override;
    void setProgress(int value) override { SetProgress(value); }
    void show() override;
    void hide() override;
    // Lets the window's own input and every window's painting through
    // (nothing else: no other command runs meanwhile), then answers.
    bool cancelRequested() override;
    void clearCancel() override;
    void statementBusy(const QString& text) override;
    void statementDone() override;

    QLabel* Label1;
    QProgressBar* Gauge;
    QLabel* lbProgres;
    QLabel* lbInfo;
    QPushButton* btnCancel;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void cancelPressed();
    void letInputThrough();

    QElapsedTimer sincePumped_;
    bool shownForStatement_ = false;
};
