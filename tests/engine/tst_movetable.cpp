// The data move engine: tables between aliases, on real SQLite files and
// PostgreSQL tables, with the boxes, progress and problem report it gives.
#include "ScriptedPrompter.h"
#include "TestEnv.h"
#include "db/Connection.h"
#include "db/RowCursor.h"
#include "import/MoveTableData.h"
#include "scripts/ScriptLog.h"
#include "session/Paths.h"
#include "session/SessionState.h"
#include "text/CodePage.h"
#include "text/Formats.h"

#include <QDate>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

// Connects T on the driver's database, or skips (fails under
// QUARLO_REQUIRE_PG) when there is no PostgreSQL server.
#define CONNECT_OR_SKIP(driver) QUARLO_PG_OR_SKIP(connectTo(driver))

namespace {

qlonglong countOf(Connection& c, const QString& table)
{
    return rowsOf(c, "SELECT COUNT(*) FROM " + table).value(0).value(0).toLongLong();
}
}

class TestMoveTable : public QObject {
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    ScriptedPrompter prompter;
    RecordingProgress progress;
    std::unique_ptr<Connection> db;

    // The test's connection T on the driver's database, with the move's
    // tables dropped (the PostgreSQL database is shared between runs).
    bool connectTo(const QString& driver)
    {
        db = env->connectAlias(driver, "T");
        if (!db)
            return false;
        dropTables(*db, {"mv_src", "mv_dst", "\"mv src\"", "\"mv dst\"", "mv_vals", "mv_back"});
        return true;
    }

    QString logText() const
    {
        QFile f(LogFileName());
        f.open(QIODevice::ReadOnly);
        return CodePage::fromCp1251(f.readAll());
    }

    // S(ID, N, Name) with the given rows; D(ID, N, Name) empty.
    void sourceAndDest(int rows)
    {
        db->execute("CREATE TABLE mv_src (ID INTEGER, N INTEGER, Name VARCHAR(20))");
        db->execute("CREATE TABLE mv_dst (ID INTEGER, N INTEGER, Name VARCHAR(20))");
        for (int i = 1; i <= rows; ++i)
            db->execute(QString("INSERT INTO mv_src VALUES (%1, %2, 'row %1')").arg(i).arg(10 * i));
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

    void recordCountModes_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("where");
        QTest::addColumn<int>("moved");
        QTest::addColumn<int>("maximum");
        for (const char* driver : {"sqlite", "postgres"}) {
            QTest::addRow("%s: empty source, count 0", driver) << driver << 0 << 0 << "" << 0 << 0;
            QTest::addRow("%s: count 5 of 3 rows", driver) << driver << 3 << 5 << "" << 3 << 5;
            QTest::addRow("%s: count 2 of 3 rows", driver) << driver << 3 << 2 << "" << 2 << 2;
            QTest::addRow("%s: -1 moves all", driver) << driver << 3 << -1 << "" << 3 << 0;
            QTest::addRow("%s: counted with a condition", driver) << driver << 4 << 0 << "N > 15" << 3 << 3;
        }
    }
    // The loop ends at the record count or at the end of the source,
    // whichever comes first; 0 counts first, -1 shows no figures.
    void recordCountModes()
    {
        QFETCH(QString, driver);
        QFETCH(int, rows);
        QFETCH(int, count);
        QFETCH(QString, where);
        QFETCH(int, moved);
        QFETCH(int, maximum);
        CONNECT_OR_SKIP(driver);
        sourceAndDest(rows);
        QCOMPARE(MoveTableData(":T:mv_src", ":T:mv_dst", false, count, where), 0);
        QCOMPARE(countOf(*db, "mv_dst"), qlonglong(moved));
        QVERIFY(prompter.boxes.isEmpty());
        QCOMPARE(progress.maximum, maximum);
        QVERIFY(progress.calls.contains("caption:") == false);
        QVERIFY(progress.calls.contains("label:Moving data to \":T:mv_dst\""));
        QCOMPARE(progress.calls.last(), QString("hide"));
        // The move leaves its rows in the open transaction.
        if (moved > 0)
            QVERIFY(db->hasPendingChanges());
    }

    // With both ID and N, the later one orders the read; rows arrive in
    // that order (the destination numbers them as they come).
    void readsInOrderOfTheLaterOfIdAndN_data() { addDriverRows(); }
    void readsInOrderOfTheLaterOfIdAndN()
    {
        QFETCH(QString, driver);
        CONNECT_OR_SKIP(driver);
        db->execute("CREATE TABLE mv_src (ID INTEGER, N INTEGER, Name VARCHAR(20))");
        db->execute(driver == "sqlite" ? "CREATE TABLE mv_dst (Seq INTEGER PRIMARY KEY, ID INTEGER, N INTEGER)"
                                       : "CREATE TABLE mv_dst (Seq SERIAL PRIMARY KEY, ID INTEGER, N INTEGER)");
        db->execute("INSERT INTO mv_src VALUES (1, 30, 'a'); INSERT INTO mv_src VALUES (2, 10, 'b');"
                    "INSERT INTO mv_src VALUES (3, 20, 'c')");
        QStringList statements;
        connect(db.get(), &Connection::statementRun, this,
                [&](const QString& s, bool) { statements << s; });
        QCOMPARE(MoveTableData(":T:mv_src", ":T:mv_dst", false, 0, ""), 0);
        QVERIFY2(statements.contains("SELECT * FROM mv_src\nORDER BY N")
                     || statements.contains("SELECT * FROM mv_src\nORDER BY n"),
                 qPrintable(statements.join(" | ")));
        QCOMPARE(rowsOf(*db, "SELECT N FROM mv_dst ORDER BY Seq"),
                 (QList<QVariantList>{{10}, {20}, {30}}));
    }

    // Unmatched fields take their type's default, a memo stays NULL (a
    // PostgreSQL text column is a string and takes the empty text); a
    // required field the source leaves NULL takes its default, a required
    // memo the empty text. A key the server numbers is left to the server.
    void defaultsByType_data() { addDriverRows(); }
    void defaultsByType()
    {
        QFETCH(QString, driver);
        CONNECT_OR_SKIP(driver);
        const bool pg = driver == "postgres";
        db->execute("CREATE TABLE mv_src (ID INTEGER, Name VARCHAR(20), Qty INTEGER)");
        db->execute(QString("CREATE TABLE mv_dst (Seq %1, ID INTEGER, Name VARCHAR(20) NOT NULL, "
                            "Qty INTEGER NOT NULL, Price %2, Title VARCHAR(10), Born DATE, Note TEXT, "
                            "Must TEXT NOT NULL)")
                        .arg(pg ? "SERIAL PRIMARY KEY" : "INTEGER PRIMARY KEY", pg ? "DOUBLE PRECISION" : "REAL"));
        db->execute("INSERT INTO mv_src VALUES (1, NULL, NULL); INSERT INTO mv_src VALUES (2, 'b', 7)");
        QCOMPARE(MoveTableData(":T:mv_src", ":T:mv_dst", false, 0, ""), 0);
        const QList<QVariantList> rows =
            rowsOf(*db, "SELECT Seq, ID, Name, Qty, Price, Title, Born, Note, Must FROM mv_dst ORDER BY ID");
        QCOMPARE(rows.size(), 2);
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        for (int r = 0; r < 2; ++r) {
            const QVariantList& row = rows.at(r);
            QCOMPARE(row.at(0).toInt(), r + 1);
            QCOMPARE(row.at(1).toInt(), r + 1);
            QCOMPARE(row.at(2).toString(), r == 0 ? QString("") : QString("b"));
            QVERIFY(!row.at(2).isNull());
            QCOMPARE(row.at(3).toInt(), r == 0 ? 0 : 7);
            QCOMPARE(row.at(4).toDouble(), 0.0);
            QVERIFY(!row.at(4).isNull());
            QCOMPARE(row.at(5).toString(), QString(""));
            QVERIFY(!row.at(5).isNull());
            QCOMPARE(row.at(6).typeId() == QMetaType::QDate ? row.at(6).toDate().toString(Qt::ISODate)
                                                             : row.at(6).toString(),
                     today);
            // PostgreSQL's text is a string there (its everyday string type),
            // SQLite's TEXT a memo.
            if (pg)
                QCOMPARE(row.at(7), QVariant(QString("")));
            else
                QVERIFY(row.at(7).isNull());
            QCOMPARE(row.at(8).toString(), QString(""));
            QVERIFY(!row.at(8).isNull());
        }
    }

    // Records the server refuses are skipped: a new error text gives the
    // two boxes and a ">>> " line, the same text again only its record
    // line. The report goes to the session log, and so do the rows posted.
    void failingRecordsAreReportedOncePerError_data() { addDriverRows(); }
    void failingRecordsAreReportedOncePerError()
    {
        QFETCH(QString, driver);
        CONNECT_OR_SKIP(driver);
        db->execute("CREATE TABLE mv_src (ID INTEGER, N INTEGER, Name VARCHAR(20))");
        db->execute("CREATE TABLE mv_dst (ID INTEGER PRIMARY KEY, N INTEGER CHECK (N < 40), Name VARCHAR(20))");
        for (int i = 1; i <= 6; ++i)
            db->execute(QString("INSERT INTO mv_src VALUES (%1, %2, 'r%1')").arg(i).arg(i * 10));
        db->execute("INSERT INTO mv_src VALUES (7, 35, 'again')");
        db->execute("INSERT INTO mv_dst VALUES (7, 1, 'there')"); // the key of row 7 is taken
        db->execute("COMMIT WORK");

        const int result = MoveTableData(":T:mv_src", ":T:mv_dst", false, 0, "");
        QCOMPARE(result, 4);
        QCOMPARE(countOf(*db, "mv_dst"), qlonglong(4));
        // Read in the order of N: row 7 repeats a key (one error), rows 4, 5
        // and 6 break the check (another).
        QCOMPARE(prompter.boxes.size(), 4);
        QCOMPARE(prompter.boxes.at(0).caption, QString("SQL Exception"));
        QCOMPARE(prompter.boxes.at(0).flags, 48);
        QCOMPARE(prompter.boxes.at(1).caption, QString("SQL Exception Info"));
        QCOMPARE(prompter.boxes.at(1).flags, 49);
        QCOMPARE(prompter.boxes.at(1).text, QString("Problem record:\r7\t35\tagain\rContinue the execution?"));
        QCOMPARE(prompter.boxes.at(3).text, QString("Problem record:\r4\t40\tr4\rContinue the execution?"));
        const QString keyError = prompter.boxes.at(0).text;
        const QString checkError = prompter.boxes.at(2).text;
        QVERIFY(checkError != keyError);

        const QString expected = QStringList{"Records not moved to \":T:mv_dst\"", QString(30, '-'), "ID\tN\tNAME",
                                             QString(30, '-'), ">>> " + keyError + " :", "7\t35\tagain",
                                             ">>> " + checkError + " :", "4\t40\tr4", "5\t50\tr5", "6\t60\tr6",
                                             QString(30, '-'), "", ""}
                                     .join("\r\n");
        QVERIFY2(logText().endsWith(expected), qPrintable(logText()));
    }

    // Cancel at the question stops the move; the rows posted before stay
    // (pending in the transaction).
    void stoppingAtAFailingRecordKeepsThePostedRows_data() { addDriverRows(); }
    void stoppingAtAFailingRecordKeepsThePostedRows()
    {
        QFETCH(QString, driver);
        CONNECT_OR_SKIP(driver);
        db->execute("CREATE TABLE mv_src (ID INTEGER, N INTEGER)");
        db->execute("CREATE TABLE mv_dst (ID INTEGER, N INTEGER CHECK (N <> 3))");
        for (int i = 1; i <= 5; ++i)
            db->execute(QString("INSERT INTO mv_src VALUES (%1, %1)").arg(i));
        prompter.answers << Mb::IdOk << Mb::IdCancel;
        QCOMPARE(MoveTableData(":T:mv_src", ":T:mv_dst", false, 0, ""), 1);
        QCOMPARE(rowsOf(*db, "SELECT N FROM mv_dst ORDER BY N"), (QList<QVariantList>{{1}, {2}}));
        QVERIFY(db->hasPendingChanges());
        // The transaction is still usable after the refused row.
        db->execute("INSERT INTO mv_dst VALUES (9, 9)");
        db->execute("COMMIT WORK");
        QCOMPARE(countOf(*db, "mv_dst"), qlonglong(3));
    }

    void separatorLength_data()
    {
        QTest::addColumn<int>("fields");
        QTest::addColumn<int>("length");
        QTest::newRow("2 fields") << 2 << 20;
        QTest::newRow("7 fields") << 7 << 70;
        QTest::newRow("10 fields") << 10 << 78;
        QTest::newRow("12 fields") << 12 << 78;
    }
    void separatorLength()
    {
        QFETCH(int, fields);
        QFETCH(int, length);
        CONNECT_OR_SKIP("sqlite");
        QStringList columns{"ID INTEGER CHECK (ID > 1)"};
        for (int i = 1; i < fields; ++i)
            columns << QString("F%1 INTEGER").arg(i);
        db->execute("CREATE TABLE mv_src (ID INTEGER)");
        db->execute("CREATE TABLE mv_dst (" + columns.join(", ") + ")");
        db->execute("INSERT INTO mv_src VALUES (1)");
        QCOMPARE(MoveTableData(":T:mv_src", ":T:mv_dst", false, 0, ""), 1);
        const QStringList lines = logText().split("\r\n");
        const qsizetype head = lines.indexOf("Records not moved to \":T:mv_dst\"");
        QVERIFY(head >= 0);
        QCOMPARE(lines.at(head + 1), QString(length, '-'));
        QCOMPARE(lines.at(head + 3), QString(length, '-'));
        // The unmatched fields show their default text.
        QCOMPARE(lines.at(head + 5), QStringList(QStringList{"1"} + QStringList(fields - 1, "0")).join('\t'));
    }

    void noMatchingField_data()
    {
        QTest::addColumn<bool>("deleteFirst");
        QTest::newRow("kept") << false;
        QTest::newRow("deleted first") << true;
    }
    // Nothing matches: the error box, result -1 (which the window reports
    // as a general error); the delete runs before the matching.
    void noMatchingField()
    {
        QFETCH(bool, deleteFirst);
        CONNECT_OR_SKIP("sqlite");
        db->execute("CREATE TABLE mv_src (A INTEGER)");
        db->execute("CREATE TABLE mv_dst (B INTEGER)");
        db->execute("INSERT INTO mv_src VALUES (1); INSERT INTO mv_dst VALUES (2)");
        QCOMPARE(MoveTableData(":T:mv_src", ":T:mv_dst", deleteFirst, 0, ""), -1);
        QCOMPARE(prompter.boxes.size(), 1);
        QCOMPARE(prompter.boxes.at(0).text, QString("There are no matching fields."));
        QCOMPARE(prompter.boxes.at(0).caption, QString("Error"));
        QCOMPARE(prompter.boxes.at(0).flags, 16);
        QCOMPARE(countOf(*db, "mv_dst"), qlonglong(deleteFirst ? 0 : 1));
    }

    // Table names with a blank are quoted, on both sides.
    void tableNameWithABlank_data() { addDriverRows(); }
    void tableNameWithABlank()
    {
        QFETCH(QString, driver);
        CONNECT_OR_SKIP(driver);
        db->execute("CREATE TABLE \"mv src\" (id INTEGER, name VARCHAR(10))");
        db->execute("CREATE TABLE \"mv dst\" (id INTEGER, name VARCHAR(10))");
        db->execute("INSERT INTO \"mv src\" VALUES (1, 'x'); INSERT INTO \"mv dst\" VALUES (7, 'old')");
        QCOMPARE(MoveTableData(":T:mv src", ":T:mv dst", true, 0, "id = 1"), 0);
        QCOMPARE(rowsOf(*db, "SELECT id, name FROM \"mv dst\""), (QList<QVariantList>{{1, "x"}}));
    }

    // Failures before the copy: their boxes, the log, result -1. The box of
    // a failed delete shows even in a quiet run.
    void failuresBeforeTheCopy_data()
    {
        QTest::addColumn<bool>("deleteFirst");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("dest");
        QTest::addColumn<QString>("where");
        QTest::addColumn<int>("quiet");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("textStart");
        QTest::newRow("delete fails, quiet") << true << ":T:mv_src" << ":T:NoSuch" << "" << 1
                                              << "SQL Exception on:  DELETE FROM NoSuch" << "no such table";
        QTest::newRow("source condition refused") << false << ":T:mv_src" << ":T:mv_dst" << "Nope = 1" << 0
                                                   << "SQL Exception" << "Could not (re)open \":T:mv_src\"\r";
        QTest::newRow("source alias unknown") << false << ":NOALIAS:mv_src" << ":T:mv_dst" << "" << 0
                                               << "SQL Exception" << "Could not (re)open \":NOALIAS:mv_src\"\r";
        QTest::newRow("destination missing") << false << ":T:mv_src" << ":T:NoSuch" << "" << 0 << "SQL Exception"
                                              << "Could not open \":T:NoSuch\". Data not moved.";
    }
    void failuresBeforeTheCopy()
    {
        QFETCH(bool, deleteFirst);
        QFETCH(QString, source);
        QFETCH(QString, dest);
        QFETCH(QString, where);
        QFETCH(int, quiet);
        QFETCH(QString, caption);
        QFETCH(QString, textStart);
        CONNECT_OR_SKIP("sqlite");
        sourceAndDest(2);
        State().MessageQuietCount = qint16(quiet);
        QCOMPARE(MoveTableData(source, dest, deleteFirst, 0, where), -1);
        QCOMPARE(State().MessageQuietCount, qint16(quiet));
        QCOMPARE(prompter.boxes.size(), 1);
        QCOMPARE(prompter.boxes.at(0).caption, caption);
        QVERIFY2(prompter.boxes.at(0).text.startsWith(textStart), qPrintable(prompter.boxes.at(0).text));
        QVERIFY(logText().contains(prompter.boxes.at(0).text));
        QCOMPARE(countOf(*db, "mv_dst"), qlonglong(0));
        QCOMPARE(progress.calls.last(), QString("hide"));
    }

    // A destination of more than 300 fields takes all of them.
    void wideTables()
    {
        CONNECT_OR_SKIP("sqlite");
        QStringList columns, values;
        for (int i = 0; i < 320; ++i) {
            columns << QString("F%1 INTEGER").arg(i);
            values << QString::number(i);
        }
        db->execute("CREATE TABLE mv_src (" + columns.join(", ") + ")");
        db->execute("CREATE TABLE mv_dst (" + columns.join(", ") + ")");
        db->execute("INSERT INTO mv_src VALUES (" + values.join(", ") + ")");
        QCOMPARE(MoveTableData(":T:mv_src", ":T:mv_dst", false, 0, ""), 0);
        QCOMPARE(rowsOf(*db, "SELECT F0, F299, F319 FROM mv_dst"), (QList<QVariantList>{{0, 299, 319}}));
    }

    // Values cross between SQLite and PostgreSQL, in both directions, as
    // they were: NULLs, exact decimals, dates, timestamps, reals, bytes,
    // Cyrillic text with line breaks and quotes.
    void valuesCrossBetweenSqliteAndPostgres()
    {
        QUARLO_CONNECT_OR_SKIP(pg, *env, "postgres", "PG");
        CONNECT_OR_SKIP("sqlite");
        dropTables(*pg, {"mv_vals", "mv_back"});
        db->execute("CREATE TABLE mv_vals (ID INTEGER, Amount NUMERIC(15,4), Big VARCHAR(40), Born DATE, "
                    "Stamp TIMESTAMP, Name VARCHAR(40), Note TEXT, Ratio REAL, Data BLOB)");
        db->execute("INSERT INTO mv_vals VALUES (1, 1234.5678, '12345678901234567890.1234567890', '2024-02-29', "
                    "'2024-03-31 23:59:58', 'Пловдив', 'ред 1\nред 2 ''с кавички'' \"и\"', 0.1, x'00ff10')");
        db->execute("INSERT INTO mv_vals VALUES (2, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)");
        db->execute("INSERT INTO mv_vals VALUES (3, -0.0001, '-0.0000000001', '29.02.2000', "
                    "'1999-12-31 00:00:01', '', '', 1e-300, x'')");
        db->execute("CREATE TABLE mv_back (ID INTEGER, Amount NUMERIC(15,4), Big VARCHAR(40), Born DATE, "
                    "Stamp TIMESTAMP, Name VARCHAR(40), Note TEXT, Ratio REAL, Data BLOB)");
        db->execute("COMMIT WORK");
        pg->execute("CREATE TABLE mv_vals (id INTEGER, amount NUMERIC(15,4), big NUMERIC(30,10), born DATE, "
                    "stamp TIMESTAMP, name VARCHAR(40), note TEXT, ratio DOUBLE PRECISION, data BYTEA)");
        pg->execute("COMMIT WORK");

        QCOMPARE(MoveTableData(":T:mv_vals", ":PG:mv_vals", false, 0, ""), 0);
        pg->execute("COMMIT WORK");
        const QList<QVariantList> onServer = rowsOf(*pg,
            "SELECT id, amount::text, big::text, born::text, stamp::text, name, note, ratio, encode(data, 'hex') "
            "FROM mv_vals ORDER BY id");
        const QList<QVariantList> expected{
            {1, "1234.5678", "12345678901234567890.1234567890", "2024-02-29", "2024-03-31 23:59:58", "Пловдив",
             "ред 1\nред 2 'с кавички' \"и\"", 0.1, "00ff10"},
            {2, QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
            {3, "-0.0001", "-0.0000000001", "2000-02-29", "1999-12-31 00:00:01", "", "", 1e-300, ""}};
        QCOMPARE(onServer.size(), 3);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < expected.at(r).size(); ++c) {
                const QVariant& got = onServer.at(r).at(c);
                const QVariant& want = expected.at(r).at(c);
                QVERIFY2(got.isNull() == want.isNull() && (want.isNull() || got.toString() == want.toString()),
                         qPrintable(QString("row %1 column %2: %3").arg(r).arg(c).arg(got.toString())));
            }

        // And back: the server's values into the SQLite table of the same layout.
        QCOMPARE(MoveTableData(":PG:mv_vals", ":T:mv_back", false, 0, ""), 0);
        const QList<QVariantList> back = rowsOf(*db,
            "SELECT ID, Amount, Big, Born, Stamp, Name, Note, Ratio, hex(Data), typeof(Data) FROM mv_back ORDER BY ID");
        QCOMPARE(back.size(), 3);
        QCOMPARE(back.at(0), (QVariantList{1, 1234.5678, "12345678901234567890.1234567890", "2024-02-29",
                                           "2024-03-31 23:59:58", "Пловдив", "ред 1\nред 2 'с кавички' \"и\"", 0.1,
                                           "00FF10", "blob"}));
        for (int c = 1; c < 8; ++c)
            QVERIFY2(back.at(1).at(c).isNull(), qPrintable(QString("column %1").arg(c)));
        QCOMPARE(back.at(1).at(9).toString(), QString("null"));
        QCOMPARE(back.at(2), (QVariantList{3, -0.0001, "-0.0000000001", "2000-02-29", "1999-12-31 00:00:01", "",
                                           "", 1e-300, "", "blob"}));
    }

    // Moving within one PostgreSQL connection: the source is read in chunks
    // while the rows are written, so no row is lost past the first chunk.
    void sameConnectionReadsEveryRow()
    {
        CONNECT_OR_SKIP("postgres");
        db->execute("CREATE TABLE mv_src (ID INTEGER, N INTEGER)");
        db->execute("CREATE TABLE mv_dst (ID INTEGER, N INTEGER)");
        db->execute("INSERT INTO mv_src SELECT i, i FROM generate_series(1, 5000) i");
        QCOMPARE(MoveTableData(":T:mv_src", ":T:mv_dst", false, -1, ""), 0);
        QCOMPARE(rowsOf(*db, "SELECT COUNT(*), SUM(N) FROM mv_dst"), (QList<QVariantList>{{5000, 12502500}}));
    }

    // The same over several batches with refused rows: the chunks read and
    // the batches written take turns on the one connection, and the problem
    // report names exactly the refused records.
    void sameConnectionWithRefusedRows()
    {
        CONNECT_OR_SKIP("postgres");
        db->execute("CREATE TABLE mv_src (ID INTEGER, N INTEGER)");
        db->execute("CREATE TABLE mv_dst (ID INTEGER, N INTEGER CHECK (N NOT IN (7, 6000, 12001)))");
        db->execute("INSERT INTO mv_src SELECT i, i FROM generate_series(1, 12500) i");
        QCOMPARE(MoveTableData(":T:mv_src", ":T:mv_dst", false, -1, ""), 3);
        QCOMPARE(rowsOf(*db, "SELECT COUNT(*), SUM(N) FROM mv_dst"),
                 (QList<QVariantList>{{12497, qlonglong(12500) * 12501 / 2 - 7 - 6000 - 12001}}));
        QVERIFY2(logText().contains("\r\n7\t7\r\n6000\t6000\r\n12001\t12001\r\n"), qPrintable(logText()));
        QCOMPARE(prompter.boxes.size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestMoveTable)
#include "tst_movetable.moc"
