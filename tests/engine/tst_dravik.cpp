// The Dravik script interpreter: line kinds, statements gathered to ";;",
// table moves, run modes and the caret, failures and the question after
// them, on a real SQLite database; moves between real tables through the
// window's move.
#include "ScriptedPrompter.h"
#include "TestEnv.h"
#include "db/Connection.h"
#include "db/RowCursor.h"
#include "import/DravikScript.h"
#include "scripts/ScriptLog.h"
#include "scripts/ScriptRunner.h"
#include "session/ConnectionSetup.h"
#include "session/Paths.h"
#include "session/SessionState.h"
#include "text/CodePage.h"

#include <QFile>
#include <QtTest>
#include <memory>

namespace {

// Records what the run asked of the window; moves give a set result.
class RecordingHost : public DravikHost {
public:
    // Names a script may move are checked against this list: the scripts table expects "items" to
    // be moved and "Orders " (with its trailing blank) to be reported as an unknown name.
    QStringList tables{"Orders", "Items"};
    // Every table name handed to moveTable, in call order, so a test can compare which moves ran
    // and in what sequence.
    QStringList moved;
    QList<int> carets;
    // Every moveTable call returns this value. At 2 the run logs "Operation aborted" and asks the
    // Quest question. At -1 the move counts in DravikRunResult::failed.
    int moveResult = 0;
    bool tablesAsked = false;
    void setCaretLine(int line) override { carets << line; }
    QStringList destinationTables() override
    {
        tablesAsked = true;
        return tables;
    }
    int moveTable(const QString& table) override
    {
        moved << table;
        return moveResult;
    }
};

}

class TestDravik : public QObject {
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    ScriptedPrompter prompter;
    std::unique_ptr<Connection> db;

    // Reads the whole log and decodes it from Windows-1251, so assertions compare decoded text
    // with its CRLF line ends.
    QString logText() const
    {
        QFile f(LogFileName());
        f.open(QIODevice::ReadOnly);
        return CodePage::fromCp1251(f.readAll());
    }

private slots:
    // Installed once for the whole class. Boxes and questions go to the prompter, which takes its
    // answers in order from prompter.answers.
    void initTestCase() { InstallPrompter(&prompter); }
    void init()
    {
        env = std::make_unique<TestEnv>();
        // The log name is set before OpenLog so each test writes a fresh log inside its own
        // TestEnv, which logText then reads.
        State().LogFileName = Paths::logFile();
        OpenLog();
        // Clears the boxes and any answers left over from the previous test, so counts and
        // captions start from zero.
        prompter.clear();
        db = env->connectAlias("sqlite", "T");
        // dv collects the values the scripts INSERT. Its rows, read back by rowid, show which
        // statements actually ran.
        db->execute("CREATE TABLE dv (v VARCHAR(40))");
        db->execute("COMMIT WORK");
        ConnectionSetup(*db);
    }
    void cleanup()
    {
        // The connection is dropped before the environment it was opened from.
        db.reset();
        env.reset();
    }

    void lineKinds_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("table");
        QTest::newRow("comment after blanks") << " \t// x" << int(DravikLineKind::Comment) << "";
        // A control character counts as blank space, so this line is Blank.
        QTest::newRow("blank with controls") << " \t\x01 " << int(DravikLineKind::Blank) << "";
        // One trailing ";" is dropped from the table name.
        QTest::newRow("move, one semicolon") << "++Orders;" << int(DravikLineKind::Move) << "Orders";
        // Blanks before and after "++" go, and the trailing ";;" goes, but the blank in front of
        // ";;" stays, giving "Orders ".
        QTest::newRow("move, blank kept before ;;") << "  ++ Orders ;;" << int(DravikLineKind::Move) << "Orders ";
        // Of three trailing semicolons only two are dropped, leaving "Orders;".
        QTest::newRow("move, three semicolons") << "++Orders;;;" << int(DravikLineKind::Move) << "Orders;";
        QTest::newRow("statement") << "  SELECT 1;;" << int(DravikLineKind::Statement) << "";
        // Only "//" after blanks makes a comment; a single slash starts a statement.
        QTest::newRow("single slash") << "/ x" << int(DravikLineKind::Statement) << "";
    }
    void lineKinds()
    {
        QFETCH(QString, line);
        QFETCH(int, kind);
        QFETCH(QString, table);
        QCOMPARE(int(ClassifyDravikLine(line)), kind);
        // DravikTableName is checked only on move lines; other kinds have no table.
        if (kind == int(DravikLineKind::Move))
            QCOMPARE(DravikTableName(line), table);
    }

    void scripts_data()
    {
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("caret");
        QTest::addColumn<bool>("sybase5");
        // Button answers queued for the prompter, taken in order. In the failure rows the first
        // IdOk closes the "SQL Exception" box and the second answers the question.
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QStringList>("rows");  // dv after the run, in order of insertion
        QTest::addColumn<QStringList>("moved");
        QTest::addColumn<QStringList>("boxes"); // captions, or "caption: text"
        const int all = int(DravikRunMode::All), one = int(DravikRunMode::One), from = int(DravikRunMode::From);
        const QString ins = "INSERT INTO dv VALUES ('%1')";

        // The run is in All mode, so the caret of 1 does not limit it. The last statement runs at
        // the end of the script even without ";;".
        QTest::newRow("trailing statement without ;;")
            << QStringList{ins.arg("a") + ";;", ins.arg("b")} << all << 1 << false << QList<int>{}
            << QStringList{"a", "b"} << QStringList{} << QStringList{};
        // A lone ";" does not end a statement; only the ";;" line does. The insert ending in ";"
        // then ";;" runs as the second statement.
        QTest::newRow("SELECT 1; then ;; is one statement")
            << QStringList{"SELECT 1;", ";;", ins.arg("a") + ";", ";;"} << all << 0 << false << QList<int>{}
            << QStringList{"a"} << QStringList{} << QStringList{};
        // "++Orders;" and "++items" reach moveTable. "++ Orders ;;" yields "Orders ", which is not
        // in the host's list, so an error box reports it and no move is made.
        QTest::newRow("moves: ++Orders; and unknown ++ Orders ;;")
            << QStringList{"++Orders;", "++ Orders ;;", "++items", ins.arg("a") + ";;"} << all << 0 << false
            << QList<int>{} << QStringList{"a"} << QStringList{"Orders", "items"}
            << QStringList{"Error: Unknown name: \"Orders \"."};
        // A "//" line is skipped only between statements, even after blanks. Inside an open
        // statement it is sent as text, joined with CRLF, giving the row "a\r\n// b".
        QTest::newRow("// between statements skipped, inside one sent")
            << QStringList{"// " + ins.arg("no") + ";;", "INSERT INTO dv VALUES ('a", "// b');;", "  // " + ins.arg("no2")}
            << all << 0 << false << QList<int>{} << QStringList{"a\r\n// b"} << QStringList{} << QStringList{};
        // While the quote is open, lines ending in ";;" and lines starting with "++" are statement
        // text. The statement ends at "y');;" and the later "++Orders" is still moved.
        QTest::newRow("a ;; line inside a literal does not end it")
            << QStringList{"INSERT INTO dv VALUES ('x", "++Orders;;", "GO;;", "y');;", "++Orders"} << all << 0
            << false << QList<int>{} << QStringList{"x\r\n++Orders;;\r\nGO;;\r\ny"} << QStringList{"Orders"}
            << QStringList{};
        // In One mode a caret on a comment runs nothing, neither the line before nor the line
        // after.
        QTest::newRow("one line: a comment does nothing")
            << QStringList{ins.arg("a") + ";;", "// c", ins.arg("b") + ";;"} << one << 1 << false << QList<int>{}
            << QStringList{} << QStringList{} << QStringList{};
        QTest::newRow("one line: a blank line does nothing")
            << QStringList{ins.arg("a") + ";;", "   ", ins.arg("b") + ";;"} << one << 1 << false << QList<int>{}
            << QStringList{} << QStringList{} << QStringList{};
        // The statement begins on the caret line and is gathered up to the ";;" on the next line.
        // Only "b" is inserted; the following statement is not run.
        QTest::newRow("one line: a statement runs past the caret line")
            << QStringList{ins.arg("a") + ";;", "INSERT INTO dv", "VALUES ('b');;", ins.arg("c") + ";;"} << one << 1
            << false << QList<int>{} << QStringList{"b"} << QStringList{} << QStringList{};
        // In One mode the exception box still appears, but no "Continue the execution?" question
        // follows.
        QTest::newRow("one line: a failure asks nothing")
            << QStringList{"SELEC 1;;", ins.arg("b") + ";;"} << one << 0 << false << QList<int>{} << QStringList{}
            << QStringList{} << QStringList{"SQL Exception"};
        // From runs the caret line and everything after it, including the move on the last line.
        QTest::newRow("from the caret")
            << QStringList{ins.arg("a") + ";;", ins.arg("b") + ";;", "++Orders"} << from << 1 << false
            << QList<int>{} << QStringList{"b"} << QStringList{"Orders"} << QStringList{};
        // OK to the question lets the run go on, so the insert after the failed statement still
        // runs.
        QTest::newRow("failure, OK goes on")
            << QStringList{"SELEC 1;;", ins.arg("b") + ";;"} << all << 0 << false << QList<int>{Mb::IdOk, Mb::IdOk}
            << QStringList{"b"} << QStringList{} << QStringList{"SQL Exception", "Quest: Continue the execution?"};
        // Cancel ends the run before the second statement, so dv stays empty.
        QTest::newRow("failure, Cancel stops")
            << QStringList{"SELEC 1;;", ins.arg("b") + ";;"} << all << 0 << false
            << QList<int>{Mb::IdOk, Mb::IdCancel} << QStringList{} << QStringList{}
            << QStringList{"SQL Exception", "Quest: Continue the execution?"};
        // In 5.x mode each "go" line becomes ";;", and "CONNECT DBA" is dropped together with the
        // ";;" after it, leaving two inserts.
        QTest::newRow("5.x: go becomes ;;, CONNECT line and its ;; go")
            << QStringList{ins.arg("a"), "go", "CONNECT DBA", ";;", ins.arg("b"), "GO"} << all << 0 << true
            << QList<int>{} << QStringList{"a", "b"} << QStringList{} << QStringList{};
        // With 5.x mode off, "go" stays in the text, so all three lines form one statement that
        // fails, and nothing is inserted.
        QTest::newRow("5.x off: go is SQL text")
            << QStringList{ins.arg("a"), "go", ins.arg("b") + ";;"} << all << 0 << false
            << QList<int>{Mb::IdOk, Mb::IdOk} << QStringList{} << QStringList{}
            << QStringList{"SQL Exception", "Quest: Continue the execution?"};
    }
    // The table of scripts: what runs, what moves, which boxes appear.
    void scripts()
    {
        QFETCH(QStringList, script);
        QFETCH(int, mode);
        QFETCH(int, caret);
        QFETCH(bool, sybase5);
        QFETCH(QList<int>, answers);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, moved);
        QFETCH(QStringList, boxes);
        State().Sybase5Mode = sybase5;
        // Called whatever the mode; the "5.x off" row shows it leaves "go" alone when Sybase5Mode
        // is false.
        ConvertSybase5Lines(script);
        // Answers are queued before the run because the prompter answers boxes in the order they
        // appear.
        for (int a : answers)
            prompter.answers << a;
        RecordingHost host;
        RunDravikScript(script, DravikRunMode(mode), caret, host);
        // Whatever the script did, the run must leave ExecuteSelectAsStatement cleared.
        QVERIFY(!State().ExecuteSelectAsStatement);
        // SQLite's rowid follows insertion order here, so rows compare in the order the statements
        // ran.
        QCOMPARE(columnOf(*db, "SELECT v FROM dv ORDER BY rowid"), rows);
        QCOMPARE(host.moved, moved);
        // The count must match exactly, while each box is matched only by prefix: the text of "SQL
        // Exception" comes from SQLite.
        QCOMPARE(prompter.boxes.size(), boxes.size());
        for (int i = 0; i < boxes.size(); ++i) {
            const QString shown = prompter.boxes.at(i).caption + ": " + prompter.boxes.at(i).text;
            QVERIFY2(shown.startsWith(boxes.at(i)), qPrintable(shown));
        }
    }

    // The 5.x conversion leaves a lower-case "connect" line alone.
    void sybase5Conversion()
    {
        State().Sybase5Mode = true;
        QStringList lines{"connect dba", "CONNECT DBA", ";;", "x", "go", "CONNECT X"};
        ConvertSybase5Lines(lines);
        // "CONNECT X" on the last line is dropped even with no ";;" after it.
        QCOMPARE(lines, (QStringList{"connect dba", "x", ";;"}));
    }

    // A failed line is logged: the statement as sent (two trailing ";"
    // less) and the error after ">>> "; a failed move by its table name.
    void failuresAreLogged()
    {
        RecordingHost host;
        host.moveResult = 2;
        RunDravikScript({"SELEC 1;", ";;", "++Orders"}, DravikRunMode::All, 0, host);
        const QString log = logText();
        // The lines "SELEC 1;" and ";;" are joined into "SELEC 1;\r\n;;". Dropping the final two
        // semicolons leaves "SELEC 1;\r\n", followed in the log by a line end and then ">>> ".
        QVERIFY2(log.contains("SELEC 1;\r\n\r\n>>> "), qPrintable(log));
        QVERIFY(log.contains("Orders\r\n>>> Operation aborted\r\n"));
        // No answers are queued, yet the run still reaches the move after the SQL failure, which
        // then raises a second Quest box of its own.
        QCOMPARE(prompter.captions(), (QStringList{"SQL Exception", "Quest", "Quest"}));
    }

    // With the boxes quiet (Show Exceptions off) a failing run goes on to
    // its end without a box.
    void quietRunGoesToTheEnd()
    {
        RecordingHost host;
        host.moveResult = -1;
        // Boxes stay quiet only while this object is in scope.
        QuietMessages quiet;
        const DravikRunResult r = RunDravikScript(
            {"SELEC 1;;", "++Orders", "++Nothing", "INSERT INTO dv VALUES ('z');;"}, DravikRunMode::All, 0, host);
        QVERIFY(prompter.boxes.isEmpty());
        // failed counts the bad SQL and the move that returned -1. "++Nothing", which is not in
        // the host's list, counts only as unknown. The insert at the end still runs.
        QCOMPARE(r.failed, 2);
        QCOMPARE(r.unknown, 1);
        QVERIFY(!r.stopped);
        QCOMPARE(columnOf(*db, "SELECT v FROM dv"), QStringList{"z"});
    }

    void caretFollowsTheRun_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QList<int>>("carets");
        // Lines: 0 comment, 1-2 one statement, 3 blank, 4 statement.
        QTest::newRow("all from the middle") << int(DravikRunMode::All) << 3 << QList<int>{3, 0, 1, 2, 3, 4, 4};
        QTest::newRow("one on the statement") << int(DravikRunMode::One) << 1 << QList<int>{1, 2, 3};
        QTest::newRow("from the blank line") << int(DravikRunMode::From) << 3 << QList<int>{3, 4, 4};
    }
    void caretFollowsTheRun()
    {
        QFETCH(int, mode);
        QFETCH(int, caret);
        QFETCH(QList<int>, carets);
        RecordingHost host;
        RunDravikScript({"// c", "SELECT 1", ";;", "", "SELECT 2;;"}, DravikRunMode(mode), caret, host);
        QCOMPARE(host.carets, carets);
    }

    // The window's move between real tables of two aliases, with its reports.
    void execMoveReports()
    {
        const QString srcFile = env->addSqliteAlias("SRC");
        {
            // Creates the empty file so the SRC alias opens an existing SQLite database.
            QFile f(srcFile);
            f.open(QIODevice::WriteOnly);
        }
        auto src = std::make_unique<Connection>();
        src->setDatabaseName("SRC");
        src->setAliasName("SRC");
        src->open();
        src->execute("CREATE TABLE Orders (ID INTEGER, Name VARCHAR(10))");
        src->execute("INSERT INTO Orders VALUES (1, 'a'); INSERT INTO Orders VALUES (2, 'bb'); "
                     "INSERT INTO Orders VALUES (3, 'c')");
        src->execute("CREATE TABLE Unrelated (Other INTEGER)");
        src->execute("COMMIT WORK");
        // The CHECK rejects the two-letter name 'bb', so one source row cannot be copied.
        db->execute("CREATE TABLE Orders (ID INTEGER, Name VARCHAR(10) CHECK (length(Name) = 1))");
        db->execute("CREATE TABLE Unrelated (Zzz INTEGER)");
        db->execute("COMMIT WORK");

        MoveSettings s;
        // Row 2 fails the CHECK: the call returns 1, reports one skipped record, and keeps rows 1
        // and 3.
        QCOMPARE(ExecMove(s, "SRC", "Orders", "Orders", "T", false), 1);
        QCOMPARE(prompter.boxes.last().text, "1 record(s) have been skipped.");
        QCOMPARE(prompter.boxes.last().caption, "Message");
        QCOMPARE(columnOf(*db, "SELECT Name FROM Orders ORDER BY ID"), (QStringList{"a", "c"}));

        prompter.clear();
        // The target is emptied first and only rows 1 and 3 are selected, so nothing is skipped
        // and the result is 0. The repeat leaves the target holding exactly "a" and "c".
        s.deleteFirst = true;
        s.where = " ID <> 2 ";
        QCOMPARE(ExecMove(s, "SRC", "Orders", "Orders", "T", false), 0);
        QCOMPARE(prompter.boxes.size(), 1);
        QCOMPARE(prompter.boxes.last().text, "\"Orders\" is done!");
        QCOMPARE(columnOf(*db, "SELECT Name FROM Orders ORDER BY ID"), (QStringList{"a", "c"}));

        prompter.clear();
        // The last argument suppresses the report box of a move that succeeds.
        QCOMPARE(ExecMove(s, "SRC", "Orders", "Orders", "T", true), 0);
        QVERIFY(prompter.boxes.isEmpty());

        prompter.clear();
        // The two Unrelated tables share no column, so the move fails with -1. The error box
        // appears even with the last argument true.
        QCOMPARE(ExecMove(s, "SRC", "Unrelated", "Unrelated", "T", true), -1);
        QCOMPARE(prompter.boxes.last().text, "General error. No records have been moved.");
        QCOMPARE(prompter.boxes.last().caption, "Error");
    }
};

QTEST_GUILESS_MAIN(TestDravik)
#include "tst_dravik.moc"
