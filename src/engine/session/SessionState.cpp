/*
 * Holds the single SessionState and the installed Prompter and ProgressSink, falling back to a
 * prompter that writes to standard error and a progress sink that draws nothing. The state is
 * built on first use and ResetState rebuilds it without losing the installed services.
 */
#include "SessionState.h"

#include "Paths.h"
#include "ProgressSink.h"
#include "Prompter.h"
#include "lang/Messages.h"

#include <QTextStream>

namespace {

// Used before a window or console installs its own: answers as a quiet box
// would, and reports what it was asked on standard error.
class FallbackPrompter final : public Prompter {
public:
    int showMessage(const QString& text, const QString& caption, int flags) override
    {
        // Reports on standard error and returns what a quiet box would answer.
        QTextStream(stderr) << caption << ": " << text << '\n';
        return quietAnswer(flags);
    }
    // No login and no file chosen: without a real Prompter the user cannot be asked.
    bool askLogin(const QString&, QString&, QString&) override { return false; }
    FileDialogResult chooseFiles(const FileDialogRequest&) override { return {}; }
    QObject* showMessageList(const QString& caption, const QString& message, const QString& text,
                             bool, QObject*) override
    {
        QTextStream(stderr) << caption << ": " << message << '\n' << text << '\n';
        return nullptr;
    }
};

class NullProgress final : public ProgressSink {
public:
    void setCaption(const QString&) override {}
    void setLabel(const QString&) override {}
    void setInfo(const QString&) override {}
    void setMaximum(int) override {}
    void setProgress(int) override {}
    void show() override {}
    void hide() override {}
};

FallbackPrompter fallbackPrompter;
NullProgress nullProgress;

SessionState makeInitial()
{
    SessionState s;
    s.LastFolder = Paths::programFolder();
    s.LogFileName = Paths::mapWindowsPath("C:\\RezOdid.log");
    return s;
}

SessionState& storage()
{
    // Built on the first call, so programFolder is read then; before the application object exists
    // it gives the working folder.
    static SessionState s = makeInitial();
    return s;
}


}

SessionState& State() { return storage(); }

void ResetState()
{
    Prompter* p = storage().prompter;
    ProgressSink* g = storage().progress;
    // The assignment replaces every field, so the two pointers are saved first and put back.
    storage() = makeInitial();
    storage().prompter = p;
    storage().progress = g;
}

void InstallPrompter(Prompter* prompter) { storage().prompter = prompter; }
void InstallProgressSink(ProgressSink* sink) { storage().progress = sink; }

Prompter& ThePrompter()
{
    return storage().prompter ? *storage().prompter : fallbackPrompter;
}

ProgressSink& Progress()
{
    return storage().progress ? *storage().progress : nullProgress;
}

QString Msg(int n)
{
    const QStringList& m = storage().Messages;
    // Example: with 69 loaded texts, n of 69 or -1 falls back to BuiltInMessage; an empty table
    // always does.
    if (n >= 0 && n < m.size())
        return m.at(n);
    return BuiltInMessage(n);
}
