#pragma once
#include "StructureCatalog.h"

#include <QString>

struct FileDialogRequest;

// The box text that warns about a definition holding an odd number of
// single or double quotes or a question mark (the older engine layer took
// them for parameters); empty when there is nothing to warn about.
QString DefinitionWarningText(const QString& object, const QString& name, const QString& definition);

// Writes the stored procedures and functions, views and triggers of the
// current database (the work query's) into a definition file, in that
// order, through the text export (a TAB between fields, nothing else) and
// the temporary file in the drive root. Each query's definitions are
// checked first and warned about. Returns false when the export failed;
// the reason has been shown and no file is left behind.
bool ExportStructure(const QString& fileName, StructureServer server);

// The menu command: the structure check ("Sorry" when the database has no
// structure catalog Quarlo knows), the file choice through the given
// dialog (the main window's shared script dialog) and the export.
void ExportStructureCommand(FileDialogRequest& dialog, const QString& databaseName);

// The temporary file of the export ("c:\DbStrucExport12694134302.tmp").
QString StructureTempFile();

// The "Sorry" box of both commands.
void ShowStructureSorry();
