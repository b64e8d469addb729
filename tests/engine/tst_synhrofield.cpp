// Key field synchronization on real tables: the tolerant lookup, the walk
// with its invalid-data questions (a value found exactly, by tolerant
// match, chosen in the dialog, skipped, skip-all, abort), post failures,
// records that move in the table's order, and the file of valid values.
#include "ScriptedPrompter.h"
#include "TestEnv.h"
#include "db/Connection.h"
#include "db/Table.h"
#include "session/SessionState.h"
#include "table/SynhroField.h"
#include "text/CodePage.h"
#include "text/Matching.h"

#include <QFile>
#include <QtTest>
#include <memory>

// Exercises SynchronizeField, MatchInList, SyncSummary and ReadValidValues against SQLite tables
// that each test creates on a fresh database. Each walk test builds its rows with run and opens
// the table with openTable. It then drives the walk with an Asker whose scripted answers reply to
// the invalid-data dialog, and reads the stored column back with column. The ScriptedPrompter and
// RecordingProgress are installed once and shared by every test, so init clears them and each test
// checks only the boxes and progress calls it caused.
class TestSynhroField : public QObject {
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    // Records every message box; postFailureGoesOn reads the refused post from it and
    // synchronizesAndAsks expects it to stay empty.
    ScriptedPrompter prompter;
    // Keeps the caption, label and hide calls and the last position, so the tests can check that
    // the progress is hidden at the end, aborted or not.
    RecordingProgress progress;
    std::unique_ptr<Connection> db;

    // Runs the statements on the test's connection and commits once after the last one, before the
    // table is opened.
    void run(const QStringList& statements)
    {
        for (const QString& s : statements)
            db->execute(s);
        db->execute("COMMIT WORK");
    }
    std::unique_ptr<Table> openTable(const QString& name)
    {
        auto t = std::make_unique<Table>();
        t->setConnection(db.get());
        t->setTableName(name);
        t->open();
        return t;
    }
    QStringList column(const QString& sql)
    {
        QStringList out;
        QSqlQuery q = db->openQuery(sql);
        while (q.next())
            out << (q.value(0).isNull() ? QStringLiteral("<null>") : q.value(0).toString());
        return out;
    }

    // Answers the questions from a script and records what was asked.
    struct Asker {
        QList<SyncAnswer> answers;
        QList<SyncQuestion> asked;
        // The lambda captures this, so the Asker must outlive the SynchronizeField call. Each
        // question is stored before it is answered, and once the script runs out every question
        // gets Abort.
        SyncAsk fn()
        {
            return [this](const SyncQuestion& q) {
                asked << q;
                return answers.isEmpty() ? SyncAnswer{SyncAnswer::Abort, {}} : answers.takeFirst();
            };
        }
    };

private slots:
    void initTestCase()
    {
        // Installed once; init clears what they recorded so each test sees only its own boxes and
        // calls.
        InstallPrompter(&prompter);
        InstallProgressSink(&progress);
    }
    void init()
    {
        env = std::make_unique<TestEnv>();
        // A new environment and SQLite connection per test, so tables are always created on an
        // empty database.
        db = env->connectAlias("sqlite", "T");
        prompter.clear();
        progress.calls.clear();
    }
    void cleanup()
    {
        db.reset();
        env.reset();
    }

    void matchInList_data()
    {
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("index");
        QTest::newRow("letter case and blanks around the value") << QStringList{"x", "ABC"} << "  abc " << 1;
        QTest::newRow("dash read as a blank") << QStringList{"ABC-1"} << "abc 1" << 0;
        QTest::newRow("punctuation removed") << QStringList{"x", "A.B.C"} << "abc" << 1;
        // ABC equals abc ignoring case in the first pass, so index 1 wins over A.B.C at 0, which
        // would only match once punctuation is removed.
        QTest::newRow("an earlier pass decides") << QStringList{"A.B.C", "abc"} << "ABC" << 1;
        // a-b equals A-B ignoring case already in the first pass, so index 0 is returned although
        // a b would match later with the dash read as a blank.
        QTest::newRow("the first of equal entries") << QStringList{"A-B", "a b"} << "a-b" << 0;
        QTest::newRow("Cyrillic upper-cased") << QStringList{"ЛВ-1"} << "лв 1" << 0;
        QTest::newRow("no match") << QStringList{"ABC"} << "abd" << -1;
        QTest::newRow("empty list") << QStringList{} << "abc" << -1;
    }
    void matchInList()
    {
        QFETCH(QStringList, list);
        QFETCH(QString, value);
        QTEST(MatchInList(value, list), "index");
    }

    // Found exactly, in the second pass, in the third, chosen in the
    // dialog after a text that matched nothing, and skipped.
    void synchronizesAndAsks()
    {
        // Records 1 to 3 each meet a different pass: abc 1 finds ABC-1 with the dash read as a
        // blank, abc finds A.B.C without its dots, ABC-1 is exact. zzz matches nothing; q's is
        // inserted with its quote doubled.
        run({"CREATE TABLE S (Id INTEGER PRIMARY KEY, Code TEXT, Note TEXT)",
             "INSERT INTO S VALUES (1, 'abc 1', 'x')", "INSERT INTO S VALUES (2, 'abc', NULL)",
             "INSERT INTO S VALUES (3, 'ABC-1', 'y')", "INSERT INTO S VALUES (4, 'zzz', NULL)",
             "INSERT INTO S VALUES (5, 'q''s', NULL)"});
        const QStringList valid{"ABC-1", "A.B.C", "XYZ"};
        auto t = openTable("S");
        Asker asker;
        // Traced: zzz is asked about, the typed xy still matches nothing so the dialog returns,
        // then x y z matches XYZ and is written. The third answer skips q's.
        asker.answers = {{SyncAnswer::Retry, "xy"}, {SyncAnswer::Retry, "x y z"}, {SyncAnswer::SkipRow, {}}};
        QStringList skipped;
        const SyncResult r = SynchronizeField(*t, 1, valid, "S.Code  <--  codes.txt", asker.fn(),
                                              [&skipped](const QString& v) { skipped << v; });
        QCOMPARE(column("SELECT Code FROM S ORDER BY Id"), QStringList({"ABC-1", "A.B.C", "ABC-1", "XYZ", "q's"}));
        // The exact match on record 3 is counted as synchronized too, giving four.
        QCOMPARE(r.Synchronized, 4);
        QCOMPARE(r.NotSynchronized, 1);
        QVERIFY(!r.Aborted);
        QCOMPARE(skipped, QStringList{"q's"});
        // Only the field was written; the other columns stay, NULLs too.
        QCOMPARE(column("SELECT Note FROM S ORDER BY Id"), QStringList({"x", "<null>", "y", "<null>", "<null>"}));
        // The dialog came back with the closest entry to the typed text.
        QCOMPARE(asker.asked.size(), 3);
        QCOMPARE(asker.asked.at(0).Stored, QStringLiteral("zzz"));
        QCOMPARE(asker.asked.at(0).Current, QStringLiteral("zzz"));
        QCOMPARE(asker.asked.at(1).Current, QStringLiteral("xy"));
        // After xy failed, index 2 (XYZ), the entry closest to the typed text, comes preselected.
        QCOMPARE(asker.asked.at(1).Preselected, 2);
        QCOMPARE(asker.asked.at(1).Valid, valid);
        QCOMPARE(asker.asked.at(2).Stored, QStringLiteral("q's"));
        QVERIFY(prompter.boxes.isEmpty());
        QVERIFY(progress.calls.contains("caption:Синхронизация"));
        QVERIFY(progress.calls.contains("label:S.Code  <--  codes.txt"));
        QCOMPARE(progress.calls.last(), QStringLiteral("hide"));
        // Five records walked, one progress step each.
        QCOMPARE(progress.position, 5);
        QCOMPARE(SyncSummary(r), QStringLiteral("Синхронизирани: 4\r\rНесинхронизирани: 1\r\r"));
    }

    // Skip-all on the first unmatched record: no further question, every
    // later unmatched value is listed and counted; matching ones still run.
    void skipAll()
    {
        run({"CREATE TABLE S (Id INTEGER PRIMARY KEY, Code TEXT)", "INSERT INTO S VALUES (1, 'bad1')",
             "INSERT INTO S VALUES (2, 'good')", "INSERT INTO S VALUES (3, 'bad2')",
             "INSERT INTO S VALUES (4, NULL)"});
        auto t = openTable("S");
        Asker asker;
        // One answer only, so any second question would get Abort.
        asker.answers = {{SyncAnswer::SkipAll, {}}};
        QStringList skipped;
        const SyncResult r = SynchronizeField(*t, 1, {"GOOD"}, "l", asker.fn(),
                                              [&skipped](const QString& v) { skipped << v; });
        QCOMPARE(asker.asked.size(), 1);
        // bad1 is listed after its question, bad2 without one, and the NULL key as an empty
        // string; good became GOOD by a case-insensitive match.
        QCOMPARE(skipped, QStringList({"bad1", "bad2", ""}));
        QCOMPARE(r.Synchronized, 1);
        QCOMPARE(r.NotSynchronized, 3);
        QCOMPARE(column("SELECT Code FROM S ORDER BY Id"), QStringList({"bad1", "GOOD", "bad2", "<null>"}));
    }

    // Abort: what was written stays, the records after it count nowhere.
    void abort()
    {
        run({"CREATE TABLE S (Id INTEGER PRIMARY KEY, Code TEXT)", "INSERT INTO S VALUES (1, 'good')",
             "INSERT INTO S VALUES (2, 'bad')", "INSERT INTO S VALUES (3, 'good')"});
        auto t = openTable("S");
        Asker asker;
        // good on record 1 is written as GOOD before bad is met; Abort there leaves record 3
        // unread, so nothing is listed or counted as not synchronized.
        asker.answers = {{SyncAnswer::Abort, {}}};
        int listed = 0;
        const SyncResult r = SynchronizeField(*t, 1, {"GOOD"}, "l", asker.fn(), [&listed](const QString&) { ++listed; });
        QVERIFY(r.Aborted);
        QCOMPARE(r.Synchronized, 1);
        QCOMPARE(r.NotSynchronized, 0);
        QCOMPARE(listed, 0);
        QCOMPARE(column("SELECT Code FROM S ORDER BY Id"), QStringList({"GOOD", "bad", "good"}));
        // The progress is hidden even when the walk ends by abort.
        QCOMPARE(progress.calls.last(), QStringLiteral("hide"));
    }

    // A record the server refuses: its error under "Error", counted as not
    // synchronized, and the walk goes on.
    void postFailureGoesOn()
    {
        // UNIQUE refuses record 1: abc 1 matches ABC-1, which record 2 already holds. Record 2
        // matches itself and record 3 becomes X-Y, so two are synchronized and one is not.
        run({"CREATE TABLE S (Id INTEGER PRIMARY KEY, Code TEXT UNIQUE)", "INSERT INTO S VALUES (1, 'abc 1')",
             "INSERT INTO S VALUES (2, 'ABC-1')", "INSERT INTO S VALUES (3, 'x y')"});
        auto t = openTable("S");
        // No answers scripted: every value has a match, so no question is asked.
        Asker asker;
        QStringList skipped;
        const SyncResult r = SynchronizeField(*t, 1, {"ABC-1", "X-Y"}, "l", asker.fn(),
                                              [&skipped](const QString& v) { skipped << v; });
        QCOMPARE(prompter.boxes.size(), 1);
        QCOMPARE(prompter.boxes.at(0).caption, QStringLiteral("Error"));
        QCOMPARE(prompter.boxes.at(0).flags, int(Mb::IconExclamation));
        QVERIFY(prompter.boxes.at(0).text.contains("UNIQUE", Qt::CaseInsensitive));
        // The refused record's stored text is listed like a skipped one.
        QCOMPARE(skipped, QStringList{"abc 1"});
        QCOMPARE(r.Synchronized, 2);
        QCOMPARE(r.NotSynchronized, 1);
        QCOMPARE(column("SELECT Code FROM S ORDER BY Id"), QStringList({"abc 1", "ABC-1", "X-Y"}));
        // The table is back in Browse after the failed post.
        QCOMPARE(t->state(), Table::Browse);
    }

    // The key itself synchronized: every written record moves to the end
    // of the table's order; each record is still met once.
    void recordsMovingInTheOrder()
    {
        // Code is both the key and the synchronized field, and each value differs from its match
        // only by letter case, so every record gets a new key.
        run({"CREATE TABLE K (Code TEXT PRIMARY KEY, Note TEXT)", "INSERT INTO K VALUES ('A', '1')",
             "INSERT INTO K VALUES ('B', '2')", "INSERT INTO K VALUES ('C', '3')", "INSERT INTO K VALUES ('x', '4')"});
        auto t = openTable("K");
        Asker asker;
        const SyncResult r = SynchronizeField(*t, 0, {"a", "b", "c", "X"}, "l", asker.fn(), {});
        QCOMPARE(asker.asked.size(), 0);
        QCOMPARE(r.Synchronized, 4);
        QCOMPARE(r.NotSynchronized, 0);
        // Read back in Note order, which the walk never writes, so the check does not depend on
        // where the new keys sort.
        QCOMPARE(column("SELECT Code || Note FROM K ORDER BY Note"), QStringList({"a1", "b2", "c3", "X4"}));
    }

    void validValuesFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QStringList>("values");
        // Bytes in Windows-1251 come back decoded, one value per line, in file order and with
        // their case kept.
        QTest::newRow("lines in order, Windows-1251")
            << CodePage::toCp1251("ЛВ-1\r\nEUR\r\nusd") << true << QStringList({"ЛВ-1", "EUR", "usd"});
        QTest::newRow("empty") << QByteArray() << false << QStringList();
        // Lines of blanks only give no values, so the read fails as for an empty file.
        QTest::newRow("blank lines only") << QByteArray("\r\n  \r\n") << false << QStringList();
    }
    void validValuesFile()
    {
        QFETCH(QByteArray, bytes);
        const QString file = env->root() + "codes.txt";
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        QStringList values;
        QTEST(ReadValidValues(file, values), "ok");
        QTEST(values, "values");
        // A file that does not exist also reports failure.
        QVERIFY(!ReadValidValues(env->root() + "missing.txt", values));
    }
};

QTEST_GUILESS_MAIN(TestSynhroField)
#include "tst_synhrofield.moc"
