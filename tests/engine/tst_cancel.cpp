// Cancel pressed in the middle of a long job: a move, a text import, a
// script batch and the exports stop at a known row, say what they did, keep
// the rows already written in the open transaction, and leave no partial
// export file. Cancel is pressed by the test's progress sink, which answers
// yes from a given ask on.
#include "ScriptedPrompter.h"
#include "TestEnv.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "db/RowCursor.h"
#include "export/ExactSqlExport.h"
#include "export/ExportFile.h"
#include "export/ExportSource.h"
#include "export/ResultWriter.h"
#include "export/SqlExport.h"
#include "export/TextExport.h"
#include "import/DravikScript.h"
#include "import/ImportTextFile.h"
#include "import/MoveTableData.h"
#include "scripts/ScriptLog.h"
#include "scripts/ScriptRunner.h"
#include "session/ConnectionSetup.h"
#include "session/Paths.h"
#include "session/SessionState.h"
#include "structure/StructureImport.h"
#include "db/Table.h"
#include "table/ColumnSum.h"
#include "table/RecordOps.h"
#include "table/SynhroField.h"

#include <QFile>
#include <QtTest>
#include <memory>

#define CONNECT_OR_SKIP(driver)                                                      \
    if (!connectTo(driver)) {                                                        \
        if (!qEnvironmentVariableIsEmpty("QUARLO_REQUIRE_PG"))                       \
            QFAIL("QUARLO_REQUIRE_PG is set but no PostgreSQL test server is named"); \
        QSKIP("no PostgreSQL test server (QUARLO_TEST_PG)");                         \
    }

namespace {
QStringList numbers(int from, int to)
{
    QStringList out;
    for (int i = from; i <= to; ++i)
        out << QString::number(i);
    return out;
}

class CountingView : public ScriptRunView {
public:
    QStringList finished;
    void runStarted(int) override {}
    void fileStarted(int, const QString&) override {}
    void fileFinished(const QString& fileName, const QString& result) override
    {
        finished << QFileInfo(fileName).fileName() + ": " + result;
    }
    void runFinished(bool) override {}
};
}

class TestCancel : public QObject {
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    ScriptedPrompter prompter;
    RecordingProgress progress;
    std::unique_ptr<Connection> db;

    bool connectTo(const QString& driver)
    {
        db = env->connectAlias(driver, "T");
        if (!db)
            return false;
        dropTables(*db, {"cn_src", "cn_dst", "cn_rows"});
        ConnectionSetup(*db);
        prompter.clear();
        return true;
    }


    void fillSource(int rows)
    {
        db->execute("CREATE TABLE cn_src (ID INTEGER, Name VARCHAR(20))");
        for (int i = 1; i <= rows; ++i)
            db->execute(QString("INSERT INTO cn_src VALUES (%1, 'row %1')").arg(i));
        db->execute("COMMIT WORK");
    }

private slots:
    void initTestCase()
    {
        InstallPrompter(&prompter);
        InstallProgressSink(&progress);
    }
    void init()
    {
        env = std::make_unique<TestEnv>();
        State().LogFileName = Paths::logFile();
        OpenLog();
        prompter.clear();
        progress = RecordingProgress();
    }
    void cleanup()
    {
        db.reset();
        env.reset();
    }
    void cleanupTestCase()
    {
        InstallProgressSink(nullptr);
        InstallPrompter(nullptr);
    }

    void moveStopsAtARow_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<int>("cancelAfter");
        QTest::addColumn<bool>("commit");
        for (const char* driver : {"sqlite", "postgres"}) {
            QTest::addRow("%s: after 7, committed", driver) << driver << 7 << true;
            QTest::addRow("%s: after 7, rolled back", driver) << driver << 7 << false;
            QTest::addRow("%s: before the first row", driver) << driver << 0 << true;
            QTest::addRow("%s: before the last row", driver) << driver << 19 << true;
        }
    }
    // The rows before the stop are written and wait in the destination's
    // open transaction: the user's commit keeps exactly them, a rollback
    // none. The report names the count.
    void moveStopsAtARow()
    {
        QFETCH(QString, driver);
        QFETCH(int, cancelAfter);
        QFETCH(bool, commit);
        CONNECT_OR_SKIP(driver);
        fillSource(20);
        db->execute("CREATE TABLE cn_dst (ID INTEGER, Name VARCHAR(20))");
        db->execute("COMMIT WORK");
        progress.cancelAfter = cancelAfter;

        const MoveOutcome out = MoveTable(":T:cn_src", ":T:cn_dst", false, 0, QString());
        QVERIFY(out.cancelled);
        QCOMPARE(out.moved, qint64(cancelAfter));
        QCOMPARE(out.result, 0);
        QCOMPARE(prompter.boxes.size(), 1);
        QCOMPARE(prompter.boxes.at(0).text,
                 QString("%1 %2 moved, stopped by the user").arg(cancelAfter).arg(cancelAfter == 1 ? "row" : "rows"));
        QVERIFY(!progress.visible);

        QCOMPARE(columnOf(*db, "SELECT ID FROM cn_dst ORDER BY ID"), numbers(1, cancelAfter));
        QCOMPARE(db->hasPendingChanges(), cancelAfter > 0);
        commit ? db->commit() : db->rollback();
        QCOMPARE(columnOf(*db, "SELECT ID FROM cn_dst ORDER BY ID"), commit ? numbers(1, cancelAfter) : QStringList());
    }

    // The Import Data window's move: the stop is reported once, without
    // the "is done!" of a whole move.
    void windowMoveReportsTheStopOnly()
    {
        QVERIFY(connectTo("sqlite"));
        fillSource(10);
        db->execute("CREATE TABLE cn_dst (ID INTEGER, Name VARCHAR(20))");
        db->execute("COMMIT WORK");
        progress.cancelAfter = 2;
        QCOMPARE(ExecMove(MoveSettings{}, "T", "cn_src", "cn_dst", "T", false), 0);
        QCOMPARE(prompter.boxes.size(), 1);
        QCOMPARE(prompter.boxes.at(0).text, QString("2 rows moved, stopped by the user"));
    }

    // Cancel in a Dravik script stops it after the move it was pressed in:
    // the statement after it does not run.
    void dravikStopsAfterTheMove()
    {
        QVERIFY(connectTo("sqlite"));
        fillSource(10);
        db->execute("CREATE TABLE cn_dst (ID INTEGER, Name VARCHAR(20))");
        db->execute("COMMIT WORK");
        struct Host : DravikHost {
            void setCaretLine(int) override {}
            QStringList destinationTables() override { return {"cn_dst"}; }
            int moveTable(const QString& table) override
            {
                return MoveTableData(":T:cn_src", ":T:" + table, false, 0, QString());
            }
        } host;
        progress.cancelAfter = 2 + 3; // the script asks before its first two lines, the move before each row
        const DravikRunResult r = RunDravikScript(
            {"INSERT INTO cn_dst VALUES (100, 'before');;", "++cn_dst", "INSERT INTO cn_dst VALUES (200, 'after');;"},
            DravikRunMode::All, 0, host);
        QVERIFY(r.cancelled);
        QCOMPARE(r.moves, 1);
        QCOMPARE(r.statements, 1);
        QCOMPARE(columnOf(*db, "SELECT ID FROM cn_dst ORDER BY ID"), (QStringList{"1", "2", "3", "100"}));
        QCOMPARE(prompter.boxes.size(), 1); // the move's report only
        QCOMPARE(prompter.boxes.at(0).text, QString("3 rows moved, stopped by the user"));
    }

    void importStopsAtARecord_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<bool>("groups");
        QTest::addColumn<bool>("inTransaction");
        for (const char* driver : {"sqlite", "postgres"}) {
            QTest::addRow("%s: table layout, one transaction", driver) << driver << false << true;
            QTest::addRow("%s: table layout, no transaction", driver) << driver << false << false;
            QTest::addRow("%s: groups", driver) << driver << true << true;
        }
    }
    // The records before the stop stay, uncommitted, whether the import
    // runs in its own transaction or not; the procedure of a whole file
    // does not run; a group cut short is not written.
    void importStopsAtARecord()
    {
        QFETCH(QString, driver);
        QFETCH(bool, groups);
        QFETCH(bool, inTransaction);
        CONNECT_OR_SKIP(driver);
        db->execute("CREATE TABLE cn_rows (ID INTEGER, Name VARCHAR(20))");
        db->execute("COMMIT WORK");
        QByteArray text;
        if (groups) {
            text = "rows\n"; // the head line, which groups do not use
            for (int i = 1; i <= 10; ++i)
                text += QString("ID: %1\nName: n%1\n\n").arg(i).toUtf8();
        } else {
            text = "ID\tName\n";
            for (int i = 1; i <= 10; ++i)
                text += QString("%1\tn%1\n").arg(i).toUtf8();
        }
        const QString path = env->writeFile("rows.txt", text);
        // Asked before every line: a group is three lines, so the stop
        // after ask 11 is in the middle of the fourth group.
        progress.cancelAfter = groups ? 11 : 4;
        TextImportSettings s;
        s.groupLayout = groups;
        s.inTransaction = inTransaction;
        const TextImportResult r = ImportText("Import Data", path, "cn_rows", s);
        QCOMPARE(r.failure, QString());
        QVERIFY(r.cancelled);
        const int kept = groups ? 3 : 4;
        QCOMPARE(r.imported, qint64(kept));
        QCOMPARE(prompter.boxes.last().text, QString("%1 records imported, stopped by the user").arg(kept));
        QCOMPARE(State().TransactionDepth, 0);
        QCOMPARE(columnOf(*db, "SELECT ID FROM cn_rows ORDER BY ID"), numbers(1, kept));
        QVERIFY(db->hasPendingChanges());
        db->rollback();
        QCOMPARE(columnOf(*db, "SELECT ID FROM cn_rows ORDER BY ID"), QStringList());
        // The raising form does not call a stop a failure.
        progress = RecordingProgress();
        progress.cancelAfter = 2;
        ImportTextFile("Import Data", path, "cn_rows", s);
    }

    void scriptBatchStopsAtAStatement_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<int>("cancelAfter");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QStringList>("finished");
        const QString first = "first.sql: ";
        for (const char* driver : {"sqlite", "postgres"}) {
            // Asks: before file 1, before each of its 5 statements, before file 2.
            QTest::addRow("%s: in the first file", driver)
                << driver << 1 + 3 << 3 << QStringList{first + "3 statements run, stopped by the user"};
            QTest::addRow("%s: before the first statement", driver)
                << driver << 1 << 0 << QStringList{first + "0 statements run, stopped by the user"};
            QTest::addRow("%s: between the files", driver) << driver << 1 + 5 << 5 << QStringList{first};
        }
    }
    // The batch ends at the statement or file boundary; the rows of the
    // statements run stay in the open transaction.
    void scriptBatchStopsAtAStatement()
    {
        QFETCH(QString, driver);
        QFETCH(int, cancelAfter);
        QFETCH(int, rows);
        QFETCH(QStringList, finished);
        CONNECT_OR_SKIP(driver);
        db->execute("CREATE TABLE cn_rows (ID INTEGER, Name VARCHAR(20))");
        db->execute("COMMIT WORK");
        QByteArray first;
        for (int i = 1; i <= 5; ++i)
            first += QString("INSERT INTO cn_rows VALUES (%1, 'a')\n;;\n").arg(i).toUtf8();
        const QStringList files{env->writeFile("first.sql", first),
                                env->writeFile("second.sql", "INSERT INTO cn_rows VALUES (6, 'b')\n;;\n")};
        progress.cancelAfter = cancelAfter;
        CountingView view;
        const ScriptRunOutcome outcome = RunScriptFiles(files, kRunQuestionMainWindow, view);
        QVERIFY(outcome.cancelled);
        QCOMPARE(outcome.filesRun, 1);
        QCOMPARE(view.finished, finished);
        QVERIFY(prompter.choices.isEmpty()); // no "go on with the rest?"
        QCOMPARE(columnOf(*db, "SELECT ID FROM cn_rows ORDER BY ID"), numbers(1, rows));
        db->rollback();
        QCOMPARE(columnOf(*db, "SELECT ID FROM cn_rows ORDER BY ID"), QStringList());
    }

    void exportLeavesNoFile_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("cancelAfter");
        for (const char* driver : {"sqlite", "postgres"})
            for (const char* kind : {"text", "sql", "exact", "result"}) {
                QTest::addRow("%s %s: after 6 rows", driver, kind) << driver << kind << 6;
                QTest::addRow("%s %s: before the first row", driver, kind) << driver << kind << 0;
            }
    }
    // A stopped export writes nothing: the older file of the name stays as
    // it was and no temporary file is left next to it.
    void exportLeavesNoFile()
    {
        QFETCH(QString, driver);
        QFETCH(QString, kind);
        QFETCH(int, cancelAfter);
        CONNECT_OR_SKIP(driver);
        fillSource(20);
        const QString dir = env->root() + "out/";
        QDir().mkpath(dir);
        const QString file = dir + "rows.txt";
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("older export");
        old.close();

        progress.cancelAfter = cancelAfter;
        const QString expected = QString("Export stopped by the user after %1 rows: no file was written.").arg(cancelAfter);
        QString message;
        QString raised;
        Query q;
        q.setDatabaseName("T");
        q.setSql("SELECT ID, Name FROM cn_src ORDER BY ID");
        q.open();
        try {
            if (kind == "text") {
                const ExportSummary s = ExportText(ExportSource(q), {}, message, file, "rows");
                QCOMPARE(s.fileName, QString());
                QCOMPARE(message, expected);
                QCOMPARE(prompter.boxes.size(), 1);
                QCOMPARE(prompter.boxes.at(0).text, expected);
            } else if (kind == "sql") {
                ExportSql(ExportSource(q), "Export to SQL", file, message, "cn_src", ExportFileChoice::UseGivenName);
            } else if (kind == "exact") {
                ExportSqlExact(q, file, "cn_src", {});
            } else {
                ExportFile out(file);
                QVERIFY(out.open());
                WriteQueryResult(*db, "SELECT ID, Name FROM cn_src ORDER BY ID", out, {});
                out.commit();
            }
        } catch (const DbError& e) {
            QCOMPARE(e.kind(), DbError::Cancelled);
            raised = e.message();
        }
        QCOMPARE(raised, kind == "text" ? QString() : expected);
        QFile check(file);
        QVERIFY(check.open(QIODevice::ReadOnly));
        QCOMPARE(check.readAll(), QByteArray("older export"));
        QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{"rows.txt"});
        QCOMPARE(progress.asks, cancelAfter + 1);
    }

    // The walks over an open table: a value repeated down the table
    // (Ctrl+B) keeps the records changed before the stop; a column sum
    // stopped has no sum; deleting all records keeps the rest.
    void tableWalks()
    {
        QVERIFY(connectTo("sqlite"));
        fillSource(10);
        Table t;
        t.setConnection(db.get());
        t.setTableName("cn_src");
        t.open();

        progress.cancelAfter = 4;
        t.first();
        prompter.answers << Mb::IdOk;
        QCOMPARE(RepeatFieldValue(t, 1), 4);
        QCOMPARE(prompter.boxes.last().text, QString("4 records changed, stopped by the user"));
        QCOMPARE(t.recNo(), 0);
        QCOMPARE(columnOf(*db, "SELECT Name FROM cn_src ORDER BY ID"),
                 (QStringList{"row 1", "row 1", "row 1", "row 1", "row 1", "row 6", "row 7", "row 8", "row 9", "row 10"}));

        progress = RecordingProgress();
        progress.cancelAfter = 3;
        const ColumnSumResult sum = WalkColumnSum(t, "ID");
        QVERIFY(sum.cancelled);
        QCOMPARE(sum.records, 3);
        prompter.clear();
        progress = RecordingProgress();
        progress.cancelAfter = 3;
        SumColumn(t, "ID", true);
        QVERIFY(prompter.boxes.last().text.contains("<n.a.>"));

        progress = RecordingProgress();
        progress.cancelAfter = 6;
        DeleteAllRecords(t);
        QCOMPARE(columnOf(*db, "SELECT ID FROM cn_src ORDER BY ID"), numbers(7, 10));
    }

    // A synchronization stopped keeps the records it wrote and visits no
    // more of them.
    void synchronizationStops()
    {
        QVERIFY(connectTo("sqlite"));
        db->execute("CREATE TABLE cn_rows (ID INTEGER PRIMARY KEY, Code TEXT)");
        for (int i = 1; i <= 6; ++i)
            db->execute(QString("INSERT INTO cn_rows VALUES (%1, 'abc')").arg(i));
        db->execute("COMMIT WORK");
        Table t;
        t.setConnection(db.get());
        t.setTableName("cn_rows");
        t.open();
        progress.cancelAfter = 2;
        int asked = 0;
        const SyncResult r = SynchronizeField(
            t, 1, {"ABC"}, "l", [&](const SyncQuestion&) { ++asked; return SyncAnswer{SyncAnswer::Abort, {}}; }, {});
        QVERIFY(r.Cancelled);
        QCOMPARE(r.Synchronized, 2);
        QCOMPARE(asked, 0);
        QCOMPARE(columnOf(*db, "SELECT Code FROM cn_rows ORDER BY ID"),
                 (QStringList{"ABC", "ABC", "abc", "abc", "abc", "abc"}));
        QVERIFY(!progress.visible);
    }

    void structureImportChangesNothing_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addRow("sqlite") << "sqlite";
        QTest::addRow("postgres") << "postgres";
    }
    // A structure import is one transaction that drops before it creates:
    // stopped half-way, all of it is rolled back and the old objects stay.
    void structureImportChangesNothing()
    {
        QFETCH(QString, driver);
        if (driver == "postgres") {
            // The import drops every view, function and trigger of the
            // database: a database of its own, not the shared one.
            QUARLO_REQUIRE_POSTGRES(*env, "P");
            QVERIFY(env->createPostgresDatabase("quarlo_cancel_ddf"));
            env->addPostgresAlias("S", "quarlo_cancel_ddf");
            db = std::make_unique<Connection>();
            db->setDatabaseName("S");
            db->setAliasName("S");
            db->open();
            ConnectionSetup(*db);
        } else {
            QVERIFY(connectTo(driver));
        }
        db->execute("CREATE TABLE cn_rows (ID INTEGER, Name VARCHAR(20))");
        db->execute("CREATE VIEW cn_old AS SELECT ID FROM cn_rows");
        db->execute("COMMIT WORK");
        const QString file = env->writeFile("s.ddf", "View\tcn_new1\tCREATE VIEW cn_new1 AS SELECT ID FROM cn_rows\r\n"
                                                "View\tcn_new2\tCREATE VIEW cn_new2 AS SELECT Name FROM cn_rows\r\n");
        // Every drop and every creation asks first; the stop comes before
        // the second creation.
        const QString views = driver == "postgres"
            ? "SELECT viewname FROM pg_views WHERE viewname LIKE 'cn\\_%' ORDER BY 1"
            : "SELECT name FROM sqlite_master WHERE type = 'view' AND name LIKE 'cn%' ORDER BY 1";
        const int drops = columnOf(*db, driver == "postgres" ? "SELECT count(*) FROM pg_views WHERE schemaname = 'public'"
                                                           : "SELECT count(*) FROM sqlite_master WHERE type IN ('view', 'trigger')")
                              .value(0)
                              .toInt();
        progress.cancelAfter = drops + 1;
        const QString result = ImportStructure(file, driver == "postgres" ? StructureServer::PostgreSQL : StructureServer::SQLite);
        QCOMPARE(result, QString("The import of the database structure was stopped by the user: nothing was changed."));
        QCOMPARE(State().TransactionDepth, 0);
        QCOMPARE(columnOf(*db, views), QStringList{"cn_old"});
    }
};

QTEST_MAIN(TestCancel)
#include "tst_cancel.moc"
