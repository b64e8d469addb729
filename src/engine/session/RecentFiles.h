#pragma once
#include <QString>
#include <QStringList>

struct FileDialogRequest;

// The files last chosen in the file dialogs, newest first, one list per
// kind of dialog: the script dialogs share one, each export its own (the
// kind is the dialog's file patterns). Kept in "recent.ini" in the
// configuration folder, at most Max files per kind; a file that cannot be
// written loses the list, never the choice.
namespace RecentFiles {
constexpr int Max = 10;

QString kindOf(const FileDialogRequest& request);
// The list of a kind, newest first.
QStringList list(const QString& kind);
// Puts the files at the front of the kind's list (a file already in it
// moves there) and writes the list.
void add(const QString& kind, const QStringList& files);
}
