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
    // The text import (as the English language file words them).
    case 22: return QStringLiteral("Cannot open the file \"%s\".");
    case 23: return QStringLiteral("Importing");
    case 24: return QStringLiteral("The file holds no data.");
    case 25: return QStringLiteral("No destination table is given.");
    case 27: return QStringLiteral("The line filter turned the header line into nothing in ");
    case 28: return QStringLiteral("The file \"%s\" has no column for the field \"%s\".");
    case 29: return QStringLiteral("Go on with the import?");
    case 30: return QStringLiteral("The import was stopped.");
    case 31: return QStringLiteral("Fill the field \"%s\" with default values (Yes) or leave it as it is (No)?");
    case 32: return QStringLiteral("Missing Column");
    case 33: return QStringLiteral("No field of the destination table matches a column of the file.");
    case 34: return QStringLiteral("A record could not be saved. Skip the line and go on?");
    case 35: return QStringLiteral("Rejected Lines");
    case 36: return QStringLiteral("Run the procedure that completes the import?");
    case 37: return QStringLiteral("Lines rejected: %d");
    case 38: return QStringLiteral("Records imported: %d");
    case 39: return QStringLiteral("The text import failed:");
    case 40: return QStringLiteral("field");
    case 41: return QStringLiteral("line");
    case 42: return QStringLiteral("is required.");
    case 43: return QStringLiteral("is not a number.");
    case 44: return QStringLiteral("is not a valid date.");
    case 45: return QStringLiteral("is not a valid time.");
    case 46: return QStringLiteral("is not a valid date and time.");
    case 51: return QStringLiteral("Stop the Operation");
    case 54: return QStringLiteral("Processing");
    // Texts shown only to the user that the program words in Bulgarian when
    // no language file gives them: the structure windows' index failures,
    // the question after a failed script file (from the main window and from
    // a script list), the lines and verdicts of the script results window
    // and the script list's overwrite question.
    case 55: return QStringLiteral("Възникна грешка при индексиране на таблицата.");
    case 56: return QStringLiteral("Възникна проблем при зареждане на Index дефинициите.\r\nПроверете индексите на таблицата !");
    case 57: return QStringLiteral("Грешка при изпълнение на скрипт.\r\nЩе продължите ли с останалите файлове ?");
    case 58: return QStringLiteral("Грешка при изпълнение на скрипт.\r\nЩе продължите ли с останалите файли ?");
    case 59: return QStringLiteral("Изпълнение на скрипт, ");
    case 60: return QStringLiteral(" -=- СТАРТ -=- ");
    case 61: return QStringLiteral(" -=- КРАЙ -=- ");
    case 62: return QStringLiteral("- намерени грешки при изпълнение");
    case 63: return QStringLiteral("- всички файли са изпълниени успешно");
    case 64: return QStringLiteral("ok");
    case 65: return QStringLiteral("failed");
    case 66: return QStringLiteral("found error(s)");
    case 67: return QStringLiteral("passed");
    case 68: return QStringLiteral("Искате ли да презапишете списъка ?");
    // Key field synchronization: the title and text of the list of skipped
    // values and the stop button of its invalid-data dialog; then the DDL
    // window's reindex report.
    case 69: return QStringLiteral("Пропуснати (и несинхронизирани) данни:");
    case 70: return QStringLiteral("Прекратяване на синхронизацията");
    case 76: return QStringLiteral("Synhronize Key Field");
    case 77: return QStringLiteral("Done.");
    // A job the user stopped: an export (one row, more rows), a text import,
    // a script file and a data move.
    case 78: return QStringLiteral("Export stopped by the user after %d row: no file was written.");
    case 79: return QStringLiteral("Export stopped by the user after %d rows: no file was written.");
    case 80: return QStringLiteral("%d record imported, stopped by the user");
    case 81: return QStringLiteral("%d records imported, stopped by the user");
    case 82: return QStringLiteral("%d statement run, stopped by the user");
    case 83: return QStringLiteral("%d statements run, stopped by the user");
    case 84: return QStringLiteral("%d row moved, stopped by the user");
    case 85: return QStringLiteral("%d rows moved, stopped by the user");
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
