#pragma once
#include "scripts/ScriptRunner.h"

#include <QPointer>
#include <QWidget>

class QAction;
class QProgressBar;
class QPushButton;
class QTextEdit;
class QToolBar;
class TQuarloForm;

// The results window of a script run: one line per file with its verdict,
// the failure summaries in grey, and the overall verdict in the caption.
class TRunScripFilesForm : public QWidget, public ScriptRunView {
    Q_OBJECT
public:
    explicit TRunScripFilesForm(QWidget* parent = nullptr);

    QTextEdit* FilesList;
    QToolBar* ToolBar;
    QAction* acSelectAll;
    QAction* acCopy;
    QAction* acCut;
    QAction* acPaste;
    QAction* acDelete;
    QProgressBar* Gauge;
    QPushButton* btnOK;
    bool YesToAll = false;
    bool HadErrors = false;

    // Closing the owner closes the results of the runs it started.
    void SetOwnerWindow(QWidget* owner);

    void runStarted(int fileCount) override;
    void fileStarted(int index, const QString& fileName) override;
    void fileFinished(const QString& fileName, const QString& result) override;
    void runFinished(bool hadErrors) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void addLine(const QString& text, const QColor& color = Qt::black);
    void writeStatus(const QString& word, const QColor& color);
};

// Runs the files in a new results window shown among the main window's
// children; nothing happens for an empty list. Returns the window (nullptr
// for an empty list).
TRunScripFilesForm* RunScriptFilesInWindow(TQuarloForm* main, QWidget* owner, const QStringList& files,
                                           const QString& question);
