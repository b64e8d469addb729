/*
 * Routes every question the engine asks through the installed Prompter, answering without showing
 * anything while MessageQuietCount is above zero, and keeps LastFolder following the files chosen
 * in dialogs. QuietMessages raises and lowers that count, so quiet stretches nest.
 */
#include "Prompter.h"

#include "SessionState.h"

#include <QDir>
#include <QFileInfo>

int quietAnswer(int flags)
{
    const int buttons = flags & 0x0F;
    // Any default-button bit makes flags at least 256; without one, the first button is the
    // answer.
    const bool noDefault = flags < 256;
    const int defButton = (flags >> 8) & 0x0F; // 0: first, 1: second, 2: third
    switch (buttons) {
    case Mb::OkCancel:
        return noDefault ? Mb::IdOk : Mb::IdCancel;
    case Mb::YesNo:
        return noDefault ? Mb::IdYes : Mb::IdNo;
    case Mb::YesNoCancel:
        if (noDefault)
            return Mb::IdYes;
        // Example: YesNoCancel with DefButton2 is 259, defButton is 1 and the answer is IdNo; with
        // DefButton3 it is IdCancel.
        return defButton == 1 ? Mb::IdNo : Mb::IdCancel;
    default:
        return Mb::IdOk;
    }
}

int MessageBox(const QString& text, const QString& caption, int flags)
{
    if (State().MessageQuietCount != 0)
        return quietAnswer(flags);
    return ThePrompter().showMessage(text.left(640), caption, flags);
}

int AskChoice(const QString& text, const QString& caption, const QStringList& buttons, int defaultButton)
{
    if (State().MessageQuietCount != 0)
        return defaultButton;
    return ThePrompter().askChoice(text.left(640), caption, buttons, defaultButton);
}

int AskEvenWhenQuiet(const QString& text, const QString& caption, const QStringList& buttons,
                     int defaultButton)
{
    // There is no quiet check here, so a caller inside QuietMessages still reaches the user.
    return ThePrompter().askChoice(text.left(640), caption, buttons, defaultButton);
}

void RememberFolderOf(const QString& fileName)
{
    if (fileName.isEmpty())
        return;
    QString dir = QFileInfo(fileName).absolutePath();
    // A root folder keeps its separator, any other folder is kept without it.
    if (dir != QDir::rootPath() && dir.endsWith('/'))
        dir.chop(1);
    State().LastFolder = dir;
}

FileDialogResult ChooseFiles(FileDialogRequest request)
{
    // The request is taken by value, so the empty start folder is filled in without touching the
    // caller's copy.
    if (request.initialDir.isEmpty())
        request.initialDir = State().LastFolder;
    FileDialogResult result = ThePrompter().chooseFiles(request);
    // Only the first file of a multiple selection sets the folder; a cancelled dialog leaves it
    // unchanged.
    if (result.accepted && !result.files.isEmpty())
        RememberFolderOf(result.files.first());
    return result;
}

QObject* ShowMessageList(const QString& caption, const QString& message, const QString& text,
                         bool modal, QObject* owner)
{
    return ThePrompter().showMessageList(caption, message, text, modal, owner);
}

QuietMessages::QuietMessages() { ++State().MessageQuietCount; }
QuietMessages::~QuietMessages() { --State().MessageQuietCount; }
