#pragma once
#include <QString>

// The fixed places of the system, mapped onto this platform.
//  program folder: $QUARLO_HOME, else the executable's folder
//  drive root:     $QUARLO_ROOT, else $XDG_DATA_HOME/quarlo
//  configuration:  $QUARLO_CONFIG, else $XDG_CONFIG_HOME/quarlo
// Every folder returned ends with '/'.
namespace Paths {
QString programFolder();
QString rootFolder();
QString configFolder();

// "C:\Quarlo.log" -> <root>/Quarlo.log, "c:\Quarlo\x" -> <root>/Quarlo/x.
// Paths without a drive letter are returned with '\' turned into '/'.
QString mapWindowsPath(const QString& path);

QString aliasFile();        // <config>/aliases.ini
QString logFile();          // "C:\Quarlo.log"
QString tempFolder();       // "C:\TEMP"
QString scriptListFolder(); // "c:\Quarlo"
QString demoDatabase();     // the DEMO alias's SQLite file

// Creates the folder (and parents) when missing; returns false on failure.
bool ensureFolder(const QString& folder);
}
