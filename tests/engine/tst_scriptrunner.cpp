#include "ScriptedPrompter.h"
#include "TestEnv.h"
#include "db/Connection.h"
#include "scripts/ScriptRunner.h"
#include "session/ConnectionSetup.h"
#include "session/SessionState.h"
#include "session/ZelUtil.h"
#include "text/CodePage.h"

#include <QtTest>
#include <memory>

// Script files run statement by statement on SQLite and PostgreSQL.
class TestScriptRunner : public QObject {
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<Connection> db;
    ScriptedPrompter prompter;
    QStringList sent;

    bool connectTo(const QString& driver)
    {
        db = env->connectAlias(driver, "S");
        if (!db)
            return false;
        db->execute("DROP TABLE IF EXISTS S");
        db->execute("CREATE TABLE S (N INTEGER, T VARCHAR(20))");
        db->execute("COMMIT");
        ConnectionSetup(*db);
        prompter.clear();
        sent.clear();
        connect(db.get(), &Connection::statementRun, this, [this](const QString& s, bool) { sent << s; });
        return true;
    }

    QString writeScript(const QByteArray& bytes, const QString& name = "script.sql")
    {
        const QString path = env->root() + name;
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }

    QString numbers()
    {
        const QVariant v = ExecuteForValue(db->driver() == DriverKind::PostgreSQL
                                               ? "SELECT string_agg(CAST(N AS VARCHAR), ',' ORDER BY N) FROM S"
                                               : "SELECT group_concat(N) FROM (SELECT N FROM S ORDER BY N)");
        return v.toString();
    }

#define CONNECT_OR_SKIP(driver)                                                      \
    if (!connectTo(driver)) {                                                        \
        if (!qEnvironmentVariableIsEmpty("QUARLO_REQUIRE_PG"))                       \
            QFAIL("QUARLO_REQUIRE_PG is set but no PostgreSQL test server is named"); \
        QSKIP("no PostgreSQL test server (QUARLO_TEST_PG)");                         \
    }

private slots:
    void init()
    {
        env = std::make_unique<TestEnv>();
        InstallPrompter(&prompter);
    }
    void cleanup()
    {
        db.reset();
        env.reset();
    }

    void scripts_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<int>("statements"); // -1: the run must pass
        QTest::addColumn<int>("errors");
        QTest::addColumn<QString>("rows");
        const QByteArray bad = "INSERT INTO Missing VALUES (0)\r\n";
        for (const char* driver : {"sqlite", "postgres"}) {
            auto row = [&](const char* name) { return &QTest::newRow(qPrintable(QString("%1 %2").arg(driver, name))); };
            *row("GO in any case and blanks") << driver
                << QByteArray("INSERT INTO S (N) VALUES (1)\r\n  Go \r\nINSERT INTO S (N) VALUES (2)\n\tgO\r\n") + bad << 3 << 1 << "1,2";
            *row(";; ends, ; ; does not") << driver
                << QByteArray("INSERT INTO S (N) VALUES (1)\r\n;;\r\nINSERT INTO S (N) VALUES (2)\r\n; ;\r\nINSERT INTO S (N) VALUES (3)\r\nGO\r\n") + bad
                << 3 << 1 << "1,2,3";
            *row("two separators in a row") << driver
                << QByteArray("INSERT INTO S (N) VALUES (1)\r\nGO\r\nGO\r\n") + bad << 3 << 1 << "1";
            *row("two failures of five") << driver
                << QByteArray("INSERT INTO S (N) VALUES (1)\rGO\rINSERT INTO Nope VALUES (1)\rGO\rINSERT INTO S (N) VALUES (3)\rGO\r"
                              "SELEC 4\rGO\rINSERT INTO S (N) VALUES (5)\r")
                << 5 << 2 << "1,3,5";
            *row("empty file") << driver << QByteArray() << -1 << 0 << "";
            *row("blank lines only") << driver << QByteArray("\r\n  \r\n\t\r\n") << -1 << 0 << "";
            *row("trailing blank lines") << driver << QByteArray("INSERT INTO S (N) VALUES (4)\r\n\r\n   \r\n") << -1 << 0 << "4";
            *row("select runs as a statement") << driver
                << QByteArray("SELECT * FROM S\r\nGO\r\nINSERT INTO S (N) VALUES (6)\r\n") << -1 << 0 << "6";
        }
    }
    void scripts()
    {
        QFETCH(QString, driver);
        QFETCH(QByteArray, script);
        QFETCH(int, statements);
        QFETCH(int, errors);
        QFETCH(QString, rows);
        CONNECT_OR_SKIP(driver);
        const QString result = RunScriptFile(writeScript(script));
        if (statements < 0) {
            QCOMPARE(result, QString());
            QVERIFY(prompter.boxes.isEmpty());
        } else {
            const QString head = QString("%1 statement(s), %2 error(s):\r\r").arg(statements).arg(errors);
            QVERIFY2(result.startsWith(head), qPrintable(result));
            QCOMPARE(int(result.count("\r>> ")), errors);
            QVERIFY(result.endsWith('\r'));
            QCOMPARE(prompter.boxes.size(), 1);
            QCOMPARE(prompter.boxes.first().caption, QString("Warning"));
            QCOMPARE(prompter.boxes.first().flags, 48);
        }
        QCOMPARE(numbers(), rows);
        // The switches are cleared afterwards.
        QCOMPARE(State().ContinueOnSqlError, false);
        QCOMPARE(State().ExecuteSelectAsStatement, false);
        QCOMPARE(State().MessageQuietCount, qint16(0));
    }

    void statementText()
    {
        CONNECT_OR_SKIP("sqlite");
        RunScriptFile(writeScript("  INSERT INTO S\r\n\r\n   VALUES\r\n (7)  \r\n\r\n"));
        // No separator: one statement of the trimmed lines joined by CR.
        QCOMPARE(sent, QStringList{"INSERT INTO S\rVALUES\r(7)"});
        sent.clear();
        RunScriptFile(writeScript("INSERT INTO S\r\nVALUES (8)\r\nGO\r\n"));
        QCOMPARE(sent, QStringList{"\rINSERT INTO S\rVALUES (8)"});
        sent.clear();
        RunScriptFile(writeScript(""));
        QVERIFY(sent.isEmpty());
    }

    void unreadableFile()
    {
        CONNECT_OR_SKIP("sqlite");
        const QString missing = env->root() + "nope.sql";
        const QString result = RunScriptFile(missing);
        QVERIFY(result.contains(missing));
        QVERIFY(sent.isEmpty());
        QVERIFY(prompter.boxes.isEmpty());
    }

    void cyrillicEncodings_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<bool>("utf8");
        QTest::newRow("sqlite utf-8") << "sqlite" << true;
        QTest::newRow("sqlite windows-1251") << "sqlite" << false;
        QTest::newRow("postgres utf-8") << "postgres" << true;
        QTest::newRow("postgres windows-1251") << "postgres" << false;
    }
    void cyrillicEncodings()
    {
        QFETCH(QString, driver);
        QFETCH(bool, utf8);
        CONNECT_OR_SKIP(driver);
        const QString text = QString::fromUtf8("INSERT INTO S (N, T) VALUES (1, 'Жълт')\r\n");
        QCOMPARE(RunScriptFile(writeScript(utf8 ? text.toUtf8() : CodePage::toCp1251(text))), QString());
        QCOMPARE(ExecuteForValue("SELECT T FROM S").toString(), QString::fromUtf8("Жълт"));
    }

    void loadAndConvert()
    {
        const QString path = writeScript("CONNECT dba IDENTIFIED BY sql\r\ngo\r\nSELECT 1\r\nGO\r\n"
                                         "connect x\r\n GO\r\n");
        State().Sybase5Mode = false;
        QCOMPARE(LoadScriptFile(path).size(), 6);
        State().Sybase5Mode = true;
        QCOMPARE(LoadScriptFile(path), (QStringList{"SELECT 1", ";;", "connect x", " GO"}));
        QStringList last{"SELECT 2", "CONNECT y"};
        ConvertSybase5Lines(last);
        QCOMPARE(last, QStringList{"SELECT 2"});

        QVERIFY(LoadScriptFile(env->root() + "absent.sql").isEmpty());
        QCOMPARE(prompter.boxes.size(), 1);
        QCOMPARE(prompter.boxes.first().caption, QString("Error"));
        QCOMPARE(prompter.boxes.first().flags, 48);
        QVERIFY(prompter.boxes.first().text.contains("absent.sql"));
    }

    void batchRun_data()
    {
        QTest::addColumn<QStringList>("files"); // "ok" or "bad"
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QString>("expected"); // verdicts in order, then "E" or "P"
        QTest::addColumn<int>("questions");
        QTest::newRow("three pass") << QStringList{"ok", "ok", "ok"} << QList<int>{} << "+++P" << 0;
        QTest::newRow("last fails: no question") << QStringList{"ok", "bad"} << QList<int>{} << "+-E" << 0;
        QTest::newRow("first fails, No") << QStringList{"bad", "ok", "ok"} << QList<int>{1} << "-E" << 1;
        QTest::newRow("first fails, Yes") << QStringList{"bad", "ok"} << QList<int>{0} << "-+E" << 1;
        QTest::newRow("Yes to all") << QStringList{"bad", "bad", "ok"} << QList<int>{2} << "--+E" << 1;
    }
    void batchRun()
    {
        QFETCH(QStringList, files);
        QFETCH(QList<int>, answers);
        QFETCH(QString, expected);
        QFETCH(int, questions);
        CONNECT_OR_SKIP("sqlite");
        QStringList paths;
        for (int i = 0; i < files.size(); ++i)
            paths << writeScript(files[i] == "ok" ? "INSERT INTO S (N) VALUES (1)" : "INSERT INTO Missing VALUES (1)",
                                 QString("f%1.sql").arg(i));
        for (int a : answers)
            prompter.choiceAnswers.enqueue(a);
        struct View : ScriptRunView {
            QString verdicts;
            void runStarted(int) override {}
            void fileStarted(int, const QString&) override {}
            void fileFinished(const QString&, const QString& r) override { verdicts += r.isEmpty() ? '+' : '-'; }
            void runFinished(bool errors) override { verdicts += errors ? 'E' : 'P'; }
        } view;
        RunScriptFiles(paths, kRunQuestionMainWindow, view);
        QCOMPARE(view.verdicts, expected);
        QCOMPARE(prompter.choices.size(), questions);
        if (questions) {
            QCOMPARE(prompter.choices.first().text, QString::fromUtf8(kRunQuestionMainWindow));
            QCOMPARE(prompter.choices.first().caption, QString("Confirm"));
        }
        QVERIFY(prompter.boxes.isEmpty()); // the runner's own boxes stay quiet
    }
};

QTEST_GUILESS_MAIN(TestScriptRunner)
#include "tst_scriptrunner.moc"
