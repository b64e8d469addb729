#pragma once
#include <QList>
#include <QString>

enum class DriverKind { SQLite, PostgreSQL, ODBC, Unknown };

// A named connection of the engine layer: a section of aliases.ini or an
// ODBC data source that unixODBC lists.
struct AliasDef {
    QString name;
    DriverKind driver = DriverKind::Unknown;
    QString database;   // SQLite file, PostgreSQL database or ODBC data source name
    QString host;
    int port = -1;
    QString user;
    QString password;
    bool hasPassword = false;
    QString options;    // Qt connect options
    QString description; // driver type, at most 31 characters
    bool fromOdbc = false;
    QString file;        // the alias file it comes from (empty: ODBC)
    QString problem;     // why it cannot be used as written, naming the file
};

namespace Aliases {
// Reads aliases.ini (creating it with the DEMO alias on first start) and the
// ODBC data sources. aliases.ini wins when both define a name. An alias
// file that exists but cannot be read gives its reason in error.
QList<AliasDef> load(QString* error = nullptr);
// The ODBC data sources (user and system) that the driver manager lists.
QList<AliasDef> odbcDataSources();
DriverKind driverFromText(const QString& text);
QString driverText(DriverKind kind);
// First start: writes aliases.ini with the DEMO alias and creates the demo
// database when the file is missing. Returns false when it could not.
bool ensureDefaultAliases();
}
