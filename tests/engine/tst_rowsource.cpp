// The rows a grid reads: a table by position in bounded chunks, with the
// pending insert shown at its place; a forward-only query read on demand,
// whose selected row is what its fields show.
#include "ScriptedPrompter.h"
#include "TestEnv.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "db/Table.h"
#include "session/SessionState.h"
#include "table/RowSource.h"

#include <QSignalSpy>
#include <QtTest>
#include <memory>

class TestRowSource : public QObject {
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    ScriptedPrompter prompter;
    std::unique_ptr<Connection> db;

    void numbers(int rows)
    {
        db->execute("CREATE TABLE N (Id INTEGER PRIMARY KEY, Name VARCHAR(20))");
        db->execute(QString("WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < %1) "
                            "INSERT INTO N SELECT i, 'row ' || i FROM s")
                        .arg(rows));
        db->execute("COMMIT WORK");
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

    // Reading every row of a large table keeps only a bounded part of it.
    void tableRowsAreReadInBoundedChunks()
    {
        numbers(40000);
        Table t;
        t.setConnection(db.get());
        t.setTableName("N");
        TableRowSource source(t);
        QSignalSpy structure(&source, &RowSource::structureChanged);
        t.open();
        QCOMPARE(structure.size(), 1);
        QCOMPARE(source.rowCount(), 40000);
        QVERIFY(t.cachedRows() <= 256);

        Row r;
        for (int i = 0; i < 40000; i += 7) {
            QVERIFY(source.rowAt(i, r));
            QCOMPARE(r.at(0).toInt(), i + 1);
        }
        QVERIFY(source.rowAt(39999, r));
        QCOMPARE(r.at(1).toString(), QString("row 40000"));
        QVERIFY(!source.rowAt(40000, r));
        QVERIFY(t.cachedRows() < 20000);

        source.setCurrentRow(39999);
        QCOMPARE(t.recNo(), 39999);
        QCOMPARE(t.fieldByName("Id")->asInteger(), 40000);
    }

    // The row being edited and the pending insert show what was typed; an
    // untouched new row is dropped on leaving it, a typed one is posted.
    void tableEditsShowAtTheirRows()
    {
        numbers(5);
        Table t;
        t.setConnection(db.get());
        t.setTableName("N");
        t.open();
        TableRowSource source(t);
        QSignalSpy current(&source, &RowSource::currentChanged);

        source.setCurrentRow(2);
        QCOMPARE(current.last().at(0).toInt(), 2);
        t.edit();
        t.fieldByName("Name")->setAsString("typed");
        Row r;
        QVERIFY(source.rowAt(2, r));
        QCOMPARE(r.at(1).toString(), QString("typed"));
        source.setCurrentRow(3); // leaving the row posts it
        QCOMPARE(t.state(), Dataset::Browse);
        QVERIFY(source.rowAt(2, r));
        QCOMPARE(r.at(1).toString(), QString("typed"));

        source.insertRecord(false); // before the current row
        QCOMPARE(source.insertRow(), 3);
        QCOMPARE(source.rowCount(), 6);
        QVERIFY(source.untouchedInsert());
        QVERIFY(source.rowAt(4, r));
        QCOMPARE(r.at(0).toInt(), 4); // the rows after it move down
        source.setCurrentRow(0);
        QCOMPARE(t.state(), Dataset::Browse);
        QCOMPARE(source.rowCount(), 5);
        QCOMPARE(t.recNo(), 0);

        source.insertRecord(true); // at the end
        QCOMPARE(source.insertRow(), 5);
        t.fieldByName("Id")->setAsString("9");
        t.fieldByName("Name")->setAsString("new");
        source.setCurrentRow(1);
        QCOMPARE(t.recordCount(), 6);
        QVERIFY(source.rowAt(5, r));
        QCOMPARE(r.at(1).toString(), QString("new"));
    }

    // A failing post keeps the edit and the row.
    void tableRefusedPostKeepsTheRow()
    {
        db->execute("CREATE TABLE U (Id INTEGER PRIMARY KEY, Name VARCHAR(20) NOT NULL)");
        db->execute("INSERT INTO U VALUES (1, 'a')");
        db->execute("INSERT INTO U VALUES (2, 'b')");
        db->execute("COMMIT WORK");
        Table t;
        t.setConnection(db.get());
        t.setTableName("U");
        t.open();
        TableRowSource source(t);
        t.edit();
        t.fieldByName("Name")->clear();
        QVERIFY_THROWS_EXCEPTION(DbError, source.setCurrentRow(1));
        QCOMPARE(t.state(), Dataset::Edit);
        QCOMPARE(source.currentRow(), 0);
    }

    // Rows come as the grid asks for them and stay; the selected row is
    // what the query's fields show.
    void queryRowsAreReadOnDemand()
    {
        numbers(1000);
        Query q;
        q.setConnection(db.get());
        q.setSql("SELECT Id, Name FROM N ORDER BY Id");
        QueryRowSource source(q);
        QSignalSpy structure(&source, &RowSource::structureChanged);
        q.open();
        QCOMPARE(structure.size(), 1);
        QCOMPARE(source.rowCount(), QueryRowSource::InitialRows);
        QVERIFY(source.canFetchMore());
        QCOMPARE(source.currentRow(), 0);
        QCOMPARE(q.fieldByName("Id")->asInteger(), 1);

        source.setCurrentRow(10);
        QCOMPARE(q.fieldByName("Id")->asInteger(), 11);
        QCOMPARE(source.fetchMore(500), 500);
        QCOMPARE(source.rowCount(), 756);
        QCOMPARE(q.fieldByName("Id")->asInteger(), 11); // still the selected row

        Row r;
        QVERIFY(source.rowAt(755, r));
        QCOMPARE(r.at(0).toInt(), 756);
        QCOMPARE(source.fetchMore(1000), 244);
        QVERIFY(!source.canFetchMore());
        QVERIFY(source.rowAt(999, r));
        QCOMPARE(r.at(0).toInt(), 1000);

        q.close();
        QCOMPARE(source.rowCount(), 0);
        QVERIFY(!source.canFetchMore());
    }

    // Reading to the end of a large result keeps a bounded part of it;
    // rows let go are read again, right, when the grid asks for them.
    void queryReadToTheEndKeepsABoundedPart()
    {
        numbers(20000);
        Query q;
        q.setConnection(db.get());
        q.setSql("SELECT Id FROM N ORDER BY Id");
        QueryRowSource source(q);
        q.open();
        source.setCurrentRow(2);
        QSignalSpy rows(&source, &RowSource::rowsChanged);
        source.fetchToEnd();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(source.rowCount(), 20000);
        QVERIFY(!source.canFetchMore());
        QVERIFY2(source.keptRows() <= QueryRowSource::KeptBlocks * QueryRowSource::BlockRows,
                 qPrintable(QString::number(source.keptRows())));
        Row r;
        for (int i : {19999, 0, 7, 10000, 19998, 256, 255, 12345}) {
            QVERIFY2(source.rowAt(i, r), qPrintable(QString::number(i)));
            QCOMPARE(r.at(0).toInt(), i + 1);
        }
        QVERIFY(!source.rowAt(20000, r));
        QCOMPARE(source.rowCount(), 20000);
        QVERIFY(!source.canFetchMore());
        QCOMPARE(q.fieldByName("Id")->asInteger(), 3); // still the selected row
        source.setCurrentRow(19999);
        QCOMPARE(q.fieldByName("Id")->asInteger(), 20000);
        QVERIFY(source.keptRows() <= QueryRowSource::KeptBlocks * QueryRowSource::BlockRows);
    }

    // Someone else walks the result (an export): the next rows read are
    // still the right ones.
    void queryWalkedByOthersGoesOnAtItsRow()
    {
        numbers(600);
        Query q;
        q.setConnection(db.get());
        q.setSql("SELECT Id FROM N ORDER BY Id");
        QueryRowSource source(q);
        q.open();
        source.setCurrentRow(3);

        q.first();
        int walked = 0;
        while (!q.eof()) {
            ++walked;
            q.next();
        }
        QCOMPARE(walked, 600);

        QCOMPARE(source.fetchMore(100), 100);
        Row r;
        for (int i : {255, 256, 300, 355}) {
            QVERIFY(source.rowAt(i, r));
            QCOMPARE(r.at(0).toInt(), i + 1);
        }
        QCOMPARE(q.fieldByName("Id")->asInteger(), 4);
    }

    // Dates, times and timestamps reach the grid whole.
    void temporalValuesKeepTheirParts()
    {
        db->execute("CREATE TABLE W (Id INTEGER PRIMARY KEY, D DATE, S TIMESTAMP, M TIMESTAMP)");
        db->execute("INSERT INTO W VALUES (1, '2024-03-15', '2024-03-15 10:20:30', '2024-03-15T08:05:00')");
        db->execute("COMMIT WORK");
        Table t;
        t.setConnection(db.get());
        t.setTableName("W");
        t.open();
        TableRowSource source(t);
        Row r;
        QVERIFY(source.rowAt(0, r));
        QCOMPARE(r.at(1), QVariant(QDate(2024, 3, 15)));
        QCOMPARE(r.at(2), QVariant(QDateTime(QDate(2024, 3, 15), QTime(10, 20, 30))));
        QCOMPARE(r.at(3), QVariant(QDateTime(QDate(2024, 3, 15), QTime(8, 5))));
        QCOMPARE(t.fieldByName("S")->displayText(), QString("15.03.2024 10:20"));
    }

    void queryWithFewOrNoRows()
    {
        numbers(3);
        Query q;
        q.setConnection(db.get());
        q.setSql("SELECT Id FROM N WHERE Id > 5");
        QueryRowSource source(q);
        q.open();
        QCOMPARE(source.rowCount(), 0);
        QCOMPARE(source.currentRow(), -1);
        QVERIFY(!source.canFetchMore());
        q.close();
        q.setSql("SELECT Id FROM N");
        q.open();
        QCOMPARE(source.rowCount(), 3);
        QVERIFY(!source.canFetchMore());
    }
};

QTEST_GUILESS_MAIN(TestRowSource)
#include "tst_rowsource.moc"
