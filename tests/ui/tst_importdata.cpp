// The Import Data window: opened from the main window, its controls, a
// table move, a text import and a Dravik script run through the Execute
// commands, script files and the close question; the invalid-data dialog.
#include "UiFixtures.h"

#include "ScriptedPrompter.h"
#include "TestEnv.h"
#include "import/ImportErrUnit1.h"
#include "import/ImportUnit.h"
#include "import/TableMoveUnit.h"
#include "lang/LangUnit.h"
#include "session/ConnectionSetup.h"
#include "text/CodePage.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <memory>

// Each test runs against a fresh environment built in init: alias D is the target with empty
// Orders, ImportData and dv tables, and alias S is the source with three Orders rows and an Other
// table. The main window is connected to D, and the prompter records every box and file request
// the test then checks.
class ImportDataTest : public QObject {
    Q_OBJECT
    ScriptedPrompter prompter;
    // Owned per test and reset after the form in cleanup, so the windows go before the environment
    // they use.
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<TestForm> form;
    QString dbFile;
    QString srcFile;

    // Goes through the menu action as a user would and returns the window the main form keeps in
    // ImportForm; the result is null if there is no such window or it is not a TTableMoveForm.
    TTableMoveForm* openWindow()
    {
        form->mnImportData->trigger();
        return qobject_cast<TTableMoveForm*>(form->ImportForm.data());
    }
    // findText matches the whole text, case-sensitively. A failed QVERIFY2 returns from this
    // helper only: the failure is recorded, but the calling test goes on with the box unchanged.
    static void choose(QComboBox* box, const QString& text)
    {
        const int i = box->findText(text);
        QVERIFY2(i >= 0, qPrintable(text));
        box->setCurrentIndex(i);
    }
    // Joins caption and text as "caption: text" for each recorded box, in order, so one list
    // comparison checks both and their sequence.
    QStringList boxTexts() const
    {
        QStringList out;
        for (const auto& b : prompter.boxes)
            out << b.caption + ": " + b.text;
        return out;
    }
    // Counts through the main window's connection to D; a failing query, such as one on a missing
    // table, gives -1 instead of 0.
    int rowsOf(const QString& table)
    {
        QSqlQuery q(form->TargetDatabase.db());
        if (!q.exec("SELECT COUNT(*) FROM " + table) || !q.next())
            return -1;
        return q.value(0).toInt();
    }

private slots:
    // The prompter stays installed for the whole run. Quitting on the last closed window is turned
    // off, because tests close windows and the run must go on.
    void initTestCase()
    {
        InstallPrompter(&prompter);
        QApplication::setQuitOnLastWindowClosed(false);
    }
    void init()
    {
        env = std::make_unique<TestEnv>();
        // addSqliteAlias returns the database file, which execSqlite then fills; "Session" is
        // quoted as an identifier.
        dbFile = env->addSqliteAlias("D");
        execSqlite(dbFile, {"CREATE TABLE Orders (ID INTEGER, Name VARCHAR(20))",
                            "CREATE TABLE ImportData (F1 VARCHAR(20), F2 VARCHAR(20), \"Session\" INTEGER, N INTEGER)",
                            "CREATE TABLE dv (v VARCHAR(20))"});
        srcFile = env->addSqliteAlias("S");
        execSqlite(srcFile, {"CREATE TABLE Orders (ID INTEGER, Name VARCHAR(20))",
                             "INSERT INTO Orders VALUES (1, 'a')", "INSERT INTO Orders VALUES (2, 'b')",
                             "INSERT INTO Orders VALUES (3, 'c')", "CREATE TABLE Other (x INTEGER)"});
        // Cleared before start-up and again after the connection set-up, so each test starts with
        // no boxes or answers left from preparing the window.
        prompter.clear();
        form = StartMainWindow("D");
        QVERIFY(form->TargetDatabase.connected());
        ConnectionSetup(form->TargetDatabase);
        prompter.clear();
    }
    void cleanup()
    {
        // Clearing the editor's modified flag keeps closing from raising the "Dravik script has
        // changed. Save?" question. The form is reset before env so its windows close while their
        // files still exist.
        if (auto* w = qobject_cast<TTableMoveForm*>(form->ImportForm.data()))
            w->edList->document()->setModified(false);
        form.reset();
        env.reset();
    }

    // F8, the toolbar button and the menu item all lead to one window,
    // which starts with the controls' defaults.
    void oneWindowWithDefaults()
    {
        TTableMoveForm* w = openWindow();
        QVERIFY(w);
        // The toolbar button and a second menu trigger must reuse the open window: there is still
        // one MDI sub-window afterwards.
        form->btDataPump->click();
        form->mnImportData->trigger();
        QCOMPARE(form->mnImportData->shortcut(), QKeySequence(Qt::Key_F8));
        QCOMPARE(form->MdiArea()->subWindowList().size(), 1);
        QCOMPARE(w->windowTitle(), "Import Data");
        QCOMPARE(w->minimumSize(), QSize(600, 336));
        QCOMPARE(w->edtRecCount->text(), "0");
        QVERIFY(w->cbDelTblFirst->isChecked());
        QVERIFY(w->cbShowMessages->isChecked());
        QVERIFY(w->cbInTransaction->isChecked());
        QVERIFY(w->rbTableLayout->isChecked());
        QCOMPARE(w->cmbxTxtDelimiter->currentText(), "<Tab>");
        QVERIFY(w->cmbxGrpDelimiter->isHidden());
        // isVisibleTo checks the button against its own window, so the result does not depend on
        // whether anything is shown on screen.
        QVERIFY(!w->btExecute->isVisibleTo(w));
        QCOMPARE(w->lbFileName->text(), "...");
        QCOMPARE(w->cmbxMode->currentText(), "Append");
        // No alias is chosen at first, yet both the text-file entry and alias S are offered.
        QCOMPARE(w->cmbxSourceAlias->currentIndex(), -1);
        QVERIFY(w->cmbxSourceAlias->findText("<Text File>") >= 0);
        QVERIFY(w->cmbxSourceAlias->findText("S") >= 0);
        QStringList dest;
        for (int i = 0; i < w->cmbxDestTable->count(); ++i)
            dest << w->cmbxDestTable->itemText(i);
        // The destination tables of D are listed ignoring case: "dv" comes before "ImportData",
        // which comes before "Orders".
        QCOMPARE(dest, (QStringList{"dv", "ImportData", "Orders"}));
        QCOMPARE(w->btLoadList->toolTip(), "Load Dravik script from file (<Ctrl+O>)");

        // Closing clears the main window's reference.
        w->parentWidget()->close();
        QTRY_VERIFY(!form->ImportForm);
    }

    void missingInput()
    {
        TTableMoveForm* w = openWindow();
        // Executing with neither alias nor table shows a single error box, and RunMode still
        // records cmExecute as the mode asked for.
        QVERIFY(DeliverCommand(w, cmExecute));
        QCOMPARE(boxTexts(), QStringList{"Error: Missing Alias or Table name."});
        QCOMPARE(w->RunMode(), int(cmExecute));
    }

    // The alias box decides the table box; the table box the destination.
    void sourceChoices()
    {
        TTableMoveForm* w = openWindow();
        // choose only sets the index; the exit handler is called by hand, as leaving the box would
        // call it.
        choose(w->cmbxSourceAlias, "<Text File>");
        w->cmbxSourceAliasExit();
        // A text source makes the table box editable, so it can take a file name, picks ImportData
        // as the destination, and leaves the source database without a name.
        QCOMPARE(w->cmbxDestTable->currentText(), "ImportData");
        QVERIFY(w->cmbxSourceTable->isEditable());
        QCOMPARE(w->SourceDatabase().databaseName(), QString());

        choose(w->cmbxSourceAlias, "S");
        w->cmbxSourceAliasExit();
        QVERIFY(!w->cmbxSourceTable->isEditable());
        // Alias S holds two tables, Orders and Other, and the box becomes a fixed list.
        QCOMPARE(w->cmbxSourceTable->count(), 2);
        choose(w->cmbxSourceTable, "Orders");
        w->edWhere->setText("ID > 1");
        // Leaving the table box clears the filter typed just before and picks the destination
        // table with the same name; Other has no match in D, so the destination index becomes -1.
        w->cmbxSourceTableExit();
        QCOMPARE(w->edWhere->text(), QString());
        QCOMPARE(w->cmbxDestTable->currentText(), "Orders");
        choose(w->cmbxSourceTable, "Other");
        w->cmbxSourceTableExit();
        QCOMPARE(w->cmbxDestTable->currentIndex(), -1);

        // The same alias again keeps the list and the choice.
        choose(w->cmbxSourceAlias, "S");
        w->cmbxSourceAliasExit();
        QCOMPARE(w->cmbxSourceTable->currentText(), "Other");
        QCOMPARE(w->cmbxSourceTable->count(), 2);
    }

    void recordCountTakesDigitsOnly()
    {
        TTableMoveForm* w = openWindow();
        w->edtRecCount->clear();
        // Only digits get through: from "1a2-b 3" the letters, the dash and the space are dropped,
        // leaving "123".
        QTest::keyClicks(w->edtRecCount, "1a2-b 3");
        QCOMPARE(w->edtRecCount->text(), "123");
    }

    void layoutSwitch()
    {
        TTableMoveForm* w = openWindow();
        // Group layout switches the field delimiter to ":" and shows the group delimiter box;
        // table layout restores "<Tab>" and hides it again.
        w->rbGroupLayout->click();
        QCOMPARE(w->cmbxTxtDelimiter->currentText(), ":");
        QVERIFY(!w->cmbxGrpDelimiter->isHidden());
        w->rbTableLayout->click();
        QCOMPARE(w->cmbxTxtDelimiter->currentText(), "<Tab>");
        QVERIFY(w->cmbxGrpDelimiter->isHidden());
    }

    // One move: the delete question first; No stops, Yes moves.
    void moveOneTable()
    {
        TTableMoveForm* w = openWindow();
        choose(w->cmbxSourceAlias, "S");
        w->cmbxSourceAliasExit();
        choose(w->cmbxSourceTable, "Orders");
        w->cmbxSourceTableExit();
        // The spaces around the filter do no harm: "ID < 3" picks rows 1 and 2 of the three in S.
        w->edWhere->setText(" ID < 3 ");
        // Delete-first is on by default, so Execute asks first. Answering No ends the run with no
        // box but the question, and Orders stays empty.
        prompter.answers << Mb::IdNo;
        DeliverCommand(w, cmExecute);
        QCOMPARE(boxTexts(), QStringList{"Confirm: Are you sure you want to delete all data from table \"Orders\"?"});
        // The question defaults to No (DefButton2) and uses the exclamation icon.
        QCOMPARE(prompter.boxes.at(0).flags, Mb::YesNo | Mb::DefButton2 | Mb::IconExclamation);
        QCOMPARE(rowsOf("Orders"), 0);
        prompter.clear();
        prompter.answers << Mb::IdYes;
        DeliverCommand(w, cmExecute);
        QCOMPARE(boxTexts().last(), "Message: \"Orders\" is done!");
        // After Yes, two rows arrive, the ones with ID 1 and 2 matched by the filter.
        QCOMPARE(rowsOf("Orders"), 2);
    }

    // "<Text File>": the file named in the table box goes into the chosen
    // table with the window's layout.
    void textImport()
    {
        TTableMoveForm* w = openWindow();
        choose(w->cmbxSourceAlias, "<Text File>");
        w->cmbxSourceAliasExit();
        // Two "F1"/"F2" groups separated by "--". The second group has no F2 line, so it imports
        // with an empty F2. The "title" line yields no record, as the count of 2 shows.
        const QString file = env->writeFile("groups.txt", "title\nF1: a\nF2: b\n--\nF1: c\n");
        prompter.fileAnswers.enqueue({true, {file}, 1});
        // Ctrl+F in the table box's editor asks for a file, taking the queued answer; the chosen
        // path becomes the table text.
        QTest::keyClick(w->cmbxSourceTable->lineEdit(), Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(prompter.fileRequests.last().title, "Import from");
        QCOMPARE(prompter.fileRequests.last().filter, "Text Files (*.txt)|*.txt");
        QCOMPARE(w->cmbxSourceTable->currentText(), file);
        w->rbGroupLayout->click();
        w->cmbxGrpDelimiter->setCurrentIndex(1);
        // Yes answers the delete-first question, which applies to text imports too.
        prompter.answers << Mb::IdYes;
        DeliverCommand(w, cmExecute);
        QCOMPARE(boxTexts().last(), "Message: Records imported: 2");
        // ORDER BY F1 fixes the row order, so the comparison does not depend on insert order.
        QSqlQuery q("SELECT F1, F2 FROM ImportData ORDER BY F1", form->TargetDatabase.db());
        QStringList rows;
        while (q.next())
            rows << q.value(0).toString() + "|" + q.value(1).toString();
        QCOMPARE(rows, (QStringList{"a|b", "c|"}));
    }

    // Show Exceptions off: a failing statement, an unknown table and a
    // failing move raise no box, and the run goes on to its end.
    void quietScriptRunsToTheEnd()
    {
        TTableMoveForm* w = openWindow();
        choose(w->cmbxSourceAlias, "S");
        w->cmbxSourceAliasExit();
        // With messages off, the misspelt statement, the unknown table and the move of Other (D
        // has no such table) each fail without a box. The last line, which lacks ";;", still runs,
        // so dv ends with 'a' and 'b'.
        w->cbShowMessages->setChecked(false);
        w->SetScriptLines({"INSERT INTO dv VALUES ('a');;", "SELEC 1;;", "++Nowhere", "++Other",
                           "INSERT INTO dv VALUES ('b')"});
        DeliverCommand(w, cmExecute);
        QCOMPARE(boxTexts(), QStringList{});
        // The quiet-message count is back to zero after the run, so later messages are shown
        // again.
        QCOMPARE(State().MessageQuietCount, qint16(0));
        QCOMPARE(rowsOf("dv"), 2);
    }

    // A script run moves tables from the source alias and shows nothing
    // for a whole move; one line runs the caret line only.
    void scriptModes()
    {
        TTableMoveForm* w = openWindow();
        choose(w->cmbxSourceAlias, "S");
        w->cmbxSourceAliasExit();
        // With the record count at 2, the move of the three source rows leaves 2 rows in Orders.
        w->edtRecCount->setText("2");
        w->SetScriptLines({"++Orders;", "INSERT INTO dv VALUES ('x');;", "INSERT INTO dv VALUES ('y');;"});
        QTextCursor c(w->edList->document()->findBlockByNumber(1));
        w->edList->setTextCursor(c);
        // Run One executes only the caret line, the first INSERT, and moves the caret down one
        // line so the next call runs the next line.
        DeliverCommand(w, cmExecuteOne);
        QCOMPARE(rowsOf("dv"), 1);
        QCOMPARE(rowsOf("Orders"), 0);
        QCOMPARE(w->edList->textCursor().blockNumber(), 2);
        DeliverCommand(w, cmExecute);
        QCOMPARE(rowsOf("Orders"), 2);
        // The full run adds 'x' and 'y' to the one row already in dv, giving 3, and moves Orders
        // without a single box, not even the delete question.
        QCOMPARE(rowsOf("dv"), 3);
        QCOMPARE(boxTexts(), QStringList{});
    }

    // Loading converts 5.x scripts; saving writes CR LF lines; Ctrl+Del
    // takes the caret line; cmDbOptionChange converts the text box.
    void scriptFiles()
    {
        TTableMoveForm* w = openWindow();
        // Five lines on disk load as three, "SELECT 1", ";;" and "++Orders", so the editor never
        // shows the older script form.
        const QString file = env->writeFile("load.dvk", "SELECT 1\ngo\nCONNECT DBA\n;;\n++Orders\n");
        // Set to 3 beforehand, yet the open request is made with filter index 1.
        w->dlgOpenScript.filterIndex = 3;
        prompter.fileAnswers.enqueue({true, {file}, 2});
        // The window's shortcuts work in the active window.
        form->show();
        QApplication::setActiveWindow(form.get());
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        w->edList->setFocus();
        QTest::keyClick(w->edList, Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(prompter.fileRequests.size(), 1);
        QCOMPARE(prompter.fileRequests.last().filterIndex, 1);
        QCOMPARE(prompter.fileRequests.last().title, "Open");
        // With no script file yet, the open dialog offers "TblMove.dvk" as the name.
        QCOMPARE(prompter.fileRequests.last().fileName, "TblMove.dvk");
        QCOMPARE(w->ScriptLines(), (QStringList{"SELECT 1", ";;", "++Orders"}));
        QCOMPARE(w->lbFileName->text(), file);
        QVERIFY(!w->ScriptModified());

        w->edList->setTextCursor(QTextCursor(w->edList->document()->findBlockByNumber(1)));
        // With the caret on the ";;" line, Ctrl+Del removes just that line and marks the script
        // modified.
        QTest::keyClick(w->edList, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(w->ScriptLines(), (QStringList{"SELECT 1", "++Orders"}));
        QVERIFY(w->ScriptModified());
        // Ctrl+S writes back to the loaded file, with each line ending in CR LF, and clears the
        // modified flag.
        QTest::keyClick(w->edList, Qt::Key_S, Qt::ControlModifier);
        QVERIFY(!w->ScriptModified());
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("SELECT 1\r\n++Orders\r\n"));

        w->SetScriptLines({"x", "GO"});
        // cmDbOptionChange rewrites "GO" in the editor as ";;" and leaves other lines alone.
        DeliverCommand(w, cmDbOptionChange);
        QCOMPARE(w->ScriptLines(), (QStringList{"x", ";;"}));
        // Ctrl+Shift+Del empties the whole script.
        QTest::keyClick(w->edList, Qt::Key_Delete, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(w->ScriptLines(), QStringList{});
    }

    void closeQuestion_data()
    {
        QTest::addColumn<bool>("modified");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closes");
        // An answer of 0 queues nothing, because no question is expected when the script is
        // unchanged.
        QTest::newRow("unmodified asks nothing") << false << 0 << true;
        QTest::newRow("Cancel keeps the window") << true << int(Mb::IdCancel) << false;
        QTest::newRow("No closes") << true << int(Mb::IdNo) << true;
        QTest::newRow("Yes without a file keeps it") << true << int(Mb::IdYes) << false;
    }
    void closeQuestion()
    {
        QFETCH(bool, modified);
        QFETCH(int, answer);
        QFETCH(bool, closes);
        TTableMoveForm* w = openWindow();
        if (modified)
            QTest::keyClicks(w->edList, "SELECT 1");
        if (answer)
            prompter.answers << answer;
        QuietMessages quiet; // the question is asked even so
        QCOMPARE(w->FormCloseQuery(), closes);
        if (modified) {
            QCOMPARE(prompter.boxes.at(0).text, "Dravik script has changed. Save?");
            QCOMPARE(prompter.boxes.at(0).caption, "Quest");
        } else {
            QVERIFY(prompter.boxes.isEmpty());
        }
    }

    // The shipped Bulgarian file translates the new windows.
    void bulgarianTexts()
    {
        // The language file is copied from the build's binary directory into the test home before
        // the language is started.
        QVERIFY(QFile::copy(QStringLiteral(QUARLO_BIN_DIR) + "/Bulgarian.lng", env->home() + "Bulgarian.lng"));
        StartLanguage("Bulgarian", false);
        TTableMoveForm* w = openWindow();
        QCOMPARE(w->windowTitle(), QString("Внасяне на данни"));
        QCOMPARE(w->btSaveList->toolTip(), QString("Записване на Dravik скрипта във файл (<Ctrl+S>)"));
        QCOMPARE(w->cbShowMessages->text(), QString("Показване на &грешките"));
        // The import helper builds its own error form, and that form is translated as well.
        TImportForm helper;
        QCOMPARE(helper.ImportErrForm->btAbort->text(), QString("Прекратяване на операцията"));
        QCOMPARE(helper.ImportErrForm->btCancelAll->text(), QString("Пропускане на всички редове"));
    }

    // The invalid-data dialog preselects the closest entry; its buttons
    // give their results; the import's helper shows its own set.
    void invalidDataDialog()
    {
        TImportErrForm1 dialog;
        // "Sofa" has no exact match, and the closest entry, "Sofia" at index 1, is preselected.
        dialog.SetData("Sofa", {"Plovdiv", "Sofia", "Sofia-grad", "Varna"});
        QCOMPARE(dialog.edData->currentIndex(), 1);
        QCOMPARE(dialog.Choice(), "Sofia");
        QCOMPARE(dialog.windowTitle(), "Невалидни данни");
        QCOMPARE(dialog.edData->maxVisibleItems(), 20);
        QVERIFY(dialog.btRetry->isDefault());
        // Pairs each button with the exec() result it must give.
        const QList<QPair<QPushButton*, int>> buttons{{dialog.btRetry, 4}, {dialog.btCancel, 2},
                                                      {dialog.btCancelAll, 9}, {dialog.btAbort, 3}};
        for (const auto& [button, result] : buttons) {
            // The zero-delay click fires only once exec() runs its event loop, so it closes the
            // dialog that exec() opened.
            QTimer::singleShot(0, button, &QPushButton::click);
            QCOMPARE(dialog.exec(), result);
        }
        // With nothing close to "zzz", the first entry is chosen.
        dialog.SetData("zzz", {"a", "b"});
        QCOMPARE(dialog.edData->currentIndex(), 0);

        TImportForm helper;
        // The helper's error form shows CancelAll and hides Cancel2, and its abort button takes
        // the text of message 51.
        QVERIFY(!helper.ImportErrForm->btCancel2->isVisibleTo(helper.ImportErrForm));
        QVERIFY(helper.ImportErrForm->btCancelAll->isVisibleTo(helper.ImportErrForm));
        QCOMPARE(helper.ImportErrForm->btAbort->text(), Msg(51));
        QCOMPARE(helper.windowTitle(), "Import");
    }
};

// QTEST_MAIN provides main: it creates the QApplication and runs the private slots in order, with
// init and cleanup around each test.
QTEST_MAIN(ImportDataTest)
#include "tst_importdata.moc"
