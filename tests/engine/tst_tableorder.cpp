// A table read by position (the grid's pages) and row by row (exports,
// sums) shows every row exactly once, in the same order both ways, when
// it is sorted on a column full of repeated values: natively and over
// ODBC, with a primary key, without one and for a view.
#include "DriverCases.h"
#include "ScriptedPrompter.h"
#include "TestEnv.h"
#include "db/Connection.h"
#include "db/DbSession.h"
#include "db/Table.h"
#include "session/SessionState.h"

#include <QSet>
#include <QtTest>
#include <memory>

namespace {
constexpr int kRows = 2000;
}

class TestTableOrder : public QObject {
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    ScriptedPrompter prompter;

private slots:
    void init()
    {
        env = std::make_unique<TestEnv>();
        prompter.clear();
        InstallPrompter(&prompter);
    }
    void cleanup()
    {
        env.reset();
        qunsetenv("ODBCINI");
    }

    void sortedPagesShowEveryRowOnce_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("shape");
        QTest::addColumn<QString>("order");
        for (const char* driver : {"sqlite", "postgres", "odbc-sqlite", "odbc-postgres"}) {
            for (const char* shape : {"key", "no key", "view"})
                QTest::addRow("%s, %s", driver, shape) << driver << shape << "total";
            QTest::addRow("%s, key, two fields descending", driver) << driver << "key" << "total DESC;grp";
        }
        QTest::addRow("postgres, unsorted without key") << "postgres" << "no key" << "";
    }
    void sortedPagesShowEveryRowOnce()
    {
        QFETCH(QString, driver);
        QFETCH(QString, shape);
        QFETCH(QString, order);
        QUARLO_CONNECT_CASE_OR_SKIP(c, *env, prompter, driver, "T");
        c->execute("DROP VIEW IF EXISTS order_v");
        c->execute("DROP TABLE IF EXISTS order_t");
        c->execute(QString("CREATE TABLE order_t (id INTEGER%1, total NUMERIC(10,2), grp INTEGER, name VARCHAR(20))")
                       .arg(shape == "key" ? " PRIMARY KEY" : ""));
        // Ten totals and three groups over 2,000 rows stored in no order of
        // theirs: every page boundary falls among equal values.
        QStringList values;
        for (int id = 1; id <= kRows; ++id)
            values << QString("(%1, %2.50, %3, 'row %1')").arg(id).arg((id * 7919) % 10).arg(id % 3);
        c->execute("INSERT INTO order_t VALUES " + values.join(", "));
        if (shape == "view")
            c->execute("CREATE VIEW order_v AS SELECT * FROM order_t");
        c->execute("COMMIT WORK");

        Table t;
        t.setDatabaseName("T");
        t.setTableName(shape == "view" ? "order_v" : "order_t");
        t.setIndexFieldNames(order);
        t.open();
        QCOMPARE(t.recordCount(), kRows);
        const int idCol = t.fieldByName("id")->index();
        const int totalCol = t.fieldByName("total")->index();

        // As a grid reads: pages by position, the last one first.
        QVector<int> byPosition(kRows);
        QVector<double> totals(kRows);
        for (int row = kRows - 1; row >= 0; --row) {
            Row r;
            QVERIFY(t.rowAt(row, r));
            byPosition[row] = r.at(idCol).toInt();
            totals[row] = r.at(totalCol).toDouble();
        }
        QCOMPARE(QSet<int>(byPosition.begin(), byPosition.end()).size(), kRows);
        const bool descending = order.contains("DESC");
        for (int row = 1; row < kRows && !order.isEmpty(); ++row)
            QVERIFY2(descending ? totals[row - 1] >= totals[row] : totals[row - 1] <= totals[row],
                     qPrintable(QString("row %1 out of order").arg(row)));

        // As an export reads: first to last, and again after other reads.
        for (int pass = 0; pass < 2; ++pass) {
            QVector<int> walked;
            for (t.first(); !t.eof(); t.next())
                walked << int(t.field(idCol)->asInteger());
            QCOMPARE(walked, byPosition);
            QVERIFY(t.moveTo(kRows / 2));
        }
        t.close();
        c->execute("DROP VIEW IF EXISTS order_v");
        c->execute("DROP TABLE order_t");
        c->execute("COMMIT WORK");
    }
};

QTEST_GUILESS_MAIN(TestTableOrder)
#include "tst_tableorder.moc"
