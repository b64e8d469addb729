// The ODBC drivers for SQLite and PostgreSQL as a user meets them: logins
// asked only when the data source needs one, names with their case and
// schema, keys from the driver, values back exactly as read.
#include "DriverCases.h"
#include "ScriptedPrompter.h"
#include "TestEnv.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/DbSession.h"
#include "db/Field.h"
#include "db/Table.h"
#include "session/SessionState.h"

#include <QtTest>
#include <memory>

class TestOdbcDrivers : public QObject {
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    ScriptedPrompter prompter;

private slots:
    void init()
    {
        if (!haveOdbcDriver("SQLite3"))
            QSKIP("the SQLite ODBC driver (libsqliteodbc) is not installed");
        env = std::make_unique<TestEnv>();
        prompter.clear();
        InstallPrompter(&prompter);
    }
    void cleanup()
    {
        env.reset();
        qunsetenv("ODBCINI");
    }

    // A data source that holds its own credentials, or needs none, is
    // connected without a question; one whose login the server refuses
    // asks, and a cancelled question leaves the connection closed.
    void loginOnlyWhenTheDriverNeedsOne()
    {
        QVERIFY(writeOdbcSource(*env, "odbc-sqlite"));
        auto lite = std::make_unique<Connection>();
        lite->setDatabaseName(odbcSourceName("odbc-sqlite"));
        lite->open();
        QVERIFY(prompter.logins.isEmpty());
        lite.reset();
        if (qEnvironmentVariableIsEmpty("QUARLO_TEST_PG") || !haveOdbcDriver("PostgreSQL Unicode")) {
            if (!qEnvironmentVariableIsEmpty("QUARLO_REQUIRE_PG"))
                QFAIL("QUARLO_REQUIRE_PG is set but the PostgreSQL server or its ODBC driver is missing");
            QSKIP("no PostgreSQL test server or ODBC driver");
        }
        QVERIFY(writeOdbcSource(*env, "odbc-postgres"));
        auto stored = std::make_unique<Connection>();
        stored->setDatabaseName(odbcSourceName("odbc-postgres"));
        stored->open();
        QVERIFY(prompter.logins.isEmpty());
        stored.reset();

        // Without a user the server refuses the login: the question comes,
        // and a cancelled one ends the connect.
        auto c = std::make_unique<Connection>();
        c->setDatabaseName(odbcSourceName("odbc-postgres", false));
        QVERIFY_THROWS_EXCEPTION(DbError, c->open());
        QCOMPARE(prompter.logins, QStringList{odbcSourceName("odbc-postgres", false)});
        QVERIFY(!c->connected());
        prompter.loginAnswers.enqueue({"postgres", QString()});
        c->open();
        QVERIFY(c->connected());
    }

    // Over ODBC, names keep their case and schema as the driver's catalog
    // gives them, keys come from the driver's primary-key call, and values
    // go back exactly as read: a mixed-case table opens, sorts by its key
    // and takes edits; a keyless one is found by its exact decimals.
    void namesKeysAndValuesOfTheDriver_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::newRow("sqlite odbc") << "odbc-sqlite";
        QTest::newRow("postgres odbc") << "odbc-postgres";
    }
    void namesKeysAndValuesOfTheDriver()
    {
        QFETCH(QString, driver);
        QUARLO_CONNECT_CASE_OR_SKIP(c, *env, prompter, driver, "M");
        const bool pg = driver == "odbc-postgres";
        // SQLite keeps a NUMERIC as a real: a value a double holds exactly.
        const QString big = pg ? "12345678901234567890.1234567890" : "12345.6789";
        c->execute("DROP TABLE IF EXISTS \"Customer\"");
        c->execute("DROP TABLE IF EXISTS \"Loose\"");
        c->execute("CREATE TABLE \"Customer\" (\"Id\" INTEGER PRIMARY KEY, \"RegionName\" VARCHAR(20), "
                   "\"Total\" NUMERIC(30,10))");
        c->execute("INSERT INTO \"Customer\" VALUES (3, 'North', " + big + ")");
        c->execute("INSERT INTO \"Customer\" VALUES (1, 'South', 0.1)");
        c->execute("INSERT INTO \"Customer\" VALUES (2, 'East', NULL)");
        c->execute("CREATE TABLE \"Loose\" (\"Total\" NUMERIC(30,10), \"Name\" VARCHAR(10))");
        c->execute("INSERT INTO \"Loose\" VALUES (" + big + ", 'a')");
        if (pg) {
            c->execute("CREATE SCHEMA IF NOT EXISTS odbc_sales");
            c->execute("DROP TABLE IF EXISTS odbc_sales.\"Customer\"");
            c->execute("CREATE TABLE odbc_sales.\"Customer\" (\"Id\" INTEGER PRIMARY KEY, \"Name\" VARCHAR(10))");
            c->execute("INSERT INTO odbc_sales.\"Customer\" VALUES (7, 'seven')");
        }
        c->execute("COMMIT WORK");

        const QStringList user = DbSession::instance().tableNames(*c, false);
        QVERIFY2(user.contains("Customer") && user.contains("Loose"), qPrintable(user.join(',')));
        if (pg) {
            QVERIFY2(user.contains("odbc_sales.Customer"), qPrintable(user.join(',')));
            for (const QString& n : user)
                QVERIFY2(!n.startsWith("pg_") && !n.startsWith("information_schema."), qPrintable(n));
            // System tables, where the data source lists them, come after.
            const QStringList all = DbSession::instance().tableNames(*c, true);
            QCOMPARE(all.mid(0, user.size()), user);
        }

        Table t;
        t.setDatabaseName("M");
        t.setTableName("customer"); // typed in another case
        t.open();
        QCOMPARE(t.tableName(), QString("Customer"));
        QCOMPARE(t.keyFields(), QStringList{"Id"});
        QCOMPARE(t.recordCount(), 3);
        QCOMPARE(t.fieldByName("Id")->asInteger(), 1LL); // key order, not the order stored
        t.edit();
        t.fieldByName("RegionName")->setAsString("Юг");
        t.post();
        QVERIFY(t.moveTo(2));
        QCOMPARE(t.fieldByName("Total")->asString(), big);
        t.close();
        QSqlQuery back = c->openQuery("SELECT \"RegionName\" FROM \"Customer\" WHERE \"Id\" = 1");
        QVERIFY(back.next());
        QCOMPARE(back.value(0).toString(), QString("Юг"));
        back.finish();

        Table loose;
        loose.setDatabaseName("M");
        loose.setTableName("Loose");
        loose.open();
        loose.edit();
        loose.fieldByName("Name")->setAsString("b");
        loose.post(); // found by every value, the exact decimal included
        QCOMPARE(loose.fieldByName("Name")->asString(), QString("b"));
        loose.close();

        if (pg) {
            Table s;
            s.setDatabaseName("M");
            s.setTableName("odbc_sales.Customer");
            s.open();
            QCOMPARE(s.keyFields(), QStringList{"Id"});
            QCOMPARE(s.fieldByName("Name")->asString(), QString("seven"));
            s.close();
        }
        c->rollback();
    }
};

QTEST_GUILESS_MAIN(TestOdbcDrivers)
#include "tst_odbcdrivers.moc"
