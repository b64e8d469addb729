/*
 * Checks ExecuteForValue, which returns the first column of the first row of a SELECT and an
 * invalid QVariant otherwise. It also checks how failures set State().LastSqlFailed and
 * LastErrorText and show an "SQL Exception" box through the prompter, or throw DbError unless
 * ContinueOnSqlError is set. Most tests connect through TestEnv and call ConnectionSetup before
 * querying; setup may report messages, so the prompter is cleared after it. Other tests cover
 * nested BeginWork/CommitWork/RollbackWork, SendCommit with WriteLogFile, the connection's init
 * script and variables, the session log, and the file-append helpers.
 */
#include "ScriptedPrompter.h"
#include "TestEnv.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "scripts/ScriptLog.h"
#include "session/ConnectionSetup.h"
#include "session/Paths.h"
#include "session/SessionState.h"
#include "session/ZelUtil.h"

#include <QtTest>
#include <memory>

// The work query, the transaction helpers, the connection set-up and the log.
class TestWorkQuery : public QObject {
    Q_OBJECT
private:
    // A fresh TestEnv for each test, created in init and dropped in cleanup.
    std::unique_ptr<TestEnv> env;
    ScriptedPrompter prompter;

    void makeTable(Connection& c)
    {
        // Dropped first so every run starts from two rows; row 2 has a NULL Name for the
        // empty-value checks.
        c.execute("DROP TABLE IF EXISTS WQ");
        c.execute("CREATE TABLE WQ (Id INTEGER PRIMARY KEY, Name VARCHAR(20))");
        c.execute("INSERT INTO WQ VALUES (1, 'one')");
        c.execute("INSERT INTO WQ VALUES (2, NULL)");
        // Committed so that a second connection, such as reader below, sees the rows.
        c.execute("COMMIT");
    }

private slots:
    void init()
    {
        env = std::make_unique<TestEnv>();
        prompter.clear();
        InstallPrompter(&prompter);
    }
    void cleanup() { env.reset(); }

    void executeForValue_data() { addDriverRows(); }
    void executeForValue()
    {
        QFETCH(QString, driver);
        QUARLO_CONNECT_OR_SKIP(c, *env, driver, "W");
        makeTable(*c);
        ConnectionSetup(*c);
        // ConnectionSetup may show messages; clearing after it leaves only the boxes from the
        // calls under test.
        prompter.clear();

        QCOMPARE(ExecuteForValue("select count(*) from WQ").toInt(), 2);
        // Only the first column of the first row is returned: 1.
        QCOMPARE(ExecuteForValue("SELECT 1, 2").toInt(), 1);
        const QVariant nullValue = ExecuteForValue("SELECT Name FROM WQ WHERE Id = 2");
        QVERIFY(!nullValue.isValid()); // empty, not NULL
        // No row at all also gives an invalid value.
        QVERIFY(!ExecuteForValue("SELECT Name FROM WQ WHERE Id = 99").isValid());
        // Text that does not begin with SELECT is executed without a result set.
        QVERIFY(!ExecuteForValue("\nSELECT 1").isValid());
        QVERIFY(!ExecuteForValue("/* c */ SELECT 1").isValid());
        QVERIFY(!ExecuteForValue("UPDATE WQ SET Name = 'x' WHERE Id = 1").isValid());
        // The UPDATE above really ran: the name now reads x.
        QCOMPARE(ExecuteForValue("SELECT Name FROM WQ WHERE Id = 1").toString(), QString("x"));
        // While a SELECT runs as a statement nothing is opened.
        State().ExecuteSelectAsStatement = true;
        QVERIFY(!ExecuteForValue("SELECT 5").isValid());
        State().ExecuteSelectAsStatement = false;
        // None of the calls above failed or showed a box.
        QCOMPARE(State().LastSqlFailed, 0);
        QVERIFY(prompter.boxes.isEmpty());
    }

    void callOpensOnlyWithLeadingBlank()
    {
        QUARLO_CONNECT_OR_SKIP(c, *env, "postgres", "W");
        c->execute("CREATE OR REPLACE PROCEDURE wq_answer(INOUT x integer) LANGUAGE plpgsql AS $$ BEGIN x := 42; END $$");
        ConnectionSetup(*c);
        // Only with a leading blank is CALL opened as a query and its INOUT result read; without
        // the blank it runs as a statement and gives nothing.
        QCOMPARE(ExecuteForValue(" CALL wq_answer(NULL)").toInt(), 42);
        QVERIFY(!ExecuteForValue("CALL wq_answer(NULL)").isValid());
        QCOMPARE(State().LastSqlFailed, 0);
    }

    void failures_data() { addDriverRows(); }
    void failures()
    {
        QFETCH(QString, driver);
        QUARLO_CONNECT_OR_SKIP(c, *env, driver, "W");
        ConnectionSetup(*c);
        prompter.clear();

        // Without ContinueOnSqlError the failure records -1 and the error text, shows a box, and
        // throws DbError.
        QVERIFY_THROWS_EXCEPTION(DbError, ExecuteForValue("SELECT * FROM NoSuchTable"));
        QCOMPARE(State().LastSqlFailed, -1);
        QVERIFY(!State().LastErrorText.isEmpty());
        QCOMPARE(prompter.boxes.size(), 1);
        QCOMPARE(prompter.boxes.first().caption, QString("SQL Exception"));
        QCOMPARE(prompter.boxes.first().flags, 16);
        QCOMPARE(prompter.boxes.first().text, State().LastErrorText);

        State().ContinueOnSqlError = true;
        // With ContinueOnSqlError the same kind of failure returns an invalid value instead of
        // throwing, and still shows a box.
        QVERIFY(!ExecuteForValue("INSERT INTO NoSuchTable VALUES (1)").isValid());
        QCOMPARE(State().LastSqlFailed, -1);
        QCOMPARE(prompter.boxes.size(), 2);
        {
            // Inside a QuietMessages scope the failure shows no box, so the count stays at 2.
            QuietMessages quiet;
            ExecuteForValue("DELETE FROM NoSuchTable");
        }
        QCOMPARE(prompter.boxes.size(), 2);
        QCOMPARE(ExecuteForValue("SELECT 7").toInt(), 7);
        QCOMPARE(State().LastSqlFailed, 0); // cleared by each call
    }

    void databaseNotSelected()
    {
        // There is no ConnectionSetup here; ContinueOnSqlError keeps the call from throwing, so
        // the error text can be read afterwards.
        State().ContinueOnSqlError = true;
        ExecuteForValue("SELECT 1");
        QCOMPARE(State().LastErrorText, QString("Database not selected."));
        QCOMPARE(prompter.boxes.first().caption, QString("SQL Exception"));
    }

    void nestedWorkCommitsOnce_data() { addDriverRows(); }
    void nestedWorkCommitsOnce()
    {
        QFETCH(QString, driver);
        QUARLO_CONNECT_OR_SKIP(c, *env, driver, "W");
        makeTable(*c);
        QUARLO_CONNECT_OR_SKIP(reader, *env, driver, "W2");
        ConnectionSetup(*c);
        prompter.clear();
        // The reader rolls back first to take a fresh view, then counts Id 3; -1 means no row came
        // back.
        auto seen = [&] {
            reader->execute("ROLLBACK");
            QSqlQuery q = reader->openQuery("SELECT COUNT(*) FROM WQ WHERE Id = 3");
            return q.next() ? q.value(0).toInt() : -1;
        };
        BeginWork("outer");
        BeginWork("inner");
        QCOMPARE(State().TransactionDepth, 2);
        ExecuteForValue("INSERT INTO WQ VALUES (3, 'three')");
        // Only the outermost CommitWork commits: after the inner one the reader still sees 0 rows.
        CommitWork("inner");
        QCOMPARE(seen(), 0);
        CommitWork("outer");
        QCOMPARE(seen(), 1);
        QCOMPARE(State().TransactionDepth, 0);
        // The servers here have no bvrErrorMessage: no error is reported.
        QCOMPARE(State().LastErrorText, QString());
        QVERIFY(prompter.boxes.isEmpty());

        BeginWork("undo");
        ExecuteForValue("INSERT INTO WQ VALUES (4, 'four')");
        RollbackWork("undo");
        QCOMPARE(ExecuteForValue("SELECT COUNT(*) FROM WQ WHERE Id = 4").toInt(), 0);
        CommitWork("unbalanced"); // no work open: nothing happens
        // The depth stays at 0 and does not go negative.
        QCOMPARE(State().TransactionDepth, 0);
    }

    void sendCommitAndLogFile()
    {
        QUARLO_CONNECT_OR_SKIP(c, *env, "sqlite", "W");
        c->execute("CREATE TABLE LogFile (UserN INTEGER, Tip INTEGER, LogText VARCHAR(255))");
        makeTable(*c);
        QUARLO_CONNECT_OR_SKIP(reader, *env, "sqlite", "W2");
        ConnectionSetup(*c);
        // Of these three entries only the ones written with 0 and 7 reach LogFile, as the reads
        // below show; the one with 2 is left out.
        WriteLogFile(0, "it's done");
        WriteLogFile(2, "not written");
        WriteLogFile(7, "seven");
        ExecuteForValue("UPDATE WQ SET Name = 'committed' WHERE Id = 1");
        QVERIFY(c->hasPendingChanges());
        // SendCommit commits the connection's pending work, so both the update and the log rows
        // become visible to the reader.
        SendCommit();
        QVERIFY(!c->hasPendingChanges());
        QSqlQuery q = reader->openQuery("SELECT UserN, Tip, LogText FROM LogFile ORDER BY Tip");
        QVERIFY(q.next());
        // The first row's UserN is -1, and the apostrophe in "it's done" survives.
        QCOMPARE(q.value(0).toInt(), -1);
        QCOMPARE(q.value(2).toString(), QString("it's done"));
        QVERIFY(q.next());
        QCOMPARE(q.value(1).toInt(), 7);
        QVERIFY(!q.next());
        // The first result set is finished before the reader opens another query.
        q.finish();
        QSqlQuery w = reader->openQuery("SELECT Name FROM WQ WHERE Id = 1");
        QVERIFY(w.next());
        QCOMPARE(w.value(0).toString(), QString("committed"));
    }

    void initScript_data()
    {
        QTest::addColumn<QString>("alias");
        QTest::addColumn<QString>("scriptFile");
        // An alias without a dot gets ".SQL" appended, a lower-case file name is also found, and
        // an alias with a dot is used as the file name as it stands.
        QTest::newRow("alias gets .SQL") << "W" << "W.SQL";
        QTest::newRow("lower-case file found") << "W" << "w.sql";
        QTest::newRow("alias with a dot") << "my.db" << "my.db";
    }
    void initScript()
    {
        QFETCH(QString, alias);
        QFETCH(QString, scriptFile);
        QUARLO_CONNECT_OR_SKIP(c, *env, "sqlite", alias);
        c->execute("CREATE TABLE Init (N INTEGER)");
        QFile f(env->home() + scriptFile);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The literal 'a…;;b' spans a GO line and a ";;" line yet stays one statement, giving
        // length 1+2+2+2+3 = 10; lines starting with ";;" do not run, so 99 is never inserted,
        // while the line starting with a single ";" still inserts 2, and 3 runs after the failing
        // Missing insert.
        f.write("INSERT INTO Init VALUES (1)\r\n"
                "INSERT INTO Init VALUES (length('a\r\n"
                "GO\r\n"
                ";;b'))\r\n"
                "go\r\n"
                "GOTO nowhere\r\n"
                ";;\r\n"
                ";; INSERT INTO Init VALUES (99)\r\n"
                ";\r\n"
                "\r\n"
                "INSERT INTO Missing VALUES (5)\r\n"
                "; INSERT INTO Init VALUES (2)\r\n"
                "INSERT INTO Init VALUES (3)\r\n");
        f.close();
        QStringList sent;
        // Every statement the connection runs is recorded, to check what setup sent.
        connect(c.get(), &Connection::statementRun, this, [&](const QString& s, bool) { sent << s; });
        ConnectionSetup(*c);
        // The set-up's own writes are committed: the file is not left locked.
        QVERIFY(!c->hasPendingChanges());
        // A literal over several lines is one statement, taken verbatim.
        QCOMPARE(ExecuteForValue("SELECT group_concat(N) FROM Init").toString(), QString("1,10,2,3"));
        // The failing line was reported and the script went on.
        QCOMPARE(prompter.boxes.size(), 1);
        QCOMPARE(prompter.boxes.first().caption, QString("SQL Exception"));
        QVERIFY(prompter.boxes.first().text.contains("Missing"));
        // Setup leaves ContinueOnSqlError off again after running the script.
        QCOMPARE(State().ContinueOnSqlError, false);
        // The connection variables went quietly: SQLite knows none of them.
        QVERIFY(State().ConnectionNumber >= 0 && State().ConnectionNumber < 10000000);
        // The connection number lies in 0..9999999 and is sent in SET @bvrConnectID.
        QVERIFY(sent.contains(QString("SET @bvrConnectID = %1").arg(State().ConnectionNumber)));
        // Setup makes the temp folder the current directory.
        QVERIFY(QDir::current().absolutePath() == QDir(Paths::tempFolder()).absolutePath());
    }

    void execDirQuoted()
    {
        QTemporaryDir quoted;
        const QString home = quoted.path() + "/O'Brien";
        QDir().mkpath(home);
        // The home folder name holds an apostrophe and is set before connecting, so setup sees it.
        qputenv("QUARLO_HOME", home.toLocal8Bit());
        QUARLO_CONNECT_OR_SKIP(c, *env, "sqlite", "W");
        QStringList sent;
        connect(c.get(), &Connection::statementRun, this, [&](const QString& s, bool) { sent << s; });
        ConnectionSetup(*c);
        // Expected: the path with each ' doubled, then a trailing slash; on failure every sent
        // statement is printed, joined by |.
        QVERIFY2(sent.contains("SET bvrExecDir = '" + QString(home).replace("'", "''") + "/'"),
                 qPrintable(sent.join('|')));
        QVERIFY(prompter.boxes.isEmpty());
    }

    void serverClockOff()
    {
        // No connection is opened here, yet ServerDate and ServerTime still return
        // two-digit.two-digit.four-digit and two-digit:two-digit text.
        QVERIFY(QRegularExpression("^\\d\\d\\.\\d\\d\\.\\d{4}$").match(ServerDate()).hasMatch());
        QVERIFY(QRegularExpression("^\\d\\d:\\d\\d$").match(ServerTime()).hasMatch());
    }

    void sessionLog()
    {
        State().LogFileName = Paths::logFile();
        // Removed first so the file holds only this test's two openings.
        QFile::remove(LogFileName());
        OpenLog();
        WriteLog("entry");
        OpenLog();
        QFile f(LogFileName());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        // Each opening writes "Log opened on", two spaces, the date and two more spaces.
        const QByteArray header = "Log opened on  " + ServerDate().toLatin1() + "  ";
        QVERIFY(text.startsWith(header));
        // Between openings: a CRLF, 40 '=' characters, three CRLFs, then the entry with its CRLF,
        // then the second header.
        QVERIFY(text.contains("\r\n" + QByteArray(40, '=') + "\r\n\r\n\r\nentry\r\nLog opened on  "));
        QCOMPARE(text.count("Log opened on"), 2);

        // Writes to a log that cannot be written are swallowed.
        State().LogFileName = env->root() + "no/such/folder/x.log";
        WriteLog("lost");
        // With its last argument true, AppendTextToFile throws DbError for the same unwritable
        // path.
        QVERIFY_THROWS_EXCEPTION(DbError, AppendTextToFile(State().LogFileName, "x", true));
        // Cyrillic text is written as Windows-1251 bytes.
        State().LogFileName = Paths::logFile();
        WriteLog(QString::fromUtf8("Край"));
        f.close();
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().endsWith("\xCA\xF0\xE0\xE9\r\n"));
    }

    void appendFileToFile()
    {
        const QString target = env->root() + "target.txt";
        // With no source the target is only created, empty, as the final size shows.
        AppendFileToFile(target);
        QVERIFY(QFile::exists(target));
        const QString source = env->root() + "source.txt";
        QFile s(source);
        s.open(QIODevice::WriteOnly);
        s.write(QByteArray(200000, 'a'));
        s.close();
        AppendFileToFile(target, source);
        // An absent source adds nothing and raises nothing, leaving exactly the 200000 bytes.
        AppendFileToFile(target, env->root() + "absent.txt");
        QCOMPARE(QFileInfo(target).size(), 200000);
    }
};

QTEST_GUILESS_MAIN(TestWorkQuery)
#include "tst_workquery.moc"
