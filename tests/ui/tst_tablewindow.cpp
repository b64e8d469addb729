// The table window: opening and choosing tables, the filter box and its
// history, filter by field, sorting by title clicks, master-detail
// relations, the record keys, the column sum, the row colours and closing.
#include "TableFixtures.h"

#include "db/Query.h"
#include "lang/LangUnit.h"
#include "session/SessionState.h"
#include "text/CodePage.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QToolButton>
#include <QtTest>

// A window built on the table window over a query, as the query window is.
class QueryStandIn : public TDbTableForm {
    Q_OBJECT
public:
    // The NoTableWindow tag builds the window without a table of its own. The query, parented to
    // the window, is handed over through SetDataSet so dsData and dbgData show its rows, as they
    // do in the query window.
    explicit QueryStandIn(Connection* db) : TDbTableForm(NoTableWindow{}, nullptr)
    {
        qrData = new Query(this);
        qrData->setConnection(db);
        SetDataSet(qrData);
    }
    // Owned through its QObject parent, the window itself.
    Query* qrData;
};

// Each test starts the fixture afresh and stops it afterwards. Going by the assertions, Cust has
// three rows (Alpha, Beta, Gamma), Ord five, E none, and S and U are further tables of the same
// file.
class TableWindowTest : public QObject {
    Q_OBJECT
    TableWindowFixture fx;

private slots:
    // Boxes and dialogs go to the recording prompter; closing child windows must not quit the
    // application between tests.
    void initTestCase()
    {
        InstallPrompter(&fx.prompter);
        QApplication::setQuitOnLastWindowClosed(false);
    }
    void init() { fx.start(); }
    void cleanup() { fx.stop(); }

    // ------------------------------------------------------------ opening

    void f5AndTheToolbarOpenNewTableWindows()
    {
        // With no table name the fixture opens an empty table window, as F5 does.
        TDbTableForm* first = fx.open();
        QVERIFY(first);
        QCOMPARE(first->windowTitle(), QString("Database Table"));
        QCOMPARE(first->objectName(), QString("DbTableForm"));
        QCOMPARE(first->minimumSize(), QSize(300, 106));
        QCOMPARE(first->size(), QSize(620, 360)); // the child window opens at the window's size
        // Collects the table box entries in the order shown.
        const QStringList names = [&] {
            QStringList l;
            for (int i = 0; i < first->cbTableName->count(); ++i)
                l << first->cbTableName->itemText(i);
            return l;
        }();
        // Sorted, the user's tables first, system tables after them.
        QCOMPARE(names, (QStringList{"Cust", "E", "Ord", "S", "U", "sqlite_master"}));
        // Nothing is chosen yet; focus is in the box so the user can type a name at once.
        QCOMPARE(first->cbTableName->currentText(), QString());
        QVERIFY(first->cbTableName->hasFocus());

        // The toolbar button opens a second window every time; it does not reuse the first.
        fx.form->btOpenTable->click();
        QCOMPARE(fx.form->ChildForms().size(), 2);
        QVERIFY(qobject_cast<TDbTableForm*>(fx.form->ChildForms().last()) != first);
        // On failure the message shows the caption and text of the first recorded box.
        QVERIFY2(fx.prompter.boxes.isEmpty(), qPrintable(fx.prompter.boxes.value(0).caption + ": " + fx.prompter.boxes.value(0).text));
    }

    // On PostgreSQL the user's tables, of every schema, come before the
    // server's own two hundred, which are still listed.
    void postgresListsTheUsersTablesFirst()
    {
        // startOn fails when no PostgreSQL server is reachable; that is a skip, unless
        // QUARLO_REQUIRE_PG is set, which turns it into a failure.
        if (!fx.startOn("postgres", {"CREATE SCHEMA sales", "CREATE TABLE sales.\"Customer\" (id INTEGER PRIMARY KEY)",
                                     "CREATE TABLE zeta (id INTEGER)", "CREATE VIEW alpha AS SELECT 1 AS one"})) {
            if (qEnvironmentVariableIsEmpty("QUARLO_REQUIRE_PG"))
                QSKIP("no PostgreSQL test server (QUARLO_TEST_PG)");
            QFAIL("the window did not start on the test database");
        }
        TDbTableForm* w = fx.open();
        QVERIFY(w);
        QStringList names;
        for (int i = 0; i < w->cbTableName->count(); ++i)
            names << w->cbTableName->itemText(i);
        // The user's objects come first and sorted: the view alpha is listed too, a table outside
        // the default schema carries its schema prefix, and the quoted mixed-case name is shown
        // without quotes.
        QCOMPARE(names.mid(0, 3), (QStringList{"alpha", "sales.Customer", "zeta"}));
        QVERIFY(names.contains("pg_catalog.pg_class"));
        QVERIFY(names.contains("information_schema.tables"));
        fx.choose(w, "sales.Customer");
        QVERIFY(fx.prompter.boxes.isEmpty());
        // The listed name without quotes still opens the quoted mixed-case table, with no error
        // box.
        QVERIFY(fx.table(w)->active());
    }

    // A PostgreSQL table shows a row far down (read in the server's binary
    // form) as it shows the same values near the top (read as text), and
    // an edit of such a row is posted to that row.
    void postgresRowsFarDownShowLikeTheFirst()
    {
        // Five rows of awkward values: precision beyond a double, rounding noise, float extremes,
        // a BC date, infinities, NaN, NULLs, Cyrillic, an embedded quote and an empty text.
        const QString values[] = {
            "12345678901234567890.1234567890, 0.1, 0.1, '2024-02-29', '2024-03-31 23:59:58.5', 'Пловдив'",
            "-0.0000000001, 0.30000000000000004, 3.4e38, '0044-03-15 BC', '2024-03-31 23:59:58.123456', ''",
            "0, -1.5e300, -0.5, 'infinity', '1999-12-31 00:00:00', 'a''b'",
            "NULL, 'NaN', NULL, NULL, NULL, NULL",
            "1.5, 123456.789, 1e-7, '0001-01-01', '-infinity', 'ред'",
        };
        // 2900 filler rows with ids 100 to 2999 and only an id, plus each value row twice: ids 0
        // to 4 at the top and ids 3000 to 3004 at the bottom.
        QStringList statements{"CREATE TABLE far (id INTEGER PRIMARY KEY, amount NUMERIC(30,10), ratio DOUBLE PRECISION, "
                               "small REAL, day DATE, stamp TIMESTAMP, name VARCHAR(20))",
                               "INSERT INTO far (id) SELECT i FROM generate_series(100, 2999) i"};
        for (int i = 0; i < 5; ++i) {
            statements << QString("INSERT INTO far VALUES (%1, %2)").arg(i).arg(values[i]);
            statements << QString("INSERT INTO far VALUES (%1, %2)").arg(3000 + i).arg(values[i]);
        }
        if (!fx.startOn("postgres", statements)) {
            if (qEnvironmentVariableIsEmpty("QUARLO_REQUIRE_PG"))
                QSKIP("no PostgreSQL test server (QUARLO_TEST_PG)");
            QFAIL("the window did not start on the test database");
        }
        TDbTableForm* w = fx.open("far");
        QVERIFY(w);
        fx.select(w, 0, "name");
        QTest::keyClick(w->dbgData, Qt::Key_End, Qt::ControlModifier);
        const int last = w->dbgData->currentIndex().row();
        // 2900 filler rows plus 10 value rows make 2910, so the last zero-based row is 2909.
        QCOMPARE(last, 2909);
        for (int i = 0; i < 5; ++i)
            for (const char* field : {"amount", "ratio", "small", "day", "stamp", "name"})
                QCOMPARE(fx.cell(w, last - 4 + i, field) + " / " + field, fx.cell(w, i, field) + " / " + field);

        fx.select(w, last, "name");
        // A typed letter opens the cell editor holding that letter; moving to the row above then
        // posts it.
        QTest::keyClick(w->dbgData, 'Z');
        QVERIFY(w->dbgData->Editing());
        fx.select(w, last - 1, "name");
        QVERIFY2(fx.prompter.boxes.isEmpty(), qPrintable(fx.prompter.boxes.value(0).text));
        // The edit landed on id 3004, the bottom copy, and its twin at the top, id 4, keeps its
        // Cyrillic value.
        QCOMPARE(fx.read("SELECT name FROM far WHERE id = 3004"), QStringList{"Z"});
        QCOMPARE(fx.read("SELECT name FROM far WHERE id = 4"), QStringList{"ред"});
    }

    // The window is translated at its creation from its language section.
    void theWindowTakesItsTextsFromTheLanguageFile()
    {
        // The language file is written in code page 1251 into the test home: the section is named
        // after the form, the form's own key gives its caption, a widget's name gives its text,
        // and ".Hint" gives a tooltip, whose "~~" prefix does not appear in the tooltip.
        QFile lng(fx.env->home() + "English.lng");
        QVERIFY(lng.open(QIODevice::WriteOnly));
        lng.write(CodePage::toCp1251("[DbTableForm]\r\nDbTableForm=Таблица\r\nlbFilter=Ф&илтър\r\n"
                                     "btFilterByField.Hint=~~По полето\r\n"));
        lng.close();
        StartLanguage("English", false);
        TDbTableForm* w = fx.open();
        QCOMPARE(w->windowTitle(), QString("Таблица"));
        QCOMPARE(w->lbFilter->text(), QString("Ф&илтър"));
        QCOMPARE(w->btFilterByField->toolTip(), QString("По полето"));
        // Filter by field stays disabled until a table is open.
        QVERIFY(!w->btFilterByField->isEnabled());
        fx.choose(w, "Cust");
        // Once a table is open, the caption is the alias, "Table: " and the table name, and the
        // translated caption is no longer shown.
        QCOMPARE(w->windowTitle(), QString("T Table: Cust"));
    }

    void enterOpensTheChosenTable()
    {
        TDbTableForm* w = fx.open("Cust");
        QVERIFY(w->Executed);
        QCOMPARE(w->windowTitle(), QString("T Table: Cust"));
        QVERIFY(w->dbgData->hasFocus());
        QCOMPARE(w->dsData->rowCount(), 3);
        QCOMPARE(fx.columnTexts(w, "Name"), (QStringList{"Alpha", "Beta", "Gamma"}));
        // Floating-point fields show at least two decimals; columns are
        // narrowed to 240 pixels and their display width follows.
        QCOMPARE(fx.cell(w, 0, "Amount"), QString("10.50"));
        QCOMPARE(fx.cell(w, 2, "Amount"), QString("2.00"));
        for (int c = 0; c < w->dsData->columnCount(); ++c) {
            QVERIFY(w->dbgData->columnWidth(c) <= 240);
            // The display width is the pixel width in characters of 8 pixels, rounded up: a
            // 240-pixel column gives (240 + 7) / 8 = 30, as the Note check below expects.
            QCOMPARE(w->dsData->FieldAt(c)->displayWidth(), (w->dbgData->columnWidth(c) + 7) / 8);
        }
        w->dbgData->setColumnWidth(fx.column(w, "Note"), 400);
        // Running the post-open setup again narrows the widened Note column back to the 240-pixel
        // limit.
        w->AfterExecute();
        QCOMPARE(w->dbgData->columnWidth(fx.column(w, "Note")), 240);
        QCOMPARE(w->dsData->FieldAt(fx.column(w, "Note"))->displayWidth(), 30);
        QVERIFY(fx.prompter.boxes.isEmpty());

        // A letter typed in the box opens its list at the matching name.
        w->cbTableName->setFocus();
        // A typed letter opens the list on the first matching name, and it is shown as the current
        // text.
        QTest::keyClick(w->cbTableName, 'O');
        QVERIFY(w->cbTableName->view()->isVisible());
        QCOMPARE(w->cbTableName->currentText(), QString("Ord"));
        w->cbTableName->hidePopup();
        w->cbTableName->setCurrentIndex(w->cbTableName->findText("Cust"));

        // Changing the box clears Executed; leaving it opens the table.
        w->cbTableName->setCurrentIndex(w->cbTableName->findText("Ord"));
        // Choosing another name only marks the window as not executed; the table opens once focus
        // leaves the box.
        QVERIFY(!w->Executed);
        w->cbTableName->setFocus();
        w->dbgData->setFocus();
        QVERIFY(w->Executed);
        QCOMPARE(w->windowTitle(), QString("T Table: Ord"));
    }

    void aTableThatCannotOpenShowsBdeException()
    {
        TDbTableForm* w = fx.open("Cust");
        // The table is dropped through a separate connection, so the box still lists Ord while
        // opening it fails.
        execSqlite(fx.file, {"DROP TABLE Ord"});
        w->cbTableName->setCurrentIndex(w->cbTableName->findText("Ord"));
        QTest::keyClick(w->cbTableName, Qt::Key_Return);
        QCOMPARE(fx.prompter.captions(), QStringList{"BDE Exception"});
        QCOMPARE(fx.prompter.boxes[0].flags, 48);
        // A table that failed to open leaves Executed off.
        QVERIFY(!w->Executed);
    }

    // Choosing the same table only refreshes it; another table starts clean.
    void choosingATableAgainOrAnother_data()
    {
        QTest::addColumn<QString>("next");
        QTest::addColumn<bool>("kept");
        QTest::newRow("same table") << "Ord" << true;
        QTest::newRow("another table") << "Cust" << false;
    }
    void choosingATableAgainOrAnother()
    {
        QFETCH(QString, next);
        QFETCH(bool, kept);
        TDbTableForm* master = fx.open("Cust");
        TDbTableForm* w = fx.open("Ord");
        // RelateTo makes Ord a detail of Cust's grid through its CustNo column; the call returns
        // whether the link was made.
        QVERIFY(w->RelateTo(master->dbgData, fx.column(w, "CustNo")));
        fx.select(w, 0, "Item");
        // With a relation in place, Ctrl+click sorting keeps the link field in front, so Item
        // sorts as CustNo;Item.
        w->SortByTitle(fx.column(w, "Item"), Qt::ControlModifier);
        w->edFilter->setEditText("Qty > 1");
        w->ApplyFilter();
        QCOMPARE(fx.table(w)->indexFieldNames(), QString("CustNo;Item"));
        QCOMPARE(fx.columnTexts(w, "Item"), (QStringList{"a", "c"}));

        // Choosing Ord again keeps the filter, relation and sort, while Cust resets all three and
        // opens with its own three rows.
        fx.choose(w, next);
        QVERIFY(w->Executed);
        if (kept) {
            QCOMPARE(w->edFilter->currentText(), QString("Qty > 1"));
            QCOMPARE(fx.table(w)->filter(), QString("Qty > 1"));
            QCOMPARE(w->RelationField, QString("CustNo"));
            QCOMPARE(w->Sorter()->List(), QString("CustNo,Item"));
            QCOMPARE(fx.table(w)->indexFieldNames(), QString("CustNo;Item"));
            QCOMPARE(fx.columnTexts(w, "Item"), (QStringList{"a", "c"}));
        } else {
            QCOMPARE(w->edFilter->currentText(), QString());
            QCOMPARE(fx.table(w)->filter(), QString());
            QCOMPARE(w->RelationField, QString());
            QCOMPARE(w->Sorter()->List(), QString());
            QCOMPARE(fx.table(w)->indexFieldNames(), QString());
            // No master source means the relation link itself was removed, not only the field
            // name.
            QVERIFY(!fx.table(w)->masterSource());
            QCOMPARE(w->windowTitle(), QString("T Table: Cust"));
            QCOMPARE(w->dsData->rowCount(), 3);
        }
    }

    // ---------------------------------------------------------- filtering

    void applyFilterKeepsOneHistoryEntryPerText()
    {
        TDbTableForm* w = fx.open("Cust");
        w->edFilter->setFocus();
        w->edFilter->setEditText("Id=1");
        // Enter in the filter's line edit applies the filter.
        QTest::keyClick(w->edFilter->lineEdit(), Qt::Key_Return);
        QCOMPARE(w->dsData->rowCount(), 1);
        QVERIFY(fx.table(w)->filtered());
        w->edFilter->setEditText("City='Sofia'");
        fx.form->mnApplyFilter->trigger(); // Ctrl+F3
        QCOMPARE(w->dsData->rowCount(), 2);
        // "id=1" differs from "Id=1" only in case, so the history holds it once: the older
        // spelling goes and the newest text sits on top, giving {"id=1", "City='Sofia'"}.
        w->edFilter->setEditText("id=1");
        w->ApplyFilter();
        QCOMPARE(w->dsData->rowCount(), 1);
        // After applying, the whole filter text is selected.
        QCOMPARE(w->edFilter->lineEdit()->selectedText(), QString("id=1"));
        QStringList items;
        for (int i = 0; i < w->edFilter->count(); ++i)
            items << w->edFilter->itemText(i);
        QCOMPARE(items, (QStringList{"id=1", "City='Sofia'"}));

        // An empty box switches filtering off and enters no history.
        w->edFilter->setEditText(QString());
        w->ApplyFilter();
        QVERIFY(!fx.table(w)->filtered());
        QCOMPARE(w->dsData->rowCount(), 3);
        QCOMPARE(w->edFilter->count(), 2);

        // Shift+F3 clears and applies.
        w->edFilter->setEditText("Id=2");
        w->ApplyFilter();
        // Shift+F3 in the grid empties the box and applies the empty filter, which turns filtering
        // off.
        QTest::keyClick(w->dbgData, Qt::Key_F3, Qt::ShiftModifier);
        QCOMPARE(w->edFilter->currentText(), QString());
        QVERIFY(!fx.table(w)->filtered());
        QCOMPARE(w->dsData->rowCount(), 3);
        QVERIFY(fx.prompter.boxes.isEmpty());
    }

    // A filter starts at its first record, wherever the cursor was.
    void aFilterStartsAtItsFirstRecord_data()
    {
        QTest::addColumn<int>("fromRow");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<int>("rows");
        QTest::newRow("cursor row filtered away") << 2 << "Id < 3" << 2;
        QTest::newRow("one row left") << 2 << "Id = 1" << 1;
        QTest::newRow("cursor row kept") << 1 << "Id > 1" << 2;
        // Cust ids are 1 to 3; "Id > 9" keeps nothing, so the record number and grid row are both
        // -1.
        QTest::newRow("no row left") << 2 << "Id > 9" << 0;
    }
    void aFilterStartsAtItsFirstRecord()
    {
        QFETCH(int, fromRow);
        QFETCH(QString, filter);
        QFETCH(int, rows);
        TDbTableForm* w = fx.open("Cust");
        fx.select(w, fromRow, "Name");
        w->edFilter->setEditText(filter);
        w->ApplyFilter();
        // Lets queued updates reach the grid before its current row is read.
        QCoreApplication::processEvents();
        QCOMPARE(w->dsData->rowCount(), rows);
        QCOMPARE(fx.table(w)->recNo(), rows ? 0 : -1);
        QCOMPARE(w->dbgData->currentIndex().row(), rows ? 0 : -1);
        QVERIFY(fx.prompter.boxes.isEmpty());
    }

    // The history is shared: a window leaving it behind and another
    // window taking it up on activation; closing stores it as well.
    void filterHistoryTravelsBetweenWindows()
    {
        TDbTableForm* first = fx.open("Cust");
        first->edFilter->setEditText("Id=3");
        first->ApplyFilter();
        // Set to a value that opening the second window must reset to -1.
        State().QueryHistoryIndex = 4;
        TDbTableForm* second = fx.open("Cust");
        // Opening the second window stores the first window's history in the shared state, and the
        // new window fills its box from it.
        QCOMPARE(State().FilterHistory, QStringList{"Id=3"});
        QCOMPARE(second->edFilter->count(), 1);
        QCOMPARE(second->edFilter->itemText(0), QString("Id=3"));
        QCOMPARE(State().QueryHistoryIndex, -1);
        second->edFilter->setEditText("Id=2");
        second->ApplyFilter();
        // Closing stores the window's history, newest first, ahead of the entry taken from the
        // first window.
        qobject_cast<QMdiSubWindow*>(second->parentWidget())->close();
        QCOMPARE(State().FilterHistory, (QStringList{"Id=2", "Id=3"}));
    }

    void aRefusedFilterShowsBdeExceptionAndKeepsTheRows()
    {
        TDbTableForm* w = fx.open("Cust");
        w->edFilter->setEditText("City='Sofia'");
        w->ApplyFilter();
        w->edFilter->setEditText("Nope=1");
        w->ApplyFilter();
        // The refused filter keeps the rows of the last accepted one (City='Sofia': Alpha and
        // Gamma) and leaves its text in the box to be corrected.
        QCOMPARE(fx.prompter.captions(), QStringList{"BDE Exception"});
        QCOMPARE(fx.prompter.boxes[0].flags, 48);
        QVERIFY(fx.prompter.boxes[0].text.contains("Nope"));
        QCOMPARE(fx.columnTexts(w, "Name"), (QStringList{"Alpha", "Gamma"}));
        QCOMPARE(w->edFilter->count(), 1); // a refused text enters no history
        QCOMPARE(w->edFilter->currentText(), QString("Nope=1"));
    }

    void filterByFieldAppendsOnceWithAnd()
    {
        TDbTableForm* w = fx.open("Cust");
        fx.select(w, 0, "Name");
        fx.form->mnFilterByField->trigger(); // Alt+F3
        // The condition is made of the field name and its quoted value, and the cursor goes to its
        // end: "Name='Alpha'" is 12 characters.
        QCOMPARE(w->edFilter->currentText(), QString("Name='Alpha'"));
        QVERIFY(w->edFilter->lineEdit()->hasFocus());
        QCOMPARE(w->edFilter->lineEdit()->cursorPosition(), 12);
        QVERIFY(!fx.table(w)->filtered()); // not applied yet

        fx.select(w, 0, "Name");
        w->btFilterByField->click();
        // The same condition is not appended a second time.
        QCOMPARE(w->edFilter->currentText(), QString("Name='Alpha'"));
        fx.select(w, 0, "Id");
        w->FilterByField(Qt::NoModifier);
        QCOMPARE(w->edFilter->currentText(), QString("Name='Alpha' AND Id=1"));
        fx.select(w, 1, "Amount");
        w->FilterByField(Qt::NoModifier);
        // A NULL cell (Beta's Amount) gives IS NULL, joined with AND; applied, no row matches all
        // three conditions, so no row is left.
        QCOMPARE(w->edFilter->currentText(), QString("Name='Alpha' AND Id=1 AND Amount IS NULL"));
        QTest::keyClick(w->edFilter->lineEdit(), Qt::Key_Return);
        QCOMPARE(w->dsData->rowCount(), 0);

        // With Shift the filter is cleared instead; with Alt as well, the
        // relation is broken.
        w->FilterByField(Qt::ShiftModifier);
        QCOMPARE(w->edFilter->currentText(), QString());
        QCOMPARE(w->dsData->rowCount(), 3);
        TDbTableForm* detail = fx.open("Ord");
        QVERIFY(detail->RelateTo(w->dbgData, fx.column(detail, "CustNo")));
        // Shift alone only clears the filter and keeps the relation; Shift with Alt also breaks
        // it, showing all five orders again.
        detail->FilterByField(Qt::ShiftModifier);
        QCOMPARE(detail->RelationField, QString("CustNo"));
        detail->FilterByField(Qt::ShiftModifier | Qt::AltModifier);
        QCOMPARE(detail->RelationField, QString());
        QCOMPARE(detail->dsData->rowCount(), 5);
    }

    // ------------------------------------------------------------ sorting

    void titleClicksSortTheTable()
    {
        TDbTableForm* w = fx.open("Ord");
        QHeaderView* titles = w->dbgData->horizontalHeader();
        // Clicks 4 pixels inside the left edge of the field's header section, at half the header's
        // height.
        auto click = [&](const QString& field, Qt::KeyboardModifiers mods) {
            const int c = fx.column(w, field);
            QTest::mouseClick(titles->viewport(), Qt::LeftButton, mods,
                              QPoint(titles->sectionViewportPosition(c) + 4, titles->height() / 2));
        };
        fx.select(w, 2, "Qty");
        // A click without modifiers neither sorts nor moves the current cell.
        click("Item", Qt::NoModifier); // no sort, and the cursor stays
        QCOMPARE(fx.table(w)->indexFieldNames(), QString());
        QCOMPARE(w->dbgData->currentIndex(), w->dsData->index(2, fx.column(w, "Qty")));
        // Ctrl+Alt appends a field to the sort; appending Item again below moves it to the end, so
        // Item;Qty becomes Qty;Item.
        click("Item", Qt::ControlModifier | Qt::AltModifier);
        click("Qty", Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(fx.table(w)->indexFieldNames(), QString("Item;Qty"));
        QCOMPARE(fx.columnTexts(w, "OrderNo"), (QStringList{"11", "10", "12", "14", "13"}));
        click("Item", Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(fx.table(w)->indexFieldNames(), QString("Qty;Item"));
        // Ctrl alone replaces the whole sort with the clicked field.
        click("CustNo", Qt::ControlModifier);
        QCOMPARE(fx.table(w)->indexFieldNames(), QString("CustNo"));
        QVERIFY(fx.prompter.boxes.isEmpty());
    }

    void onlyTablesCanBeSorted()
    {
        // A window built over a query, on the stack and outside the MDI area; sorting by title is
        // refused for it.
        QueryStandIn q(&fx.form->TargetDatabase);
        q.qrData->setSql("SELECT * FROM Ord");
        q.qrData->open();
        q.SortByTitle(0, Qt::ControlModifier);
        QCOMPARE(fx.prompter.captions(), QStringList{"Error"});
        QCOMPARE(fx.prompter.boxes[0].text, QString("Only tables can be sorted this way!"));
        QCOMPARE(fx.prompter.boxes[0].flags, 16);
    }

    // -------------------------------------------------------- relations

    // The detail follows its master's cursor and keeps its link field in
    // front of the sort.
    void detailFollowsItsMaster()
    {
        TDbTableForm* master = fx.open("Cust");
        TDbTableForm* detail = fx.open("Ord");
        fx.select(master, 0, "Id");

        // Dropped on the detail's CustNo column.
        auto* data = new TGridDragData(master->dbgData);
        const QPoint at(detail->dbgData->columnViewportPosition(fx.column(detail, "CustNo")) + 3, 3);
        QDragEnterEvent enter(at, Qt::LinkAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(detail->dbgData->viewport(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(at), Qt::LinkAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(detail->dbgData->viewport(), &drop);
        QVERIFY(drop.isAccepted());
        // Neither event takes ownership of the mime data, so it is deleted here after both were
        // sent.
        delete data;

        QCOMPARE(detail->RelationField, QString("CustNo"));
        // The master side of the link is Cust's Id; Cust Id 1 (the current row) has orders 10, 11
        // and 14.
        QCOMPARE(fx.table(detail)->masterFields(), QString("Id"));
        QCOMPARE(fx.columnTexts(detail, "OrderNo"), (QStringList{"10", "11", "14"}));

        fx.select(master, 1, "Name"); // Beta
        QCOMPARE(fx.columnTexts(detail, "OrderNo"), QStringList{"12"});
        fx.select(master, 0, "Name");
        fx.select(detail, 0, "Item");
        detail->SortByTitle(fx.column(detail, "Item"), Qt::ControlModifier);
        // The link field stays first in the sort; sorting by CustNo itself gives just CustNo, not
        // CustNo twice.
        QCOMPARE(fx.table(detail)->indexFieldNames(), QString("CustNo;Item"));
        QCOMPARE(fx.columnTexts(detail, "Item"), (QStringList{"a", "b", "c"}));
        detail->SortByTitle(fx.column(detail, "CustNo"), Qt::ControlModifier);
        QCOMPARE(fx.table(detail)->indexFieldNames(), QString("CustNo"));
        fx.select(master, 2, "Name"); // Gamma
        QCOMPARE(fx.columnTexts(detail, "OrderNo"), QStringList{"13"});

        // Shift+Alt+F3 breaks the relation: every row, no sort.
        fx.activate(detail);
        detail->dbgData->setFocus();
        QTest::keyClick(detail->dbgData, Qt::Key_F3, Qt::ShiftModifier | Qt::AltModifier);
        QCOMPARE(detail->RelationField, QString());
        QVERIFY(!fx.table(detail)->masterSource());
        QCOMPARE(fx.table(detail)->indexFieldNames(), QString());
        QCOMPARE(detail->dsData->rowCount(), 5);
        QVERIFY(fx.prompter.boxes.isEmpty());
    }

    // Alt+double-click starts the relation gesture, not the memo editor.
    void altDoubleClickIsNoDoubleClick()
    {
        TDbTableForm* w = fx.open("Cust");
        fx.select(w, 0, "Name");
        // Counts dblClick signals from the grid; an Alt double-click must send none.
        QSignalSpy dblClicks(w->dbgData, &TDbGrid::dblClick);
        const QPoint at = w->dbgData->visualRect(w->dbgData->currentIndex()).center();
        QTest::mouseDClick(w->dbgData->viewport(), Qt::LeftButton, Qt::AltModifier, at);
        QCOMPARE(dblClicks.size(), 0);
        QVERIFY(!w->dbgData->Editing());
    }

    void dropsThatMakeNoRelationAreRefused()
    {
        TDbTableForm* master = fx.open("Cust");
        TDbTableForm* detail = fx.open("Ord");
        // A grid cannot be a master of its own window.
        QVERIFY(!detail->AcceptsMaster(detail->dbgData)); // its own grid
        QVERIFY(detail->RelateTo(master->dbgData, fx.column(detail, "CustNo")));
        // The master cannot become its own detail's detail.
        QVERIFY(!master->AcceptsMaster(detail->dbgData));
        // RelateTo refuses the reversed link as well, returning false.
        QVERIFY(!master->RelateTo(detail->dbgData, 0));
        // A window without a table, and a query window, take no master.
        TDbTableForm* empty = fx.open();
        QVERIFY(!empty->AcceptsMaster(master->dbgData));
        QueryStandIn q(&fx.form->TargetDatabase);
        q.qrData->setSql("SELECT * FROM Ord");
        q.qrData->open();
        QVERIFY(!q.AcceptsMaster(master->dbgData));
        // A query window can be a master.
        TDbTableForm* other = fx.open("Cust");
        // A query's grid is accepted as a master.
        QVERIFY(other->AcceptsMaster(q.dbgData));
        // No column under the drop point.
        QVERIFY(!other->RelateTo(master->dbgData, -1));
    }

    void aQueryWindowCanBeTheMaster()
    {
        QueryStandIn q(&fx.form->TargetDatabase);
        // Descending order puts Id 3 in row 0 and Id 1 in row 2.
        q.qrData->setSql("SELECT Id, Name FROM Cust ORDER BY Id DESC");
        q.qrData->open();
        q.dbgData->setCurrentIndex(q.dsData->index(0, 0)); // Id 3
        TDbTableForm* detail = fx.open("Ord");
        QVERIFY(detail->RelateTo(q.dbgData, fx.column(detail, "CustNo")));
        QCOMPARE(fx.columnTexts(detail, "OrderNo"), QStringList{"13"});
        q.dbgData->setCurrentIndex(q.dsData->index(2, 0)); // Id 1
        QCOMPARE(fx.columnTexts(detail, "OrderNo"), (QStringList{"10", "11", "14"}));
    }

    // -------------------------------------------------------- record keys

    void repeatValueOnTheLastRecordChangesNothing()
    {
        TDbTableForm* w = fx.open("Cust");
        // On the last row Ctrl+B still asks, but there is nothing below to change, so the cities
        // stay as they are and the cursor stays on row 2.
        fx.select(w, 2, "City");
        fx.prompter.answers << Mb::IdOk;
        QTest::keyClick(w->dbgData, Qt::Key_B, Qt::ControlModifier);
        QCOMPARE(fx.prompter.boxes.size(), 1);
        QCOMPARE(fx.prompter.boxes[0].text, QString("Repeat the value   \"Sofia\"   till end of table?"));
        QCOMPARE(fx.prompter.boxes[0].flags, 305);
        QCOMPARE(fx.read("SELECT City FROM Cust ORDER BY Id"), (QStringList{"Sofia", "Varna", "Sofia"}));
        QCOMPARE(w->dbgData->currentIndex().row(), 2);

        // From the first record: the records after it change, it does not.
        fx.select(w, 0, "Name");
        fx.prompter.answers << Mb::IdOk;
        QTest::keyClick(w->dbgData, Qt::Key_B, Qt::ControlModifier);
        // Rows 1 and 2 take row 0's Name; the cursor goes back to row 0 and the grid shows the new
        // values.
        QCOMPARE(fx.read("SELECT Name FROM Cust ORDER BY Id"), (QStringList{"Alpha", "Alpha", "Alpha"}));
        QCOMPARE(w->dbgData->currentIndex().row(), 0);
        QCOMPARE(fx.columnTexts(w, "Name"), (QStringList{"Alpha", "Alpha", "Alpha"}));
    }

    void repeatKeysOnAnEmptyTableDoNothing()
    {
        // E is empty, so Ctrl+B and Ctrl+N neither ask nor leave browse state.
        TDbTableForm* w = fx.open("E");
        w->dbgData->setFocus();
        QTest::keyClick(w->dbgData, Qt::Key_B, Qt::ControlModifier);
        QTest::keyClick(w->dbgData, Qt::Key_N, Qt::ControlModifier);
        QVERIFY(fx.prompter.boxes.isEmpty());
        QCOMPARE(fx.table(w)->state(), Dataset::Browse);
        QCOMPARE(w->dsData->rowCount(), 0);
    }

    void repeatRecordOnTheLastRecordAppendsTheCopy()
    {
        TDbTableForm* w = fx.open("Ord");
        fx.select(w, 4, "Item");
        // Ctrl+N on the last record appends a copy in insert state: six rows, the cursor on row 5,
        // and its row header marked "*".
        QTest::keyClick(w->dbgData, Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(fx.table(w)->state(), Dataset::Insert);
        QCOMPARE(w->dsData->rowCount(), 6);
        QCOMPARE(w->dbgData->currentIndex().row(), 5);
        QCOMPARE(fx.cell(w, 5, "Item"), QString("c"));
        QCOMPARE(fx.cell(w, 5, "Qty"), QString("5"));
        QCOMPARE(w->dsData->headerData(5, Qt::Vertical, Qt::DisplayRole).toString(), QString("*"));
        // The user changes the key and the copy is posted on leaving it.
        fx.table(w)->fieldByName("OrderNo")->setAsString("15");
        fx.select(w, 0, "Item");
        // The copy is posted on leaving the row; Item || Qty reads back as "c5".
        QCOMPARE(fx.read("SELECT Item || Qty FROM Ord WHERE OrderNo = 15"), QStringList{"c5"});

        // In the middle, the copy shows right after the copied record.
        fx.select(w, 1, "Item");
        QTest::keyClick(w->dbgData, Qt::Key_N, Qt::ControlModifier);
        // In the middle the copy goes in right after row 1, so the row that was 2 (OrderNo 12)
        // moves to row 3.
        QCOMPARE(w->dbgData->currentIndex().row(), 2);
        QCOMPARE(fx.cell(w, 2, "Item"), QString("a"));
        QCOMPARE(fx.cell(w, 3, "OrderNo"), QString("12"));
        // Escape cancels the unposted copy; six rows remain because the first copy was posted.
        QTest::keyClick(w->dbgData, Qt::Key_Escape);
        QCOMPARE(w->dsData->rowCount(), 6);
    }

    void deleteAllAnsweredCancelDeletesNothing()
    {
        TDbTableForm* w = fx.open("Ord");
        fx.select(w, 1, "Item");
        fx.prompter.answers << Mb::IdCancel;
        // Ctrl+Shift+Del asks about all records; Cancel deletes nothing.
        QTest::keyClick(w->dbgData, Qt::Key_Delete, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(fx.prompter.boxes.size(), 1);
        QCOMPARE(fx.prompter.boxes[0].text, QString("               Delete ALL RECORDS?               "));
        QCOMPARE(fx.prompter.boxes[0].caption, QString("Confirm"));
        QCOMPARE(fx.prompter.boxes[0].flags, 305);
        QCOMPARE(fx.read("SELECT COUNT(*) FROM Ord"), QStringList{"5"});

        fx.prompter.answers << Mb::IdOk;
        QTest::keyClick(w->dbgData, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(fx.prompter.boxes[1].text, QString("           Delete record?           "));
        QCOMPARE(fx.prompter.boxes[1].flags, 33);
        // Ctrl+Del removed only the current record, row 1 with OrderNo 11.
        QCOMPARE(fx.read("SELECT OrderNo FROM Ord"), (QStringList{"10", "12", "13", "14"}));

        fx.prompter.answers << Mb::IdOk;
        QTest::keyClick(w->dbgData, Qt::Key_Delete, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(fx.read("SELECT COUNT(*) FROM Ord"), QStringList{"0"});
        QCOMPARE(w->dsData->rowCount(), 0);
    }

    void deleteKeysOnAReadOnlyGridOrADerivedWindow()
    {
        TDbTableForm* w = fx.open("Ord");
        // On a read-only grid, delete, repeat value and repeat record neither ask nor write.
        w->dbgData->SetReadOnly(true);
        fx.select(w, 0, "Item");
        QTest::keyClick(w->dbgData, Qt::Key_Delete, Qt::ControlModifier);
        QTest::keyClick(w->dbgData, Qt::Key_B, Qt::ControlModifier);
        QTest::keyClick(w->dbgData, Qt::Key_N, Qt::ControlModifier);
        QVERIFY(fx.prompter.boxes.isEmpty());
        QCOMPARE(fx.read("SELECT COUNT(*) FROM Ord"), QStringList{"5"});

        // A derived window leaves Ctrl+Del to the grid, which asks nothing
        // over rows that cannot be deleted (a query's).
        QueryStandIn q(&fx.form->TargetDatabase);
        q.qrData->setSql("SELECT * FROM Ord");
        q.qrData->open();
        q.dbgData->setCurrentIndex(q.dsData->index(0, 0));
        QTest::keyClick(q.dbgData, Qt::Key_Delete, Qt::ControlModifier);
        QVERIFY(fx.prompter.boxes.isEmpty());
        QCOMPARE(fx.read("SELECT COUNT(*) FROM Ord"), QStringList{"5"});
    }

    void ctrlCCopiesTheSelectedField()
    {
        TDbTableForm* w = fx.open("Cust");
        fx.select(w, 0, "Amount");
        QApplication::clipboard()->clear();
        QTest::keyClick(w->dbgData, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QString("10.5")); // the field's text, not its display
    }

    // ----------------------------------------------------------- column sum

    void columnSumOfATextColumn_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("sum");
        QTest::newRow("OK") << int(Mb::IdOk) << "1.50";
        QTest::newRow("Cancel") << int(Mb::IdCancel) << "<n.a.>";
    }
    void columnSumOfATextColumn()
    {
        QFETCH(int, answer);
        QFETCH(QString, sum);
        // S has a text column V: summing it first raises an Error box whose answer decides whether
        // a sum is given; Cancel leaves "<n.a.>". Three records, one blank, and the cursor is back
        // on row 1.
        TDbTableForm* w = fx.open("S");
        fx.select(w, 1, "V");
        fx.prompter.answers << answer;
        QTest::keyClick(w->dbgData, Qt::Key_U, Qt::ControlModifier);
        QCOMPARE(fx.prompter.captions(), (QStringList{"Error", "Message"}));
        QCOMPARE(fx.prompter.boxes[1].text, "Sum of \"V\":   " + sum + "\r\rRecords:   3\rBlank records:   1\r");
        QCOMPARE(fx.prompter.boxes[1].flags, 64);
        QCOMPARE(w->dbgData->currentIndex().row(), 1);
    }

    void commandsWithoutAnOpenTableDoNothing()
    {
        TDbTableForm* w = fx.open();
        // Each of these commands is reported as handled and shows nothing while no table is open;
        // the two execute commands are not handled by the table window at all.
        for (int code : {cmColumnSum, cmFilterByField, cmApplyFilter, cmClearFilter, cmBreakLink, cmExportText,
                         cmExportTextData, cmExportSql})
            QVERIFY(DeliverCommand(w, code));
        QVERIFY(fx.prompter.boxes.isEmpty());
        QVERIFY(!DeliverCommand(w, cmExecuteOne));
        QVERIFY(!DeliverCommand(w, cmExecuteFrom));
        // F3 on the main window puts focus in the filter box.
        QTest::keyClick(fx.form.get(), Qt::Key_F3);
        QVERIFY(w->edFilter->lineEdit()->hasFocus());
    }

    // ---------------------------------------------------- editing, closing

    void closingWithAPendingEditPostsIt()
    {
        TDbTableForm* w = fx.open("Cust");
        fx.select(w, 1, "Name");
        QTest::keyClick(w->dbgData, 'B'); // opens the cell editor
        QVERIFY(w->dbgData->Editing());
        QTest::keyClicks(QApplication::focusWidget(), "ravo");
        // The address is kept as a number before closing, since the window is deleted; the main
        // window gets cmChildClosed with that address as its argument.
        const intptr_t self = reinterpret_cast<intptr_t>(w);
        // Closing posts the pending cell edit first, so the typed "Bravo" is written.
        QVERIFY(qobject_cast<QMdiSubWindow*>(w->parentWidget())->close());
        QCOMPARE(fx.read("SELECT Name FROM Cust WHERE Id = 2"), QStringList{"Bravo"});
        QVERIFY(fx.form->commands.contains(cmChildClosed));
        QCOMPARE(fx.form->arguments.at(fx.form->commands.indexOf(cmChildClosed)), self);
        QVERIFY(fx.prompter.boxes.isEmpty());
    }

    // A number field refuses a text that is no number, as a date field
    // refuses a bad date: the box says why and nothing is posted. A number
    // written with blanks and a decimal comma is read as the number reader
    // reads it.
    void aNumberFieldRefusesText()
    {
        TDbTableForm* w = fx.open("Cust");
        fx.select(w, 0, "Amount");
        // A typed letter opens the editor; "abc" is refused when the row is left, and the stored
        // 10.5 stays.
        QTest::keyClick(w->dbgData, 'a');
        QVERIFY(w->dbgData->Editing());
        QTest::keyClicks(QApplication::focusWidget(), "bc");
        fx.select(w, 1, "Amount");
        QCOMPARE(fx.prompter.captions(), QStringList{"Error"});
        QCOMPARE(fx.prompter.boxes[0].text, QString("'abc' is not a valid floating point value."));
        QCOMPARE(fx.read("SELECT Amount FROM Cust WHERE Id = 1"), QStringList{"10.5"});

        fx.prompter.clear();
        fx.select(w, 1, "Amount");
        QTest::keyClick(w->dbgData, '1');
        // "1 234,50" is read with the blank dropped and the comma as the decimal point, storing
        // 1234.5.
        QTest::keyClicks(QApplication::focusWidget(), " 234,50");
        fx.select(w, 2, "Amount");
        QVERIFY(fx.prompter.boxes.isEmpty());
        QCOMPARE(fx.read("SELECT Amount FROM Cust WHERE Id = 2"), QStringList{"1234.5"});
    }

    void aRefusedPostKeepsTheWindowOpen()
    {
        TDbTableForm* w = fx.open("U");
        fx.select(w, 0, "Name");
        fx.table(w)->edit();
        fx.table(w)->fieldByName("Name")->clear();
        auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
        // Clearing Name in U makes the post fail with an Error box, so the close is refused, no
        // cmChildClosed is sent and the row stays in edit.
        QVERIFY(!sub->close());
        QCOMPARE(fx.prompter.captions(), QStringList{"Error"});
        QCOMPARE(fx.prompter.boxes[0].flags, 16);
        QVERIFY(!fx.form->commands.contains(cmChildClosed));
        QCOMPARE(fx.table(w)->state(), Dataset::Edit);

        // Moving to another row is refused the same way.
        fx.prompter.clear();
        fx.select(w, 1, "Name");
        QCOMPARE(fx.prompter.captions(), QStringList{"Error"});
        // QTRY because the grid's current row returns to 0 only after further event processing.
        QTRY_COMPARE(w->dbgData->currentIndex().row(), 0);
        QCOMPARE(fx.table(w)->recNo(), 0);

        // Cancelling the edit lets the close go through.
        fx.table(w)->cancel();
        QVERIFY(sub->close());
    }

    void anUntouchedNewRowIsDroppedOnLeavingIt()
    {
        TDbTableForm* w = fx.open("Ord");
        fx.select(w, 4, "Item");
        // Down on the last row appends an empty row in insert state; leaving it untouched with Up
        // drops it without writing.
        QTest::keyClick(w->dbgData, Qt::Key_Down); // past the last row
        QCOMPARE(fx.table(w)->state(), Dataset::Insert);
        QCOMPARE(w->dsData->rowCount(), 6);
        QTest::keyClick(w->dbgData, Qt::Key_Up);
        QCOMPARE(fx.table(w)->state(), Dataset::Browse);
        QCOMPARE(w->dsData->rowCount(), 5);
        QCOMPARE(fx.read("SELECT COUNT(*) FROM Ord"), QStringList{"5"});
    }

    // Tabbing over the cells of a new row types nothing: a text column
    // nobody typed into stays NULL, so a NOT NULL column refuses the row
    // and a nullable one stores NULL, not the empty text.
    void aCellNobodyTypedIntoStaysNull_data() { addDriverRows(); }
    // Runs once per driver row from addDriverRows; the PostgreSQL row is skipped when no server is
    // set up.
    void aCellNobodyTypedIntoStaysNull()
    {
        QFETCH(QString, driver);
        if (!fx.startOn(driver, {"CREATE TABLE nr (id INTEGER PRIMARY KEY, name VARCHAR(10) NOT NULL, "
                                 "note VARCHAR(10), city VARCHAR(10))",
                                 "INSERT INTO nr VALUES (1, 'one', 'x', 'y')"})) {
            if (driver == "postgres" && qEnvironmentVariableIsEmpty("QUARLO_REQUIRE_PG"))
                QSKIP("no PostgreSQL test server (QUARLO_TEST_PG)");
            QFAIL("the window did not start on the test database");
        }
        TDbTableForm* w = fx.open("nr");
        QVERIFY(w);
        // Goes to the last row, adds a new one with Down, types the id and tabs twice, leaving
        // name and note untouched.
        auto newRowWithId = [&](const QString& id) {
            fx.select(w, fx.table(w)->recordCount() - 1, "id");
            QTest::keyClick(w->dbgData, Qt::Key_Down);
            QCOMPARE(fx.table(w)->state(), Dataset::Insert);
            QTest::keyClick(w->dbgData, id.at(0).toLatin1());
            QVERIFY(w->dbgData->Editing());
            QTest::keyClicks(QApplication::focusWidget(), id.mid(1));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); // to name
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); // to note
        };
        newRowWithId("2");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up); // leaving the row posts it
        // The untouched name is NULL, which its NOT NULL column refuses; nothing is written.
        QCOMPARE(fx.prompter.captions(), QStringList{"Error"});
        QCOMPARE(fx.read("SELECT COUNT(*) FROM nr"), QStringList{"1"});
        // Drops the refused new row before the second attempt.
        fx.table(w)->cancel();

        fx.prompter.clear();
        newRowWithId("3");
        // Row 1 is the new row for id 3, the table holding one row before it.
        fx.select(w, 1, "name");
        QTest::keyClick(w->dbgData, 't');
        QTest::keyClicks(QApplication::focusWidget(), "hree");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); // over note and city
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QVERIFY2(fx.prompter.boxes.isEmpty(), qPrintable(fx.prompter.captions().join(',')));
        QCOMPARE(fx.read("SELECT name FROM nr WHERE id = 3"), QStringList{"three"});
        // fx.read shows NULL as "<null>": the untouched note and city were stored as NULL, not as
        // empty text.
        QCOMPARE(fx.read("SELECT note FROM nr WHERE id = 3"), QStringList{"<null>"});
        QCOMPARE(fx.read("SELECT city FROM nr WHERE id = 3"), QStringList{"<null>"});
    }

    // ------------------------------------------------------------ drawing

    void rowsTakeTheirColourFromTheirPlaceOnScreen()
    {
        TDbTableForm* w = fx.open("Ord");
        // Row 4 is selected so rows 0 to 2 show their stripe colours.
        fx.select(w, 4, "Qty"); // the current cell is painted as selected
        w->dbgData->verticalScrollBar()->setValue(0);
        const QImage image = w->dbgData->viewport()->grab().toImage();
        // Samples 2 pixels inside the Item column and 2 pixels below each row's top.
        const int x = w->dbgData->columnViewportPosition(fx.column(w, "Item")) + 2;
        auto colourOfRow = [&](int row) {
            return image.pixelColor(x, w->dbgData->rowViewportPosition(row) + 2);
        };
        QCOMPARE(colourOfRow(0), TGridRowColours::OddRowColour());
        QCOMPARE(colourOfRow(1), TGridRowColours::EvenRowColour());
        QCOMPARE(colourOfRow(2), TGridRowColours::OddRowColour());
        QCOMPARE(TGridRowColours::OddRowColour(), QColor(0xFF, 0xFF, 0xEF));
        QCOMPARE(TGridRowColours::EvenRowColour(), QColor(0x00, 0xFF, 0xFF));
    }

    // Every row of a tall grid alternates with its neighbours (the grid
    // line counts in the row height), also after a scroll; and a scroll
    // paints the whole grid again, not only the rows it uncovers.
    void stripesStayRegularWhileScrolling()
    {
        // 300 rows, enough for more rows than the tall window shows.
        execSqlite(fx.file, {"CREATE TABLE Many (Id INTEGER PRIMARY KEY, Name VARCHAR(10))",
                             "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 300) "
                             "INSERT INTO Many SELECT i, 'r' || i FROM s"});
        TDbTableForm* w = fx.open();
        w->FillTableNames();
        fx.choose(w, "Many");
        // A tall subwindow so more than 40 rows are visible at once.
        qobject_cast<QMdiSubWindow*>(w->parentWidget())->resize(500, 1200);
        QApplication::processEvents();
        QTableView* grid = w->dbgData;
        const int name = fx.column(w, "Name");
        // Samples 3 pixels from the right edge of the Name column.
        const int x = grid->columnViewportPosition(name) + grid->columnWidth(name) - 3;
        auto checkStripes = [&](const char* when) {
            const QImage image = grid->viewport()->grab().toImage();
            int checked = 0;
            QColor previous;
            // Walks only rows wholly inside the viewport, starting at the top visible row.
            for (int row = grid->rowAt(0); row >= 0 && grid->rowViewportPosition(row) + grid->rowHeight(row)
                                                            <= grid->viewport()->height();
                 ++row) {
                if (row == grid->currentIndex().row())
                    continue; // painted as selected
                const QColor c = image.pixelColor(x, grid->rowViewportPosition(row) + 2);
                QVERIFY2(c == TGridRowColours::OddRowColour() || c == TGridRowColours::EvenRowColour(),
                         qPrintable(QString("%1: row %2 is %3").arg(when).arg(row).arg(c.name())));
                // The row after the skipped selected row is compared with the row two above, which
                // has the same stripe, so that one comparison is left out.
                if (previous.isValid() && grid->currentIndex().row() != row - 1)
                    QVERIFY2(c != previous, qPrintable(QString("%1: rows %2 and %3 alike").arg(when).arg(row - 1).arg(row)));
                previous = c;
                ++checked;
            }
            QVERIFY2(checked > 40, qPrintable(QString::number(checked)));
        };
        checkStripes("at the top");

        // Collects the union of every paint region the viewport receives.
        struct PaintLog : QObject {
            QRegion painted;
            bool eventFilter(QObject*, QEvent* e) override
            {
                if (e->type() == QEvent::Paint)
                    painted += static_cast<QPaintEvent*>(e)->region();
                return false;
            }
        } log;
        grid->viewport()->installEventFilter(&log);
        QApplication::processEvents();
        // Cleared after pending paints are flushed, so only paints caused by the scroll count.
        log.painted = QRegion();
        grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->value() + 3);
        QTRY_VERIFY(!log.painted.isEmpty());
        QApplication::processEvents();
        // All of the grid that can be seen (the frame may reach past the
        // main window's area).
        const QRegion visible = grid->viewport()->visibleRegion();
        QVERIFY(!visible.isEmpty());
        // The whole visible part of the viewport must have been repainted, not only the strip the
        // scroll uncovered.
        QVERIFY2((visible - log.painted).isEmpty(),
                 qPrintable(QString("painted %1 of %2").arg(log.painted.boundingRect().height())
                                .arg(visible.boundingRect().height())));
        grid->viewport()->removeEventFilter(&log);
        checkStripes("after a scroll");
    }

    // ------------------------------------------------------ small keys

    // Every key but Enter opens the table name list: Down does not switch
    // the table behind the user's back.
    void keysInTheTableNameBoxOpenItsList_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Down") << int(Qt::Key_Down);
        QTest::newRow("Up") << int(Qt::Key_Up);
        QTest::newRow("PageDown") << int(Qt::Key_PageDown);
        QTest::newRow("End") << int(Qt::Key_End);
    }
    void keysInTheTableNameBoxOpenItsList()
    {
        QFETCH(int, key);
        TDbTableForm* w = fx.open("Ord");
        w->cbTableName->setFocus();
        QTest::keyClick(w->cbTableName, Qt::Key(key));
        QVERIFY(w->cbTableName->view()->isVisible());
        QCOMPARE(w->cbTableName->currentText(), QString("Ord"));
        // The table behind the window is still Ord.
        QCOMPARE(w->tblData->tableName(), QString("Ord"));
        w->cbTableName->hidePopup();
    }

    // Alt + double-click starts a relation and opens no cell editor, also
    // on the selected cell; Ctrl+End and Ctrl+Home keep the column and show
    // the record they go to.
    void gestureAndJumpKeys()
    {
        execSqlite(fx.file, {"CREATE TABLE Many (Id INTEGER PRIMARY KEY, Name VARCHAR(10), Qty INTEGER)",
                             "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 300) "
                             "INSERT INTO Many SELECT i, 'r' || i, i FROM s"});
        TDbTableForm* w = fx.open();
        w->FillTableNames();
        fx.choose(w, "Many");
        fx.select(w, 0, "Name");
        const QPoint at = w->dbgData->visualRect(w->dbgData->currentIndex()).center();
        // A plain click first, then an Alt double-click and its release; the wait outlasts the
        // double-click interval so any delayed editor opening would have happened.
        QTest::mouseClick(w->dbgData->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(w->dbgData->viewport(), Qt::LeftButton, Qt::AltModifier, at);
        QTest::mouseRelease(w->dbgData->viewport(), Qt::LeftButton, Qt::AltModifier, at);
        QTest::qWait(QApplication::doubleClickInterval() + 150);
        QVERIFY(!w->dbgData->Editing());
        QCOMPARE(fx.table(w)->state(), Dataset::Browse);

        QTest::keyClick(w->dbgData, Qt::Key_End, Qt::ControlModifier);
        // 300 rows, so Ctrl+End lands on row 299 in the same column.
        QCOMPARE(w->dbgData->currentIndex().row(), 299);
        QCOMPARE(w->dbgData->currentIndex().column(), fx.column(w, "Name"));
        QTest::keyClick(w->dbgData, Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(w->dbgData->currentIndex().row(), 0);
        QCOMPARE(w->dbgData->currentIndex().column(), fx.column(w, "Name"));

        // On the first record already, with the view scrolled away.
        w->dbgData->verticalScrollBar()->setValue(w->dbgData->verticalScrollBar()->maximum());
        // Scrolled to the bottom, row 0 is above the viewport; Ctrl+Home on the row already
        // current still scrolls it back to the top.
        QVERIFY(w->dbgData->rowViewportPosition(0) < 0);
        QTest::keyClick(w->dbgData, Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(w->dbgData->currentIndex().row(), 0);
        QCOMPARE(w->dbgData->rowViewportPosition(0), 0);
        QVERIFY(fx.prompter.boxes.isEmpty());
    }

    // ---------------------------------------------- posting in a sorted table

    // A posted row that moves far in the order is found again by counting
    // the rows before it, not by reading the table block by block; the
    // window stands on it afterwards.
    void postInALargeSortedTableFindsTheRowAtOnce_data()
    {
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("row");
        // "zzz" sorts after every "n"-prefixed name, so row 20 moves to the end; "0" sorts before
        // them, so row 15000 moves to the start; descending reverses that.
        QTest::newRow("ascending, to the end") << "Name" << "Name" << "zzz" << 20;
        QTest::newRow("ascending, to the start") << "Name" << "Name" << "0" << 15000;
        QTest::newRow("descending") << "Name DESC" << "Name" << "0" << 20;
        QTest::newRow("ties on the first field") << "Grp;Name" << "Name" << "zzz" << 20;
        // Empty text in Qty, named "to NULL" in the row names, moves the row among the NULL Qty
        // rows, which the server orders among the Id ties.
        QTest::newRow("to NULL, ascending") << "Qty;Id" << "Qty" << "" << 19990;
        QTest::newRow("to NULL, descending") << "Qty DESC;Id" << "Qty" << "" << 10;
    }
    void postInALargeSortedTableFindsTheRowAtOnce()
    {
        QFETCH(QString, order);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(int, row);
        // 20000 rows: Name scatters ids through the order via (i * 7919) % 20000, Grp = i % 5
        // makes ties on the first field, and every 1000th Qty is NULL, 20 rows in all.
        execSqlite(fx.file, {"CREATE TABLE Big (Id INTEGER PRIMARY KEY, Name VARCHAR(20), Grp INTEGER, Qty INTEGER)",
                             "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 20000) "
                             "INSERT INTO Big SELECT i, printf('n%05d', (i * 7919) % 20000), i % 5, i FROM s",
                             "UPDATE Big SET Qty = NULL WHERE Id % 1000 = 0"});
        TDbTableForm* w = fx.open();
        w->FillTableNames();
        fx.choose(w, "Big");
        // Closed and reopened so the new index order takes effect; AfterExecute then redoes the
        // column setup.
        fx.table(w)->close();
        fx.table(w)->setIndexFieldNames(order);
        fx.table(w)->open();
        w->AfterExecute();
        fx.select(w, row, field);
        const qlonglong id = fx.table(w)->fieldByName("Id")->asInteger();
        // Block reads are counted from here; finding the posted row may add at most 4.
        const int readsBefore = fx.table(w)->chunkReads();
        fx.table(w)->edit();
        fx.table(w)->fieldByName(field)->setAsString(typed);
        fx.table(w)->post();
        QVERIFY(fx.prompter.boxes.isEmpty());
        QCOMPARE(fx.table(w)->fieldByName("Id")->asInteger(), id);
        // Where the server puts it in that order.
        QString orderBy = order;
        // The ';'-separated field list becomes an SQL ORDER BY list, e.g. "Qty DESC;Id" gives "Qty
        // DESC, Id".
        orderBy.replace(';', ", ");
        const QStringList ids = fx.read("SELECT Id FROM Big ORDER BY " + orderBy);
        // The id at the window's record number, in the server's own order, must be the edited
        // row's id.
        QCOMPARE(ids.value(fx.table(w)->recNo()), QString::number(id));
        QCOMPARE(w->dbgData->currentIndex().row(), fx.table(w)->recNo());
        QVERIFY2(fx.table(w)->chunkReads() - readsBefore <= 4,
                 qPrintable(QString("%1 blocks read").arg(fx.table(w)->chunkReads() - readsBefore)));
    }

    // --------------------------------------------------------- large table

    // A table is read only as far as the user looks: opening and jumping
    // to the end hold a bounded part of it.
    void aLargeTableIsReadOnlyWhereTheUserLooks()
    {
        // 200000 rows; opening must read at most 512 of them and the jump to the end at most 1024
        // in cache.
        execSqlite(fx.file, {"CREATE TABLE Big (Id INTEGER PRIMARY KEY, Name VARCHAR(20))",
                             "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 200000) "
                             "INSERT INTO Big SELECT i, 'row ' || i FROM s"});
        TDbTableForm* w = fx.open();
        w->FillTableNames();
        fx.choose(w, "Big");
        QCOMPARE(w->dsData->rowCount(), 200000);
        QVERIFY(fx.table(w)->cachedRows() <= 512);
        w->dbgData->setFocus();
        QTest::keyClick(w->dbgData, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(w->dbgData->currentIndex().row(), 199999);
        QCOMPARE(fx.table(w)->fieldByName("Id")->asInteger(), 200000);
        QCOMPARE(fx.cell(w, 199999, "Name"), QString("row 200000"));
        QVERIFY(fx.table(w)->cachedRows() <= 1024);
    }

    // ----------------------------------------------------- export hooks

    void exportsSeeTheGridColumnsInGridOrder()
    {
        TDbTableForm* w = fx.open("Cust");
        // City is moved to the first visual position and Note is hidden.
        w->dbgData->horizontalHeader()->moveSection(fx.column(w, "City"), 0);
        w->dbgData->setColumnHidden(fx.column(w, "Note"), true);
        const QList<TGridColumn> columns = w->GridColumns();
        QStringList names;
        for (const TGridColumn& c : columns)
            names << c.fieldName + (c.visible ? "" : "-");
        // Columns come in visual order with hidden ones kept, marked here by "-"; City keeps its
        // data column index 2.
        QCOMPARE(names, (QStringList{"City", "Id", "Name", "Amount", "Note-"}));
        QCOMPARE(columns[0].fieldIndex, 2);
        QCOMPARE(columns[0].width, w->dbgData->columnWidth(2));
        QCOMPARE(columns[0].title, QString("City"));
        QCOMPARE(w->ExportTitle(), QString("T Table: Cust"));
        QCOMPARE(w->ExportTableName(), QString("Cust"));
        w->edFilter->setEditText("Id > 1");
        // The window's export header is its filter text.
        QCOMPARE(w->ExportHeaderLines(), QStringList{"Id > 1"});

        QueryStandIn q(&fx.form->TargetDatabase);
        q.qrData->setSql("SELECT Id FROM Cust");
        // A query window has no table name; its export header is its SQL text.
        QCOMPARE(q.ExportTitle(), QString("Export"));
        QCOMPARE(q.ExportHeaderLines(), QStringList{"SELECT Id FROM Cust"});
        QCOMPARE(q.ExportTableName(), QString());
    }
};

QTEST_MAIN(TableWindowTest)
#include "tst_tablewindow.moc"
