#include "Alias.h"

#include "DemoDatabase.h"
#include "session/Paths.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>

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
    QSettings ini(file, QSettings::IniFormat);
    ini.beginGroup("DEMO");
    ini.setValue("Driver", "SQLITE");
    ini.setValue("Database", demo);
    ini.endGroup();
    ini.sync();
    return ini.status() == QSettings::NoError;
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

QList<AliasDef> load()
{
    ensureDefaultAliases();
    QList<AliasDef> out;
    QSettings ini(Paths::aliasFile(), QSettings::IniFormat);
    for (const QString& group : ini.childGroups()) {
        ini.beginGroup(group);
        AliasDef a;
        a.name = group;
        a.driver = driverFromText(ini.value("Driver").toString());
        a.database = ini.value("Database").toString();
        a.host = ini.value("Host").toString();
        a.port = ini.value("Port", -1).toInt();
        a.user = ini.value("User").toString();
        a.hasPassword = ini.contains("Password");
        a.password = ini.value("Password").toString();
        a.options = ini.value("Options").toString();
        a.description = driverText(a.driver).left(31);
        ini.endGroup();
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
