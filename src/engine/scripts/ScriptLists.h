#pragma once
#include <QString>
#include <QStringList>

// Saved lists of script files: one list file per list (named as the list,
// one script path per line) and the index "ScriptLists.ini", section
// List_Files, key = list name, value = the list file's path; all in the
// folder "c:\Quarlo" mapped into the drive root.
namespace ScriptLists {
// Creates the folder when missing (one level) and returns it with its
// separator; raises DbError "Cannot create <folder>" when it cannot.
QString OpenFolder();
QString IndexFile(const QString& folder);
// The list names of the index, sorted without regard to case.
QStringList Names(const QString& folder);
// The list file's path stored for a name (empty when none).
QString StoredPath(const QString& folder, const QString& name);
// A list name becomes a file name: one with a path separator or "." / ".."
// would write outside the folder, so it is refused (DbError).
QString ListPath(const QString& folder, const QString& name);
void SaveList(const QString& path, const QStringList& files); // CR LF lines; DbError
QStringList LoadList(const QString& path);                     // DbError
// Records name = folder + name in the index.
void Register(const QString& folder, const QString& name);
}
