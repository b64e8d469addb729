#include "ScriptedPrompter.h"
#include "TestEnv.h"
#include "db/Alias.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/DbSession.h"
#include "session/SessionState.h"
#include "text/CodePage.h"

#include <QtTest>
#include <memory>

// aliases.ini written by the alias manager's engine: sections added, edited,
// renamed and removed in place, everything else in the file kept; values
// read back exactly as written; definitions tested by connecting once.
class TestAliasStore : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TestEnv> env;
    ScriptedPrompter prompter;

    QString fileText() const
    {
        QFile f(env->config() + "aliases.ini");
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return CodePage::decodeFileText(f.readAll());
    }

    static AliasDef sqlite(const QString& name, const QString& file)
    {
        AliasDef a;
        a.name = name;
        a.driver = DriverKind::SQLite;
        a.database = file;
        return a;
    }

    // The PostgreSQL test server as a definition, or skip/fail.
    bool postgres(AliasDef& a)
    {
        const QString server = qEnvironmentVariable("QUARLO_TEST_PG");
        if (server.isEmpty())
            return false;
        a.name = "PGTEST";
        a.driver = DriverKind::PostgreSQL;
        a.host = server.section(':', 0, 0);
        a.port = server.section(':', 1, 1).toInt();
        a.database = qEnvironmentVariable("QUARLO_TEST_PG_DB", "quarlo_test");
        a.user = qEnvironmentVariable("QUARLO_TEST_PG_USER", "postgres");
        a.hasPassword = true;
        return true;
    }

private slots:
    void init()
    {
        env = std::make_unique<TestEnv>();
        prompter.clear();
        prompter.boxes.clear();
        prompter.logins.clear();
        prompter.loginAnswers.clear();
        InstallPrompter(&prompter);
    }
    void cleanup()
    {
        InstallPrompter(nullptr);
        env.reset();
    }

    // Adding, editing (with a rename) and removing touch only their own
    // section: the other section, its comment and the file's first comment
    // stay as they were, in their places.
    void writesInPlace()
    {
        env->writeAliases("; aliases of the plant\r\n"
                          "[SALES]\r\n"
                          "; the night loader uses this one\r\n"
                          "Driver=POSTGRESQL\r\n"
                          "Database=sales\r\n"
                          "Custom=kept\r\n");
        Aliases::saveAlias(sqlite("LOCAL", "/data/local.db"));
        QCOMPARE(fileText(), QString("; aliases of the plant\r\n"
                                     "\r\n"
                                     "[SALES]\r\n"
                                     "; the night loader uses this one\r\n"
                                     "Driver=POSTGRESQL\r\n"
                                     "Database=sales\r\n"
                                     "Custom=kept\r\n"
                                     "\r\n"
                                     "[LOCAL]\r\n"
                                     "Driver=SQLITE\r\n"
                                     "Database=/data/local.db\r\n"));

        // SALES renamed and given a host: it stays first, with its comment
        // and the key the manager does not know.
        AliasDef sales = Aliases::fileAliases().at(0);
        QCOMPARE(sales.name, QString("SALES"));
        sales.name = "SALES2";
        sales.host = "db1";
        sales.port = 5433;
        Aliases::saveAlias(sales, "SALES");
        QCOMPARE(fileText(), QString("; aliases of the plant\r\n"
                                     "\r\n"
                                     "[SALES2]\r\n"
                                     "; the night loader uses this one\r\n"
                                     "Driver=POSTGRESQL\r\n"
                                     "Database=sales\r\n"
                                     "Custom=kept\r\n"
                                     "Host=db1\r\n"
                                     "Port=5433\r\n"
                                     "\r\n"
                                     "[LOCAL]\r\n"
                                     "Driver=SQLITE\r\n"
                                     "Database=/data/local.db\r\n"));

        Aliases::removeAlias("LOCAL");
        QVERIFY(!fileText().contains("LOCAL"));
        QVERIFY(fileText().contains("; the night loader uses this one\r\n"));
        QCOMPARE(Aliases::fileAliases().size(), 1);
    }

    // What the manager writes, the session reads back unchanged: the
    // characters an INI reader might take for quoting, comments, lists or
    // escapes stay data.
    void valuesRoundTrip_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("database");
        QTest::newRow("semicolon and hash") << "se;cr#et" << "sales";
        QTest::newRow("comma, quote, equals") << "a,b\"c=d" << "sales,2024";
        QTest::newRow("backslashes and percent") << "C:\\x\\%20\\\\" << "a\\b";
        QTest::newRow("outer blanks") << "  padded  " << "sales";
        QTest::newRow("Cyrillic") << "парола" << "продажби";
        QTest::newRow("empty stored") << "" << "sales";
    }
    void valuesRoundTrip()
    {
        QFETCH(QString, password);
        QFETCH(QString, database);
        AliasDef a;
        a.name = "SRV";
        a.driver = DriverKind::PostgreSQL;
        a.host = "127.0.0.1";
        a.port = 5432;
        a.database = database;
        a.user = "loader";
        a.password = password;
        a.hasPassword = true;
        Aliases::saveAlias(a);
        DbSession::instance().close();
        DbSession::instance().open();
        AliasDef back;
        QVERIFY(DbSession::instance().findAlias("SRV", &back));
        QCOMPARE(back.password, password);
        QVERIFY(back.hasPassword);
        QCOMPARE(back.database, database);
        QCOMPARE(back.user, QString("loader"));
        QCOMPARE(back.port, 5432);

        // Without a saved password the key goes, so a connect asks.
        a.hasPassword = false;
        Aliases::saveAlias(a, "SRV");
        QVERIFY(!fileText().contains("Password"));
        QVERIFY(!Aliases::fileAliases().at(0).hasPassword);
    }

    void refused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("problem");
        QTest::newRow("no name") << "  " << "x" << "" << -1 << "needs a name";
        QTest::newRow("bracket") << "A]B" << "x" << "" << -1 << "cannot begin";
        QTest::newRow("outer blank") << " A" << "x" << "" << -1 << "cannot begin";
        QTest::newRow("comment") << ";A" << "x" << "" << -1 << "cannot begin";
        QTest::newRow("taken, other case") << "sales" << "x" << "" << -1 << "exists already";
        QTest::newRow("no database") << "NEW" << " " << "" << -1 << "Name the database";
        QTest::newRow("line break") << "NEW" << "x" << "a\nb" << -1 << "line break";
        QTest::newRow("port") << "NEW" << "x" << "" << 70000 << "port";
    }
    void refused()
    {
        QFETCH(QString, name);
        QFETCH(QString, database);
        QFETCH(QString, user);
        QFETCH(int, port);
        QFETCH(QString, problem);
        env->writeAliases("[SALES]\r\nDriver=POSTGRESQL\r\nDatabase=sales\r\n");
        const QString before = fileText();
        AliasDef a;
        a.name = name;
        a.driver = DriverKind::PostgreSQL;
        a.database = database;
        a.user = user;
        a.port = port;
        QVERIFY2(Aliases::checkAlias(a).contains(problem), qPrintable(Aliases::checkAlias(a)));
        QVERIFY_THROWS_EXCEPTION(DbError, Aliases::saveAlias(a));
        QCOMPARE(fileText(), before);
        // Its own name is no clash when the alias is edited.
        a.name = "SALES";
        a.database = "sales";
        a.user.clear();
        a.port = -1;
        QCOMPARE(Aliases::checkAlias(a, "SALES"), QString());
    }

    void testSqlite()
    {
        const QString file = env->root() + "t.db";
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly)); // an empty file is an empty SQLite database
        }
        QVERIFY(Aliases::testAlias(sqlite("T", file)).startsWith("Connected to SQLite 3."));
        // A missing file is reported, and not created.
        const QString missing = env->root() + "missing.db";
        try {
            Aliases::testAlias(sqlite("T2", missing));
            QFAIL("a missing file connected");
        } catch (const DbError& e) {
            QVERIFY2(e.message().contains("Database file not found"), qPrintable(e.message()));
        }
        QVERIFY(!QFileInfo::exists(missing));
    }

    void testPostgres()
    {
        AliasDef a;
        QUARLO_PG_OR_SKIP(postgres(a));
        const QString text = Aliases::testAlias(a);
        QVERIFY2(QRegularExpression("^Connected to PostgreSQL \\d+(\\.\\d+)?$").match(text).hasMatch(),
                 qPrintable(text));
        QVERIFY(prompter.logins.isEmpty());

        // No saved password: the login is asked; a database the server does
        // not have fails with the server's own words.
        a.hasPassword = false;
        a.database = "no_such_database_here";
        prompter.loginAnswers.enqueue({a.user, QString()});
        try {
            Aliases::testAlias(a);
            QFAIL("an unknown database connected");
        } catch (const DbError& e) {
            QVERIFY2(e.message().contains("no_such_database_here"), qPrintable(e.message()));
        }
        QCOMPARE(prompter.logins, QStringList{"PGTEST"});
        // A cancelled login is a failure, not a success.
        QVERIFY_THROWS_EXCEPTION(DbError, Aliases::testAlias(a));
        QCOMPARE(QSqlDatabase::connectionNames().filter("quarlo-test-").size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestAliasStore)
#include "tst_aliasstore.moc"
