#pragma once
#include "text/LineReader.h"

#include <QString>
#include <QStringList>

// How a script file is run.
struct ScriptRunOptions {
    TextEncoding encoding = TextEncoding::Auto;
    bool bail = false; // stop at the first failing statement
};

// What the run of one file gives.
struct ScriptFileResult {
    QString text;         // empty when it passed; else the failure summary
                          // or the reason the file could not be read
    bool halted = false;  // nothing more of the run may be run: the
                          // connection is lost, the user stopped at a
                          // locked database, or bail stopped at a failure
    bool cancelled = false; // the user pressed Cancel (also halted); the
                            // statements run so far stay in the open
                            // transaction
};

// Runs one SQL script file against the current database: statements are
// separated by lines that read ";;" or "GO" (ScriptSplitter: quoted
// literals stay whole); every statement runs, failures are collected.
// Returns the empty text when all went well, else the reason the file
// could not be read or the failure summary (also shown as "Warning" unless
// message boxes are quiet). The file is streamed: only the statement being
// collected is held; "-" reads standard input.
//
// A failure of the connection itself (the server is gone) ends the run at
// once; a locked database asks whether to try the statement again or stop,
// instead of waiting for the lock once for every statement.
//
// Cancel in the progress window is asked before every statement; a stopped
// file reports "N statements run, stopped by the user" as its result text.
QString RunScriptFile(const QString& fileName);
ScriptFileResult RunScript(const QString& fileName, const ScriptRunOptions& options);

// Loads a script into lines for display or editing, converting scripts of
// the older server version while Sybase5Mode is on. A file that cannot be
// read is reported ("Error") and gives an empty list.
QStringList LoadScriptFile(const QString& fileName);
void ConvertSybase5Lines(QStringList& lines);

// What a batch run shows; the results window and the command line each
// implement it.
class ScriptRunView {
public:
    virtual ~ScriptRunView() = default;
    virtual void runStarted(int fileCount) = 0;
    // Called before each file: the window lets pending messages through and
    // advances its progress.
    virtual void fileStarted(int index, const QString& fileName) = 0;
    // result: empty when the file passed, else its failure text.
    virtual void fileFinished(const QString& fileName, const QString& result) = 0;
    virtual void runFinished(bool hadErrors) = 0;
};

struct ScriptRunOutcome {
    bool hadErrors = false;
    int filesRun = 0;
    bool stopped = false; // the user answered No after a failure
    bool halted = false;  // a file's failure ended the run (ScriptFileResult)
    bool yesToAll = false;
    bool cancelled = false; // the user pressed Cancel: the run ended between
                            // two statements or two files
};

// The question texts of the two callers, from the message table.
QString RunQuestionMainWindow();
QString RunQuestionScriptList();
// Their wording when no language file gives them.
extern const char* const kRunQuestionMainWindow;
extern const char* const kRunQuestionScriptList;

// Runs the files in order. After a failed file that is not the last one the
// user is asked (Yes, No, Yes to all) unless Yes to all was answered before;
// a file whose failure halts the run ends it without asking, and so does
// Cancel, asked before every file and every statement.
ScriptRunOutcome RunScriptFiles(const QStringList& files, const QString& question, ScriptRunView& view,
                                const ScriptRunOptions& options = {});
