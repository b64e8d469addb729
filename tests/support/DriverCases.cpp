/*
 * Runs a test on four drivers. The two native drivers go through TestEnv's aliases. The two ODBC
 * drivers get a user odbc.ini that holds every test data source, with ODBCINI pointed at that
 * file. connectDriverCase picks the route by the "odbc-" prefix, writeOdbcSource writes the file
 * and reopens the session, and odbcSourceName gives the section the connection opens as its alias.
 */
#include "DriverCases.h"

#include "ScriptedPrompter.h"
#include "TestEnv.h"
#include "db/Connection.h"
#include "db/DbSession.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QtTest>

void addAllDriverRows()
{
    QTest::addColumn<QString>("driver");
    for (const char* d : {"sqlite", "postgres", "odbc-sqlite", "odbc-postgres"})
        QTest::newRow(d) << QString::fromLatin1(d);
}

bool haveOdbcDriver(const QString& name)
{
    QFile f(QStringLiteral("/etc/odbcinst.ini"));
    // Looks for the driver's section header, for example "[SQLite3]", anywhere in the system
    // driver list; a file that cannot be read counts as no driver.
    return f.open(QIODevice::ReadOnly) && f.readAll().contains(("[" + name + "]").toUtf8());
}

// The driver manager keeps what it read of the first odbc.ini of the
// process, so every file written holds every data source of the tests,
// under names of their own, and the SQLite file lives as long as the process.
QString odbcSourceName(const QString& driver, bool withUser)
{
    if (driver == QLatin1String("odbc-postgres"))
        return withUser ? QStringLiteral("QUARLO_ODBC_PG") : QStringLiteral("QUARLO_ODBC_PG_NOUSER");
    // Any driver other than "odbc-postgres" gets the SQLite source.
    return QStringLiteral("QUARLO_ODBC_LITE");
}

bool writeOdbcSource(const TestEnv& env, const QString& driver, bool withUser)
{
    const bool pg = driver == QLatin1String("odbc-postgres");
    if (!haveOdbcDriver(pg ? QStringLiteral("PostgreSQL Unicode") : QStringLiteral("SQLite3")))
        return false;
    const QString server = qEnvironmentVariable("QUARLO_TEST_PG");
    if (pg && server.isEmpty())
        return false;
    Q_UNUSED(withUser)
    static const QString liteFile = [] {
        // Initializing a static runs this only once per process: the path carries the process id,
        // and the routine registered here deletes that file when the application shuts down.
        const QString file = QDir::tempPath() + QStringLiteral("/quarlo-odbc-%1.db").arg(QCoreApplication::applicationPid());
        qAddPostRoutine([] {
            QFile::remove(QDir::tempPath() + QStringLiteral("/quarlo-odbc-%1.db").arg(QCoreApplication::applicationPid()));
        });
        return file;
    }();
    QString ini = QStringLiteral("[QUARLO_ODBC_LITE]\nDriver=SQLite3\nDatabase=%1\nTimeout=2000\n\n").arg(liteFile);
    if (!server.isEmpty()) {
        // The first argument puts "%1" back where the section name goes, because a multi-argument
        // arg does not rescan what it inserts; the two appends below fill it in, giving one
        // section with a user name and one without. A server of "db:5433" gives Servername=db and
        // Port=5433.
        const QString pgSource = QStringLiteral("[%1]\nDriver=PostgreSQL Unicode\nServername=%2\nPort=%3\nDatabase=%4\n")
                                     .arg(QStringLiteral("%1"), server.section(':', 0, 0), server.section(':', 1, 1),
                                          qEnvironmentVariable("QUARLO_TEST_PG_DB", "quarlo_test"));
        ini += pgSource.arg(QStringLiteral("QUARLO_ODBC_PG"))
            + QStringLiteral("Username=%1\n\n").arg(qEnvironmentVariable("QUARLO_TEST_PG_USER", "postgres"));
        ini += pgSource.arg(QStringLiteral("QUARLO_ODBC_PG_NOUSER")) + QStringLiteral("\n");
    }
    QFile f(env.config() + "odbc.ini");
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(ini.toUtf8());
    f.close();
    // Points the driver manager at this file before the session is closed and reopened.
    qputenv("ODBCINI", (env.config() + "odbc.ini").toLocal8Bit());
    DbSession::instance().close();
    DbSession::instance().open();
    return true;
}

std::unique_ptr<Connection> connectDriverCase(const TestEnv& env, ScriptedPrompter& prompter, const QString& driver,
                                              const QString& alias)
{
    if (!driver.startsWith(QLatin1String("odbc-")))
        return env.connectAlias(driver, alias);
    if (!writeOdbcSource(env, driver))
        return nullptr;
    Q_UNUSED(prompter)
    // The datasets of a test find the connection by the alias name.
    auto c = std::make_unique<Connection>();
    c->setDatabaseName(alias);
    c->setAliasName(odbcSourceName(driver));
    c->setIsolation(Connection::DirtyRead);
    c->open();
    return c;
}
