#include "ScriptedPrompter.h"
#include "TestEnv.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/DbSession.h"
#include "db/Query.h"
#include "db/Table.h"
#include "session/ConnectionSetup.h"
#include "session/SessionState.h"
#include "structure/CatalogReader.h"
#include "structure/DdlSource.h"
#include "structure/StructureExport.h"
#include "structure/StructureImport.h"

#include <QtTest>
#include <memory>

// The ODBC path of the database layer: data sources listed by the driver
// manager are aliases, a login is asked for, transactions are chained. The
// data sources are the SQLite ODBC driver on a file of the test and the
// PostgreSQL ODBC driver on the test server.
class TestOdbc : public QObject {
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    ScriptedPrompter prompter;
    QString liteFile;

    bool haveDriver(const QString& name)
    {
        QFile f("/etc/odbcinst.ini");
        return f.open(QIODevice::ReadOnly) && f.readAll().contains(("[" + name + "]").toUtf8());
    }

    // Writes the test's own user data sources and points the driver manager at them.
    void writeDataSources()
    {
        QString ini = QStringLiteral("[ODBCLITE]\nDriver=SQLite3\nDatabase=%1\nTimeout=2000\n").arg(liteFile);
        const QString server = qEnvironmentVariable("QUARLO_TEST_PG");
        if (!server.isEmpty())
            ini += QStringLiteral("\n[ODBCPG]\nDriver=PostgreSQL Unicode\nServername=%1\nPort=%2\nDatabase=quarlo_test\n")
                       .arg(server.section(':', 0, 0), server.section(':', 1, 1));
        QFile f(env->config() + "odbc.ini");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(ini.toUtf8());
        f.close();
        qputenv("ODBCINI", (env->config() + "odbc.ini").toLocal8Bit());
        DbSession::instance().close();
        DbSession::instance().open();
    }

    std::unique_ptr<Connection> connectDsn(const QString& dsn, const QString& user = QString())
    {
        prompter.loginAnswers.enqueue({user, QString()});
        auto c = std::make_unique<Connection>();
        c->setDatabaseName(dsn);
        c->setAliasName(dsn);
        c->setIsolation(Connection::DirtyRead);
        c->open();
        return c;
    }

    int count(Connection& c, const QString& sql)
    {
        QSqlQuery q = c.openQuery(sql);
        return q.next() ? q.value(0).toInt() : -1;
    }

private slots:
    void init()
    {
        if (!haveDriver("SQLite3"))
            QSKIP("the SQLite ODBC driver (libsqliteodbc) is not installed");
        env = std::make_unique<TestEnv>();
        prompter.clear();
        InstallPrompter(&prompter);
        liteFile = env->root() + "odbc.db";
        // Write-ahead logging, so one connection's open read transaction
        // (ODBC keeps one open while autocommit is off) does not block the
        // other's commit.
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "odbc-fixture");
            db.setDatabaseName(liteFile);
            QVERIFY(db.open());
            QSqlQuery(db).exec("PRAGMA journal_mode=WAL");
            db.close();
        }
        QSqlDatabase::removeDatabase("odbc-fixture");
        writeDataSources();
    }
    void cleanup()
    {
        env.reset();
        qunsetenv("ODBCINI");
    }

    void dataSourcesAreAliases()
    {
        QVERIFY(DbSession::instance().aliasNames().contains("ODBCLITE"));
        const QString description = DbSession::instance().aliasDescription("ODBCLITE");
        QVERIFY(!description.isEmpty());
        QVERIFY(description.size() <= 31);
        // An alias of aliases.ini wins over a data source of the same name.
        env->addSqliteAlias("ODBCLITE", liteFile);
        QCOMPARE(DbSession::instance().aliasDescription("ODBCLITE"), QString("SQLITE"));
    }

    void loginAndChainedTransactions_data()
    {
        QTest::addColumn<QString>("dsn");
        QTest::addColumn<QString>("user");
        QTest::newRow("sqlite odbc") << "ODBCLITE" << "";
        QTest::newRow("postgres odbc") << "ODBCPG" << "postgres";
    }
    void loginAndChainedTransactions()
    {
        QFETCH(QString, dsn);
        QFETCH(QString, user);
        if (dsn == "ODBCPG") {
            if (qEnvironmentVariableIsEmpty("QUARLO_TEST_PG") || !haveDriver("PostgreSQL Unicode")) {
                if (!qEnvironmentVariableIsEmpty("QUARLO_REQUIRE_PG"))
                    QFAIL("QUARLO_REQUIRE_PG is set but the PostgreSQL server or its ODBC driver is missing");
                QSKIP("no PostgreSQL test server or ODBC driver");
            }
        }
        auto c = connectDsn(dsn, user);
        // Asked only when the data source refuses the login it holds: the
        // SQLite source needs none, the PostgreSQL one names no user.
        QCOMPARE(prompter.logins, user.isEmpty() ? QStringList() : QStringList{dsn});
        c->execute("DROP TABLE IF EXISTS OdbcT");
        c->execute("CREATE TABLE OdbcT (Id INTEGER PRIMARY KEY, Name VARCHAR(20))");
        c->execute("COMMIT WORK");
        auto other = connectDsn(dsn, user);

        c->execute("INSERT INTO OdbcT VALUES (1, 'one')");
        QVERIFY(c->hasPendingChanges());
        c->execute("COMMIT WORK");
        QVERIFY(!c->hasPendingChanges());
        other->execute("ROLLBACK");
        QCOMPARE(count(*other, "SELECT COUNT(*) FROM OdbcT"), 1);

        c->execute("INSERT INTO OdbcT VALUES (2, 'two')");
        c->execute("ROLLBACK WORK");
        QCOMPARE(count(*c, "SELECT COUNT(*) FROM OdbcT"), 1);

        // A failing statement reports the server's message; the work goes on.
        QVERIFY_THROWS_EXCEPTION(DbError, c->execute("INSERT INTO Nowhere VALUES (1)"));
        c->execute("INSERT INTO OdbcT VALUES (3, 'three')");
        c->execute("COMMIT");
        QCOMPARE(count(*c, "SELECT COUNT(*) FROM OdbcT"), 2);

        // Tables are read without LIMIT (row by row) and edited by key.
        Table t;
        t.setDatabaseName(dsn);
        t.setTableName("OdbcT");
        t.open();
        QCOMPARE(t.recordCount(), 2);
        QVERIFY(t.moveTo(1));
        QCOMPARE(t.fieldByName("Name")->asString(), QString("three"));
        t.edit();
        t.fieldByName("Name")->setAsString("THREE");
        t.post();
        t.close();
        Query q;
        q.setDatabaseName(dsn);
        q.setSql("SELECT Name FROM OdbcT WHERE Id = 3");
        q.open();
        QCOMPARE(q.field(0)->asString(), QString("THREE"));
        q.close();
        other.reset(); // its read transaction would hold the table
        c->execute("DROP TABLE OdbcT");
        c->execute("COMMIT");
    }

    // A server without a structure catalog Quarlo knows: the structure
    // commands answer "Sorry" and ask for no file; the DDL window lists
    // its tables through the engine layer.
    void structureToolsOnOtherServers()
    {
        auto c = connectDsn("ODBCLITE");
        c->execute("CREATE TABLE s (x INTEGER)");
        c->execute("COMMIT");
        ConnectionSetup(*c);
        prompter.clear();
        FileDialogRequest dialog;
        ExportStructureCommand(dialog, "ODBCLITE");
        ImportStructureCommand(dialog, "ODBCLITE");
        QCOMPARE(prompter.boxes.size(), 2);
        for (const ScriptedPrompter::Box& box : prompter.boxes) {
            QCOMPARE(box.text, QString("For now, this function only works with Sybase SQL Anywhere databases."));
            QCOMPARE(box.caption, QString("Sorry"));
            QCOMPARE(box.flags, 16);
        }
        QVERIFY(prompter.fileRequests.isEmpty());

        ConnectionReader reader(*c);
        auto source = DdlSource::Open(*c, reader);
        QVERIFY(!source->IsSybase());
        const QList<DdlNode> tree = source->Tree();
        QCOMPARE(tree.size(), 1);
        DdlNode table;
        for (const DdlNode& n : tree.first().children)
            if (n.text.compare("s", Qt::CaseInsensitive) == 0)
                table = n;
        QCOMPARE(table.kind, int(DdlTable));
        QVERIFY2(source->Generate(table).startsWith("table " + table.text + "(\r\n  x "),
                 qPrintable(source->Generate(table)));
    }

};

QTEST_GUILESS_MAIN(TestOdbc)
#include "tst_odbc.moc"
