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
// Adds the alias DEMO (creating its sample database when missing) to
// aliases.ini. Returns false when it could not.
bool addDemoAlias();

// The aliases written in aliases.ini, in file order (no ODBC data sources).
// Raises DbError when the file exists but cannot be read.
QList<AliasDef> fileAliases();
// What is wrong with a definition before it is written: no name, a name the
// file format cannot hold or another alias holds (oldName: the section it
// replaces), no driver, no database, a line break in a value, a bad port.
// Empty when nothing is.
QString checkAlias(const AliasDef& alias, const QString& oldName = {});
// Writes one alias into aliases.ini: the section oldName is replaced (and
// renamed) in place, else a section is added at the end. Keys the alias does
// not use are removed from its section; other keys, other sections and
// every comment stay as they were. Raises DbError (checkAlias's problem, or
// a file that cannot be written).
void saveAlias(const AliasDef& alias, const QString& oldName = {});
// Removes an alias's section from aliases.ini; other sections stay.
void removeAlias(const QString& name);
// Connects with the definition once and says to what, as "Connected to
// PostgreSQL 15.5". A password the definition does not hold is asked
// through the Prompter. Raises DbError with the driver's message.
QString testAlias(const AliasDef& alias);
}
