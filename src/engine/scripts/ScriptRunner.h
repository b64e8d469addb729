#pragma once
#include <QString>
#include <QStringList>

// Runs one SQL script file against the current database: statements are
// separated by lines that read ";;" or "GO"; every statement runs, failures
// are collected. Returns the empty text when all went well, else the reason
// the file could not be read or the failure summary (also shown as
// "Warning" unless message boxes are quiet). The file is streamed: only the
// statement being collected is held.
QString RunScriptFile(const QString& fileName);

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
    bool yesToAll = false;
};

// The question texts of the two callers.
extern const char* const kRunQuestionMainWindow;
extern const char* const kRunQuestionScriptList;

// Runs the files in order. After a failed file that is not the last one the
// user is asked (Yes, No, Yes to all) unless Yes to all was answered before.
ScriptRunOutcome RunScriptFiles(const QStringList& files, const QString& question, ScriptRunView& view);
