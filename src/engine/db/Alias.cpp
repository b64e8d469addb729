#include "Alias.h"

#include "DemoDatabase.h"
#include "db/DbError.h"
#include "session/Paths.h"
#include "text/IniFile.h"

#include <QFile>
#include <QFileInfo>

#include <sql.h>
#include <sqlext.h>

namespace Aliases {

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

bool ensureDefaultAliases()
{
    const QString file = Paths::aliasFile();
    if (QFileInfo::exists(file))
        return true;
    if (!Paths::ensureFolder(Paths::configFolder()) || !Paths::ensureFolder(Paths::rootFolder()))
        return false;
    const QString demo = Paths::demoDatabase();
    if (!QFileInfo::exists(demo) && !CreateDemoDatabase(demo))
        return false;
    IniFile ini;
    ini.setValue(QStringLiteral("DEMO"), QStringLiteral("Driver"), QStringLiteral("SQLITE"));
    ini.setValue(QStringLiteral("DEMO"), QStringLiteral("Database"), demo);
    try {
        ini.save(file);
    } catch (const DbError&) {
        return false;
    }
    return true;
}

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
    ensureDefaultAliases();
    QList<AliasDef> out;
    const QString file = Paths::aliasFile();
    IniFile ini;
    if (!ini.load(file) && QFileInfo::exists(file) && error) {
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        *error = QStringLiteral("Cannot read the alias file \"%1\". %2").arg(file, f.errorString());
    }
    for (const QString& group : ini.sections()) {
        AliasDef a;
        a.name = group;
        a.driver = driverFromText(ini.value(group, QStringLiteral("Driver")));
        a.database = ini.value(group, QStringLiteral("Database"));
        a.host = ini.value(group, QStringLiteral("Host")).trimmed();
        const QString port = ini.value(group, QStringLiteral("Port")).trimmed();
        bool portOk = true;
        a.port = port.isEmpty() ? -1 : port.toInt(&portOk);
        if (!portOk) {
            a.port = -1;
            a.problem = QStringLiteral("The alias %1 in \"%2\" has a port that is no number: %3")
                            .arg(group, file, port);
        }
        a.user = ini.value(group, QStringLiteral("User"));
        a.hasPassword = ini.valueExists(group, QStringLiteral("Password"));
        a.password = ini.value(group, QStringLiteral("Password"));
        a.options = ini.value(group, QStringLiteral("Options"));
        a.description = driverText(a.driver).left(31);
        a.file = file;
        out << a;
    }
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
