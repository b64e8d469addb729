// The main window's status bar: alias and driver, the uncommitted mark, the
// active table-family window's record position and count, its last
// statement, and the reports of F12 and of a finished export.
#include "TableFixtures.h"

#include "app/StatusBarUnit.h"
#include "editor/SqlEditor.h"
#include "query/SqlQueryUnit.h"
#include "table/RowSource.h"
#include "session/ConnectionSetup.h"
#include "session/ZelUtil.h"

#include <QApplication>
#include <QLabel>
#include <QStatusBar>
#include <QtTest>

class StatusBarTest : public QObject {
    Q_OBJECT
    TableWindowFixture fx;

    TMainStatusBar* bar() const { return fx.form->StatusBar(); }
    // The bar reads its state when the event loop runs.
    void settle() const { QCoreApplication::processEvents(); }
    QString message() const { return fx.form->statusBar()->currentMessage(); }

private slots:
    void initTestCase()
    {
        InstallPrompter(&fx.prompter);
        QApplication::setQuitOnLastWindowClosed(false);
    }
    void init() { fx.start(); }
    void cleanup() { fx.stop(); }

    // The mark follows the same test as the quit question: on after a
    // write of any kind, off after F12 (which says "Committed") and after
    // a rollback.
    void uncommittedMark()
    {
        // The work queries F12 sends its COMMIT WORK through.
        ConnectionSetup(fx.form->TargetDatabase);
        fx.form->TargetDatabase.commit();
        settle();
        QCOMPARE(bar()->lbAlias->text(), QString("T (SQLite)"));
        QVERIFY(bar()->lbPending->isHidden());
        QCOMPARE(bar()->lbPending->text(), QString("uncommitted changes"));

        fx.form->TargetDatabase.execute("UPDATE Cust SET City = 'Ruse' WHERE Id = 2");
        settle();
        QVERIFY(fx.form->TargetDatabase.hasPendingChanges());
        QVERIFY(!bar()->lbPending->isHidden());

        QTest::keyClick(fx.form.get(), Qt::Key_F12);
        settle();
        QVERIFY(bar()->lbPending->isHidden());
        QCOMPARE(message(), QString("Committed"));
        QCOMPARE(rowsSeenElsewhere(fx.file, "Cust WHERE City = 'Ruse'"), 1);

        // A grid edit (a prepared write) sets it too; a rollback clears it.
        TDbTableForm* w = fx.open("Cust");
        QVERIFY(w);
        fx.select(w, 0, "City");
        w->DataSet->edit();
        w->DataSet->fieldByName("City")->setAsString("Lom");
        w->DataSet->post();
        settle();
        QVERIFY(!bar()->lbPending->isHidden());
        fx.form->TargetDatabase.rollback();
        settle();
        QVERIFY(bar()->lbPending->isHidden());

        fx.form->TargetDatabase.execute("DELETE FROM E");
        fx.form->TargetDatabase.close(); // a closed connection holds nothing
        settle();
        QCOMPARE(bar()->lbAlias->text(), QString("Not connected"));
        QVERIFY(bar()->lbPending->isHidden());
    }

    // A table window counts its rows when it opens; the bar shows where
    // the grid is. A query shows the rows read so far, "+" while more
    // follow. Switching windows switches what the bar shows.
    void recordPositionAndCount()
    {
        QStringList rows;
        for (int i = 1; i <= 600; ++i)
            rows << QString("INSERT INTO E VALUES (%1, 'v%1')").arg(i);
        execSqlite(fx.file, rows);

        TDbTableForm* table = fx.open("Ord");
        QVERIFY(table);
        fx.select(table, 2, "Item");
        settle();
        QCOMPARE(bar()->lbRecord->text(), QString("Record 3 of 5"));
        QVERIFY(bar()->lbLastStatement->text().startsWith("Last statement: "));
        QVERIFY(QRegularExpression("^Last statement: \\d+\\.\\d{3} s at \\d\\d:\\d\\d:\\d\\d$")
                    .match(bar()->lbLastStatement->text())
                    .hasMatch());

        QTest::keyClick(fx.form.get(), Qt::Key_F6);
        auto* query = qobject_cast<TSqlQueryForm*>(fx.form->ChildForms().last());
        QVERIFY(query);
        settle();
        QVERIFY(bar()->lbRecord->isHidden());      // nothing run yet
        QVERIFY(bar()->lbLastStatement->isHidden());
        query->edSQL->setText("SELECT * FROM E ORDER BY Id");
        DeliverCommand(query, cmExecute);
        settle();
        QCOMPARE(bar()->lbRecord->text(), QString("Record 1 of 256+"));
        QVERIFY(!bar()->lbLastStatement->isHidden());

        fx.activate(table);
        settle();
        QCOMPARE(bar()->lbRecord->text(), QString("Record 3 of 5"));
        // A closed window leaves nothing behind.
        qobject_cast<QMdiSubWindow*>(table->parentWidget())->close();
        qobject_cast<QMdiSubWindow*>(query->parentWidget())->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        settle();
        QVERIFY(bar()->lbRecord->isHidden());
    }

    // On PostgreSQL the mark asks the server; that question must not
    // disturb a query window still reading its result.
    void postgresMarkBesideOpenResult()
    {
        fx.stop();
        fx.env = std::make_unique<TestEnv>();
        QUARLO_PG_OR_SKIP(fx.env->createPostgresDatabase("quarlo_statusbar"));
        fx.env->addPostgresAlias("PG", "quarlo_statusbar");
        fx.form = StartMainWindow<TableTestForm>("PG");
        Connection& c = fx.form->TargetDatabase;
        QVERIFY(c.connected());
        c.execute("CREATE TABLE big (id INTEGER PRIMARY KEY)");
        c.execute("INSERT INTO big SELECT generate_series(1, 600)");
        c.commit();
        settle();
        QCOMPARE(bar()->lbAlias->text(), QString("PG (PostgreSQL)"));
        QVERIFY(bar()->lbPending->isHidden());

        QTest::keyClick(fx.form.get(), Qt::Key_F6);
        auto* query = qobject_cast<TSqlQueryForm*>(fx.form->ChildForms().last());
        QVERIFY(query);
        query->edSQL->setText("SELECT id FROM big ORDER BY id");
        DeliverCommand(query, cmExecute);
        settle();
        QCOMPARE(bar()->lbRecord->text(), QString("Record 1 of 256+"));
        c.execute("UPDATE big SET id = id + 1000 WHERE id = 600");
        settle();
        QVERIFY(!bar()->lbPending->isHidden());
        // The result reads on, to its end, with its own values.
        while (query->Rows()->canFetchMore())
            query->Rows()->fetchMore(256);
        QCOMPARE(query->Rows()->rowCount(), 600);
        Row last;
        QVERIFY(query->Rows()->rowAt(599, last));
        settle();
        QCOMPARE(bar()->lbRecord->text(), QString("Record 1 of 600"));
        c.rollback();
        settle();
        QVERIFY(bar()->lbPending->isHidden());
    }

    void exportReport()
    {
        TDbTableForm* w = fx.open("Ord");
        QVERIFY(w);
        FileDialogResult chosen;
        chosen.accepted = true;
        chosen.files << fx.env->root() + "orders.txt";
        fx.prompter.fileAnswers.enqueue(chosen);
        DeliverCommand(w, cmExportTextData);
        QCOMPARE(message(), QString("5 rows exported to orders.txt"));

        // Cancelled: no report.
        fx.form->statusBar()->clearMessage();
        DeliverCommand(w, cmExportSql);
        QCOMPARE(message(), QString());
        QCOMPARE(CountText(1000000), QString("1,000,000"));
    }
};

QTEST_MAIN(StatusBarTest)
#include "tst_statusbar.moc"
