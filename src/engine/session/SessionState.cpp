#include "SessionState.h"

#include "Paths.h"
#include "ProgressSink.h"
#include "Prompter.h"

#include <QTextStream>

namespace {

// Used before a window or console installs its own: answers as a quiet box
// would, and reports what it was asked on standard error.
class FallbackPrompter final : public Prompter {
public:
    int showMessage(const QString& text, const QString& caption, int flags) override
    {
        QTextStream(stderr) << caption << ": " << text << '\n';
        return quietAnswer(flags);
    }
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
    static SessionState s = makeInitial();
    return s;
}

// Built-in texts for the positions the system names, used when no language
// file has filled the message table.
QString builtInMessage(int n)
{
    switch (n) {
    case 0: return QStringLiteral("Message");
    case 1: return QStringLiteral("Attention!");
    case 2: return QStringLiteral("Error");
    case 3: return QStringLiteral("System Message");
    case 4: return QStringLiteral("Confirm");
    // The exports (as the English language file words them): the out
    // message until an export completes, the save dialog's title, the
    // overwrite question after the quoted file name and the two halves of
    // the report of a file that cannot be created.
    case 11: return QStringLiteral("The data were not exported.");
    case 12: return QStringLiteral("Export to Text File");
    case 13: return QStringLiteral("already exists. Replace it?");
    case 14: return QStringLiteral("Cannot create the file");
    case 15: return QStringLiteral("Check that the file is not open in another program and that the folder can be "
                                   "written to. ");
    // The column sum's result (as the English file words it): before the
    // sum, the record count, the count of blank values and the count of
    // records read when the walk was stopped.
    case 16: return QStringLiteral("Sum of");
    case 17: return QStringLiteral("Records:");
    case 18: return QStringLiteral("\rBlank records:");
    case 19: return QStringLiteral("Records read before the stop:");
    case 54: return QStringLiteral("Processing");
    default: return QStringLiteral("Missing message %1. Check the \"*.lng\" file.").arg(n);
    }
}

}

SessionState& State() { return storage(); }

void ResetState()
{
    Prompter* p = storage().prompter;
    ProgressSink* g = storage().progress;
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
    if (n >= 0 && n < m.size())
        return m.at(n);
    return builtInMessage(n);
}
