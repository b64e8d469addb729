#pragma once
#include "TextValues.h"

#include <QString>
#include <QStringList>

// The three settings the Import Data window hands to a text import.
struct TextImportSettings {
    bool groupLayout = false;  // "name: value" groups instead of TAB columns
    QString groupDelimiter;    // the line that ends a group; empty: the empty line
    bool inTransaction = true; // one transaction for the whole import
};

// What one text import did.
struct TextImportResult {
    bool started = false;    // it got as far as writing records
    qint64 imported = 0;     // records appended (0 after the user stopped at a record)
    qint64 rejected = 0;     // lines the user let go
    QStringList rejectedLines;
    int sessionNumber = 0;   // 0 when the destination keeps no session
    QString table;           // the destination, after the directive line
    QString procedure;       // the post-import procedure, if any
    QString failure;         // empty when the import succeeded
    bool noData = false;     // the file holds no non-empty line
    bool cancelled = false;  // the user pressed Cancel: the records imported
                             // up to there stay in the open transaction,
                             // uncommitted, and the procedure did not run
};

// Imports a delimited text file into a table of the current database, one
// record per line (table layout: TAB-separated columns under a header line
// of column names) or per group of "name: value" lines (group layout). The
// database decides how a file is treated: GetTxtImportFilter(file) names a
// function every line passes through, GetTxtImportProc(file) a procedure
// that runs at the end with the import's session number. A directive line
// "[table;procedure]" at the top of the file overrides both.
//
// The file is read as a stream and every record is written with bound
// values through one prepared INSERT. Questions and reports go through the
// Prompter with the texts of the message table (22 to 46).
//
// ImportText never raises; ImportTextFile raises DbError with message 39,
// CR and the failure text when the import failed (a file without data
// excepted: its message is the whole report).
TextImportResult ImportText(const QString& caption, const QString& fileName, const QString& table,
                            const TextImportSettings& settings);
void ImportTextFile(const QString& caption, const QString& fileName, const QString& table,
                    const TextImportSettings& settings);
