// The table window's rules that need no window: the filter history and
// filter terms, the column sum, repeating a value or a record and
// deleting all records, on real SQLite tables.
#include "ScriptedPrompter.h"
#include "TestEnv.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "db/Table.h"
#include "session/SessionState.h"
#include "table/ColumnSum.h"
#include "table/FilterRules.h"
#include "table/RecordOps.h"
#include "table/RowSource.h"

#include <QtTest>
#include <memory>

// Checks the table window's rules through their free functions: filter history and terms, column
// sums, repeating a value or a record, and deleting all records. Most tests run on a SQLite table
// built with run and opened with openTable, optionally in an index order, then compare stored
// values read back with column or rowsIn. failuresLeaveTheWorkUsable instead runs once per driver
// row from addDriverRows. The ScriptedPrompter is installed once and cleared in init; tests queue
// the button answers a rule will receive and then check the caption, flags and text of every box
// it recorded. Several checks also confirm the dataset is put back on the record it started from.
class TestTableRules : public QObject {
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    // Answers message boxes from its answers list in order and records each box's caption, flags
    // and text.
    ScriptedPrompter prompter;
    std::unique_ptr<Connection> db;

    void run(const QStringList& statements)
    {
        for (const QString& s : statements)
            db->execute(s);
        db->execute("COMMIT WORK");
    }
    // The order is set before open, so the rows are read sorted on it; an empty order sets none.
    std::unique_ptr<Table> openTable(const QString& name, const QString& order = {})
    {
        auto t = std::make_unique<Table>();
        t->setConnection(db.get());
        t->setTableName(name);
        t->setIndexFieldNames(order);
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

private slots:
    void initTestCase() { InstallPrompter(&prompter); }
    void init()
    {
        env = std::make_unique<TestEnv>();
        db = env->connectAlias("sqlite", "T");
        prompter.clear();
    }
    void cleanup()
    {
        db.reset();
        env.reset();
    }

    // ------------------------------------------------------------ filters

    void historyNewestFirstOneEntryPerText_data()
    {
        QTest::addColumn<QStringList>("used");
        QTest::addColumn<QStringList>("history");
        QTest::newRow("newest first") << QStringList{"A=1", "B=2", "C=3"} << QStringList{"C=3", "B=2", "A=1"};
        // A text used again moves to the front instead of being added twice.
        QTest::newRow("reused moves up") << QStringList{"A=1", "B=2", "A=1"} << QStringList{"A=1", "B=2"};
        // Texts equal ignoring case share one entry, which takes the spelling used last.
        QTest::newRow("letter case: one entry, last spelling")
            << QStringList{"A=1", "B=2", "a=1"} << QStringList{"a=1", "B=2"};
        // Differing only by blanks is enough for a second entry.
        QTest::newRow("blanks count") << QStringList{"A=1", "A = 1"} << QStringList{"A = 1", "A=1"};
    }
    void historyNewestFirstOneEntryPerText()
    {
        QFETCH(QStringList, used);
        QFETCH(QStringList, history);
        QStringList list;
        for (const QString& text : used)
            MoveToFront(list, text);
        QCOMPARE(list, history);
    }

    void filterTerms_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("term");
        QTest::newRow("integer") << "Id" << "Id=2";
        QTest::newRow("real") << "Price" << "Price=2.5";
        // The quote inside the text is doubled in the term.
        QTest::newRow("text") << "Name" << "Name='O''Brien'";
        QTest::newRow("empty text") << "City" << "City=''";
        // A NULL value gives IS NULL, since a comparison with NULL would match no row.
        QTest::newRow("null") << "Note" << "Note IS NULL";
        QTest::newRow("date as SQL reads it") << "Since" << "Since='2021-06-30'";
        // The name with a blank arrives quoted by the dialect and is used in the term as given.
        QTest::newRow("name with a blank") << "Full Name" << "\"Full Name\"='x y'";
    }
    void filterTerms()
    {
        QFETCH(QString, field);
        QFETCH(QString, term);
        run({"CREATE TABLE F (Id INTEGER PRIMARY KEY, Price REAL, Name VARCHAR(20), City VARCHAR(20), "
             "Note VARCHAR(20), Since DATE, \"Full Name\" VARCHAR(20))",
             "INSERT INTO F VALUES (2, 2.5, 'O''Brien', '', NULL, '2021-06-30', 'x y')"});
        auto t = openTable("F");
        const Field* f = t->fieldByName(field);
        // The field name is passed already quoted by the connection's dialect.
        QCOMPARE(FilterTerm(*f, db->dialect().quoteIdentifier(f->name())), term);
        // The term finds the row it was taken from.
        t->setFilter(term);
        t->setFiltered(true);
        QCOMPARE(t->recordCount(), 1);
    }

    void appendTermOnceWithAnd_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("term");
        QTest::addColumn<QString>("result");
        QTest::newRow("empty box") << "" << "Id=1" << "Id=1";
        QTest::newRow("second field") << "Id=1" << "Name='a'" << "Id=1 AND Name='a'";
        // A term already in the box is not appended a second time.
        QTest::newRow("same term twice") << "Id=1" << "Id=1" << "Id=1";
        QTest::newRow("already inside") << "Id=1 AND Name='a'" << "Name='a'" << "Id=1 AND Name='a'";
        QTest::newRow("substring test") << "Id=12" << "Id=1" << "Id=12";
    }
    void appendTermOnceWithAnd()
    {
        QFETCH(QString, box);
        QFETCH(QString, term);
        QFETCH(QString, result);
        QCOMPARE(AppendFilterTerm(box, term), result);
    }

    // A condition the server refuses leaves the table's rows and filter as
    // they were, and the error reaches the caller.
    void refusedFilterKeepsTheRows()
    {
        run({"CREATE TABLE F (Id INTEGER PRIMARY KEY, Name VARCHAR(20))", "INSERT INTO F VALUES (1, 'a')",
             "INSERT INTO F VALUES (2, 'b')", "INSERT INTO F VALUES (3, 'c')"});
        auto t = openTable("F");
        // Id>1 over Ids 1 to 3 leaves two rows.
        t->setFilter("Id>1");
        t->setFiltered(true);
        QCOMPARE(t->recordCount(), 2);
        // While filtered, a refused filter throws and the earlier filter, count and rows stay: row
        // 1 still holds Id 3.
        QVERIFY_THROWS_EXCEPTION(DbError, t->setFilter("Nope=1"));
        QCOMPARE(t->filter(), QString("Id>1"));
        QCOMPARE(t->recordCount(), 2);
        Row r;
        QVERIFY(t->rowAt(1, r));
        QCOMPARE(r.at(0).toInt(), 3);

        // Unfiltered, the bad text is only stored; the error comes when filtering is switched on,
        // which then stays off with all three rows shown.
        t->setFiltered(false);
        t->setFilter("Nope=1");
        QVERIFY_THROWS_EXCEPTION(DbError, t->setFiltered(true));
        QVERIFY(!t->filtered());
        QCOMPARE(t->recordCount(), 3);

        // A filter that would end the statement and run another is refused
        // before anything is sent.
        t->setFilter("Id>2");
        t->setFiltered(true);
        // The text would close the condition and add another statement; Id>2 stays in force with
        // its one row.
        QVERIFY_THROWS_EXCEPTION(DbError, t->setFilter("1=1); CREATE TABLE Injected(x); SELECT (1"));
        QCOMPARE(t->filter(), QString("Id>2"));
        QCOMPARE(t->recordCount(), 1);
        t->setFiltered(false);
        t->setFilter("1=1); CREATE TABLE Injected(x); SELECT (1");
        QVERIFY_THROWS_EXCEPTION(DbError, t->setFiltered(true));
        QVERIFY(!t->filtered());
        QCOMPARE(t->recordCount(), 3);
        // No Injected table exists in sqlite_master afterwards.
        QCOMPARE(column("SELECT COUNT(*) FROM sqlite_master WHERE name = 'Injected'"), QStringList{"0"});
    }

    // A condition the server refuses and a record it refuses during a
    // repeat leave the pending work usable (PostgreSQL aborts a whole
    // transaction on a failure unless the statement ran under a savepoint).
    void failuresLeaveTheWorkUsable_data() { addDriverRows(); }
    void failuresLeaveTheWorkUsable()
    {
        QFETCH(QString, driver);
        QUARLO_CONNECT_OR_SKIP(c, *env, driver, "TD");
        c->execute("DROP TABLE IF EXISTS tr_rules");
        // The CHECK refuses V = 'a' only for Id 3, so repeating 'a' from Id 1 fails on that record
        // alone.
        c->execute("CREATE TABLE tr_rules (Id INTEGER PRIMARY KEY, V VARCHAR(10) CHECK (Id <> 3 OR V <> 'a'))");
        for (const char* row : {"(1, 'a')", "(2, 'b')", "(3, 'c')", "(4, 'd')"})
            c->execute(QString("INSERT INTO tr_rules VALUES %1").arg(row));
        c->execute("COMMIT WORK");
        Table t;
        t.setConnection(c.get());
        t.setTableName("tr_rules");
        t.setIndexFieldNames("Id");
        t.open();
        t.setFilter("Id > 1");
        t.setFiltered(true);
        // The refused filter must not end the transaction: Id > 1 still shows three of the four
        // rows.
        QVERIFY_THROWS_EXCEPTION(DbError, t.setFilter("Nope = 1"));
        QCOMPARE(t.recordCount(), 3);
        t.setFiltered(false);

        t.first();
        prompter.answers << Mb::IdOk;
        // From Id 1, 'a' is written to Ids 2 and 4; Id 3 is refused with an Error box, so 2 is
        // returned.
        QCOMPARE(RepeatFieldValue(t, 1), 2);
        QCOMPARE(prompter.captions(), (QStringList{"Confirm", "Error"}));
        // This commit and the read after it succeed only if both failures left the transaction
        // usable.
        c->execute("COMMIT WORK");
        QStringList values;
        QSqlQuery q = c->openQuery("SELECT V FROM tr_rules ORDER BY Id");
        while (q.next())
            values << q.value(0).toString();
        QCOMPARE(values, (QStringList{"a", "a", "c", "a"}));
    }

    // ---------------------------------------------------------- column sum

    void columnSumOfText_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("sumText");
        QTest::addColumn<double>("sum");
        // Traced: 1,5 reads as 1.5, the empty value is the one blank, x raises the error and 2 is
        // added. With OK, x counts as zero: 1.5 + 0 + 2 = 3.5, shown as 3.50.
        QTest::newRow("OK assumes zero") << int(Mb::IdOk) << "3.50" << 3.5;
        // With Cancel the sum stops at x with 1.5 and shows <n.a.>, yet the message still reports
        // four records and one blank.
        QTest::newRow("Cancel stops") << int(Mb::IdCancel) << "<n.a.>" << 1.5;
    }
    void columnSumOfText()
    {
        QFETCH(int, answer);
        QFETCH(QString, sumText);
        QFETCH(double, sum);
        run({"CREATE TABLE S (Id INTEGER PRIMARY KEY, V VARCHAR(10))", "INSERT INTO S VALUES (1, '1,5')",
             "INSERT INTO S VALUES (2, '')", "INSERT INTO S VALUES (3, 'x')", "INSERT INTO S VALUES (4, '2')"});
        auto t = openTable("S");
        // Started off the first record to show the sum puts the cursor back where it was.
        t->moveTo(1);
        prompter.answers << answer;

        const long double result = SumColumn(*t, "V", true);
        QCOMPARE(double(result), sum);
        QCOMPARE(t->recNo(), 1); // back on its record
        QCOMPARE(prompter.boxes.size(), 2);
        QCOMPARE(prompter.boxes[0].caption, QString("Error"));
        QCOMPARE(prompter.boxes[0].flags, 49);
        QCOMPARE(prompter.boxes[0].text,
                 QString("'x' is not a valid floating point value.\rZero is assumed!\r\rPress [Cancel] to abort."));
        QCOMPARE(prompter.boxes[1].caption, QString("Message"));
        QCOMPARE(prompter.boxes[1].flags, 64);
        QCOMPARE(prompter.boxes[1].text, "Sum of \"V\":   " + sumText + "\r\rRecords:   4\rBlank records:   1\r");
    }

    void columnSumMasksAndBlanks_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("sumText");
        QTest::addColumn<int>("blanks");
        // 1234567 + 2 = 1234569, grouped by threes with blanks; row 3's NULL is the one blank.
        QTest::newRow("integer groups") << "Qty" << "" << "1 234 569" << 1;
        // 999.005 + 1.25 = 1000.255, all decimals kept and the thousands grouped.
        QTest::newRow("real with decimals") << "Price" << "" << "1 000.255" << 1;
        // The display format 0.0 rounds to 1000.3 and shows no grouping.
        QTest::newRow("display format wins") << "Price" << "0.0" << "1000.3" << 1;
        // Zeros sum to 0 and count as values; only row 2's NULL is blank.
        QTest::newRow("zero is no blank") << "Zero" << "" << "0" << 1;
    }
    void columnSumMasksAndBlanks()
    {
        QFETCH(QString, field);
        QFETCH(QString, format);
        QFETCH(QString, sumText);
        QFETCH(int, blanks);
        run({"CREATE TABLE N (Id INTEGER PRIMARY KEY, Qty INTEGER, Price REAL, Zero INTEGER)",
             "INSERT INTO N VALUES (1, 1234567, 999.005, 0)", "INSERT INTO N VALUES (2, 2, 1.25, NULL)",
             "INSERT INTO N VALUES (3, NULL, NULL, 0)"});
        auto t = openTable("N");
        t->fieldByName(field)->setDisplayFormat(format);
        SumColumn(*t, field, true);
        QCOMPARE(prompter.boxes.size(), 1);
        const QString expected = "Sum of \"" + field + "\":   " + sumText + "\r\rRecords:   3\rBlank records:   "
            + QString::number(blanks) + "\r";
        QCOMPARE(prompter.boxes[0].text, expected);
    }

    void columnSumWithoutBlanksOrDataset()
    {
        run({"CREATE TABLE N (Id INTEGER PRIMARY KEY)", "INSERT INTO N VALUES (1)", "INSERT INTO N VALUES (2)"});
        auto t = openTable("N");
        QCOMPARE(double(SumColumn(*t, "Id", true)), 3.0);
        // With no blanks the Blank records line is left out.
        QCOMPARE(prompter.boxes[0].text, QString("Sum of \"Id\":   3\r\rRecords:   2\r"));
        t->close();
        prompter.clear();
        // A closed dataset sums to zero and shows no box.
        QCOMPARE(double(SumColumn(*t, "Id", true)), 0.0);
        QVERIFY(prompter.boxes.isEmpty());
    }

    // A forward-only result is read again to go back to its row; the
    // count is the rows walked.
    void columnSumOfQuery()
    {
        run({"CREATE TABLE N (Id INTEGER PRIMARY KEY, V REAL)", "INSERT INTO N VALUES (1, 0.5)",
             "INSERT INTO N VALUES (2, 1.25)", "INSERT INTO N VALUES (3, 2)"});
        Query q;
        q.setConnection(db.get());
        q.setSql("SELECT * FROM N ORDER BY Id");
        q.open();
        // Moved to record 1 (Id 2) first, to check the position is restored after the result is
        // read again.
        q.next();
        const Field* before = q.fieldByName("V");
        // 0.5 + 1.25 + 2 = 3.75 over three rows.
        QCOMPARE(double(SumColumn(q, "V", true)), 3.75);
        QCOMPARE(q.recNo(), 1);
        QCOMPARE(q.fieldByName("Id")->asInteger(), 2);
        // The same Field pointer shows the query's fields were kept through the second run.
        QCOMPARE(q.fieldByName("V"), before); // the fields survive the second run
        QCOMPARE(prompter.boxes[0].text, QString("Sum of \"V\":   3.75\r\rRecords:   3\r"));
    }

    // ------------------------------------------------------ repeat value

    void repeatValue_data()
    {
        QTest::addColumn<int>("startRow");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<int>("boxes");
        // From record 1 ('b') with OK, Ids 3 and 4 take b; Id 1 before the start is untouched.
        QTest::newRow("to the end") << 1 << int(Mb::IdOk) << QStringList{"a", "b", "b", "b"} << 1;
        // Cancel on the confirmation writes nothing.
        QTest::newRow("cancelled") << 1 << int(Mb::IdCancel) << QStringList{"a", "b", "c", "d"} << 1;
        // On the last record nothing follows, yet the question is still asked and no row changes.
        QTest::newRow("last record") << 3 << int(Mb::IdOk) << QStringList{"a", "b", "c", "d"} << 1;
    }
    void repeatValue()
    {
        QFETCH(int, startRow);
        QFETCH(int, answer);
        QFETCH(QStringList, values);
        QFETCH(int, boxes);
        run({"CREATE TABLE R (Id INTEGER PRIMARY KEY, V VARCHAR(10))", "INSERT INTO R VALUES (1, 'a')",
             "INSERT INTO R VALUES (2, 'b')", "INSERT INTO R VALUES (3, 'c')", "INSERT INTO R VALUES (4, 'd')"});
        auto t = openTable("R");
        t->moveTo(startRow);
        const QString value = t->fieldByName("V")->asString();
        prompter.answers << answer;
        RepeatFieldValue(*t, 1);
        QCOMPARE(prompter.boxes.size(), boxes);
        QCOMPARE(prompter.boxes[0].text, "Repeat the value   \"" + value + "\"   till end of table?");
        QCOMPARE(prompter.boxes[0].caption, QString("Confirm"));
        QCOMPARE(prompter.boxes[0].flags, 305);
        QCOMPARE(column("SELECT V FROM R ORDER BY Id"), values);
        // Every case ends on its starting record, in Browse.
        QCOMPARE(t->recNo(), startRow);
        QCOMPARE(t->state(), Dataset::Browse);
    }

    // A record the server refuses shows its error; the others still change.
    void repeatValueGoesOnAfterAFailure()
    {
        run({"CREATE TABLE R (Id INTEGER PRIMARY KEY, V VARCHAR(10) CHECK (Id <> 3 OR V <> 'a'))",
             "INSERT INTO R VALUES (1, 'a')", "INSERT INTO R VALUES (2, 'b')", "INSERT INTO R VALUES (3, 'c')",
             "INSERT INTO R VALUES (4, 'd')"});
        auto t = openTable("R");
        prompter.answers << Mb::IdOk;
        // From record 0 ('a'), Ids 2 and 4 are written and refused Id 3 shows an Error box; 2
        // counts the records written.
        QCOMPARE(RepeatFieldValue(*t, 1), 2);
        QCOMPARE(prompter.captions(), (QStringList{"Confirm", "Error"}));
        QCOMPARE(prompter.boxes[1].flags, 16);
        QVERIFY(prompter.boxes[1].text.contains("CHECK", Qt::CaseInsensitive));
        QCOMPARE(column("SELECT V FROM R ORDER BY Id"), (QStringList{"a", "a", "c", "a"}));
        // The table returns to record 0, where it started.
        QCOMPARE(t->recNo(), 0);
    }

    void repeatValueOnEmptyTableAsksNothing()
    {
        run({"CREATE TABLE R (Id INTEGER PRIMARY KEY, V VARCHAR(10))"});
        auto t = openTable("R");
        // An empty table returns 0 without asking to confirm.
        QCOMPARE(RepeatFieldValue(*t, 1), 0);
        QVERIFY(prompter.boxes.isEmpty());
    }

    // ----------------------------------------------------- repeat record

    void repeatRecord_data()
    {
        QTest::addColumn<int>("startRow");
        QTest::addColumn<int>("insertRow"); // where the copy shows
        // From the first of three rows the copy shows at index 1, right after its source.
        QTest::newRow("middle: after the copied one") << 0 << 1;
        // From the last row the copy is appended at index 3.
        QTest::newRow("last: appended") << 2 << 3;
    }
    void repeatRecord()
    {
        QFETCH(int, startRow);
        QFETCH(int, insertRow);
        // No primary key, so the posted copy may equal its source in every column, Id included;
        // the table is ordered by Id.
        run({"CREATE TABLE C (Id INTEGER, Name VARCHAR(10), Stamp TIMESTAMP, Note VARCHAR(10), Data BLOB)",
             "INSERT INTO C VALUES (1, 'a', '2024-03-15 10:20:30', NULL, x'00FF10')",
             "INSERT INTO C VALUES (2, 'b', NULL, 'n', NULL)",
             "INSERT INTO C VALUES (3, 'c', '2024-03-16 11:00:00', NULL, x'01')"});
        auto t = openTable("C", "Id");
        TableRowSource source(*t);
        t->moveTo(startRow);
        const Row copied = t->currentRow();

        // The copy waits unposted in Insert: four rows shown, the new one current and holding the
        // copied values.
        QVERIFY(RepeatRecord(source));
        QCOMPARE(t->state(), Dataset::Insert);
        QCOMPARE(source.insertRow(), insertRow);
        QCOMPARE(source.currentRow(), insertRow);
        QCOMPARE(source.rowCount(), 4);
        QCOMPARE(t->currentRow(), copied);
        Row shown;
        QVERIFY(source.rowAt(insertRow, shown));
        QCOMPARE(shown, copied);

        // Only posting stores the fourth row.
        t->post();
        QCOMPARE(rowsIn("C"), 4);
        // Two identical rows now: NULLs stayed NULL, the time kept its
        // seconds and the binary data its bytes.
        const QStringList both = column("SELECT Name || '|' || IFNULL(datetime(Stamp), '<null>') || '|' || IFNULL(Note, '<null>') "
                                        "|| '|' || IFNULL(hex(Data), '<null>') FROM C WHERE Id = "
                                        + copied.at(0).toString());
        // Selected by the copied Id, exactly source and copy come back and must read alike.
        QCOMPARE(both.size(), 2);
        QCOMPARE(both.at(0), both.at(1));
    }

    void repeatRecordDoesNothing()
    {
        run({"CREATE TABLE C (Id INTEGER PRIMARY KEY, Name VARCHAR(10))"});
        auto t = openTable("C");
        TableRowSource source(*t);
        // An empty table has nothing to copy and stays in Browse.
        QVERIFY(!RepeatRecord(source)); // empty
        QCOMPARE(t->state(), Dataset::Browse);
        run({"INSERT INTO C VALUES (1, 'a')"});
        t->refresh();
        t->edit();
        // A record being edited is not copied and stays in Edit.
        QVERIFY(!RepeatRecord(source)); // a record is being edited
        QCOMPARE(t->state(), Dataset::Edit);
    }

    // ---------------------------------------------------------- delete all

    void deleteAllRespectsTheFilter()
    {
        run({"CREATE TABLE D (Id INTEGER PRIMARY KEY)", "INSERT INTO D VALUES (1)", "INSERT INTO D VALUES (2)",
             "INSERT INTO D VALUES (3)", "INSERT INTO D VALUES (4)"});
        auto t = openTable("D");
        t->setFilter("Id > 2");
        t->setFiltered(true);
        // Only the rows under Id > 2 are deleted, so the filtered table is empty while Ids 1 and 2
        // remain stored.
        DeleteAllRecords(*t);
        QVERIFY(t->isEmpty());
        QCOMPARE(column("SELECT Id FROM D ORDER BY Id"), (QStringList{"1", "2"}));
    }

private:
    // COUNT(*) gives one row; its text is read as the number, and an empty result reads as 0.
    int rowsIn(const QString& table) { return column("SELECT COUNT(*) FROM " + table).value(0).toInt(); }
};

QTEST_GUILESS_MAIN(TestTableRules)
#include "tst_tablerules.moc"
