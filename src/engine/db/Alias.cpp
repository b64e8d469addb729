/*
 * Keeps the engine's named connections. Sections of the alias file are read through IniFile into
 * AliasDef values, checked, written back or removed, and merged with the ODBC data sources the
 * driver manager lists. No alias state is held in memory: fileAliases, saveAlias and removeAlias
 * each reread the file through readAliasFile, and saving or removing writes the whole file back.
 * load calls ensureDefaultAliases first, so when the file is missing it is created with a DEMO
 * alias before the listing. testAlias opens a short-lived connection only to name the server it
 * reaches.
 */
#include "Alias.h"

#include "Connection.h"
#include "DbError.h"
#include "DemoDatabase.h"
#include "session/Paths.h"
#include "text/IniFile.h"
#include "lang/Messages.h"
#include "lang/LangUnit.h"
#include "session/SessionState.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QUuid>

#include <sql.h>
#include <sqlext.h>

namespace Aliases {

// The text is trimmed and upper-cased first, so " qpsql " gives PostgreSQL. Both the names
// driverText writes and Qt's driver names are accepted. Anything else, empty text included, is
// Unknown, which checkAlias rejects.
DriverKind driverFromText(const QString& text)
{
    const QString t = text.trimmed().toUpper();
    if (t == "SQLITE" || t == "QSQLITE")
        return DriverKind::SQLite;
    if (t == "POSTGRESQL" || t == "QPSQL" || t == "POSTGRES")
        return DriverKind::PostgreSQL;
    if (t == "ODBC" || t == "QODBC")
        return DriverKind::ODBC;
    return DriverKind::Unknown;
}

// Writes the names driverFromText reads back, so a saved Driver key round-trips. Unknown falls out
// of the switch to "UNKNOWN", which reads back as Unknown only through driverFromText's fallback.
QString driverText(DriverKind kind)
{
    switch (kind) {
    case DriverKind::SQLite: return QStringLiteral("SQLITE");
    case DriverKind::PostgreSQL: return QStringLiteral("POSTGRESQL");
    case DriverKind::ODBC: return QStringLiteral("ODBC");
    case DriverKind::Unknown: break;
    }
    return QStringLiteral("UNKNOWN");
}

namespace {

// A blank Port gives -1, meaning no port. A Port that is not a number also gives -1 but sets
// problem, naming the section, the file and the text. For example, Port=54x2 gives port -1 and a
// problem, while the rest of the alias is still filled in.
AliasDef fromSection(const IniFile& ini, const QString& section)
{
    AliasDef a;
    a.name = section;
    a.driver = driverFromText(ini.value(section, "Driver"));
    a.database = ini.value(section, "Database");
    a.host = ini.value(section, "Host").trimmed();
    const QString port = ini.value(section, "Port").trimmed();
    bool portOk = true;
    // An empty port never calls toInt, so portOk stays true. Text like "5432a" makes toInt set
    // portOk to false.
    a.port = port.isEmpty() ? -1 : port.toInt(&portOk);
    if (!portOk) {
        a.port = -1;
        a.problem = FormatMsg(Msg(Msgs::AliasPortNotNumber), {section, Paths::aliasFile(), port});
    }
    a.user = ini.value(section, "User");
    // hasPassword is kept apart from password, so a key that is present with an empty value counts
    // as a password, and saveAlias writes it back. An absent key does not count.
    a.hasPassword = ini.valueExists(section, "Password");
    a.password = ini.value(section, "Password");
    a.options = ini.value(section, "Options");
    // Here description holds only the driver name. For data sources it is the ODBC driver's own
    // text, cut the same way.
    a.description = driverText(a.driver).left(31);
    a.file = Paths::aliasFile();
    return a;
}

// When the file does not exist, the failed load leaves an empty IniFile, so the first save creates
// the file. Only a file that exists yet cannot be loaded throws. The file is opened again only to
// get an errorString for the message.
IniFile readAliasFile()
{
    IniFile ini;
    const QString file = Paths::aliasFile();
    if (!ini.load(file) && QFileInfo::exists(file)) {
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        throw DbError(FormatMsg(Msg(Msgs::CannotReadAliasFile), {file, f.errorString()}));
    }
    return ini;
}

// Sets a key, or removes it when the alias has nothing to say there, so
// the section holds only what the alias uses.
void putValue(IniFile& ini, const QString& section, const QString& key, const QString& value, bool present)
{
    if (present)
        ini.setValue(section, key, value);
    else
        ini.removeKey(section, key);
}

// Gives the first column of the first row, trimmed. A failing statement or an empty result gives
// an empty string.
QString firstValue(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    return q.exec(sql) && q.next() ? q.value(0).toString().trimmed() : QString();
}

QString odbcInfo(QSqlDatabase& db, SQLUSMALLINT what)
{
    // Qt's ODBC driver hands out its connection handle inside a QVariant. The type-name check
    // confirms it is an SQLHANDLE before the raw cast, so any other driver gives empty text.
    const QVariant h = db.driver()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "SQLHANDLE") != 0)
        return {};
    SQLHANDLE dbc = *static_cast<const SQLHANDLE*>(h.constData());
    // SQLGetInfo writes a terminated string into the zeroed 256-byte buffer, and fromLocal8Bit
    // reads up to the terminator. A failing call gives empty text.
    SQLCHAR text[256] = {};
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLGetInfo(dbc, what, text, sizeof text, &length)))
        return {};
    return QString::fromLocal8Bit(reinterpret_cast<const char*>(text)).trimmed();
}

// What the server calls itself: "SQLite 3.40.1", "PostgreSQL 15.5", or the
// name and version an ODBC driver reports.
QString serverVersion(QSqlDatabase& db, DriverKind driver)
{
    // The result becomes the text of testAlias's connected message. Each driver is asked for its
    // name and version in its own way.
    switch (driver) {
    case DriverKind::SQLite:
        return QStringLiteral("SQLite ") + firstValue(db, QStringLiteral("SELECT sqlite_version()"));
    case DriverKind::PostgreSQL:
        // "15.5 (Debian 15.5-0+deb12u1)": the number says it.
        return QStringLiteral("PostgreSQL ")
            + firstValue(db, QStringLiteral("SHOW server_version")).section(u' ', 0, 0);
    case DriverKind::ODBC: {
        const QString name = odbcInfo(db, SQL_DBMS_NAME);
        const QString version = odbcInfo(db, SQL_DBMS_VER);
        // Without a DBMS name, the database name (for ODBC, the data source name) stands in,
        // marked "(ODBC)". A name without a version is shown alone.
        if (name.isEmpty())
            return db.databaseName() + QStringLiteral(" (ODBC)");
        return version.isEmpty() ? name : name + u' ' + version;
    }
    case DriverKind::Unknown: break;
    }
    return db.databaseName();
}

bool hasLineBreak(const QString& text) { return text.contains(u'\n') || text.contains(u'\r'); }

}

// Only whether the file exists matters. An existing alias file, even one with no DEMO section, is
// left untouched, and true is returned without reading it.
bool ensureDefaultAliases()
{
    const QString file = Paths::aliasFile();
    if (QFileInfo::exists(file))
        return true;
    return addDemoAlias();
}

// The configuration folder and the root folder must exist before the demo database and the alias
// file can be written. An existing demo database is reused, not recreated. Every failure, a
// throwing saveAlias included, gives false rather than an exception.
bool addDemoAlias()
{
    if (!Paths::ensureFolder(Paths::configFolder()) || !Paths::ensureFolder(Paths::rootFolder()))
        return false;
    const QString demo = Paths::demoDatabase();
    if (!QFileInfo::exists(demo) && !CreateDemoDatabase(demo))
        return false;
    AliasDef a;
    a.name = QStringLiteral("DEMO");
    a.driver = DriverKind::SQLite;
    a.database = demo;
    try {
        // The alias's own name is passed as oldName, so checkAlias skips the duplicate search. A
        // DEMO section already in the file is then overwritten in place rather than rejected.
        saveAlias(a, a.name);
    } catch (const DbError&) {
        return false;
    }
    return true;
}

// Each section of the file becomes one alias. readAliasFile throws DbError for an unreadable file,
// and that exception reaches the caller.
QList<AliasDef> fileAliases()
{
    QList<AliasDef> out;
    const IniFile ini = readAliasFile();
    for (const QString& section : ini.sections())
        out << fromSection(ini, section);
    return out;
}

// Returns the first problem found, or empty text when the alias may be saved. The name rules keep
// the section header readable: no surrounding spaces, no line break, no leading '[' or ';', and no
// ']' anywhere. Port -1 means none and passes; 0 and anything above 65535 fail. Names are compared
// without case, so renaming "demo" to "Demo" skips the duplicate search.
QString checkAlias(const AliasDef& alias, const QString& oldName)
{
    const QString name = alias.name;
    if (name.trimmed().isEmpty())
        return Msg(Msgs::AliasNeedsName);
    if (name != name.trimmed() || hasLineBreak(name) || name.startsWith(u'[') || name.contains(u']')
        || name.startsWith(u';'))
        return Msg(Msgs::AliasNameForm);
    if (alias.driver == DriverKind::Unknown)
        return Msg(Msgs::AliasChooseDriver);
    if (alias.database.trimmed().isEmpty())
        return alias.driver == DriverKind::SQLite ? Msg(Msgs::AliasChooseFile)
               : alias.driver == DriverKind::ODBC ? Msg(Msgs::AliasChooseOdbc)
                                                  : Msg(Msgs::AliasNameDatabase);
    // A line break in any value would end its INI line early and start a new key or section, since
    // a value runs to the end of its line.
    for (const QString& v : {alias.database, alias.host, alias.user, alias.password, alias.options})
        if (hasLineBreak(v))
            return Msg(Msgs::AliasLineBreak);
    if (alias.port == 0 || alias.port > 65535)
        return Msg(Msgs::AliasPort);
    if (name.compare(oldName, Qt::CaseInsensitive) != 0) {
        for (const AliasDef& a : fileAliases())
            if (a.name.compare(name, Qt::CaseInsensitive) == 0)
                return FormatMsg(Msg(Msgs::AliasExists), {a.name});
    }
    return {};
}

// The alias is validated before the disk is touched, so a bad alias throws DbError with
// checkAlias's message and leaves the file as it was. On a rename, the old section is moved to the
// new name first. putValue then removes the keys the alias no longer uses instead of leaving them
// behind.
void saveAlias(const AliasDef& alias, const QString& oldName)
{
    const QString problem = checkAlias(alias, oldName);
    if (!problem.isEmpty())
        throw DbError(problem);
    if (!Paths::ensureFolder(Paths::configFolder()))
        throw DbError(FormatMsg(Msg(Msgs::CannotCreateConfigFolder), {Paths::configFolder()}));
    IniFile ini = readAliasFile();
    if (!oldName.isEmpty() && ini.sectionExists(oldName))
        ini.renameSection(oldName, alias.name);
    const QString s = alias.name;
    ini.setValue(s, QStringLiteral("Driver"), driverText(alias.driver));
    ini.setValue(s, QStringLiteral("Database"), alias.database);
    // Host and Port belong to PostgreSQL only, while User and Password belong to any server
    // driver, so switching an alias to SQLite drops all four. Port is written only when positive,
    // so -1 leaves no Port key.
    const bool server = alias.driver != DriverKind::SQLite;
    putValue(ini, s, QStringLiteral("Host"), alias.host, alias.driver == DriverKind::PostgreSQL && !alias.host.isEmpty());
    putValue(ini, s, QStringLiteral("Port"), QString::number(alias.port),
             alias.driver == DriverKind::PostgreSQL && alias.port > 0);
    putValue(ini, s, QStringLiteral("User"), alias.user, server && !alias.user.isEmpty());
    putValue(ini, s, QStringLiteral("Password"), alias.password, server && alias.hasPassword);
    putValue(ini, s, QStringLiteral("Options"), alias.options, !alias.options.isEmpty());
    ini.save(Paths::aliasFile());
}

// A name with no section returns without writing the file.
void removeAlias(const QString& name)
{
    IniFile ini = readAliasFile();
    if (!ini.sectionExists(name))
        return;
    ini.removeSection(name);
    ini.save(Paths::aliasFile());
}

// A fresh UUID-based connection name keeps the test from reusing or replacing any connection
// already registered with Qt. The QSqlDatabase lives in its own block so it is destroyed before
// removeDatabase, since Qt warns when it removes a connection that is still in use.
QString testAlias(const AliasDef& alias)
{
    const QString connectionName =
        QStringLiteral("quarlo-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QString server;
    {
        QSqlDatabase db = OpenAliasDatabase(alias, QString(), connectionName);
        server = serverVersion(db, alias.driver);
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
    return FormatMsg(Msg(Msgs::ConnectedTo), {server});
}

// Walks the driver manager's list, with SQL_FETCH_FIRST and then SQL_FETCH_NEXT, until a call
// fails, which is how SQLDataSources marks the end. The environment is set to ODBC 3 before
// listing. Each entry becomes an ODBC alias whose database is the data source name. If the
// environment cannot be allocated, the list is empty.
QList<AliasDef> odbcDataSources()
{
    QList<AliasDef> out;
    SQLHENV env = SQL_NULL_HENV;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
        return out;
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLCHAR name[SQL_MAX_DSN_LENGTH + 1];
    SQLCHAR driver[256];
    SQLSMALLINT nameLen = 0, driverLen = 0;
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    while (SQL_SUCCEEDED(SQLDataSources(env, direction, name, sizeof name, &nameLen, driver,
                                        sizeof driver, &driverLen))) {
        direction = SQL_FETCH_NEXT;
        AliasDef a;
        a.name = QString::fromLocal8Bit(reinterpret_cast<const char*>(name));
        a.driver = DriverKind::ODBC;
        a.database = a.name;
        a.description = QString::fromLocal8Bit(reinterpret_cast<const char*>(driver)).left(31);
        a.fromOdbc = true;
        out << a;
    }
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return out;
}

// aliases.ini is read by the project's own INI reader: a value is taken
// literally to the end of its line. QSettings would read "a,b.db" as a list,
// cut "semi;colon" at the semicolon and drop backslashes, so file names and
// passwords holding them were lost.
QList<AliasDef> load(QString* error)
{
    // The result is ignored: if the default file cannot be created, the listing still goes on with
    // whatever exists.
    ensureDefaultAliases();
    QList<AliasDef> out;
    try {
        out = fileAliases();
    } catch (const DbError& e) {
        // An unreadable alias file lists no aliases; the data sources remain.
        if (error)
            *error = e.message();
    }
    // A data source whose name matches a file alias, without regard to case, is left out, so the
    // file's definition wins. Data sources that remain are appended after all file aliases.
    for (const AliasDef& dsn : odbcDataSources()) {
        bool known = false;
        for (const AliasDef& a : out)
            known = known || a.name.compare(dsn.name, Qt::CaseInsensitive) == 0;
        if (!known)
            out << dsn;
    }
    return out;
}

}
