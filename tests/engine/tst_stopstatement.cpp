// A statement that runs for minutes is stopped by Cancel: the window comes
// up after half a second, Cancel interrupts the server, the statement fails
// with "Cancelled by the user", and the connection and the work pending in
// its transaction are as they were before the statement. Through ODBC the
// statement runs on the statement thread while the caller waits and asks.
#include "DriverCases.h"
#include "ScriptedPrompter.h"
#include "TestEnv.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/RowCursor.h"
#include "db/StatementWatch.h"
#include "session/ConnectionSetup.h"
#include "session/SessionState.h"
#include "session/ZelUtil.h"

#include <QElapsedTimer>
#include <QtTest>
#include <memory>

namespace {
const QString kEndless = kEndlessCount;
}

class TestStopStatement : public QObject {
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    ScriptedPrompter prompter;
    RecordingProgress progress;

private slots:
    void initTestCase()
    {
        InstallPrompter(&prompter);
        InstallProgressSink(&progress);
    }
    void init()
    {
        env = std::make_unique<TestEnv>();
        prompter.clear();
        progress = RecordingProgress();
    }
    void cleanup() { env.reset(); }
    void cleanupTestCase()
    {
        InstallProgressSink(nullptr);
        InstallPrompter(nullptr);
    }

    void cancelStopsTheServer_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("statement");
        // "query" keeps the driver's own result, "prepared" runs a prepared
        // query of the driver's with a bound value: both go through Qt's
        // driver instead of the layer's own calls.
        for (const char* driver : {"sqlite", "postgres", "odbc-postgres"})
            for (const char* way : {"execute", "cursor", "execute-for-value", "query", "prepared"})
                QTest::addRow("%s, %s", driver, way) << driver << way << kEndless;
        // A statement that waits on the server instead of working.
        for (const char* way : {"execute", "cursor", "execute-for-value"})
            QTest::addRow("odbc-postgres, %s, sleeping", way) << "odbc-postgres" << way << "SELECT pg_sleep(60)";
    }
    // Cancel is pressed at the first ask, which comes once the statement
    // has run for half a second: it must be over well within a second of that.
    void cancelStopsTheServer()
    {
        QFETCH(QString, driver);
        QFETCH(QString, way);
        QFETCH(QString, statement);
        QUARLO_CONNECT_CASE_OR_SKIP(db, *env, prompter, driver, "T");
        db->execute("DROP TABLE IF EXISTS st_rows");
        db->execute("CREATE TABLE st_rows (ID INTEGER)");
        db->execute("COMMIT WORK");
        ConnectionSetup(*db);
        db->execute("INSERT INTO st_rows VALUES (1)");
        prompter.clear();

        progress.cancelAfter = 0;
        QElapsedTimer clock;
        clock.start();
        QString message;
        DbError::Kind kind = DbError::Statement;
        try {
            if (way == "execute")
                db->execute(statement);
            else if (way == "cursor")
                db->openCursor(statement)->next();
            else if (way == "query")
                db->openQuery(statement).next();
            else if (way == "prepared") {
                QSqlQuery q = db->newQuery();
                q.prepare(QString(statement).replace("1000000000", "?"));
                q.addBindValue(1000000000);
                db->executePrepared(q);
            } else
                ExecuteForValue(statement);
        } catch (const DbError& e) {
            message = e.message();
            kind = e.kind();
        }
        const qint64 took = clock.elapsed();
        QCOMPARE(message, QString("Cancelled by the user"));
        QCOMPARE(kind, DbError::Cancelled);
        QVERIFY2(took >= StatementWatch::kShowAfterMs && took < StatementWatch::kShowAfterMs + 1000,
                 qPrintable(QString::number(took)));
        const QString label = way == "prepared" ? QString(statement).replace("1000000000", "?") : statement;
        QCOMPARE(progress.calls.first(), "busy:" + (label.size() > 80 ? label.left(77) + "..." : label));
        QCOMPARE(progress.calls.last(), QString("done"));
        if (way == "execute-for-value") {
            QCOMPARE(prompter.boxes.size(), 1);
            QCOMPARE(prompter.boxes.at(0).caption, QString("SQL Exception"));
            QCOMPARE(prompter.boxes.at(0).text, QString("Cancelled by the user"));
            QCOMPARE(State().LastErrorKind, DbError::Cancelled);
        }

        // The row written before stays pending; the connection goes on.
        progress.cancelAfter = -1;
        progress.clearCancel();
        QCOMPARE(columnOf(*db, "SELECT count(*) FROM st_rows"), QStringList{"1"});
        db->rollback();
        QCOMPARE(columnOf(*db, "SELECT count(*) FROM st_rows"), QStringList{"0"});
        db->execute("DROP TABLE st_rows");
        db->execute("COMMIT WORK");
    }

    void sqliteWriteRunsToItsEnd_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addRow("sqlite") << "sqlite";
        QTest::addRow("odbc-sqlite") << "odbc-sqlite";
    }
    // A SQLite write interrupted half-way would take the whole open
    // transaction with it: it runs to its end, and the request waits for
    // the job around it. Through ODBC the window is kept painted meanwhile.
    void sqliteWriteRunsToItsEnd()
    {
        QFETCH(QString, driver);
        QUARLO_CONNECT_CASE_OR_SKIP(db, *env, prompter, driver, "T");
        db->execute("DROP TABLE IF EXISTS st_rows");
        db->execute("CREATE TABLE st_rows (ID INTEGER)");
        db->execute("COMMIT WORK");
        db->execute("INSERT INTO st_rows VALUES (0)");
        progress.cancelAfter = 0;
        // Long enough to pass the half second on a fast machine.
        const int rows = 6000000;
        db->execute(QString("INSERT INTO st_rows WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
                            "WHERE x < %1) SELECT x FROM c")
                        .arg(rows));
        QCOMPARE(columnOf(*db, "SELECT count(*) FROM st_rows"), QStringList{QString::number(rows + 1)});
        // The window came up and was asked; the request is still there.
        QVERIFY(progress.calls.contains("done"));
        QVERIFY(progress.ProgressSink::cancelRequested());
        db->rollback();
        QCOMPARE(columnOf(*db, "SELECT count(*) FROM st_rows"), QStringList{"0"});
    }

    void noStatementWhileAsking_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addRow("sqlite") << "sqlite";
        QTest::addRow("postgres") << "postgres";
        QTest::addRow("odbc-postgres") << "odbc-postgres";
    }
    // While the window is asked in the middle of a statement the windows
    // paint, and a grid may want rows for its paint: a statement started
    // then on the busy connection is refused, and the running one is not
    // disturbed.
    void noStatementWhileAsking()
    {
        QFETCH(QString, driver);
        QUARLO_CONNECT_CASE_OR_SKIP(db, *env, prompter, driver, "T");
        struct PaintingSink : RecordingProgress {
            Connection* db = nullptr;
            QStringList refused;
            bool cancelRequested() override
            {
                try {
                    db->openCursor("SELECT 1")->next();
                    refused << "ran";
                } catch (const DbError& e) {
                    refused << e.message();
                }
                try {
                    db->commit();
                    refused << "committed";
                } catch (const DbError& e) {
                    refused << e.message();
                }
                return asks++ >= 2;
            }
        } sink;
        sink.db = db.get();
        InstallProgressSink(&sink);
        QString failure;
        try {
            db->execute(kEndless);
        } catch (const DbError& e) {
            failure = e.message();
        }
        InstallProgressSink(&progress);
        QCOMPARE(failure, QString("Cancelled by the user"));
        QCOMPARE(sink.refused.size(), 6);
        for (const QString& r : sink.refused)
            QCOMPARE(r, QString("The connection is busy: a statement is running."));
        QCOMPARE(columnOf(*db, "SELECT 2"), QStringList{"2"});
    }

    void odbcTextsRunAsWritten_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("value");
        for (const char* driver : {"odbc-postgres", "odbc-sqlite"}) {
            QTest::addRow("%s, literal with colons and a mark", driver)
                << driver << "SELECT '12:30 :x ?'" << "12:30 :x ?";
            QTest::addRow("%s, quoted name with a colon", driver)
                << driver << "SELECT \":x\" FROM (SELECT 7 AS \":x\") t" << "7";
            QTest::addRow("%s, name in a comment", driver) << driver << "SELECT 8 -- see :note\n" << "8";
        }
        QTest::addRow("odbc-postgres, array slice") << "odbc-postgres" << "SELECT (ARRAY[1,2,3])[2:3]" << "{2,3}";
        QTest::addRow("odbc-postgres, cast") << "odbc-postgres" << "SELECT 5::text || ':a'" << "5:a";
    }
    // Through ODBC a statement is prepared before it runs, so that Cancel
    // has its handle. Qt turns a ":name" of a prepared text into a
    // parameter: such a text runs as it stands, and every other text must
    // mean what it meant unprepared.
    void odbcTextsRunAsWritten()
    {
        QFETCH(QString, driver);
        QFETCH(QString, sql);
        QFETCH(QString, value);
        QUARLO_CONNECT_CASE_OR_SKIP(db, *env, prompter, driver, "T");
        QCOMPARE(columnOf(*db, sql), QStringList{value});
        QSqlQuery q = db->openQuery(sql);
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), value);
    }

    // Statements shorter than half a second never ask: a job's own asks
    // between rows are the only ones.
    void shortStatementsDoNotAsk()
    {
        QUARLO_CONNECT_OR_SKIP(db, *env, QString("sqlite"), "T");
        progress.cancelAfter = 0;
        for (int i = 0; i < 100; ++i)
            QCOMPARE(columnOf(*db, "SELECT 1"), QStringList{"1"});
        QCOMPARE(progress.asks, 0);
        QVERIFY(progress.calls.isEmpty());
    }
};

QTEST_MAIN(TestStopStatement)
#include "tst_stopstatement.moc"
