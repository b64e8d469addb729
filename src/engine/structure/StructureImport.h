#pragma once
#include "StructureCatalog.h"

#include <QString>

struct FileDialogRequest;

// Drops the stored procedures and functions, views and triggers of the
// current database (the work query's) and creates them again from a
// definition file, in one transaction ("UpdateStruc"). Definitions that
// fail because of what they need are tried again in later passes (at most
// 101 in all). Returns the empty text on success; otherwise everything was
// rolled back and the text says why: one ">> Object Name:" entry with the
// server's message for each definition that kept failing, the failure of a
// DROP, or why the file could not be read.
QString ImportStructure(const QString& fileName, StructureServer server);

// The number of creation passes at most.
inline constexpr int kStructurePasses = 101;

// The menu command: the structure check, the file choice through the given
// dialog, the import, then "Error(s)" or "Success.".
void ImportStructureCommand(FileDialogRequest& dialog, const QString& databaseName);
