// What the query window shows of a result and does with it: numbers with
// decimals formatted as the table window formats them (grid, column sum,
// exports), the column sum over a large forward-only result, Ctrl+End and
// Ctrl+Del on a result.
#include "TableFixtures.h"

#include "db/Query.h"
#include "editor/SqlEditor.h"
#include "query/FindDlg.h"
#include "query/SqlQueryUnit.h"
#include "session/SessionState.h"
#include "table/RowSource.h"

#include <QApplication>
#include <QFile>
#include <QtTest>

class QueryResultsTest : public QObject {
    Q_OBJECT
    TableWindowFixture fx;

    // Totals as an order-entry table declares them: exact decimals of both
    // spellings, one declared with more places than the grid format shows,
    // a real and an integer.
    static QStringList moneyFixture()
    {
        return {
            "CREATE TABLE Inv (Id INTEGER PRIMARY KEY, Total NUMERIC(12,2), Rate DECIMAL(9,4), "
            "Fine NUMERIC(20,8), Price REAL, Qty INTEGER)",
            "INSERT INTO Inv VALUES (1, 5000, 1.5, 1.12345678, 2.25, 3)",
            "INSERT INTO Inv VALUES (2, 12000.5, 0.125, 0.00000001, 10, 4)",
            "INSERT INTO Inv VALUES (3, NULL, NULL, NULL, NULL, NULL)",
            "INSERT INTO Inv VALUES (4, -1234.5, 2, 3, 0.5, 5)",
        };
    }

    TSqlQueryForm* openQuery()
    {
        const int before = int(fx.form->ChildForms().size());
        QTest::keyClick(fx.form.get(), Qt::Key_F6);
        if (fx.form->ChildForms().size() != before + 1)
            return nullptr;
        return qobject_cast<TSqlQueryForm*>(fx.form->ChildForms().last());
    }
    static void run(TSqlQueryForm* w, const QString& text)
    {
        w->edSQL->setText(text);
        w->edSQL->setFocus();
        QTest::keyClick(w->edSQL, Qt::Key_F9);
    }
    QString chooseFile(const QString& name)
    {
        const QString path = fx.env->root() + name;
        FileDialogResult chosen;
        chosen.accepted = true;
        chosen.files << path;
        fx.prompter.fileAnswers.enqueue(chosen);
        return path;
    }
    static QByteArray read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The column sum's box text for the selected column of a window.
    QString sumOf(TDbTableForm* w, const QString& field)
    {
        fx.select(w, 0, field);
        const int before = int(fx.prompter.boxes.size());
        QTest::keyClick(w->dbgData, Qt::Key_U, Qt::ControlModifier);
        if (fx.prompter.boxes.size() <= before)
            return QStringLiteral("<no box>");
        return fx.prompter.boxes.last().text;
    }

private slots:
    void initTestCase()
    {
        InstallPrompter(&fx.prompter);
        QApplication::setQuitOnLastWindowClosed(false);
    }
    void init() { fx.start(moneyFixture()); }
    void cleanup()
    {
        delete TEdFindDlg::Existing();
        fx.stop();
    }

    // ---------------------------------------------------- decimal numbers

    void numbersShowAsInTheTableWindow_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("sum");
        QTest::newRow("NUMERIC(12,2)") << "Total" << QStringList{"5000.00", "12000.50", "", "-1234.50"}
                                       << "15766.00";
        // A decimal shows every place it is declared with, as the server
        // writes it.
        QTest::newRow("DECIMAL(9,4)") << "Rate" << QStringList{"1.5000", "0.1250", "", "2.0000"} << "3.6250";
        QTest::newRow("NUMERIC(20,8)") << "Fine" << QStringList{"1.12345678", "0.00000001", "", "3.00000000"}
                                       << "4.12345679";
        QTest::newRow("REAL") << "Price" << QStringList{"2.25", "10.00", "", "0.50"} << "12.75";
        QTest::newRow("INTEGER") << "Qty" << QStringList{"3", "4", "", "5"} << "12";
    }
    void numbersShowAsInTheTableWindow()
    {
        QFETCH(QString, field);
        QFETCH(QStringList, shown);
        QFETCH(QString, sum);

        TDbTableForm* table = fx.open("Inv");
        QVERIFY(table);
        TSqlQueryForm* query = openQuery();
        QVERIFY(query);
        run(query, "select * from Inv order by Id");
        QVERIFY(fx.prompter.boxes.isEmpty());

        QCOMPARE(fx.columnTexts(table, field), shown);
        QCOMPARE(fx.columnTexts(query, field), shown);
        // The sum is written with the column's format, in both windows.
        const QString expected = "Sum of \"" + field + "\":   " + sum + "\r\rRecords:   4\rBlank records:   1\r";
        QCOMPARE(sumOf(table, field), expected);
        QCOMPARE(sumOf(query, field), expected);
    }

    // The exports of a result write what the grid shows.
    void queryExportsWriteTheShownNumbers()
    {
        TSqlQueryForm* w = openQuery();
        run(w, "select Id, Total, Fine from Inv where Id in (1, 2) order by Id");
        const QString sql = chooseFile("inv.sql");
        DeliverCommand(w, cmExportSql);
        const QByteArray script = read(sql);
        QVERIFY2(script.contains("values(1, 5000.00, 1.12345678);"), script.constData());
        QVERIFY2(script.contains("values(2, 12000.50, 0.00000001);"), script.constData());

        const QString text = chooseFile("inv.txt");
        DeliverCommand(w, cmExportTextData);
        const QList<QByteArray> lines = read(text).split('\n');
        QCOMPARE(lines.value(1).trimmed(), QByteArray("1\t5000.00\t1.12345678"));
        QCOMPARE(lines.value(2).trimmed(), QByteArray("2\t12000.50\t0.00000001"));
    }

    // ------------------------------------------------------- column sum

    // A sum stopped at a bad value on a forward-only result of many rows
    // does not pass the records it read off as the result's size.
    void cancelledSumOnAResultSaysWhatItRead()
    {
        fx.form->TargetDatabase.execute(
            "CREATE TABLE Big AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50000) "
            "SELECT i AS Id, CASE WHEN i = 3 THEN 'x' ELSE '1' END AS V FROM n");
        TSqlQueryForm* w = openQuery();
        run(w, "select Id, V from Big order by Id");
        fx.prompter.answers.enqueue(Mb::IdCancel); // at "x"
        const QString text = sumOf(w, "V");
        QCOMPARE(fx.prompter.captions(), (QStringList{"Error", "Message"}));
        QCOMPARE(text, QString("Sum of \"V\":   <n.a.>\r\rRecords read before the stop:   3\r"));

        // Walked to the end, the count is the result's.
        fx.prompter.clear();
        fx.prompter.answers.enqueue(Mb::IdOk);
        QCOMPARE(sumOf(w, "V"), QString("Sum of \"V\":   49 999.00\r\rRecords:   50000\r"));

        // A table knows its size: a stopped sum still reports it.
        TDbTableForm* table = fx.open("Big");
        fx.prompter.clear();
        fx.prompter.answers.enqueue(Mb::IdCancel);
        QCOMPARE(sumOf(table, "V"), QString("Sum of \"V\":   <n.a.>\r\rRecords:   50000\r"));
    }

    // ----------------------------------------------------- keys on a result

    // Ctrl+End goes to the last record of a large result at once, in the
    // same column, holding a bounded part of the rows; Ctrl+Home brings the
    // first record back into view.
    void ctrlEndGoesToTheLastRecord()
    {
        fx.form->TargetDatabase.execute(
            "CREATE TABLE Big AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200000) "
            "SELECT i AS Id, 'row ' || i AS Name, i % 7 AS Kind FROM n");
        TSqlQueryForm* w = openQuery();
        run(w, "select * from Big order by Id");
        fx.select(w, 0, "Name");
        QTest::keyClick(w->dbgData, Qt::Key_End, Qt::ControlModifier);
        QVERIFY(fx.prompter.boxes.isEmpty());
        QCOMPARE(w->dsData->rowCount(), 200000);
        QCOMPARE(w->dbgData->currentIndex().row(), 199999);
        QCOMPARE(w->dbgData->currentIndex().column(), fx.column(w, "Name"));
        QCOMPARE(w->qrData->fieldByName("Id")->asInteger(), 200000);
        QCOMPARE(fx.cell(w, 199999, "Name"), QString("row 200000"));
        auto* rows = qobject_cast<QueryRowSource*>(w->Rows());
        QVERIFY(rows);
        QVERIFY2(rows->keptRows() <= 8192, qPrintable(QString::number(rows->keptRows())));
        const QRect last = w->dbgData->visualRect(w->dbgData->currentIndex());
        QVERIFY(w->dbgData->viewport()->rect().contains(last.center()));

        QTest::keyClick(w->dbgData, Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(w->dbgData->currentIndex().row(), 0);
        QCOMPARE(w->dbgData->currentIndex().column(), fx.column(w, "Name"));
        QCOMPARE(w->qrData->fieldByName("Id")->asInteger(), 1);
        QCOMPARE(fx.cell(w, 0, "Name"), QString("row 1"));
        QVERIFY(w->dbgData->viewport()->rect().contains(w->dbgData->visualRect(w->dbgData->currentIndex()).center()));
        // The column sum still sees every record.
        fx.select(w, 0, "Kind");
        QTest::keyClick(w->dbgData, Qt::Key_U, Qt::ControlModifier);
        QVERIFY(fx.prompter.boxes.last().text.contains("Records:   200000"));
    }

    // A result cannot be written to: Ctrl+Del asks nothing and deletes
    // nothing.
    void ctrlDelOnAResultAsksNothing()
    {
        TSqlQueryForm* w = openQuery();
        run(w, "select * from Inv order by Id");
        fx.select(w, 1, "Total");
        QTest::keyClick(w->dbgData, Qt::Key_Delete, Qt::ControlModifier);
        QTest::keyClick(w->dbgData, Qt::Key_Delete, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(fx.prompter.boxes.isEmpty());
        QCOMPARE(w->dsData->rowCount(), 4);
        QCOMPARE(fx.read("SELECT COUNT(*) FROM Inv"), QStringList{"4"});
    }
};

QTEST_MAIN(QueryResultsTest)
#include "tst_queryresults.moc"
