// Completion in the query window's SQL editor: typing "." after an alias
// and Ctrl+Space offer the names of the connection's catalog; a name that
// needs quotes is written quoted.
#include "TableFixtures.h"

#include "editor/SqlCompletionApis.h"
#include "editor/SqlEditor.h"
#include "query/SqlCompletion.h"
#include "query/SqlQueryUnit.h"

#include <QApplication>
#include <QtTest>

class CompletionTest : public QObject {
    Q_OBJECT
    TableWindowFixture fx;

    TSqlEditor* openQueryWindow()
    {
        QTest::keyClick(fx.form.get(), Qt::Key_F6);
        auto* w = qobject_cast<TSqlQueryForm*>(fx.form->ChildForms().last());
        if (!w)
            return nullptr;
        w->edSQL->setFocus();
        return w->edSQL;
    }
    static bool listActive(TSqlEditor* ed) { return ed->SendScintilla(QsciScintillaBase::SCI_AUTOCACTIVE) != 0; }
    static QString currentItem(TSqlEditor* ed)
    {
        QByteArray buffer(256, '\0');
        ed->SendScintilla(QsciScintillaBase::SCI_AUTOCGETCURRENTTEXT, 0UL, buffer.data());
        return QString::fromUtf8(buffer.constData());
    }

private slots:
    void initTestCase()
    {
        InstallPrompter(&fx.prompter);
        QApplication::setQuitOnLastWindowClosed(false);
    }
    void init()
    {
        fx.start({"CREATE TABLE \"Order Lines\" (LineNo INTEGER, \"Unit Price\" REAL)"});
    }
    void cleanup() { fx.stop(); }

    // Typing "." after the alias of a table the statement names lists that
    // table's columns; Enter writes the chosen one.
    void columnAfterAliasDot()
    {
        TSqlEditor* ed = openQueryWindow();
        QVERIFY(ed);
        ed->setText(" FROM Cust c");
        ed->SetCaretPos(0);
        QTest::keyClicks(ed, "SELECT c");
        QVERIFY(!listActive(ed));
        QTest::keyClick(ed, Qt::Key_Period);
        QVERIFY(listActive(ed));
        QCOMPARE(currentItem(ed), QString("Amount")); // first of the sorted columns
        QTest::keyClicks(ed, "ci");
        QVERIFY(listActive(ed));
        QCOMPARE(currentItem(ed), QString("City"));
        QTest::keyClick(ed, Qt::Key_Return);
        QCOMPARE(ed->text(), QString("SELECT c.City FROM Cust c"));
    }

    // Ctrl+Space offers the columns of the statement's tables, the tables
    // and the keywords; a name with a blank is written quoted.
    void ctrlSpaceAndQuotedNames()
    {
        TSqlEditor* ed = openQueryWindow();
        QVERIFY(ed);
        ed->setText("SELECT ol.Uni FROM \"Order Lines\" ol");
        ed->SetCaretPos(13);
        const CompletionList list = TSqlCompletionApis::Of(ed)->Candidates();
        QCOMPARE(list.items, QStringList{"Unit Price"});
        QTest::keyClick(ed, Qt::Key_Space, Qt::ControlModifier);
        QVERIFY(listActive(ed));
        QTest::keyClick(ed, Qt::Key_Return);
        QCOMPARE(ed->text(), QString("SELECT ol.\"Unit Price\" FROM \"Order Lines\" ol"));

        ed->setText("SELECT * FROM O");
        ed->SetCaretPos(15);
        QStringList items = TSqlCompletionApis::Of(ed)->Candidates().items;
        QVERIFY(items.contains("Ord"));
        QVERIFY(items.contains("Order Lines"));
        QVERIFY(items.contains("ORDER"));
        QVERIFY(!items.contains("OrderNo")); // no table named yet: no columns

        // Nothing fits: no list.
        ed->setText("SELECT zz");
        ed->SetCaretPos(9);
        QTest::keyClick(ed, Qt::Key_Space, Qt::ControlModifier);
        QVERIFY(!listActive(ed));
    }

    // The catalog is read once for the connection; Re-connect reads it
    // afresh.
    void refreshedOnReconnect()
    {
        TSqlEditor* ed = openQueryWindow();
        QVERIFY(ed);
        CompletionCatalog* catalog = CompletionCatalog::of(&fx.form->TargetDatabase);
        ed->setText("SELECT * FROM Sup");
        ed->SetCaretPos(17);
        QCOMPARE(TSqlCompletionApis::Of(ed)->Candidates().items, QStringList());
        fx.form->TargetDatabase.execute("CREATE TABLE Supplier (a INTEGER)");
        fx.form->TargetDatabase.commit();
        QCOMPARE(TSqlCompletionApis::Of(ed)->Candidates().items, QStringList());
        const int reads = catalog->catalogReads();
        fx.form->mnReconnect->trigger();
        QCOMPARE(TSqlCompletionApis::Of(ed)->Candidates().items, QStringList{"Supplier"});
        QCOMPARE(catalog->catalogReads(), reads + 1);
    }
};

QTEST_MAIN(CompletionTest)
#include "tst_completion.moc"
