/*
 * Shows the progress and results of running a list of SQL script files in an MDI child window.
 * RunScriptFilesInWindow creates the window, places it among the main window's children and hands
 * a local relay to RunScriptFiles. The relay feeds the shared progress window and forwards each
 * runStarted, fileStarted, fileFinished and runFinished call to the window, but only while the
 * window still exists. The window writes one line per file, puts that file's verdict at the end of
 * the line, and shows any failure text in grey beneath it. YesToAll is copied in from the run's
 * outcome only after the run ends.
 */
#include "RunScripFilesUnit.h"

#include "app/Commands.h"
#include "app/QuarloUnit.h"
#include "lang/TranslateUnit.h"
#include "session/ProgressSink.h"
#include "session/SessionState.h"
#include "text/Formats.h"
#include "lang/Messages.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

TRunScripFilesForm::TRunScripFilesForm(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("RunScripFilesForm"));
    // Closing deletes the form, so RunScriptFilesInWindow holds it through a QPointer while the
    // run is still going.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Run SQL File(s) : "));
    resize(421, 482);

    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    FilesList = new QTextEdit(this);
    FilesList->setObjectName(QStringLiteral("FilesList"));
    FilesList->setFont(QFont(QStringLiteral("Tahoma"), 9));
    FilesList->setLineWrapMode(QTextEdit::NoWrap);
    FilesList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    FilesList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    acSelectAll = new QAction(QStringLiteral("Select &All"), this);
    acSelectAll->setObjectName(QStringLiteral("acSelectAll"));
    acSelectAll->setToolTip(QStringLiteral("Select All (Ctrl + A)"));
    acCopy = new QAction(QStringLiteral("&Copy"), this);
    acCopy->setObjectName(QStringLiteral("acCopy"));
    acCopy->setToolTip(QStringLiteral("Copy (Ctrl + C)"));
    acCut = new QAction(QStringLiteral("Cu&t"), this);
    acCut->setObjectName(QStringLiteral("acCut"));
    acCut->setToolTip(QStringLiteral("Cut (Ctrl + X)"));
    acPaste = new QAction(QStringLiteral("&Paste"), this);
    acPaste->setObjectName(QStringLiteral("acPaste"));
    acPaste->setToolTip(QStringLiteral("Paste (Ctrl + V)"));
    acDelete = new QAction(QStringLiteral("&Delete"), this);
    acDelete->setObjectName(QStringLiteral("acDelete"));
    acDelete->setToolTip(QStringLiteral("Delete (Del)"));
    for (QAction* a : {acSelectAll, acCopy, acCut, acPaste, acDelete})
        ToolBar->addAction(a);
    // The edit keys are the text box's own; the tool bar offers the same.
    connect(acSelectAll, &QAction::triggered, FilesList, &QTextEdit::selectAll);
    connect(acCopy, &QAction::triggered, FilesList, &QTextEdit::copy);
    connect(acCut, &QAction::triggered, FilesList, &QTextEdit::cut);
    connect(acPaste, &QAction::triggered, FilesList, &QTextEdit::paste);
    // QTextEdit has no delete slot, so the action removes the current selection through a cursor;
    // with nothing selected the text stays unchanged.
    connect(acDelete, &QAction::triggered, FilesList, [this] { FilesList->textCursor().removeSelectedText(); });

    Gauge = new QProgressBar(this);
    Gauge->setObjectName(QStringLiteral("Gauge"));
    Gauge->setTextVisible(false);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    // OK closes the window through CloseChildWindow, the same path taken when the owner window is
    // destroyed.
    connect(btnOK, &QPushButton::clicked, this, [this] { CloseChildWindow(this); });

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(Gauge, 1);
    bottom->addWidget(btnOK);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(ToolBar);
    layout->addWidget(FilesList, 1);
    layout->addLayout(bottom);
    PrepareWindow(this);
}

void TRunScripFilesForm::SetOwnerWindow(QWidget* owner)
{
    // A null owner attaches nothing. The connection uses this form as its context, so it is
    // dropped if the form is deleted first.
    if (owner)
        connect(owner, &QObject::destroyed, this, [this] { CloseChildWindow(this); });
}

void TRunScripFilesForm::addLine(const QString& text, const QColor& color)
{
    // Appends the text and a line break at the end of the document in the given colour; an empty
    // text gives a blank line.
    QTextCursor c(FilesList->document());
    c.movePosition(QTextCursor::End);
    QTextCharFormat f;
    f.setForeground(color);
    c.insertText(text + QLatin1Char('\n'), f);
}

// The status word goes on the file's own line: the line break that ended
// the " ... " line is replaced by the word and a new break.
void TRunScripFilesForm::writeStatus(const QString& word, const QColor& color)
{
    QTextCursor c(FilesList->document());
    c.movePosition(QTextCursor::End);
    // Selecting the last character, the break, makes insertText replace it, so a line "a.sql ... "
    // followed by a break becomes "a.sql ... " plus the word and a new break. Without a trailing
    // break the word is simply appended.
    if (FilesList->toPlainText().endsWith(QLatin1Char('\n')))
        c.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor);
    QTextCharFormat f;
    f.setForeground(color);
    c.insertText(word, f);
    QTextCharFormat black;
    black.setForeground(Qt::black);
    // The break is written in black so that the next appended text does not inherit the status
    // colour.
    c.insertText(QStringLiteral("\n"), black);
}

void TRunScripFilesForm::runStarted(int fileCount)
{
    // Both flags start clear for each run. The gauge counts files and advances one step per
    // fileStarted.
    YesToAll = false;
    HadErrors = false;
    Gauge->setMaximum(fileCount);
    Gauge->setValue(0);
    const QDateTime now = QDateTime::currentDateTime();
    addLine(Msg(59) + Formats::date(now.date()) + QLatin1Char(' ')
            + now.time().toString(QStringLiteral("hh:mm:ss")));
    addLine(Msg(60));
    addLine(QString());
}

void TRunScripFilesForm::fileStarted(int, const QString& fileName)
{
    // The user may scroll the results while the run goes on.
    QApplication::processEvents();
    // The gauge advances by one per call whatever the index is, so it reaches fileCount when the
    // last file starts.
    Gauge->setValue(Gauge->value() + 1);
    addLine(fileName + QStringLiteral(" ... "));
}

void TRunScripFilesForm::fileFinished(const QString&, const QString& result)
{
    // An empty result means the file ran without error.
    if (result.isEmpty()) {
        writeStatus(Msg(64), Qt::blue);
        return;
    }
    HadErrors = true;
    writeStatus(Msg(65), Qt::red);
    addLine(QString());
    QString text = result;
    // CRLF pairs become single breaks before lone CRs are converted, so a pair never turns into
    // two lines.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    addLine(text, QColor(0xC0, 0xC0, 0xC0));
    addLine(QString());
}

void TRunScripFilesForm::runFinished(bool hadErrors)
{
    addLine(QString());
    addLine(Msg(61));
    // The verdict is appended to the caption after the "Run SQL File(s) : " prefix set in the
    // constructor. HadErrors is not set here; fileFinished sets it.
    if (hadErrors) {
        addLine(Msg(62));
        setWindowTitle(windowTitle() + Msg(66));
    } else {
        setWindowTitle(windowTitle() + Msg(67));
        addLine(Msg(63));
    }
    btnOK->setFocus();
}

void TRunScripFilesForm::closeEvent(QCloseEvent* event)
{
    // window() is the top-level window containing the form. For a form inside an MDI sub-window,
    // that window receives cmChildClosed with the form's address as its parameter. A form shown on
    // its own is its own window and notifies no one.
    if (QWidget* main = window(); main && main != this)
        DeliverCommand(main, cmChildClosed, 0, reinterpret_cast<intptr_t>(this));
    QWidget::closeEvent(event);
}

TRunScripFilesForm* RunScriptFilesInWindow(TQuarloForm* main, QWidget* owner, const QStringList& files,
                                           const QString& question)
{
    if (files.isEmpty())
        return nullptr;
    auto* form = new TRunScripFilesForm;
    QMdiSubWindow* sub = main->AddChild(form);
    // When AddChild returns no sub-window, the form is shown without sizing or centring.
    if (sub) {
        // The window, frame included, has its designed size, centred in
        // the frame's client area.
        sub->resize(421, 482);
        const QRect area = sub->mdiArea()->viewport()->rect();
        // With a 1000x700 viewport, x = (1000-421)/2 = 289 and y = (700-482)/2 = 109. On any axis
        // where the viewport is smaller than the window, qMax keeps the window at 0.
        sub->move(qMax(0, (area.width() - sub->width()) / 2), qMax(0, (area.height() - sub->height()) / 2));
    }
    form->SetOwnerWindow(owner);
    form->show();
    // Every callback runs inside the RunScriptFiles call below. If the form is deleted meanwhile,
    // the QPointer turns null and each relay method skips the form.
    QPointer<TRunScripFilesForm> guard(form);
    struct Relay : ScriptRunView {
        QPointer<TRunScripFilesForm> f;
        ProgressSink* progress = nullptr;
        void runStarted(int n) override { if (f) f->runStarted(n); }
        void fileStarted(int i, const QString& n) override
        {
            if (progress) {
                progress->setInfo(QFileInfo(n).fileName());
                progress->setProgress(i);
            }
            if (f)
                f->fileStarted(i, n);
        }
        void fileFinished(const QString& n, const QString& r) override { if (f) f->fileFinished(n, r); }
        void runFinished(bool e) override { if (f) f->runFinished(e); }
    } relay;
    relay.f = guard;
    // The shared progress window carries Cancel for the run: it is asked
    // before every file and every statement.
    ProgressSink& progress = Progress();
    progress.setLabel(Msg(Msgs::RunningScriptFiles));
    progress.setMaximum(int(files.size()));
    progress.show();
    // The destructor hides the progress window on every exit from this function, including an
    // exception thrown out of RunScriptFiles.
    struct Hide {
        ~Hide() { Progress().hide(); }
    } hide;
    relay.progress = &progress;
    // The window may be closed while pending messages are let through
    // between files; the run then goes on without it.
    const ScriptRunOutcome outcome = RunScriptFiles(files, question, relay);
    // YesToAll is copied from the outcome only if the form survived the run; the returned pointer
    // is null otherwise.
    if (guard)
        guard->YesToAll = outcome.yesToAll;
    return guard.data();
}
