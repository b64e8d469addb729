// The SQL query window: layout, Execute with its clean-up and history, the
// history walk, the font size, the editor's keys and menu, Find and Find
// Again on the real editor, the filter on a result and large results.
#include "TableFixtures.h"

#include "editor/SqlEditor.h"
#include "query/EdConsts.h"
#include "query/EdPersistent.h"
#include "query/FindDlg.h"
#include "query/SqlQueryUnit.h"
#include "db/Query.h"
#include "lang/LangUnit.h"
#include "text/CodePage.h"
#include "session/SessionState.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QToolButton>
#include <QtTest>

// Each test drives the query window through keys and clicks on the fixture's main window. fx is
// one member shared by every test, so each test depends on init and cleanup to build it fresh and
// tear it down.
class QueryWindowTest : public QObject {
    Q_OBJECT
    TableWindowFixture fx;

    // Opens a query window the way the user does, with F6 on the main window. It returns the
    // window only if exactly one child form was added, and nullptr for any other count.
    TSqlQueryForm* openQuery()
    {
        // The count is taken before the key press because the new window is read back as the last
        // child form.
        const int before = int(fx.form->ChildForms().size());
        QTest::keyClick(fx.form.get(), Qt::Key_F6);
        if (fx.form->ChildForms().size() != before + 1)
            return nullptr;
        // qobject_cast yields nullptr if the last child is not a query window, so a QVERIFY on the
        // result fails instead of using the wrong form.
        return qobject_cast<TSqlQueryForm*>(fx.form->ChildForms().last());
    }
    // Types nothing: puts the text into the editor and presses F9 there.
    static void run(TSqlQueryForm* w, const QString& text, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // setText replaces the whole editor text, so no text from an earlier run is left in front
        // of the new one.
        w->edSQL->setText(text);
        // The editor is given focus so that it is the focus widget when F9 arrives, as when the
        // user types there.
        w->edSQL->setFocus();
        QTest::keyClick(w->edSQL, Qt::Key_F9, mods);
    }
    // Counts only the rows dsData holds at that moment. For a large result this is the part
    // fetched so far, which largeResultOpensAtOnce relies on.
    static int rows(TSqlQueryForm* w) { return w->dsData->rowCount(); }

private slots:
    // Runs once for the whole run. Message boxes go to fx.prompter, where tests read their
    // caption, text and flags.
    void initTestCase()
    {
        InstallPrompter(&fx.prompter);
        // Closing the last visible window, as closingTheWindowClosesItsFindDialog does, must not
        // end the application.
        QApplication::setQuitOnLastWindowClosed(false);
    }
    // No table list is passed here. The tests below expect Cust to hold three rows (Alpha, Beta,
    // Gamma), two of them with City 'Sofia'.
    void init() { fx.start(); }
    void cleanup()
    {
        // The find dialog outlives its query window (see closingTheWindowClosesItsFindDialog).
        // Deleting it stops one test's search text and options from reaching the next. Deleting a
        // null pointer does nothing.
        delete TEdFindDlg::Existing();
        fx.stop();
    }

    // ------------------------------------------------------------- layout

    void f6AndTheToolbarOpenQueryWindows()
    {
        TSqlQueryForm* w = openQuery();
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("SQL Query"));
        QCOMPARE(w->objectName(), QStringLiteral("SqlQueryForm"));
        // The window has a fixed minimum, so the splitter panes cannot be squeezed below it.
        QCOMPARE(w->minimumSize(), QSize(320, 160));
        // The frame keeps the size the window gave itself.
        QCOMPARE(w->height(), 346);
        QVERIFY(!w->lbTable->isVisible());
        QVERIFY(!w->cbTableName->isVisible());
        QVERIFY(w->lbFilter->isVisible());
        QVERIFY(w->edFilter->isVisible());
        QVERIFY(w->edSQL->hasFocus());
        QCOMPARE(w->btPrevQuery->toolTip(), QStringLiteral("Previos query (<Alt+P>)"));
        QCOMPARE(w->btNextQuery->toolTip(), QStringLiteral("Next Query (<Alt+N>)"));
        QCOMPARE(w->RxSpinEdit1->toolTip(), QStringLiteral("Font Size"));
        // The spin box starts at the editor's own font size rather than a fixed value.
        QCOMPARE(w->RxSpinEdit1->value(), w->edSQL->FontSize());
        QCOMPARE(w->Splitter1->handleWidth(), 3);
        QCOMPARE(w->Splitter1->widget(0), w->pnUpper);
        // The cast gives both sides of QCOMPARE the same pointer type, which the macro's template
        // needs.
        QCOMPARE(w->Splitter1->widget(1), static_cast<QWidget*>(w->dbgData));
        QVERIFY(w->pnUpper->isAncestorOf(w->edSQL));
        QVERIFY(w->edSQL->LineNumbers());
        QCOMPARE(w->edSQL->RightMargin(), 80);
        QCOMPARE(w->edSQL->tabWidth(), 4);
        QVERIFY(w->edSQL->autoIndent());
        QCOMPARE(w->qrData->databaseName(), QStringLiteral("T"));
        // The generic DataSet pointer must be the query itself, so code written against the base
        // pointer acts on this result.
        QCOMPARE(w->DataSet, static_cast<Dataset*>(w->qrData));

        // The editor's context menu: shown items and the hidden second keys.
        QStringList shown, hidden;
        // Separators are skipped. Each action becomes "text=shortcut", so one compare checks
        // texts, keys and order together. "Properties..." has no key, which gives
        // "Properties...=".
        for (QAction* a : w->mnEditorPopup->actions()) {
            if (a->isSeparator())
                continue;
            (a->isVisible() ? shown : hidden) << a->text() + "=" + a->shortcut().toString();
        }
        QCOMPARE(shown, (QStringList{"Find...=Ctrl+F", "Find Again=F3", "Cut=Ctrl+X", "Copy=Ctrl+C",
                                     "Paste=Ctrl+V", "Select All=Ctrl+A", "Properties...="}));
        // The invisible actions carry the second key bindings that secondShortcutsCutCopyAndPaste
        // presses. They work without being shown in the menu.
        QCOMPARE(hidden, (QStringList{"Cut1=Shift+Del", "Copy1=Ctrl+Ins", "Paste1=Shift+Ins"}));

        // The toolbar button opens a second, separate window. The count is 2 because the window
        // opened with F6 is still open.
        fx.form->btSQLQuery->click();
        QCOMPARE(fx.form->ChildForms().size(), 2);
        QVERIFY(qobject_cast<TSqlQueryForm*>(fx.form->ChildForms().last()) != w);
        QVERIFY(fx.prompter.boxes.isEmpty());
    }

    void translatedAtCreation()
    {
        // Writes a language file into the fixture's home directory in code page 1251. Its sections
        // are named after the objectName values of the query window and the find dialog.
        QFile f(fx.env->home() + "English.lng");
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(CodePage::toCp1251(QStringLiteral(u"[SqlQueryForm]\r\n"
                                                  u"SqlQueryForm=Заявка\r\n"
                                                  u"btPrevQuery.Hint=~-\r\n"
                                                  u"mnFind=Търсене...\r\n"
                                                  u"[EdFindDlg]\r\n"
                                                  u"EdFindDlg=Търсене на текст\r\n"
                                                  u"chkbxWholeWords=Цели думи\r\n")));
        f.close();
        // The language is loaded before the window exists, so these checks cover a translation
        // applied when the window is created.
        StartLanguage("English", false);
        TSqlQueryForm* w = openQuery();
        QCOMPARE(w->windowTitle(), QStringLiteral(u"Заявка"));
        // The translated hint entry for btPrevQuery is expected to leave that button hidden.
        QVERIFY(!w->btPrevQuery->isVisible());
        QCOMPARE(w->mnFind->text(), QStringLiteral(u"Търсене..."));
        // The window's own set-up still runs after the translation.
        QCOMPARE(w->RxSpinEdit1->value(), w->edSQL->FontSize());
        // The find dialog is created on demand here and must pick up its own section of the same
        // file.
        w->mnFindClick();
        TEdFindDlg* dlg = TEdFindDlg::Existing();
        QCOMPARE(dlg->windowTitle(), QStringLiteral(u"Търсене на текст"));
        QCOMPARE(dlg->chkbxWholeWords->text(), QStringLiteral(u"Цели думи"));
    }

    // ------------------------------------------------------------ execute

    void executeCleansUpTheTextAndShowsTheRows()
    {
        TSqlQueryForm* w = openQuery();
        // Three leading blank lines and two spaces go in. Execute is expected to strip them from
        // the editor, the caption and the history.
        w->edSQL->setText("\r\n\r\n\r\n  select * from Cust order by Id");
        w->edSQL->setFocus();
        QTest::keyClick(w->edSQL, Qt::Key_F9);
        QCOMPARE(w->edSQL->text(), QStringLiteral("select * from Cust order by Id"));
        // The caption is the database alias, " Query:", two spaces and the cleaned text. The
        // fixture's alias is T.
        QCOMPARE(w->windowTitle(), QStringLiteral("T Query:  select * from Cust order by Id"));
        QVERIFY(w->qrData->active());
        QVERIFY(w->dbgData->isVisible());
        QCOMPARE(rows(w), 3);
        QCOMPARE(TableWindowFixture::columnTexts(w, "Name"), (QStringList{"Alpha", "Beta", "Gamma"}));
        // Float columns get the table window's display format.
        QCOMPARE(TableWindowFixture::cell(w, 0, "Amount"), QStringLiteral("10.50"));
        QCOMPARE(w->qrData->sql(), QStringList{"select * from Cust order by Id"});
        QCOMPARE(State().QueryHistory, QStringList{"select * from Cust order by Id"});
        // The newest entry sits at index 0, and a run leaves the walk position on it.
        QCOMPARE(State().QueryHistoryIndex, 0);
        QVERIFY(fx.prompter.boxes.isEmpty());
    }

    void selectOrStatement_data()
    {
        // The texts decide between a result set and a statement. A leading comment makes the text
        // a statement, even though the server would return rows for it.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("resultSet");
        QTest::newRow("lower case") << "select Id from Cust" << true;
        QTest::newRow("mixed case, lines") << "SeLeCt Id\r\nfrom Cust" << true;
        QTest::newRow("line comment") << "-- all\r\nselect Id from Cust" << false;
        QTest::newRow("block comment") << "/* all */ select Id from Cust" << false;
        QTest::newRow("update") << "update Cust set City = 'Ruse' where Id = 2" << false;
    }
    // Rows are compared only for the result-set cases. The second run checks that a grid hidden by
    // a statement is shown again.
    void selectOrStatement()
    {
        QFETCH(QString, text);
        QFETCH(bool, resultSet);
        TSqlQueryForm* w = openQuery();
        run(w, text);
        QVERIFY(fx.prompter.boxes.isEmpty());
        QCOMPARE(w->qrData->active(), resultSet);
        QCOMPARE(w->dbgData->isVisible(), resultSet);
        if (resultSet)
            QCOMPARE(rows(w), 3);
        // A hidden grid comes back with the next SELECT.
        run(w, "select Id from Cust where Id = 2");
        QVERIFY(w->dbgData->isVisible());
        QCOMPARE(rows(w), 1);
    }

    // SQLite refuses a statement that begins with a parenthesis; the
    // PostgreSQL server runs it, as a statement.
    void parenthesisIsAStatement()
    {
        // Needs the PostgreSQL database P, which the macro requires before the rest runs.
        QUARLO_REQUIRE_POSTGRES(*fx.env, "P");
        Connection& db = fx.form->TargetDatabase;
        // The target connection is switched in place (close, rename, reopen) before the window
        // opens, so its caption shows P.
        db.close();
        db.setDatabaseName("P");
        db.setAliasName("P");
        db.open();
        TSqlQueryForm* w = openQuery();
        run(w, "select 1 as X");
        QVERIFY(w->dbgData->isVisible());
        // A text that starts with "(" is not taken as a SELECT. It runs as a statement, with no
        // box and no grid, and the earlier result is closed.
        run(w, "(select 1 as X)");
        QVERIFY(fx.prompter.boxes.isEmpty());
        QVERIFY(!w->qrData->active());
        QVERIFY(!w->dbgData->isVisible());
        QCOMPARE(w->windowTitle(), QStringLiteral("P Query:  (select 1 as X)"));
    }

    void statementsRunOnTheTargetDatabase()
    {
        TSqlQueryForm* w = openQuery();
        run(w, "update Cust set City = 'Ruse' where Id = 2");
        // fx.read sees the update at once, through the connection the window used.
        QCOMPARE(fx.read("select City from Cust where Id = 2"), QStringList{"Ruse"});
        QVERIFY(!w->dbgData->isVisible());
        // Nothing is committed by a run.
        QCOMPARE(rowsSeenElsewhere(fx.file, "Cust where City = 'Ruse'"), 0);
        // A colon in the text is no parameter.
        run(w, "select 'a:b' as X, Id from Cust where Id = 1");
        QCOMPARE(TableWindowFixture::cell(w, 0, "X"), QStringLiteral("a:b"));
    }

    // Ctrl+F9 runs a SELECT as a statement for that one run. ExecuteSelectAsStatement must be
    // false again afterwards, so a plain F9 still shows rows.
    void ctrlF9RunsASelectAsAStatement()
    {
        TSqlQueryForm* w = openQuery();
        run(w, "select * from Cust");
        QVERIFY(w->dbgData->isVisible());
        run(w, "select * from Cust", Qt::ControlModifier);
        QVERIFY(!w->qrData->active());
        QVERIFY(!w->dbgData->isVisible());
        QVERIFY(!State().ExecuteSelectAsStatement);
        QVERIFY(fx.prompter.boxes.isEmpty());
        // Ctrl+E is Execute too.
        w->edSQL->setText("select Id from Cust");
        // Ctrl+E is sent straight to the editor, with focus left where the previous run put it.
        QTest::keyClick(w->edSQL, Qt::Key_E, Qt::ControlModifier);
        QVERIFY(w->dbgData->isVisible());
        QCOMPARE(rows(w), 3);
    }

    void failureKeepsCaptionHistoryAndGrid()
    {
        TSqlQueryForm* w = openQuery();
        // An update that changes nothing still counts as a statement and hides the grid.
        run(w, "update Cust set Name = 'x' where 1 = 0");
        QVERIFY(!w->dbgData->isVisible());
        // The leading spaces are stripped, and the failed text still becomes the caption and the
        // newest history entry.
        run(w, "  select * from NoSuchTable");
        QCOMPARE(fx.prompter.boxes.size(), 1);
        QCOMPARE(fx.prompter.boxes.first().caption, QStringLiteral("SQL Exception"));
        // The flags are compared as an int, the form in which the prompter records them.
        QCOMPARE(fx.prompter.boxes.first().flags, int(Mb::Ok | Mb::IconExclamation));
        QVERIFY(fx.prompter.boxes.first().text.contains("NoSuchTable"));
        QCOMPARE(w->edSQL->text(), QStringLiteral("select * from NoSuchTable"));
        QCOMPARE(w->windowTitle(), QStringLiteral("T Query:  select * from NoSuchTable"));
        QCOMPARE(State().QueryHistory.first(), QStringLiteral("select * from NoSuchTable"));
        QVERIFY(!w->dbgData->isVisible());

        // A failing SELECT after one that showed rows: the grid stays, empty.
        fx.prompter.clear();
        // The first run shows the grid. The failing SELECT then closes the query but leaves the
        // grid visible, with zero rows.
        run(w, "select * from Cust");
        run(w, "select Nope from Cust");
        QCOMPARE(fx.prompter.captions(), QStringList{"SQL Exception"});
        QVERIFY(w->dbgData->isVisible());
        QVERIFY(!w->qrData->active());
        QCOMPARE(rows(w), 0);
    }

    void blankEditorDoesNothing()
    {
        TSqlQueryForm* w = openQuery();
        run(w, "select 1");
        const QString caption = w->windowTitle();
        // A text of only blanks, CR LF and tab is emptied in the editor. The caption, the history
        // and the open result from "select 1" stay as they were.
        run(w, " \r\n\t\r\n   ");
        QCOMPARE(w->edSQL->text(), QString());
        QCOMPARE(w->windowTitle(), caption);
        QCOMPARE(State().QueryHistory, QStringList{"select 1"});
        QVERIFY(fx.prompter.boxes.isEmpty());
        QVERIFY(w->qrData->active());
    }

    // Trace of the history: [Id] becomes [Name, Id] after the second run. The upper-case text then
    // matches "select Id from Cust" when case is ignored, so that entry is removed and the new
    // spelling goes in front, still two entries.
    void sameTextTwiceIsOneHistoryEntry()
    {
        TSqlQueryForm* w = openQuery();
        run(w, "select Id from Cust");
        run(w, "select Name from Cust");
        run(w, "SELECT ID FROM CUST");
        QCOMPARE(State().QueryHistory, (QStringList{"SELECT ID FROM CUST", "select Name from Cust"}));
        // Lines are kept with CR LF between them.
        run(w, "select Id\nfrom Cust");
        // A bare LF in the editor is stored as CR LF in the history.
        QCOMPARE(State().QueryHistory.first(), QStringLiteral("select Id\r\nfrom Cust"));
    }

    void executeClearsTheFilter()
    {
        TSqlQueryForm* w = openQuery();
        run(w, "select * from Cust");
        // The filter is typed into the combo box and applied with Return. sql() stays the same, so
        // filtering does not rewrite the query text.
        w->edFilter->setEditText("City = 'Sofia'");
        QTest::keyClick(w->edFilter->lineEdit(), Qt::Key_Return);
        QCOMPARE(rows(w), 2);
        QCOMPARE(TableWindowFixture::columnTexts(w, "Name"), (QStringList{"Alpha", "Gamma"}));
        QCOMPARE(w->qrData->sql(), QStringList{"select * from Cust"});
        // Shift+F3 (Clear Filter) through the main window.
        QTest::keyClick(w->dbgData, Qt::Key_F3, Qt::ShiftModifier);
        QCOMPARE(rows(w), 3);
        w->edFilter->setEditText("Id = 1");
        QTest::keyClick(w->edFilter->lineEdit(), Qt::Key_Return);
        QCOMPARE(rows(w), 1);
        w->edFilter->setEditText("Nope = 1");
        QTest::keyClick(w->edFilter->lineEdit(), Qt::Key_Return);
        // A filter on an unknown column raises one box captioned "BDE Exception". The previous
        // filter's single row stays.
        QCOMPARE(fx.prompter.captions(), QStringList{"BDE Exception"});
        QCOMPARE(rows(w), 1);
        // A new run clears the filter box and shows every row again.
        run(w, "select * from Cust");
        QCOMPARE(w->edFilter->currentText(), QString());
        QCOMPARE(rows(w), 3);
    }

    // A million rows show at once: only the first screens are read, the
    // rest as the user scrolls.
    void largeResultOpensAtOnce()
    {
        // Builds 200000 rows with a recursive CTE on the window's own target connection.
        fx.form->TargetDatabase.execute(
            "CREATE TABLE Big AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200000) "
            "SELECT i AS Id, 'row ' || i AS Name FROM n");
        TSqlQueryForm* w = openQuery();
        run(w, "select * from Big order by Id");
        QVERIFY(fx.prompter.boxes.isEmpty());
        QVERIFY(rows(w) > 0);
        // The first fetch is bounded: more than zero rows but at most 1024, with more still to
        // fetch.
        QVERIFY2(rows(w) <= 1024, qPrintable(QString::number(rows(w))));
        QVERIFY(w->Rows()->canFetchMore());
        QCOMPARE(TableWindowFixture::cell(w, 0, "Name"), QStringLiteral("row 1"));
        const int first = rows(w);
        // Scrolling to the bottom makes the view ask for more rows. QTRY_VERIFY waits for the
        // fetch, and it still must not read all 200000.
        w->dbgData->scrollToBottom();
        QApplication::processEvents();
        QTRY_VERIFY(rows(w) > first);
        QVERIFY(rows(w) < 200000);
    }

    void breakLinkAndSingleStatementCommandsAreNotAnswered()
    {
        TSqlQueryForm* w = openQuery();
        run(w, "select * from Cust");
        // DeliverCommand returns whether the window answered a command: Break Link is answered,
        // and the two single-statement commands are not.
        QVERIFY(DeliverCommand(w, cmBreakLink));
        QVERIFY(!DeliverCommand(w, cmExecuteOne));
        QVERIFY(!DeliverCommand(w, cmExecuteFrom));
        // F10 and F11 are expected to leave the result, the text and the prompter untouched.
        QTest::keyClick(w->edSQL, Qt::Key_F10);
        QTest::keyClick(w->edSQL, Qt::Key_F11);
        QVERIFY(fx.prompter.boxes.isEmpty());
        QCOMPARE(rows(w), 3);
        QCOMPARE(w->edSQL->text(), QStringLiteral("select * from Cust"));
    }

    void sortingAResultIsRefused()
    {
        TSqlQueryForm* w = openQuery();
        run(w, "select * from Cust");
        // Ctrl on a column title asks to sort. On a query this is refused with a box.
        w->SortByTitle(0, Qt::ControlModifier);
        QCOMPARE(fx.prompter.boxes.size(), 1);
        QCOMPARE(fx.prompter.boxes.first().text, QStringLiteral("Only tables can be sorted this way!"));
    }

    // ------------------------------------------------------------ history

    void historyWalk()
    {
        // The history is set before the window opens, because opening (activation) puts the walk
        // position at -1.
        State().QueryHistory = QStringList{"A", "B"};
        TSqlQueryForm* w = openQuery();
        QCOMPARE(State().QueryHistoryIndex, -1); // activation
        w->edSQL->setText("typed");
        // Walk trace: Alt+P goes to 0 ("A") and again to 1 ("B"). A third Alt+P stays on "B".
        // Alt+N goes back to "A" and stops there; it never returns to -1 or to the text that was
        // typed.
        QTest::keyClick(w->edSQL, Qt::Key_P, Qt::AltModifier);
        QCOMPARE(w->edSQL->text(), QStringLiteral("A"));
        QTest::keyClick(w->edSQL, Qt::Key_P, Qt::AltModifier);
        QCOMPARE(w->edSQL->text(), QStringLiteral("B"));
        QTest::keyClick(w->edSQL, Qt::Key_P, Qt::AltModifier);
        QCOMPARE(w->edSQL->text(), QStringLiteral("B"));
        QTest::keyClick(w->edSQL, Qt::Key_N, Qt::AltModifier);
        QCOMPARE(w->edSQL->text(), QStringLiteral("A"));
        QTest::keyClick(w->edSQL, Qt::Key_N, Qt::AltModifier);
        QCOMPARE(w->edSQL->text(), QStringLiteral("A"));
        // The buttons walk the same way, from the filter box too.
        w->btPrevQuery->click();
        QCOMPARE(w->edSQL->text(), QStringLiteral("B"));
        w->edFilter->setFocus();
        // Alt+N in the filter box walks too and moves focus to the editor.
        QTest::keyClick(w->edFilter->lineEdit(), Qt::Key_N, Qt::AltModifier);
        QCOMPARE(w->edSQL->text(), QStringLiteral("A"));
        QVERIFY(w->edSQL->hasFocus());
        // Plain letters and other modifiers are typed as usual.
        w->edSQL->setText(QString());
        // Plain letters and Alt+Shift+P are typed into the editor. The walk position stays at 0,
        // where the last Alt+N left it.
        QTest::keyClicks(w->edSQL, "pnq");
        QTest::keyClick(w->edSQL, Qt::Key_P, Qt::AltModifier | Qt::ShiftModifier);
        QCOMPARE(w->edSQL->text().left(3), QStringLiteral("pnq"));
        QCOMPARE(State().QueryHistoryIndex, 0);
    }

    // After two runs the history is ["select 2", "select 1"] and the position is 0. Alt+P moves to
    // 1 and shows "select 1".
    void historyAfterARunAndAcrossWindows()
    {
        TSqlQueryForm* first = openQuery();
        run(first, "select 1");
        run(first, "select 2");
        QTest::keyClick(first->edSQL, Qt::Key_P, Qt::AltModifier);
        QCOMPARE(first->edSQL->text(), QStringLiteral("select 1"));
        // Another window shares the history and starts from the newest.
        TSqlQueryForm* second = openQuery();
        // Opening the second window resets the shared position to -1, so its first Alt+P shows the
        // newest entry, "select 2".
        QCOMPARE(State().QueryHistoryIndex, -1);
        QTest::keyClick(second->edSQL, Qt::Key_P, Qt::AltModifier);
        QCOMPARE(second->edSQL->text(), QStringLiteral("select 2"));
    }

    // With no history, Alt+P from the grid keeps the editor text and only moves focus to the
    // editor. Alt+Q does the same.
    void emptyHistoryOnlyFocusesTheEditor()
    {
        TSqlQueryForm* w = openQuery();
        w->edSQL->setText("mine");
        w->dbgData->setFocus();
        QTest::keyClick(w->dbgData, Qt::Key_P, Qt::AltModifier);
        QCOMPARE(w->edSQL->text(), QStringLiteral("mine"));
        QVERIFY(w->edSQL->hasFocus());
        w->dbgData->setFocus();
        QTest::keyClick(w->dbgData, Qt::Key_Q, Qt::AltModifier);
        QVERIFY(w->edSQL->hasFocus());
    }

    void fontSizeSpin()
    {
        TSqlQueryForm* w = openQuery();
        // The spin box drives both the editor's size setting and the point size of its font.
        w->RxSpinEdit1->setValue(12);
        QCOMPARE(w->edSQL->FontSize(), 12);
        QCOMPARE(w->edSQL->EditorFont().pointSize(), 12);
    }

    // ----------------------------------------------------- editor keys

    void secondShortcutsCutCopyAndPaste()
    {
        TSqlQueryForm* w = openQuery();
        w->edSQL->setText("select abc from t");
        // Characters 7 to 10 of "select abc from t" are "abc".
        w->edSQL->SelectRange(7, 10);
        // The clipboard is emptied first, so the compare cannot pass on what an earlier test left
        // there.
        QApplication::clipboard()->clear();
        QTest::keyClick(w->edSQL, Qt::Key_Insert, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("abc"));
        // Shift+Del cuts "abc" and leaves two spaces between "select" and "from". Shift+Ins at the
        // end then appends "abc" to "t".
        QTest::keyClick(w->edSQL, Qt::Key_Delete, Qt::ShiftModifier);
        QCOMPARE(w->edSQL->text(), QStringLiteral("select  from t"));
        w->edSQL->SetCaretPos(int(w->edSQL->text().size()));
        QTest::keyClick(w->edSQL, Qt::Key_Insert, Qt::ShiftModifier);
        QCOMPARE(w->edSQL->text(), QStringLiteral("select  from tabc"));
        // Ctrl+X, Ctrl+C and Ctrl+V act on the editor too.
        QTest::keyClick(w->edSQL, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(w->edSQL, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("select  from tabc"));
        QTest::keyClick(w->edSQL, Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(w->edSQL->text(), QString());
        QTest::keyClick(w->edSQL, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(w->edSQL->text(), QStringLiteral("select  from tabc"));
    }

    // ---------------------------------------------------------------- find

    void ctrlFOpensTheFindDialog()
    {
        TSqlQueryForm* w = openQuery();
        w->edSQL->setText("select Name from Cust");
        // Characters 7 to 11 of "select Name from Cust" are "Name". Ctrl+F seeds the find box with
        // the selection.
        w->edSQL->SelectRange(7, 11);
        QTest::keyClick(w->edSQL, Qt::Key_F, Qt::ControlModifier);
        TEdFindDlg* dlg = TEdFindDlg::Existing();
        QVERIFY(dlg);
        QVERIFY(dlg->isVisible());
        QCOMPARE(dlg->FindHistoryBox->currentText(), QStringLiteral("Name"));
        // The dialog shares the window's Persistent store, so options chosen in it are the ones
        // Find Again uses.
        QCOMPARE(dlg->Persistent(), w->Persistent());
        // KeepSelection holds while the dialog is open and is turned off again when the dialog is
        // rejected.
        QVERIFY(w->edSQL->KeepSelection());
        dlg->chkbxWholeWords->setChecked(true);
        dlg->btOK->click();
        QCOMPARE(fx.prompter.captions(), QStringList{"Quarlo"}); // the only one is selected
        QCOMPARE(w->Persistent()->SearchText(), QStringLiteral("Name"));
        // Whole Words was checked and the search starts from the caret, so both flags are stored
        // with the text.
        QCOMPARE(w->Persistent()->SearchOptions(), quint16(esoWholeWords | esoFromCaret));
        dlg->reject();
        QVERIFY(!w->edSQL->KeepSelection());
        // No selection: the remembered text and options.
        w->edSQL->SetCaretPos(0);
        QTest::keyClick(w->edSQL, Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(dlg->FindHistoryBox->currentText(), QStringLiteral("Name"));
        QVERIFY(dlg->chkbxWholeWords->isChecked());
    }

    void findAgainFindsTheNextOccurrence()
    {
        TSqlQueryForm* w = openQuery();
        // Cyrillic before the matches: positions are characters, not bytes.
        w->edSQL->setText(QStringLiteral(u"-- Клиенти\r\nselect Name, name from Cust where NAME > ''"));
        // The options carry no case flag, so "name" is expected to match "Name", "name" and
        // "NAME".
        w->Persistent()->SetSearchText("name");
        w->Persistent()->SetSearchOptions(esoFromCaret);
        const int first = int(w->edSQL->text().indexOf("Name"));
        w->edSQL->SelectRange(first, first + 4);
        QTest::keyClick(w->edSQL, Qt::Key_F3);
        QCOMPARE(w->edSQL->SelText(), QStringLiteral("name"));
        // From "Name" the next match is "name": 4 letters plus ", " gives first + 6.
        QCOMPARE(w->edSQL->SelStart(), first + 6);
        QTest::keyClick(w->edSQL, Qt::Key_F3);
        QCOMPARE(w->edSQL->SelText(), QStringLiteral("NAME"));
        QVERIFY(fx.prompter.boxes.isEmpty());
        // F3 in the editor is Find Again, not the main window's Filter.
        QVERIFY(w->edSQL->hasFocus());
        // The third F3 finds nothing. It shows a box with flags 0, clears the selection and keeps
        // focus in the editor.
        QTest::keyClick(w->edSQL, Qt::Key_F3);
        QCOMPARE(fx.prompter.boxes.size(), 1);
        QCOMPARE(fx.prompter.boxes.first().text, QStringLiteral("\"name\" not found"));
        QCOMPARE(fx.prompter.boxes.first().flags, 0);
        QCOMPARE(w->edSQL->SelLength(), 0);
        // The caret is expected one character past the start of the last match, "NAME".
        QCOMPARE(w->edSQL->CaretPos(), int(w->edSQL->text().indexOf("NAME")) + 1);
        QVERIFY(w->edSQL->hasFocus());
    }

    void findAgainWithRegularExpressionsAndWholeWords()
    {
        TSqlQueryForm* w = openQuery();
        w->edSQL->setText("select id, cust_id, Id2 from Cust where id = 12");
        w->edSQL->SetCaretPos(0);
        w->Persistent()->SetSearchText("id");
        // With whole words, the first "id" is at 7. "cust_id" and "Id2" are skipped as parts of
        // longer words, and the next match is the "id" after "where ".
        w->Persistent()->SetSearchOptions(esoFromCaret | esoWholeWords);
        w->mnFindAgainClick();
        QCOMPARE(w->edSQL->SelStart(), 7);
        w->mnFindAgainClick();
        QCOMPARE(w->edSQL->SelStart(), int(w->edSQL->text().indexOf("where id") + 6));
        w->Persistent()->SetSearchText("[0-9]+");
        // The pattern is searched from position 0. Its first match is the "2" of "Id2", and the
        // next is "12".
        w->Persistent()->SetSearchOptions(esoFromCaret | esoRegExp);
        w->edSQL->SetCaretPos(0);
        w->mnFindAgainClick();
        QCOMPARE(w->edSQL->SelText(), QStringLiteral("2"));
        w->mnFindAgainClick();
        QCOMPARE(w->edSQL->SelText(), QStringLiteral("12"));
    }

    void findAgainBeforeAnySearchOpensTheDialog()
    {
        TSqlQueryForm* w = openQuery();
        w->edSQL->setText("select 1");
        // F3 with no search text yet opens the find dialog instead of searching. OK stays disabled
        // while the dialog's find box is empty.
        QTest::keyClick(w->edSQL, Qt::Key_F3);
        QVERIFY(TEdFindDlg::Existing() && TEdFindDlg::Existing()->isVisible());
        QVERIFY(!TEdFindDlg::Existing()->btOK->isEnabled());
        QVERIFY(fx.prompter.boxes.isEmpty());
    }

    void closingTheWindowClosesItsFindDialog()
    {
        TSqlQueryForm* w = openQuery();
        w->edSQL->setText("abc");
        w->edSQL->SelectRange(0, 3);
        w->mnFindClick();
        TEdFindDlg* dlg = TEdFindDlg::Existing();
        // OK searches but leaves the dialog open, so it is still up when its window closes.
        dlg->btOK->click();
        QVERIFY(dlg->isVisible());
        fx.activate(w);
        // F4 on the main window, with the query window active, closes that child. QTRY_VERIFY
        // waits because the close completes through the event loop.
        QTest::keyClick(fx.form.get(), Qt::Key_F4);
        QTRY_VERIFY(fx.form->ChildForms().isEmpty());
        // The deferred delete of the closed window is run here, so the dialog has been detached
        // (no editor) and hidden before it is checked.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!dlg->isVisible());
        QVERIFY(!dlg->Editor());
        // The search text "abc" must be saved in the find history section of the persistent
        // settings.
        QCOMPARE(TEdPersistent().ReadSection(FindHistorySection), QStringList{"abc"});
    }
};

// QTEST_MAIN builds the application object that the widgets need and runs each private slot. The
// moc include is needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(QueryWindowTest)
#include "tst_querywindow.moc"
