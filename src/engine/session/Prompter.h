#pragma once
#include <QObject>
#include <QString>
#include <QStringList>

// Standard message box style flags (buttons in the low four bits, icon in the
// next four, default button 2 = 256, default button 3 = 512) and answers.
namespace Mb {
enum : int {
    Ok = 0, OkCancel = 1, AbortRetryIgnore = 2, YesNoCancel = 3, YesNo = 4, RetryCancel = 5,
    IconStop = 16, IconQuestion = 32, IconExclamation = 48, IconInformation = 64,
    DefButton2 = 256, DefButton3 = 512,
};
enum Answer : int { IdOk = 1, IdCancel = 2, IdAbort = 3, IdRetry = 4, IdIgnore = 5, IdYes = 6, IdNo = 7 };
}

// One file dialog request. Filters are given the way the system writes them,
// "Description|*.ext|Description|*.ext", and the filter index counts from 1.
struct FileDialogRequest {
    QString title;
    QString filter;
    int filterIndex = 1;
    QString fileName;    // proposed file name
    QString initialDir;  // empty: LastFolder
    QString defaultExt;  // without the dot; added when the user types none
    bool multiSelect = false;
    bool save = false;
};

struct FileDialogResult {
    bool accepted = false;
    QStringList files;
    int filterIndex = 1;
};

// Everything the engine asks of the user goes through the installed Prompter.
// The windows install widget boxes, the CLI console ones, tests scripted ones.
class Prompter {
public:
    virtual ~Prompter() = default;
    // Shows a box (the text is already cut to 640 characters) and returns the
    // answer code. Never called while MessageQuietCount is not zero.
    virtual int showMessage(const QString& text, const QString& caption, int flags) = 0;
    // Asks user name and password for an alias; false when the user cancels.
    virtual bool askLogin(const QString& alias, QString& user, QString& password) = 0;
    virtual FileDialogResult chooseFiles(const FileDialogRequest& request) = 0;
    // Shows a list of lines; modal lists return after the user closed them
    // (result nullptr), others return the window they opened.
    virtual QObject* showMessageList(const QString& caption, const QString& message,
                                     const QString& text, bool modal, QObject* owner) = 0;
    // A question with buttons of its own (such as Yes, No and Yes to all);
    // returns the index of the chosen button. Never called while quiet.
    virtual int askChoice(const QString& text, const QString& caption, const QStringList& buttons,
                          int defaultButton)
    {
        Q_UNUSED(text) Q_UNUSED(caption) Q_UNUSED(buttons)
        return defaultButton;
    }
};

// The answer a quiet message box gives: the default button's.
int quietAnswer(int flags);

// The one message box helper: quiet while MessageQuietCount is not zero,
// otherwise shows the first 640 characters of the text.
int MessageBox(const QString& text, const QString& caption, int flags);

// A question with its own buttons; quiet: the default button's index.
int AskChoice(const QString& text, const QString& caption, const QStringList& buttons, int defaultButton);

// A question a run cannot go on without (a locked database): asked even
// while boxes are quiet, since no default answer can stand for the user's.
int AskEvenWhenQuiet(const QString& text, const QString& caption, const QStringList& buttons,
                     int defaultButton);

// File dialogs open in LastFolder and set it to the chosen file's folder.
FileDialogResult ChooseFiles(FileDialogRequest request);
void RememberFolderOf(const QString& fileName);

QObject* ShowMessageList(const QString& caption, const QString& message, const QString& text,
                         bool modal, QObject* owner);

// Raises MessageQuietCount for the lifetime of the guard.
class QuietMessages {
public:
    QuietMessages();
    ~QuietMessages();
    QuietMessages(const QuietMessages&) = delete;
    QuietMessages& operator=(const QuietMessages&) = delete;
};
