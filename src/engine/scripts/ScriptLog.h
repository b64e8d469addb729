#pragma once
#include <QString>

// The session log ("C:\Quarlo.log" mapped into the drive root).
// Creates the log when missing and writes the header entry.
void OpenLog();
// Appends text and CR LF; never fails towards its caller.
void WriteLog(const QString& text);
// Appends to an existing file (a missing one raises DbError); the text is
// written as Windows-1251 bytes.
void AppendTextToFile(const QString& fileName, const QString& text, bool addLineEnd);
// Makes sure target exists and appends the whole of source when given.
void AppendFileToFile(const QString& target, const QString& source = QString());
// The log's path (State().LogFileName).
QString LogFileName();
