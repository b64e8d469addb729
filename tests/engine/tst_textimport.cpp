// The text import: delimited files into real tables (SQLite files and the
// PostgreSQL test server), with the questions, reports and server-side
// filter and procedure it works with.
#include "ScriptedPrompter.h"
#include "TestEnv.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/RowCursor.h"
#include "import/ImportTextFile.h"
#include "session/ConnectionSetup.h"
#include "session/Paths.h"
#include "session/SessionState.h"
#include "text/CodePage.h"
#include "text/Formats.h"
#include "text/Matching.h"

#include <QDate>
#include <QFile>
#include <QElapsedTimer>
#include <QSet>
#include <QtTest>
#include <memory>

// Connects T on the driver's database, or skips (fails under
// QUARLO_REQUIRE_PG) when there is no PostgreSQL server.
#define CONNECT_OR_SKIP(driver) QUARLO_PG_OR_SKIP(connectTo(driver))

namespace {

// Rows as texts, NULL as "<null>": one comparison for every driver.
QStringList textRows(Connection& c, const QString& sql)
{
    QStringList out;
    for (const QVariantList& row : rowsOf(c, sql)) {
        QStringList cells;
        for (const QVariant& v : row)
            cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}
}

// Each slot gets a fresh TestEnv in init and opens the database T through connectTo; questions and
// progress go to the two recording objects installed once in initTestCase, so a test queues
// answers in prompter.answers in the order the import will ask, then inspects the boxes and lists
// recorded.
class TestTextImport : public QObject {
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    ScriptedPrompter prompter;
    RecordingProgress progress;
    // Released in cleanup before env.
    std::unique_ptr<Connection> db;

    // The current database T on the driver, with the test's tables gone.
    bool connectTo(const QString& driver)
    {
        // A null connection means the driver's server is absent; returning false lets
        // CONNECT_OR_SKIP skip the test.
        db = env->connectAlias(driver, "T");
        if (!db)
            return false;
        // Tables left from an earlier run would make the test's CREATE TABLE fail or mix old rows
        // into the comparisons.
        dropTables(*db, {"ti_orders", "ImportData", "ti_kinds", "ti_groups", "ti_log", "ti_other", "ti_exact"});
        if (driver == "postgres") {
            // PostgreSQL identifies a function by its name and argument types, so each drop spells
            // out the signature.
            for (const char* f : {"GetTxtImportFilter(text)", "GetTxtImportProc(text)", "ti_upper(integer, text)",
                                  "ti_done(integer, text)", "ti_refuse(integer, text)"})
                db->execute(QString("DROP FUNCTION IF EXISTS %1").arg(f));
        }
        // Commits the drops before the connection is set up and the test creates its own tables.
        db->execute("COMMIT WORK");
        ConnectionSetup(*db);
        // Forgets anything recorded while connecting, so box indices in a test count from its own
        // import.
        prompter.clear();
        return true;
    }


    // One "caption: text" entry per recorded box, in the order shown, for comparing a whole
    // sequence of messages at once.
    QStringList boxTexts() const
    {
        QStringList out;
        for (const auto& b : prompter.boxes)
            out << b.caption + ": " + b.text;
        return out;
    }

private slots:
    void initTestCase()
    {
        // Installed once for the whole run; per-test state is reset in init.
        InstallPrompter(&prompter);
        InstallProgressSink(&progress);
    }
    void init()
    {
        // A fresh environment per test, so files written by one test never reach another.
        env = std::make_unique<TestEnv>();
        prompter.clear();
        progress = RecordingProgress();
    }
    void cleanup()
    {
        // The connection goes first, before the environment it was opened through.
        db.reset();
        env.reset();
    }

    // DirectiveItems splits the text between '[' and ']' at each ';' and turns an escaped "\;"
    // into a plain ';'. Without both brackets there are no items, while "[]" gives one empty item.
    void directiveItems_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("table and procedure") << "[Orders;ProcOrders]" << QStringList{"Orders", "ProcOrders"};
        QTest::newRow("escaped separator") << "[Orders;Proc\\;X;$USE FIRST]"
                                           << QStringList{"Orders", "Proc;X", "$USE FIRST"};
        QTest::newRow("no brackets") << "Orders;Proc" << QStringList{};
        QTest::newRow("only an opening bracket") << "[Orders" << QStringList{};
        QTest::newRow("empty directive") << "[]" << QStringList{""};
    }
    void directiveItems()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, items);
        QCOMPARE(DirectiveItems(line), items);
    }

    // UniqueHeaderNames numbers repeats, dropping trailing digits before numbering, and names an
    // empty column F followed by its 1-based position; the last column is left as it is. "A1",
    // "A1" thus become "A1" and "A2", and an empty first column becomes "F1".
    void headerNames_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("unique");
        QTest::newRow("repeated") << QStringList{"Qty", "Qty", "Qty", "X"} << QStringList{"Qty", "Qty2", "Qty3", "X"};
        QTest::newRow("digits dropped first") << QStringList{"A1", "A1", "B"} << QStringList{"A1", "A2", "B"};
        QTest::newRow("empty names") << QStringList{"", "X", ""} << QStringList{"F1", "X", ""};
        QTest::newRow("last repeated stays") << QStringList{"X", "X"} << QStringList{"X", "X"};
    }
    void headerNames()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, unique);
        QCOMPARE(UniqueHeaderNames(names), unique);
    }

    // A header of a hundred thousand columns, and a group of as many lines
    // with one name (a file read with the wrong group delimiter): the names
    // come out unique, in time that grows with the count, not its square.
    void manyNames()
    {
        QElapsedTimer clock;
        clock.start();
        const int n = 100000;
        // n columns named Qty followed by n empty ones, so the empty columns' numbers start after
        // the repeats.
        const QStringList header = UniqueHeaderNames(QStringList(n, QStringLiteral("Qty")) + QStringList(n, QString()));
        QCOMPARE(header.size(), 2 * n);
        QCOMPARE(header.at(0), QString("Qty"));
        QCOMPARE(header.at(1), QString("Qty2"));
        QCOMPARE(header.at(n - 1), QString("Qty%1").arg(n));
        // The first empty column sits at index n, which is position n + 1.
        QCOMPARE(header.at(n), QString("F%1").arg(n + 1));
        // The last column keeps its empty name, as in the last row of headerNames_data.
        QCOMPARE(header.last(), QString());
        // All 2n names are distinct, the one empty name included.
        QCOMPARE(QSet<QString>(header.begin(), header.end()).size(), 2 * n);

        // Names in one group compare without regard to case and skip numbers already taken:
        // "Name2" is reserved first, so the second name, "name", collides with "Name" and gets 3
        // instead of 2, and the count goes on to 4, 5 and finally n + 1.
        TextValues::UniqueNames group;
        QCOMPARE(group.add("Name2"), QString("Name2"));
        QStringList names;
        for (int i = 0; i < n; ++i)
            names << group.add(i % 2 ? QStringLiteral("name") : QStringLiteral("Name"));
        QCOMPARE(names.mid(0, 4), QStringList({"Name", "name3", "Name4", "name5"}));
        QCOMPARE(names.last(), QString("name%1").arg(n + 1));
        QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), n);
        // clear forgets every name, so "Name" comes back unnumbered.
        group.clear();
        QCOMPARE(group.add("Name"), QString("Name"));
        // The whole slot, header and group together, must finish within twenty seconds.
        QVERIFY2(clock.elapsed() < 20000, "quadratic name making");
    }

    void matchInList_data()
    {
        // MatchInList returns the index of the entry the trimmed value matches without regard to
        // case, with '-' and blank treated alike and punctuation other than '_' ignored, or -1
        // when none matches.
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("index");
        // The list: "Customer Name", "QTY", "unit-price", "Град", "Note".
        QTest::newRow("exact, other case") << "qty" << 1;
        QTest::newRow("trimmed value") << "  Note " << 4;
        QTest::newRow("dash read as blank") << "Customer-Name" << 0;
        QTest::newRow("blank read as dash") << "unit price" << 2;
        QTest::newRow("punctuation removed") << "Unit.Price" << 2;
        QTest::newRow("underscore is no punctuation") << "unit_price" << -1;
        QTest::newRow("Cyrillic upper-cased") << "ГРАД" << 3;
        QTest::newRow("no match") << "Amount" << -1;
        QTest::newRow("first pass wins over third") << "QTY." << 1;
    }
    void matchInList()
    {
        QFETCH(QString, value);
        QFETCH(int, index);
        QCOMPARE(MatchInList(value, {"Customer Name", "QTY", "unit-price", "Град", "Note"}), index);
    }

    // Fills the driver column that the slot fetches.
    void blankFileAndMissingFile_data() { addDriverRows(); }
    // Nothing to read is said once, under "Message", and nothing is written.
    void blankFileAndMissingFile()
    {
        QFETCH(QString, driver);
        CONNECT_OR_SKIP(driver);
        db->execute("CREATE TABLE ti_orders (Name VARCHAR(20), Qty INTEGER)");
        // Only blanks, tabs and line ends: the file counts as having no data.
        const QString blank = env->writeFile("blank.txt", "\r\n   \r\n\t\n\n");
        TextImportResult r = ImportText("Import Data", blank, "ti_orders", {});
        // ImportText reports the failure in its result rather than raising it.
        QCOMPARE(r.failure, Msg(24));
        QVERIFY(r.noData);
        QCOMPARE(boxTexts(), QStringList{"Message: " + Msg(24)});
        // The empty file is its whole report: nothing more is raised.
        ImportTextFile("Import Data", blank, "ti_orders", {});
        QCOMPARE(textRows(*db, "SELECT * FROM ti_orders"), QStringList{});

        prompter.clear();
        const QString absent = env->root() + "absent.txt";
        // A file that cannot be opened makes ImportTextFile raise a DbError, after a message box
        // naming the path.
        QVERIFY_THROWS_EXCEPTION(DbError, ImportTextFile("Import Data", absent, "ti_orders", {}));
        QCOMPARE(boxTexts(), QStringList{"Message: Cannot open the file \"" + absent + "\"."});
    }

    void tableLayout_data() { addDriverRows(); }
    // Columns map by name in any order and letter case; short lines get
    // their kinds' defaults; numbers are read leniently; escapes resolve;
    // values that hold quotes and SQL stay data.
    void tableLayout()
    {
        QFETCH(QString, driver);
        CONNECT_OR_SKIP(driver);
        // Five kinds of column; the header below names them in another order and letter case.
        db->execute("CREATE TABLE ti_kinds (Name VARCHAR(60), Qty INTEGER, Price DOUBLE PRECISION, Sold DATE, "
                    "Big BIGINT)");
        db->execute("COMMIT WORK");
        const QByteArray file = "PRICE\tname\tQty\tSold\tbig\r\n"
                                "12,50\tO'Neil\t3\t01.02.2024\t9007199254740993\r\n"
                                "\r\n"
                                "1.234,5\ttab\\-cr\\.lf\\_back\\\\slash\t-2\t2024-03-04\t-1\r\n"
                                "7\t'); DROP TABLE ti_kinds; --\r\n"
                                "0.5\tГрад\t4,6\t5/6/2023\t0\n";
        const QString path = env->writeFile("kinds.txt", file);
        TextImportResult r = ImportText("Import Data", path, "ti_kinds", {});
        QCOMPARE(r.failure, QString());
        QCOMPARE(r.imported, qint64(4));
        // Sold of the short line gets today's date, so the expectation is built at run time.
        const QString today = QDate::currentDate().toString("yyyy-MM-dd");
        // Ordered by Price: 0.5, 7, 12.5, 1234.5.
        QCOMPARE(textRows(*db, "SELECT Name, Qty, Price, Sold, Big FROM ti_kinds ORDER BY Price"),
                 (QStringList{"Град|5|0.5|2023-06-05|0", "'); DROP TABLE ti_kinds; --|0|7|" + today + "|0",
                              "O'Neil|3|12.5|2024-02-01|9007199254740993",
                              "tab\tcr\rlf\nback\\slash|-2|1234.5|2024-03-04|-1"}));
        QCOMPARE(boxTexts(), QStringList{"Message: Records imported: 4"});
    }

    // One value of each kind as a file writes it, and what the table gets:
    // the plain forms (read straight from the line) and the others (read
    // by the general readers) must agree at their edges.
    void valuesAtTheEdges_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stored"); // empty: the value is refused
        QTest::newRow("leading zeros") << "INTEGER" << "007" << "7";
        QTest::newRow("negative integer") << "INTEGER" << "-12" << "-12";
        // The number reader's own leniency: a sign alone is nought, points
        // before the last one group digits.
        QTest::newRow("a minus alone") << "INTEGER" << "-" << "0";
        QTest::newRow("largest integer") << "INTEGER" << "9223372036854775807" << "9223372036854775807";
        // One past the largest signed 64-bit value is refused rather than wrapped.
        QTest::newRow("one past the largest") << "INTEGER" << "9223372036854775808" << "";
        // The comma is the decimal mark, and 4.6 rounds to 5 for an integer column.
        QTest::newRow("decimal comma rounds") << "INTEGER" << "4,6" << "5";
        QTest::newRow("negative fraction") << "DOUBLE PRECISION" << "-0.5" << "-0.5";
        QTest::newRow("no leading digit") << "DOUBLE PRECISION" << ".5" << "0.5";
        QTest::newRow("trailing point") << "DOUBLE PRECISION" << "5." << "5";
        // Seventeen significant digits carry a double through unchanged.
        QTest::newRow("seventeen digits") << "DOUBLE PRECISION" << "0.12345678901234568" << "0.12345678901234568";
        QTest::newRow("exponent") << "DOUBLE PRECISION" << "1e3" << "1000";
        // The first point groups digits, leaving 12.3.
        QTest::newRow("two points") << "DOUBLE PRECISION" << "1.2.3" << "12.3";
        // A trailing letter makes it no number, so the value is refused.
        QTest::newRow("no number") << "DOUBLE PRECISION" << "1.2x" << "";
        QTest::newRow("ISO date") << "DATE" << "2024-02-29" << "2024-02-29";
        // 2023 has no 29 February.
        QTest::newRow("ISO date that does not exist") << "DATE" << "2023-02-29" << "";
        QTest::newRow("day first") << "DATE" << "29.02.2024" << "2024-02-29";
        QTest::newRow("day first, no such day") << "DATE" << "31.04.2024" << "";
        QTest::newRow("day first, short parts") << "DATE" << "5.6.2023" << "2023-06-05";
    }
    void valuesAtTheEdges()
    {
        QFETCH(QString, type);
        QFETCH(QString, text);
        QFETCH(QString, stored);
        // The slot has no driver column and runs on SQLite only.
        QVERIFY(connectTo("sqlite"));
        db->execute("CREATE TABLE ti_exact (Name VARCHAR(10), V " + type + ")");
        db->execute("COMMIT WORK");
        const QString path = env->writeFile("edges.txt", ("Name\tV\r\nx\t" + text + "\r\n").toUtf8());
        // Answers the question a refused value raises; left unused when the value is stored.
        prompter.answers << Mb::IdOk;
        const TextImportResult r = ImportText("Import Data", path, "ti_exact", {});
        // Zero imported when the value is refused, one otherwise.
        QCOMPARE(r.imported, qint64(stored.isEmpty() ? 0 : 1));
        QCOMPARE(textRows(*db, "SELECT V FROM ti_exact"), stored.isEmpty() ? QStringList{} : QStringList{stored});
    }

    // Each driver runs once inside one transaction and once without.
    void failingRecords_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<bool>("inTransaction");
        for (const char* driver : {"sqlite", "postgres"}) {
            QTest::addRow("%s, one transaction", driver) << driver << true;
            QTest::addRow("%s, no transaction", driver) << driver << false;
        }
    }
    // A value the check refuses and a row the server refuses each ask;
    // OK lets the line go, Cancel stops the import: in one transaction
    // nothing stays, without one the rows before stay.
    void failingRecords()
    {
        QFETCH(QString, driver);
        QFETCH(bool, inTransaction);
        CONNECT_OR_SKIP(driver);
        // NOT NULL and the CHECK give the server a reason to refuse a row.
        db->execute("CREATE TABLE ti_orders (Name VARCHAR(20) NOT NULL, Qty INTEGER CHECK (Qty < 100))");
        db->execute("COMMIT WORK");
        const QString path = env->writeFile("orders.txt", "Name\tQty\nA\t1\nB\tabc\nC\t2\nD\t500\nE\t3\n");
        prompter.answers << Mb::IdOk << Mb::IdCancel;
        TextImportSettings s;
        s.inTransaction = inTransaction;
        TextImportResult r = ImportText("Import Data", path, "ti_orders", s);
        // The count is 0 once cancelled, even without a transaction, where A and C stay in the
        // table.
        QCOMPARE(r.imported, qint64(0));
        QVERIFY(!r.failure.isEmpty());
        // Value question, server question, the failure report under caption Msg(2), and the final
        // count.
        QCOMPARE(prompter.boxes.size(), 4);
        QCOMPARE(prompter.boxes.at(0).text,
                 Msg(34) + "\r\"abc\" " + Msg(40) + (driver == "postgres" ? " \"qty\" " : " \"Qty\" ") + Msg(41)
                     + " 3 " + Msg(43));
        // Cancel is the default button.
        QCOMPARE(prompter.boxes.at(0).flags, Mb::OkCancel | Mb::IconExclamation | Mb::DefButton2);
        QVERIFY(prompter.boxes.at(1).text.startsWith(Msg(34) + "\r"));
        QCOMPARE(prompter.boxes.at(2).caption, Msg(2));
        QCOMPARE(prompter.boxes.at(3).text, "Records imported: 0");
        QVERIFY_THROWS_EXCEPTION(DbError, [&] {
            prompter.answers << Mb::IdCancel;
            ImportTextFile("Import Data", path, "ti_orders", s);
        }());
        db->execute("COMMIT WORK");
        // Without a transaction: A twice from the two runs and C once; within one, both runs are
        // undone.
        QCOMPARE(textRows(*db, "SELECT Name, Qty FROM ti_orders ORDER BY Name"),
                 (inTransaction ? QStringList{} : QStringList{"A|1", "A|1", "C|2"}));
    }

    // Lines refused and let go with OK are counted in rejected and shown together in one list
    // window, joined by CRLF, which is not modal.
    void rejectedLinesWindow()
    {
        QVERIFY(connectTo("sqlite"));
        db->execute("CREATE TABLE ti_orders (Name VARCHAR(20), Qty INTEGER)");
        const QString path = env->writeFile("orders.txt", "Name\tQty\nA\t1\nB\tx\nC\t2\nD\ty\n");
        prompter.answers << Mb::IdOk << Mb::IdOk;
        TextImportResult r = ImportText("Import Data", path, "ti_orders", {});
        QCOMPARE(r.failure, QString());
        QCOMPARE(r.imported, qint64(2));
        QCOMPARE(r.rejected, qint64(2));
        QCOMPARE(prompter.lists.size(), 1);
        QCOMPARE(prompter.lists.at(0).caption, Msg(35));
        QCOMPARE(prompter.lists.at(0).text, "B\tx\r\nD\ty");
        QVERIFY(!prompter.lists.at(0).modal);
    }

    void missingColumn_data()
    {
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QStringList>("rows");
        const QString today = QDate::currentDate().toString("yyyy-MM-dd");
        // Yes fills the missing Qty with its kind's default, No leaves it NULL; either way the
        // empty Sold value gets today's date.
        QTest::newRow("fill") << QList<int>{Mb::IdOk, Mb::IdYes} << "" << QStringList{"A|0|" + today};
        QTest::newRow("leave") << QList<int>{Mb::IdOk, Mb::IdNo} << "" << QStringList{"A|<null>|" + today};
        // Cancel at either question fails the import with Msg(30) and stores nothing.
        QTest::newRow("cancel the first") << QList<int>{Mb::IdCancel} << Msg(30) << QStringList{};
        QTest::newRow("cancel the second") << QList<int>{Mb::IdOk, Mb::IdCancel} << Msg(30) << QStringList{};
    }
    // A field without a header column: the user goes on or stops, then
    // fills it with defaults or leaves it.
    void missingColumn()
    {
        QFETCH(QList<int>, answers);
        QFETCH(QString, failure);
        QFETCH(QStringList, rows);
        QVERIFY(connectTo("sqlite"));
        db->execute("CREATE TABLE ti_orders (Name VARCHAR(20), Qty INTEGER, Sold DATE)");
        const QString path = env->writeFile("orders.txt", "Name\tSold\nA\t\n");
        for (int a : answers)
            prompter.answers << a;
        TextImportResult r = ImportText("Import Data", path, "ti_orders", {});
        QCOMPARE(r.failure, failure);
        // The first question names the file and the field, followed by Msg(29).
        QCOMPARE(prompter.boxes.at(0).text, "The file \"" + path + "\" has no column for the field \"Qty\".\r" + Msg(29));
        QCOMPARE(prompter.boxes.at(0).caption, Msg(4));
        if (answers.size() > 1) {
            QCOMPARE(prompter.boxes.at(1).caption, Msg(32));
            // The fill question offers Yes, No and Cancel, with No as the default.
            QCOMPARE(prompter.boxes.at(1).flags, Mb::YesNoCancel | Mb::IconQuestion | Mb::DefButton2);
        }
        QCOMPARE(textRows(*db, "SELECT Name, Qty, Sold FROM ti_orders"), rows);
    }

    // The header names none of the table's fields; the queued OK and Yes go to the missing-column
    // questions for Name, as in missingColumn, before the import fails with Msg(33) as its last
    // box.
    void noMatchingField()
    {
        QVERIFY(connectTo("sqlite"));
        db->execute("CREATE TABLE ti_orders (Name VARCHAR(20))");
        const QString path = env->writeFile("orders.txt", "Other\nA\n");
        prompter.answers << Mb::IdOk << Mb::IdYes;
        QVERIFY_THROWS_EXCEPTION(DbError, ImportTextFile("Import Data", path, "ti_orders", {}));
        QCOMPARE(prompter.boxes.last().text, Msg(33));
        QCOMPARE(textRows(*db, "SELECT * FROM ti_orders"), QStringList{});
    }

    void importDataLayout_data() { addDriverRows(); }
    // The staging table: the header line is skipped, columns fill the
    // fields in order, the last two (Session and the key) excepted; every
    // record carries the session number.
    void importDataLayout()
    {
        QFETCH(QString, driver);
        CONNECT_OR_SKIP(driver);
        db->execute("CREATE TABLE ImportData (F1 VARCHAR(20), F2 VARCHAR(20), F3 VARCHAR(20), \"Session\" INTEGER, "
                    "N INTEGER DEFAULT 7)");
        db->execute("COMMIT WORK");
        // The first line is a header whatever it says. Of a..e only a, b and c fit the three text
        // fields, and the short line x leaves F2 and F3 as empty strings, not NULL.
        const QString path = env->writeFile("staging.txt", "anything at all\na\tb\tc\td\te\nx\n");
        TextImportResult r = ImportText("Import Data", path, "ImportData", {});
        QCOMPARE(r.failure, QString());
        // The run's session number falls between 1 and 10,000,000.
        QVERIFY(r.sessionNumber >= 1 && r.sessionNumber <= 10000000);
        const QString s = QString::number(r.sessionNumber);
        // N keeps its DEFAULT 7: the key column is not filled from the file.
        QCOMPARE(textRows(*db, "SELECT F1, F2, F3, \"Session\", N FROM ImportData ORDER BY F1"),
                 (QStringList{"a|b|c|" + s + "|7", "x|||" + s + "|7"}));
    }

    void directiveLine()
    {
        QVERIFY(connectTo("sqlite"));
        db->execute("CREATE TABLE ti_orders (Name VARCHAR(20))");
        db->execute("CREATE TABLE ti_other (Name VARCHAR(20))");
        // The directive names the table and the procedure; the answer No
        // keeps the procedure from running (SQLite has none anyway).
        const QString path = env->writeFile("d.txt", "\n [ti_orders;ProcOrders] \nName\nA\n");
        prompter.answers << Mb::IdNo;
        TextImportResult r = ImportText("Import Data", path, "ti_other", {});
        QCOMPARE(r.failure, QString());
        // The directive's table overrides the ti_other given to the call, so the row goes to
        // ti_orders.
        QCOMPARE(r.table, "ti_orders");
        // The question shows the call it would make, with 0 and the file path as arguments.
        QCOMPARE(prompter.boxes.at(0).text, Msg(36) + "\r   ProcOrders(0, '" + path + "')");
        // No is the default button.
        QCOMPARE(prompter.boxes.at(0).flags, Mb::YesNo | Mb::IconQuestion | Mb::DefButton2);
        QCOMPARE(textRows(*db, "SELECT Name FROM ti_orders"), QStringList{"A"});
        QCOMPARE(textRows(*db, "SELECT Name FROM ti_other"), QStringList{});

        // "$USE FIRST": the directive line is the header, the next line data.
        prompter.clear();
        // The procedure item is empty, and "$use first" is recognised in lower case.
        const QString first = env->writeFile("f.txt", "[ti_other;;$use first]\nB\n");
        r = ImportText("Import Data", first, "ti_orders", {});
        QCOMPARE(r.table, "ti_other");
        QCOMPARE(r.procedure, QString());
        // The header "[ti_other;;$use first]" names no field.
        QCOMPARE(r.failure, Msg(33));
    }

    void groupLayout_data()
    {
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<QByteArray>("file");
        // Dashes: group one gives Name A, Name2 B and Qty 3 from "qty"; group two holds only lines
        // without a value, and the two dashes in a row enclose an empty group, so neither makes a
        // record; the last group gives C, with Name2 empty and Qty 0.
        QTest::newRow("dashes") << "--"
                                << QByteArray("Orders of the day\nName: A\nName: B\nqty: 3\n--\nName:\nnote\n--\n"
                                              "--\nName: C\n");
        // Empty lines: blanks around name and value are trimmed, so " Name : B " gives Name2 = B;
        // the two blank lines end the first group; "Qty: x: y" splits at its first colon, giving
        // the value "x: y".
        QTest::newRow("empty line") << ""
                                    << QByteArray("Orders of the day\nName: A\n Name : B \nQty:3\n\n\n"
                                                  "Name: C\r\nQty: x: y\n");
    }
    // Groups of "name: value" lines: a repeated name gets a number, lines
    // without a value are left out, empty groups give no record.
    void groupLayout()
    {
        QFETCH(QString, delimiter);
        QFETCH(QByteArray, file);
        QVERIFY(connectTo("sqlite"));
        db->execute("CREATE TABLE ti_groups (Name VARCHAR(20), Name2 VARCHAR(20), Qty INTEGER)");
        const QString path = env->writeFile("groups.txt", file);
        TextImportSettings s;
        s.groupLayout = true;
        s.groupDelimiter = delimiter;
        // Answers the refusal question of the "x: y" group.
        prompter.answers << Mb::IdOk;
        TextImportResult r = ImportText("Import Data", path, "ti_groups", s);
        if (delimiter.isEmpty()) {
            // "x: y" is no number: the second group is let go.
            QCOMPARE(r.rejected, qint64(1));
            // The refused group is kept as one entry, its lines joined by their own CRLF.
            QCOMPARE(r.rejectedLines, QStringList{"Name: C\r\nQty: x: y"});
        }
        QCOMPARE(r.failure, QString());
        QCOMPARE(textRows(*db, "SELECT Name, Name2, Qty FROM ti_groups ORDER BY Name"),
                 (delimiter.isEmpty() ? QStringList{"A|B|3"} : QStringList{"A|B|3", "C||0"}));
    }

    void exactDecimalsAndCyrillic_data() { addDriverRows(); }
    // Exact decimals keep every digit; a Windows-1251 file reads as such.
    void exactDecimalsAndCyrillic()
    {
        QFETCH(QString, driver);
        CONNECT_OR_SKIP(driver);
        db->execute("CREATE TABLE ti_exact (Amount NUMERIC(20,2), City VARCHAR(20))");
        db->execute("COMMIT WORK");
        // SQLite keeps 15 significant digits of a NUMERIC column.
        const QString amount = driver == "postgres" ? "123456789012345678.91" : "1234567890123.45";
        QString written = amount;
        // The file writes the decimal comma.
        written.replace('.', ',');
        // The file bytes are Windows-1251; City must come back as the same Cyrillic word.
        const QString path = env->writeFile("exact.txt", CodePage::toCp1251("Amount\tCity\n" + written + "\tСофия\n"));
        TextImportResult r = ImportText("Import Data", path, "ti_exact", {});
        QCOMPARE(r.failure, QString());
        // CAST to TEXT compares the stored digits rather than a double made from them.
        QCOMPARE(textRows(*db, "SELECT CAST(Amount AS TEXT), City FROM ti_exact"), QStringList{amount + "|София"});
    }

    // The server names a line filter and a procedure for the file; the
    // procedure gets the session number, and an error text it returns
    // fails the import and undoes it.
    void serverFilterAndProcedure()
    {
        CONNECT_OR_SKIP(QString("postgres"));
        db->execute("CREATE TABLE ImportData (F1 VARCHAR(40), F2 VARCHAR(40), \"Session\" INTEGER, N SERIAL)");
        db->execute("CREATE TABLE ti_log (Sess INTEGER, FileName VARCHAR(200), Cnt INTEGER)");
        // The filter gets the line number and the line: a line starting "skip" becomes empty and
        // is dropped, any other is upper-cased and followed by a tab and its number, so it fills
        // F1 and F2.
        db->execute("CREATE FUNCTION ti_upper(n integer, line text) RETURNS text AS $$ "
                    "SELECT CASE WHEN line LIKE 'skip%' THEN '' ELSE upper(line) || E'\\t' || n END $$ "
                    "LANGUAGE sql");
        // The procedure logs the session, the file and how many ImportData rows carry that
        // session; the empty text it returns means success.
        db->execute("CREATE FUNCTION ti_done(s integer, f text) RETURNS text AS $$ "
                    "INSERT INTO ti_log SELECT s, f, COUNT(*) FROM ImportData WHERE \"Session\" = s; "
                    "SELECT ''::text $$ LANGUAGE sql");
        // Returns an error text, which fails the import.
        db->execute("CREATE FUNCTION ti_refuse(s integer, f text) RETURNS text AS $$ "
                    "SELECT 'refused ' || f $$ LANGUAGE sql");
        db->execute("CREATE FUNCTION GetTxtImportFilter(f text) RETURNS text AS $$ SELECT 'ti_upper'::text $$ "
                    "LANGUAGE sql");
        // File names containing "bad" get the refusing procedure.
        db->execute("CREATE FUNCTION GetTxtImportProc(f text) RETURNS text AS $$ "
                    "SELECT CASE WHEN f LIKE '%bad%' THEN 'ti_refuse' ELSE 'ti_done' END $$ LANGUAGE sql");
        db->execute("COMMIT WORK");

        const QString path = env->writeFile("good's.txt", "header\nab\nskip me\ncd\n");
        // Yes lets the procedure run.
        prompter.answers << Mb::IdYes;
        TextImportResult r = ImportText("Import Data", path, "ImportData", {});
        QCOMPARE(r.failure, QString());
        QCOMPARE(r.procedure, "ti_done");
        QCOMPARE(r.imported, qint64(2));
        const QString s = QString::number(r.sessionNumber);
        QCOMPARE(textRows(*db, "SELECT F1, F2, \"Session\" FROM ImportData ORDER BY F1"),
                 (QStringList{"AB|2|" + s, "CD|4|" + s}));
        QCOMPARE(textRows(*db, "SELECT Sess, FileName, Cnt FROM ti_log"), QStringList{s + "|" + path + "|2"});

        prompter.clear();
        const QString bad = env->writeFile("bad.txt", "header\nef\n");
        prompter.answers << Mb::IdYes;
        r = ImportText("Import Data", bad, "ImportData", {});
        QCOMPARE(r.failure, "refused " + bad);
        // The first box, the run question, is skipped; then come the procedure's text as an error
        // and a count of 0.
        QCOMPARE(boxTexts().mid(1), (QStringList{"Error: refused " + bad, "Message: Records imported: 0"}));
        // Still the two rows of the first file: the refused import was undone.
        QCOMPARE(textRows(*db, "SELECT COUNT(*) FROM ImportData"), QStringList{"2"});

        // A database without the two functions imports without them.
        db->execute("DROP FUNCTION GetTxtImportFilter(text)");
        db->execute("DROP FUNCTION GetTxtImportProc(text)");
        db->execute("COMMIT WORK");
        prompter.clear();
        // No procedure is named, so no question is asked and no answer is queued; ef is stored as
        // written, not upper-cased.
        r = ImportText("Import Data", bad, "ImportData", {});
        QCOMPARE(r.failure, QString());
        QCOMPARE(r.procedure, QString());
        QCOMPARE(textRows(*db, "SELECT F1 FROM ImportData WHERE F1 = 'ef'"), QStringList{"ef"});
        QCOMPARE(boxTexts(), QStringList{"Message: Records imported: 1"});
    }
};

QTEST_GUILESS_MAIN(TestTextImport)
#include "tst_textimport.moc"
