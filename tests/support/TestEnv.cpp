/*
 * Gives each test a temporary folder tree with home, root and config, points the QUARLO_ variables
 * at it, and resets the session state and the shared DbSession around the test. Every change to
 * aliases.ini is followed by closing and reopening DbSession. The free helpers read results
 * through a Connection's cursor, drop tables, and add the driver rows of tests that run on two
 * drivers.
 */
#include "TestEnv.h"

#include "db/Connection.h"
#include "db/DbSession.h"
#include "db/RowCursor.h"
#include "session/SessionState.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QFile>
#include <QTextStream>
#include <QtTest>

TestEnv::TestEnv()
{
    QDir d(dir_.path());
    d.mkpath("home");
    d.mkpath("root");
    d.mkpath("config");
    qputenv("QUARLO_HOME", (dir_.path() + "/home").toLocal8Bit());
    qputenv("QUARLO_ROOT", (dir_.path() + "/root").toLocal8Bit());
    qputenv("QUARLO_CONFIG", (dir_.path() + "/config").toLocal8Bit());
    // An empty alias file: tests add the aliases they use.
    writeAliases(QString());
    ResetState();
    DbSession::instance().close();
    DbSession::instance().open();
}

TestEnv::~TestEnv()
{
    // The session is closed while the folders still exist: dir_ is destroyed, and its folder
    // removed, only after this body runs.
    DbSession::instance().close();
    ResetState();
}

QString TestEnv::home() const { return dir_.path() + "/home/"; }
QString TestEnv::root() const { return dir_.path() + "/root/"; }
QString TestEnv::config() const { return dir_.path() + "/config/"; }

void TestEnv::writeAliases(const QString& iniText) const
{
    QFile f(config() + "aliases.ini");
    // Truncates, so an empty text leaves an alias file with no aliases.
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(iniText.toUtf8());
    f.close();
    DbSession::instance().close();
    DbSession::instance().open();
}

static void appendAlias(const QString& file, const QString& text)
{
    QFile f(file);
    f.open(QIODevice::Append);
    f.write(text.toUtf8());
}

QString TestEnv::addSqliteAlias(const QString& alias, const QString& fileName) const
{
    // Without a file name the alias gets its own file in the root, for example alias "T" gives
    // root() + "t.db".
    const QString path = fileName.isEmpty() ? root() + alias.toLower() + ".db" : fileName;
    appendAlias(config() + "aliases.ini",
                QStringLiteral("\n[%1]\nDriver=SQLITE\nDatabase=%2\n").arg(alias, path));
    DbSession::instance().close();
    DbSession::instance().open();
    return path;
}

QString TestEnv::addPostgresAlias(const QString& alias, const QString& database) const
{
    const QString server = qEnvironmentVariable("QUARLO_TEST_PG");
    // With no server named, aliases.ini is left untouched and the empty result tells the caller to
    // skip.
    if (server.isEmpty())
        return {};
    // QUARLO_TEST_PG is "host:port", so "localhost:5432" gives host "localhost" and port "5432".
    const QString host = server.section(':', 0, 0);
    const QString port = server.section(':', 1, 1);
    const QString user = qEnvironmentVariable("QUARLO_TEST_PG_USER", "postgres");
    const QString db = database.isEmpty() ? qEnvironmentVariable("QUARLO_TEST_PG_DB", "quarlo_test") : database;
    appendAlias(config() + "aliases.ini",
                QStringLiteral("\n[%1]\nDriver=POSTGRESQL\nHost=%2\nPort=%3\nDatabase=%4\nUser=%5\nPassword=\n")
                    .arg(alias, host, port, db, user));
    DbSession::instance().close();
    DbSession::instance().open();
    return server;
}

std::unique_ptr<Connection> TestEnv::connectAlias(const QString& driver, const QString& alias) const
{
    if (driver == QLatin1String("postgres")) {
        if (addPostgresAlias(alias).isEmpty())
            return nullptr;
    } else {
        // Every SQLite alias of this environment shares one file, created empty the first time, so
        // aliases added by several calls see the same tables.
        const QString file = root() + "shared.db";
        if (!QFile::exists(file)) {
            QFile f(file);
            f.open(QIODevice::WriteOnly);
        }
        addSqliteAlias(alias, file);
    }
    auto c = std::make_unique<Connection>();
    c->setDatabaseName(alias);
    c->setAliasName(alias);
    c->setIsolation(Connection::DirtyRead); // as the main window connects
    c->open();
    return c;
}

QString TestEnv::writeFile(const QString& name, const QByteArray& bytes) const
{
    const QString path = root() + name;
    QFile f(path);
    // A failed open or a short write ends the whole test process.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        qFatal("cannot write the test file %s", qPrintable(path));
    return path;
}

QStringList columnOf(Connection& c, const QString& sql)
{
    QStringList out;
    auto cursor = c.openCursor(sql);
    // Each row's first column as text, in result order.
    while (cursor->next())
        out << cursor->value(0).toString();
    return out;
}

QList<QVariantList> rowsOf(Connection& c, const QString& sql)
{
    QList<QVariantList> out;
    auto cursor = c.openCursor(sql);
    // The column count is read once from the result's record and used for every row.
    const int n = cursor->record().count();
    while (cursor->next()) {
        QVariantList row;
        for (int i = 0; i < n; ++i)
            row << cursor->value(i);
        out << row;
    }
    return out;
}

void dropTables(Connection& c, std::initializer_list<const char*> tables)
{
    for (const char* t : tables)
        c.execute(QStringLiteral("DROP TABLE IF EXISTS %1").arg(QLatin1String(t)));
    // One commit after all the drops.
    c.execute(QStringLiteral("COMMIT WORK"));
}

void addDriverRows()
{
    QTest::addColumn<QString>("driver");
    QTest::newRow("sqlite") << "sqlite";
    QTest::newRow("postgres") << "postgres";
}

bool TestEnv::createPostgresDatabase(const QString& database) const
{
    const QString server = qEnvironmentVariable("QUARLO_TEST_PG");
    if (server.isEmpty())
        return false;
    bool ok = false;
    {
        QSqlDatabase admin = QSqlDatabase::addDatabase("QPSQL", "quarlo-test-admin");
        admin.setHostName(server.section(':', 0, 0));
        admin.setPort(server.section(':', 1, 1).toInt());
        admin.setDatabaseName(qEnvironmentVariable("QUARLO_TEST_PG_DB", "quarlo_test"));
        admin.setUserName(qEnvironmentVariable("QUARLO_TEST_PG_USER", "postgres"));
        if (admin.open()) {
            QSqlQuery q(admin);
            // The drop's result is ignored; only the CREATE decides the return value.
            q.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(database));
            ok = q.exec(QStringLiteral("CREATE DATABASE %1").arg(database));
            admin.close();
        }
    }
    QSqlDatabase::removeDatabase("quarlo-test-admin");
    return ok;
}
