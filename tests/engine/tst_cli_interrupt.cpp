// Ctrl+C to quarlo-cli: the running statement is interrupted, what the
// command did is rolled back, the exit status is 130 with one line on
// standard error; a second Ctrl+C ends the process at once.
#include "CliRunner.h"
#include "DriverCases.h"
#include "ScriptedPrompter.h"
#include "TestEnv.h"
#include "db/Connection.h"
#include "db/RowCursor.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QtTest>
#include <csignal>
#include <memory>

namespace {
const QByteArray kEndless = kEndlessCount;
}

class TestCliInterrupt : public QObject {
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    ScriptedPrompter prompter;


    // Starts quarlo-cli, sends SIGINT at each of the given times (ms after
    // the start) and waits for its end; returns the milliseconds from the
    // last signal to the end.
    qint64 interrupt(QProcess& p, const QStringList& args, const QList<int>& at,
                     const QHash<QString, QString>& extraEnv = {})
    {
        p.setProcessEnvironment(CliEnvironment(*env, extraEnv));
        p.start(CliProgram(), args);
        if (!p.waitForStarted(10000))
            return -1;
        p.closeWriteChannel();
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0;
        for (int ms : at) {
            while (clock.elapsed() < ms && p.state() == QProcess::Running)
                p.waitForFinished(20);
            if (p.state() != QProcess::Running)
                return -1;
            ::kill(pid_t(p.processId()), SIGINT);
            last = clock.elapsed();
        }
        if (!p.waitForFinished(30000)) {
            p.kill();
            p.waitForFinished();
            return -1;
        }
        return clock.elapsed() - last;
    }

private slots:
    void init()
    {
        QVERIFY2(QFileInfo(CliProgram()).isExecutable(), "build quarlo-cli first");
        env = std::make_unique<TestEnv>();
    }
    void cleanup() { env.reset(); }

    void longStatement_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addRow("sqlite") << "sqlite";
        QTest::addRow("postgres") << "postgres";
        QTest::addRow("odbc-postgres") << "odbc-postgres";
    }
    // A script whose first statement wrote a row and whose second runs for
    // minutes: Ctrl+C ends it within a second, and the row is not kept.
    void longStatement()
    {
        QFETCH(QString, driver);
        QUARLO_CONNECT_CASE_OR_SKIP(db, *env, prompter, driver, "T");
        // The command line reaches an ODBC data source by its name, with the
        // drivers the system knows.
        const bool odbc = driver.startsWith("odbc-");
        const QString alias = odbc ? odbcSourceName(driver) : QString("T");
        QHash<QString, QString> extraEnv;
        if (odbc)
            extraEnv.insert("ODBCSYSINI", "/etc");
        db->execute("DROP TABLE IF EXISTS ci_rows");
        db->execute("CREATE TABLE ci_rows (ID INTEGER)");
        db->execute("COMMIT WORK");
        const QString script = env->writeFile("long.sql", "INSERT INTO ci_rows VALUES (1)\n;;\n" + kEndless + "\n;;\n"
                                                     "INSERT INTO ci_rows VALUES (2)\n;;\n");
        QProcess p;
        const qint64 took = interrupt(p, {"run-script", alias, script}, {1500}, extraEnv);
        QVERIFY2(took >= 0, "quarlo-cli ended before the signal or did not end");
        QVERIFY2(took < 1000, qPrintable(QString::number(took)));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 130);
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QCOMPARE(err, QString("quarlo-cli: interrupted (Ctrl+C): what the command did was rolled back\n"));
        QCOMPARE(columnOf(*db, "SELECT count(*) FROM ci_rows"), QStringList{"0"});
        db->execute("DROP TABLE ci_rows");
        db->execute("COMMIT WORK");
    }

    // Ctrl+C between two rows of an import: the command stops there and
    // keeps nothing, although the import alone would have kept its rows.
    void betweenRows()
    {
        QUARLO_CONNECT_OR_SKIP(db, *env, QString("sqlite"), "T");
        db->execute("CREATE TABLE ci_rows (ID INTEGER, Name VARCHAR(20))");
        db->execute("COMMIT WORK");
        // A text long enough to be still importing when the signal comes.
        QByteArray text = "ID\tName\n";
        for (int i = 1; i <= 3000000; ++i)
            text += QByteArray::number(i) + "\tname\n";
        const QString file = env->writeFile("rows.txt", text);
        QProcess p;
        const qint64 took = interrupt(p, {"import-text", "T", file, "--into", "ci_rows", "--no-transaction"}, {700});
        QVERIFY2(took >= 0, "quarlo-cli ended before the signal or did not end");
        QVERIFY2(took < 1000, qPrintable(QString::number(took)));
        QCOMPARE(p.exitCode(), 130);
        QCOMPARE(QString::fromUtf8(p.readAllStandardError()),
                 QString("quarlo-cli: interrupted (Ctrl+C): what the command did was rolled back\n"));
        QCOMPARE(columnOf(*db, "SELECT count(*) FROM ci_rows"), QStringList{"0"});
    }

    // A SQLite write is not stopped half-way; a second Ctrl+C ends the
    // process, and the database afterwards holds none of its rows and is
    // whole.
    void secondInterruptEndsTheProcess()
    {
        QUARLO_CONNECT_OR_SKIP(db, *env, QString("sqlite"), "T");
        db->execute("CREATE TABLE ci_rows (ID INTEGER)");
        db->execute("COMMIT WORK");
        db.reset();
        const QString script = env->writeFile(
            "write.sql", "INSERT INTO ci_rows WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
                         "WHERE x < 500000000) SELECT x FROM c\n;;\n");
        QProcess p;
        const qint64 took = interrupt(p, {"run-script", "T", script}, {1000, 1500});
        QVERIFY2(took >= 0, "quarlo-cli ended before the signals or did not end");
        QVERIFY2(took < 500, qPrintable(QString::number(took)));
        QCOMPARE(p.exitCode(), 130);
        QCOMPARE(QString::fromUtf8(p.readAllStandardError()).trimmed(),
                 QString("quarlo-cli: interrupted again: ended at once, nothing was committed"));
        db = env->connectAlias("sqlite", "T");
        QCOMPARE(columnOf(*db, "SELECT count(*) FROM ci_rows"), QStringList{"0"});
        QCOMPARE(columnOf(*db, "PRAGMA integrity_check"), QStringList{"ok"});
    }
};

QTEST_MAIN(TestCliInterrupt)
#include "tst_cli_interrupt.moc"
