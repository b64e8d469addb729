#pragma once
#include <QString>
#include <QStringList>

class Prompter;
class ProgressSink;

// All process-wide state of the system lives here, so tests can reset it
// between cases. Nothing else in the engine keeps mutable statics.
struct SessionState {
    // Message boxes are quiet while this is not zero; stretches nest.
    qint16 MessageQuietCount = 0;

    // Work query results and switches.
    bool ContinueOnSqlError = false;
    qint32 LastSqlFailed = 0;
    QString LastErrorText;
    bool ExecuteSelectAsStatement = false;
    int TransactionDepth = 0;

    // Shell switches.
    bool Sybase5Mode = true;
    QString LastFolder;           // every file dialog opens here
    bool CommandLineAliasPending = true;

    // Histories, newest first.
    QStringList FilterHistory;
    QStringList QueryHistory;
    int QueryHistoryIndex = 0;

    // Session log path; the main window points it at the mapped "C:\Quarlo.log".
    QString LogFileName;

    // Message table of the language file (positions 0..68).
    QStringList Messages;

    Prompter* prompter = nullptr;
    ProgressSink* progress = nullptr;
};

SessionState& State();
// Back to the start-up values; the installed Prompter and ProgressSink stay.
void ResetState();

void InstallPrompter(Prompter* prompter);
void InstallProgressSink(ProgressSink* sink);
Prompter& ThePrompter();

// Text of the message table entry n (empty table: the built-in English text).
QString Msg(int n);
