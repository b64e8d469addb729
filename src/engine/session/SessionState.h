#pragma once
#include "db/DbError.h"
#include "export/ExportTxtOpts.h"

#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <memory>

class Connection;
struct LangData;
class Prompter;
class ProgressSink;
class TZelWorkQuery;

// All process-wide state of the system lives here, so tests can reset it
// between cases. Nothing else in the engine keeps mutable statics.
struct SessionState {
    // Message boxes are quiet while this is not zero; stretches nest.
    qint16 MessageQuietCount = 0;

    // Work query results and switches.
    bool ContinueOnSqlError = false;
    qint32 LastSqlFailed = 0;
    QString LastErrorText;
    // What kind of failure the last one was (a refused statement, a lost
    // connection, a lock), so a long run can stop when nothing more can run.
    DbError::Kind LastErrorKind = DbError::Statement;
    bool ExecuteSelectAsStatement = false;
    int TransactionDepth = 0;

    // Connection set-up: the current connection and the two work queries.
    QPointer<Connection> CurrentConnection;
    std::shared_ptr<TZelWorkQuery> WorkQuery;
    std::shared_ptr<TZelWorkQuery> WorkQuery2;
    qint32 ConnectionNumber = 0;
    // The server is asked for date and time only while this is on; nothing
    // turns it on.
    bool ServerClock = false;

    // Shell switches.
    bool Sybase5Mode = true;
    QString LastFolder;           // every file dialog opens here
    bool CommandLineAliasPending = true;

    // Histories, newest first.
    QStringList FilterHistory;
    QStringList QueryHistory;
    int QueryHistoryIndex = 0;

    // Where the memo field editor was last closed (width 0: not yet).
    QRect MemoBounds;

    // Session log path; the main window points it at the mapped "C:\Quarlo.log".
    QString LogFileName;

    // Text export settings (the export setup dialog edits them).
    TExportTxtOpts ExportTxtOpts;

    // Message table of the language file (positions 0..68).
    QStringList Messages;
    // The language file, its global font settings and the captured window
    // texts (lang/LangUnit.h); made by the language start-up.
    std::shared_ptr<LangData> Lang;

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
