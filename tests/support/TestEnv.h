#pragma once
#include <initializer_list>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

class Connection;

// Points the program folder, the drive root and the configuration folder at
// fresh temporary folders, so tests never touch the user's files. Also
// resets the session state.
class TestEnv {
public:
    TestEnv();
    ~TestEnv();
    QString home() const;   // program folder, with '/'
    QString root() const;   // drive root, with '/'
    QString config() const; // configuration folder, with '/'
    // Writes the bytes to a file of that name in the drive root; returns
    // its path.
    QString writeFile(const QString& name, const QByteArray& bytes) const;
    // Writes aliases.ini from the given text.
    void writeAliases(const QString& iniText) const;
    // Adds a SQLite alias for the file; returns the file's path.
    QString addSqliteAlias(const QString& alias, const QString& fileName = {}) const;
    // The PostgreSQL test server, from QUARLO_TEST_PG ("host:port"); empty
    // when none runs. Adds the alias when there is one.
    QString addPostgresAlias(const QString& alias, const QString& database = {}) const;
    // Creates (anew) a database of its own on the PostgreSQL test server,
    // for tests that change what a whole database holds; false when no
    // server runs.
    bool createPostgresDatabase(const QString& database) const;
    // Defines the alias on the shared test database of the driver ("sqlite":
    // one SQLite file of this environment; "postgres": the test server) and
    // returns a connection on it; nullptr when there is no PostgreSQL server.
    std::unique_ptr<Connection> connectAlias(const QString& driver, const QString& alias) const;

private:
    QTemporaryDir dir_;
};

// Every row of the statement's result, read through the connection's cursor.
QList<QVariantList> rowsOf(Connection& c, const QString& sql);
// The first column of every row of the result, as text.
QStringList columnOf(Connection& c, const QString& sql);

// Counts to a billion: a statement that runs for minutes on any server,
// for the tests that stop one.
inline constexpr char kEndlessCount[] =
    "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 1000000000) SELECT count(*) FROM c";

// Drops the tables a test makes (those left by an earlier run) and commits,
// so the test starts from the same database on every run.
void dropTables(Connection& c, std::initializer_list<const char*> tables);

// The driver column of a test that runs on SQLite and on PostgreSQL.
void addDriverRows();

// Fails the current test (under QUARLO_REQUIRE_PG, where a missing server is
// an error of the test run) or skips it when a step that needs the
// PostgreSQL test server did not succeed.
#define QUARLO_PG_OR_SKIP(ok)                                                            \
    do {                                                                             \
        if (!(ok)) {                                                                 \
            if (!qEnvironmentVariableIsEmpty("QUARLO_REQUIRE_PG"))                   \
                QFAIL("QUARLO_REQUIRE_PG is set but no PostgreSQL test server is named"); \
            QSKIP("no PostgreSQL test server (QUARLO_TEST_PG)");                     \
        }                                                                            \
    } while (0)

// Connects var to a new alias of the driver; skips the test (fails it
// under QUARLO_REQUIRE_PG) when the driver is PostgreSQL and no server runs.
#define QUARLO_CONNECT_OR_SKIP(var, env, driver, alias)                                \
    auto var = (env).connectAlias(driver, alias);                                    \
    QUARLO_PG_OR_SKIP(var)

// Skips the current test when no PostgreSQL test server was started, unless
// QUARLO_REQUIRE_PG is set, in which case it fails instead.
#define QUARLO_REQUIRE_POSTGRES(env, alias) QUARLO_PG_OR_SKIP(!(env).addPostgresAlias(alias).isEmpty())
