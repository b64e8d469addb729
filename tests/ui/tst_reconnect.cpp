// Re-connecting and switching the alias while table-family windows are
// open: a typed, unposted cell is never dropped without a question, and
// after a re-connect every window shows its data again at the same record.
#include "TableFixtures.h"

#include "app/SelectDbUnit.h"
#include "db/Query.h"
#include "editor/SqlEditor.h"
#include "query/FindDlg.h"
#include "query/SqlQueryUnit.h"

#include <QApplication>
#include <QSignalSpy>
#include <QtTest>

namespace {
const char* const PendingQuestion =
    "The connection holds changes that are not committed.\r\r"
    "Yes: commit them, No: roll them back, Cancel: go back.";
}

class ReconnectTest : public QObject {
    Q_OBJECT
    TableWindowFixture fx;

    TSqlQueryForm* openQuery(const QString& sql)
    {
        QTest::keyClick(fx.form.get(), Qt::Key_F6);
        auto* w = qobject_cast<TSqlQueryForm*>(fx.form->ChildForms().last());
        if (!w)
            return nullptr;
        w->edSQL->setText(sql);
        w->edSQL->setFocus();
        QTest::keyClick(w->edSQL, Qt::Key_F9);
        return w;
    }
    // Types into a cell and leaves the editor open: nothing is posted yet.
    void typeInto(TDbTableForm* w, int row, const QString& field, const QString& text)
    {
        fx.select(w, row, field);
        QTest::keyClick(w->dbgData, text.at(0).toLatin1());
        QVERIFY(w->dbgData->Editing());
        QTest::keyClicks(QApplication::focusWidget(), text.mid(1));
    }
    int rowsElsewhere(const QString& sql)
    {
        const QString name = QUuid::createUuid().toString();
        int n = -1;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(fx.file);
            if (db.open()) {
                QSqlQuery q(db);
                if (q.exec(sql) && q.next())
                    n = q.value(0).toInt();
            }
        }
        QSqlDatabase::removeDatabase(name);
        return n;
    }

private slots:
    void initTestCase()
    {
        InstallPrompter(&fx.prompter);
        QApplication::setQuitOnLastWindowClosed(false);
    }
    void init() { fx.start(); }
    void cleanup()
    {
        delete TEdFindDlg::Existing();
        fx.stop();
    }

    // Tables (a master and its detail among them) and a query result come
    // back at the record they were on; F9 and Enter work on them again.
    void windowsReopenAtTheSameRecord()
    {
        TDbTableForm* cust = fx.open("Cust");
        TDbTableForm* ord = fx.open("Ord");
        fx.select(cust, 0, "Id");
        fx.activate(ord);
        QVERIFY(ord->RelateTo(cust->dbgData, fx.column(ord, "CustNo")));
        QCOMPARE(ord->dsData->rowCount(), 3); // orders of customer 1
        fx.select(ord, 2, "Item");
        TDbTableForm* s = fx.open("S");
        fx.select(s, 2, "V");
        s->edFilter->setEditText("Id > 1");
        QTest::keyClick(s->edFilter->lineEdit(), Qt::Key_Return);
        QCOMPARE(s->dsData->rowCount(), 2);
        fx.select(s, 1, "V");
        TSqlQueryForm* q = openQuery("select * from Ord order by OrderNo");
        fx.select(q, 3, "Item");
        QVERIFY(fx.prompter.boxes.isEmpty());

        QSignalSpy reconnected(&fx.form->TargetDatabase, &Connection::connectedChanged);
        fx.form->mnReconnect->trigger();
        QCOMPARE(reconnected.size(), 2);
        QVERIFY(fx.prompter.boxes.isEmpty());

        for (TDbTableForm* w : {static_cast<TDbTableForm*>(cust), ord, s, static_cast<TDbTableForm*>(q)})
            QVERIFY2(w->DataSet->active(), qPrintable(w->windowTitle()));
        QCOMPARE(cust->Rows()->currentRow(), 0);
        QCOMPARE(ord->RelationField, QString("CustNo"));
        QCOMPARE(fx.columnTexts(ord, "OrderNo"), (QStringList{"10", "11", "14"}));
        QCOMPARE(ord->Rows()->currentRow(), 2);
        QCOMPARE(s->edFilter->currentText(), QString("Id > 1"));
        QCOMPARE(fx.columnTexts(s, "Id"), (QStringList{"2", "3"}));
        QCOMPARE(s->Rows()->currentRow(), 1);
        QCOMPARE(fx.cell(q, 3, "Item"), QString("d"));
        QCOMPARE(q->Rows()->currentRow(), 3);
        // The formats the windows give their fields are back too.
        QCOMPARE(fx.cell(cust, 0, "Amount"), QString("10.50"));

        // The master still leads its detail.
        fx.select(cust, 1, "Name");
        QCOMPARE(fx.columnTexts(ord, "OrderNo"), QStringList{"12"});

        // F9 and Enter in the table name box read the table again.
        fx.form->TargetDatabase.execute("INSERT INTO S VALUES (4, '7')");
        fx.activate(s);
        DeliverCommand(s, cmExecute);
        QCOMPARE(fx.columnTexts(s, "Id"), (QStringList{"2", "3", "4"}));
        QVERIFY(fx.prompter.boxes.isEmpty());
    }

    // A table closed under its window (the connection went) opens again
    // with F9 and with Enter in the table name box.
    void executeOpensAClosedTableAgain()
    {
        TDbTableForm* w = fx.open("Ord");
        w->edFilter->setEditText("Qty > 2");
        QTest::keyClick(w->edFilter->lineEdit(), Qt::Key_Return);
        fx.form->TargetDatabase.close();
        QVERIFY(!w->tblData->active());
        QCOMPARE(w->dsData->rowCount(), 0);
        DeliverCommand(w, cmExecute);
        QVERIFY(w->tblData->active());
        QCOMPARE(fx.columnTexts(w, "OrderNo"), (QStringList{"12", "13", "14"}));

        fx.form->TargetDatabase.close();
        QTest::keyClick(w->cbTableName, Qt::Key_Return);
        QCOMPARE(fx.columnTexts(w, "OrderNo"), (QStringList{"12", "13", "14"}));
        QVERIFY(fx.prompter.boxes.isEmpty());
    }

    // The typed cell is posted first, so the question about uncommitted
    // work covers it: Yes commits it, No rolls it back, Cancel goes back
    // with the text still there.
    void typedEditIsSettledBeforeReconnectOrSwitch_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("carriedOut");
        for (const char* op : {"reconnect", "switch"}) {
            QTest::addRow("%s, yes commits", op) << op << int(Mb::IdYes) << "Bravo" << true;
            QTest::addRow("%s, no rolls back", op) << op << int(Mb::IdNo) << "Beta" << true;
            QTest::addRow("%s, cancel goes back", op) << op << int(Mb::IdCancel) << "Beta" << false;
        }
    }
    void typedEditIsSettledBeforeReconnectOrSwitch()
    {
        QFETCH(QString, operation);
        QFETCH(int, answer);
        QFETCH(QString, stored);
        QFETCH(bool, carriedOut);
        sqliteAlias(*fx.env, "BETA");
        TDbTableForm* w = fx.open("Cust");
        typeInto(w, 1, "Name", "Bravo");

        fx.prompter.answers << answer;
        if (operation == "reconnect") {
            fx.form->mnReconnect->trigger();
        } else {
            fx.form->SelectDbHook = [](TSelectDbForm& dlg) {
                dlg.SetAliasName("BETA");
                return true;
            };
            fx.form->mnSelectDb->trigger();
            QCOMPARE(fx.form->TargetDatabase.databaseName(), QString(carriedOut ? "BETA" : "T"));
        }
        QCOMPARE(fx.prompter.boxes.size(), 1);
        QCOMPARE(fx.prompter.boxes[0].text, QString(PendingQuestion));
        QCOMPARE(rowsElsewhere("SELECT COUNT(*) FROM Cust WHERE Name = '" + stored + "'"), 1);
        if (!carriedOut) {
            // Still there, on the same connection, ready to be committed.
            QCOMPARE(fx.form->ChildForms().size(), 1);
            QCOMPARE(fx.cell(w, 1, "Name"), QString("Bravo"));
            QVERIFY(fx.form->TargetDatabase.hasPendingChanges());
        } else if (operation == "reconnect") {
            QCOMPARE(fx.cell(w, 1, "Name"), stored);
            QCOMPARE(w->Rows()->currentRow(), 1);
        }
    }

    // A typed value the server refuses stops the re-connect: the error is
    // shown and the cell keeps what was typed.
    void refusedEditStopsTheReconnect()
    {
        TDbTableForm* w = fx.open("U");
        fx.select(w, 0, "Name");
        fx.table(w)->edit();
        fx.table(w)->fieldByName("Name")->clear();
        QSignalSpy reconnected(&fx.form->TargetDatabase, &Connection::connectedChanged);
        fx.form->mnReconnect->trigger();
        QCOMPARE(fx.prompter.captions(), QStringList{"Error"});
        QVERIFY(reconnected.isEmpty());
        QCOMPARE(fx.table(w)->state(), Dataset::Edit);
    }
};

QTEST_MAIN(ReconnectTest)
#include "tst_reconnect.moc"
