#pragma once
// Cases that run on every way Quarlo reaches a server: SQLite and
// PostgreSQL natively, and the same two through their ODBC drivers (user
// data sources written by the test).
#include <QString>
#include <memory>

class Connection;
class ScriptedPrompter;
class TestEnv;

// The driver column: "sqlite", "postgres", "odbc-sqlite", "odbc-postgres".
void addAllDriverRows();
// Whether the driver manager has the named ODBC driver installed.
bool haveOdbcDriver(const QString& name);
// The data source a test case of an ODBC driver connects to: the SQLite
// file of the process, or the test database on the test server (with the
// user name in the data source, or without one).
QString odbcSourceName(const QString& driver, bool withUser = true);
// Writes the tests' data sources and points the driver manager at them.
// False when the case's driver or server is missing.
bool writeOdbcSource(const TestEnv& env, const QString& driver, bool withUser = true);
// A connection for the case, named alias for the datasets of the test, the
// main window's way; nullptr when the case cannot run here.
std::unique_ptr<Connection> connectDriverCase(const TestEnv& env, ScriptedPrompter& prompter,
                                              const QString& driver, const QString& alias);

// Connects var for the driver case, or skips it (fails under
// QUARLO_REQUIRE_PG when the case needs the PostgreSQL server).
#define QUARLO_CONNECT_CASE_OR_SKIP(var, env, prompter, driver, alias)                          \
    auto var = connectDriverCase(env, prompter, driver, alias);                                   \
    if (!var) {                                                                                   \
        if (!qEnvironmentVariableIsEmpty("QUARLO_REQUIRE_PG") && (driver).contains("postgres"))   \
            QFAIL("QUARLO_REQUIRE_PG is set but the PostgreSQL server or its ODBC driver is missing"); \
        QSKIP("no server or ODBC driver for this case");                                        \
    }
