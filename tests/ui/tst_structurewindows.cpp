// The DDL window, the database structure window with its Cyrillic text
// viewer, and the structure export and import commands of the main window.
#include "UiFixtures.h"

#include "ScriptedPrompter.h"
#include "TestEnv.h"
#include "app/Commands.h"
#include "editor/SqlEditor.h"
#include "query/EdPersistent.h"
#include "query/EditorMenu.h"
#include "session/ConnectionSetup.h"
#include "session/SessionState.h"
#include "structure/DDLUnit.h"
#include "structure/SQLScriptUnit.h"
#include "structure/ShowCyrTextUnit.h"
#include "lang/LangUnit.h"
#include "text/CodePage.h"

#include <QApplication>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>
#include <memory>

// Each test gets a fresh setup: init writes a SQLite alias "S" holding one table, one view and one
// trigger, then starts the main window on it. cleanup resets the form before the environment, the
// reverse of the order in which init made them.
class StructureWindowsTest : public QObject {
    Q_OBJECT
    ScriptedPrompter prompter;
    // Owns the test home and the files written into it; reset after the form in cleanup.
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<TQuarloForm> form;
    // Path of the alias's SQLite file, kept so rowsSeenElsewhere can read it through a connection
    // of its own.
    QString dbFile;

    // Keeps only the main window's child forms that cast to T, in the order ChildForms lists them,
    // so last() is the newest window of that type.
    template <class T> QList<T*> children() const
    {
        QList<T*> out;
        for (QWidget* w : form->ChildForms())
            if (auto* t = qobject_cast<T*>(w))
                out << t;
        return out;
    }
    // The DDL button makes a new window; the last DDL child is taken as the one just opened, and
    // nullptr is returned if none appeared so QVERIFY(w) can catch it.
    TDDLForm* openDdl()
    {
        form->btDDL->click();
        const QList<TDDLForm*> all = children<TDDLForm>();
        return all.isEmpty() ? nullptr : all.last();
    }
    // Searches the whole tree exactly and recursively, so a trigger nested under its table is
    // found too; returns the first match, or nullptr when nothing matches.
    static QTreeWidgetItem* item(TDDLForm* w, const QString& text)
    {
        const QList<QTreeWidgetItem*> found =
            w->SysObjectsTree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
    // Emits itemClicked directly instead of clicking with the mouse, so no item geometry is
    // needed; the current item is set first so it agrees with the clicked one.
    void click(TDDLForm* w, QTreeWidgetItem* it)
    {
        w->SysObjectsTree->setCurrentItem(it);
        emit w->SysObjectsTree->itemClicked(it, 0);
    }
    // The button asks for a file through the prompter, so an accepted answer must be queued before
    // the click. The returned StructureForm lets tests see whether an existing window was reused
    // or a new one made.
    TSQLScriptForm* openStructure(const QString& file)
    {
        prompter.fileAnswers.enqueue({true, {file}, 4});
        form->btDBStructure->click();
        return qobject_cast<TSQLScriptForm*>(form->StructureForm.data());
    }

private slots:
    // Installs the scripted prompter once, so message boxes and file dialogs are recorded instead
    // of shown; the application also keeps running when a window closes between tests.
    void initTestCase()
    {
        InstallPrompter(&prompter);
        QApplication::setQuitOnLastWindowClosed(false);
    }
    void init()
    {
        env = std::make_unique<TestEnv>();
        dbFile = sqliteAlias(*env, "S");
        // The DDL tests rely on these objects: orders with its trigger as its only child node, and
        // v_orders under a group of its own.
        execSqlite(dbFile, {"CREATE TABLE orders (id INTEGER PRIMARY KEY, t_x INTEGER REFERENCES t (x))",
                            "CREATE VIEW v_orders AS SELECT id FROM orders",
                            "CREATE TRIGGER tr_orders AFTER INSERT ON orders BEGIN SELECT 1; END"});
        // Cleared before the form starts, so answers and boxes left over from an earlier test do
        // not count here.
        prompter.clear();
        form = StartMainWindow("S");
        ConnectionSetup(form->TargetDatabase);
    }
    void cleanup()
    {
        form.reset();
        env.reset();
    }

    void ddlTreeAndSelection()
    {
        TDDLForm* w = openDdl();
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QString("DDL"));
        QVERIFY(!w->SybaseMode());
        QVERIFY(!w->tbReindex->isHidden()); // generic mode
        QCOMPARE(w->tbSave->toolTip(), QString("Run script on database"));
        QCOMPARE(w->tbRefresh->toolTip(), QString("Refresh DDL"));
        // Only group nodes sit at the top level; the second one is the Views group, as the caption
        // check further down shows.
        QCOMPARE(w->SysObjectsTree->topLevelItemCount(), 2);
        QTreeWidgetItem* orders = item(w, "orders");
        QVERIFY(orders);
        QCOMPARE(orders->childCount(), 1); // its trigger
        QVERIFY(item(w, "v_orders"));

        click(w, orders);
        QCOMPARE(w->windowTitle(), QString("DDL: orders"));
        QCOMPARE(w->DDLView->text(),
                 QString("CREATE TABLE orders (id INTEGER PRIMARY KEY, t_x INTEGER REFERENCES t (x))"));
        click(w, orders);
        // Generated counts how often DDL text was built: clicking the node that is already shown
        // builds nothing, while Refresh always builds again.
        QCOMPARE(w->Generated(), 1); // the same node twice: generated once
        w->tbRefresh->click();
        QCOMPARE(w->Generated(), 2);

        // A group node changes the caption and shows nothing new.
        click(w, w->SysObjectsTree->topLevelItem(1));
        QCOMPARE(w->windowTitle(), QString("DDL: Views"));
        QCOMPARE(w->Generated(), 2);

        // Enter on the focused node selects it.
        w->SysObjectsTree->setCurrentItem(item(w, "tr_orders"));
        QTest::keyClick(w->SysObjectsTree, Qt::Key_Return);
        QCOMPARE(w->windowTitle(), QString("DDL: tr_orders"));
        // A trigger's script begins by dropping it, with CRLF line ends and a GO line between the
        // drop and the create.
        QVERIFY(w->DDLView->text().startsWith("DROP TRIGGER IF EXISTS \"tr_orders\"\r\n\r\nGO\r\n\r\nCREATE TRIGGER"));
        QCOMPARE(w->Generated(), 3);
    }

    void runScriptOnDatabase()
    {
        TDDLForm* w = openDdl();
        QStringList sent;
        // Records each statement the connection runs, in order, so the batches the script was
        // split into can be compared.
        connect(&form->TargetDatabase, &Connection::statementRun, this, [&](const QString& s, bool) { sent << s; });
        // No "go" line: the appended one ends the only batch.
        w->DDLView->setText("INSERT INTO t VALUES (1)");
        w->tbSave->click();
        QCOMPARE(sent, QStringList{"INSERT INTO t VALUES (1)"});
        // Two "go" lines in a row send nothing for the empty batch; a
        // failing batch is shown and the run goes on.
        sent.clear();
        // Split at the "go" lines, in any case and with blanks around them, this text gives "(2)",
        // an empty batch between the two go lines that is not sent, the nosuch insert, and "(3)":
        // three statements and one error box.
        w->DDLView->setText("INSERT INTO t VALUES (2)\r\ngo\r\n GO \r\nINSERT INTO nosuch VALUES (1)\r\ngo\r\n"
                            "INSERT INTO t VALUES (3)");
        w->tbSave->click();
        QCOMPARE(sent, (QStringList{"INSERT INTO t VALUES (2)", "INSERT INTO nosuch VALUES (1)",
                                    "INSERT INTO t VALUES (3)"}));
        QCOMPARE(prompter.boxes.size(), 1);
        QCOMPARE(prompter.boxes.first().caption, QString("SQL Exception"));
        QCOMPARE(prompter.boxes.first().flags, 48);
        QVERIFY(prompter.boxes.first().text.contains("nosuch"));
        // An empty editor runs nothing.
        sent.clear();
        w->DDLView->setText("");
        w->tbSave->click();
        QVERIFY(sent.isEmpty());
    }

    void reindexAndFindAgain()
    {
        TDDLForm* w = openDdl();
        click(w, item(w, "orders"));
        w->tbReindex->click();
        QCOMPARE(prompter.boxes.size(), 1);
        QCOMPARE(prompter.boxes.first().text, QString("Done."));
        QCOMPARE(prompter.boxes.first().flags, 64);

        // Find Again with the window's own find settings.
        prompter.clear();
        w->EditorMenu->Persistent()->SetSearchText("INTEGER");
        // The caret at 0 makes the search start at the top; the DDL of orders holds INTEGER twice,
        // so two finds succeed and the third reports that nothing was found.
        w->DDLView->SetCaretPos(0);
        w->DDLView->setFocus();
        w->EditorMenu->mnFindAgain->trigger();
        const int first = w->DDLView->SelStart();
        QCOMPARE(w->DDLView->SelText(), QString("INTEGER"));
        w->EditorMenu->mnFindAgain->trigger();
        QVERIFY(w->DDLView->SelStart() > first);
        w->EditorMenu->mnFindAgain->trigger();
        QCOMPARE(prompter.boxes.size(), 1);
        QCOMPARE(prompter.boxes.first().text, QString("\"INTEGER\" not found"));
        QVERIFY(!w->EditorMenu->mnCut1->isVisible());
        // The DDL window's editor menu has no Properties entry at all, so that pointer is null.
        QVERIFY(!w->EditorMenu->mnProperties);
    }

    void structureWindow()
    {
        // Written in code page 1251 with three lines; the Cyrillic comment is the second line,
        // which the viewer below shows prefixed by "[2]".
        const QString file = env->writeFile("three.sql", CodePage::toCp1251("create table a (x int)\r\n"
                                                                        "-- Клиенти\r\nselect 1\r\n"));
        TSQLScriptForm* w = openStructure(file);
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), "Database Structure: " + file);
        QCOMPARE(w->Lines().size(), 3);
        QCOMPARE(w->cbSQLParts->count(), 3);

        // The click handler returns the viewer it opened, which shows only the lines that hold
        // Cyrillic, each with its line number in brackets.
        auto* viewer = qobject_cast<TShowCyrTextForm*>(w->btShowCyrClick());
        QVERIFY(viewer);
        QCOMPARE(viewer->windowTitle(), QString("Show Cyrillic Text"));
        QCOMPARE(viewer->ShowBox->toPlainText(), QString("[2] -- Клиенти"));
        QVERIFY(viewer->ShowBox->isReadOnly());
        w->btShowCyr->click();
        // Two viewers: one from the direct handler call above and one from this button press.
        QCOMPARE(children<TShowCyrTextForm>().size(), 2); // each press, another viewer

        // Execute only says it is switched off, and nothing is sent.
        QStringList sent;
        connect(&form->TargetDatabase, &Connection::statementRun, this, [&](const QString& s, bool) { sent << s; });
        prompter.clear();
        DeliverCommand(w, cmExecuteOne);
        QCOMPARE(prompter.boxes.size(), 1);
        QCOMPARE(prompter.boxes.first().text,
                 QString("Database Structure procedure is in reconstruction and not operational!"));
        QCOMPARE(prompter.boxes.first().caption, QString("Message"));
        QCOMPARE(prompter.boxes.first().flags, 48);
        QVERIFY(sent.isEmpty());

        // A second file: the first window comes back unchanged.
        const QString other = env->writeFile("other.sql", "select 2\r\n");
        // While a structure window is open, opening another file hands back that same window with
        // the first file's title and lines.
        QCOMPARE(openStructure(other), w);
        QCOMPARE(w->windowTitle(), "Database Structure: " + file);
        QCOMPARE(w->Lines().size(), 3);
        QCOMPARE(children<TSQLScriptForm>().size(), 1);

        // Closed, the next file makes a new window.
        w->parentWidget()->close();
        // StructureForm becomes empty only once the closed window is deleted, which needs the
        // event loop to run; QTRY_VERIFY keeps it running until then.
        QTRY_VERIFY(!form->StructureForm);
        TSQLScriptForm* again = openStructure(other);
        QVERIFY(again);
        QCOMPARE(again->windowTitle(), "Database Structure: " + other);
    }

    void structureWindowEmptyFiles()
    {
        // With Sybase5Mode on, a CONNECT line and a GO line load as nothing.
        State().Sybase5Mode = true;
        // Sybase5Mode is set before the file is opened, so the loader drops the CONNECT and GO
        // lines; with no lines, Execute has nothing to run and asks nothing.
        TSQLScriptForm* w = openStructure(env->writeFile("connect.sql", "CONNECT DBA\r\nGO\r\n"));
        QVERIFY(w);
        QVERIFY(w->Lines().isEmpty());
        DeliverCommand(w, cmExecute);
        QVERIFY(prompter.boxes.isEmpty());
        w->parentWidget()->close();
        QTRY_VERIFY(!form->StructureForm);

        // A file that cannot be read: its box, then an empty window.
        w = openStructure(env->root() + "missing.sql");
        QVERIFY(w);
        QCOMPARE(prompter.captions(), QStringList{"Error"});
        QVERIFY(w->Lines().isEmpty());
    }

    // The shipped Bulgarian file translates the new windows.
    void bulgarianTexts()
    {
        // The shipped file is copied into the test home before StartLanguage loads it, so the
        // windows opened afterwards take their texts from it.
        QVERIFY(QFile::copy(QStringLiteral(QUARLO_BIN_DIR) + "/Bulgarian.lng", env->home() + "Bulgarian.lng"));
        StartLanguage("Bulgarian", false);
        TDDLForm* w = openDdl();
        QCOMPARE(w->tbSave->toolTip(), QString("Изпълнение на скрипта в базата данни"));
        QCOMPARE(w->EditorMenu->mnFindAgain->text(), QString("Търси отново"));
        TSQLScriptForm* s = openStructure(env->writeFile("x.sql", "select 1\r\n"));
        QCOMPARE(s->btShowCyr->text(), QString("Покажи &кирилицата"));
        QCOMPARE(qobject_cast<TShowCyrTextForm*>(s->btShowCyrClick())->windowTitle(), QString("Текст на кирилица"));
    }

    void exportAndImportCommands()
    {
        const QString file = env->root() + "S.ddf";
        prompter.fileAnswers.enqueue({true, {file}, 4});
        form->mnExportStructure->trigger();
        QCOMPARE(prompter.fileRequests.size(), 1);
        const FileDialogRequest asked = prompter.fileRequests.first();
        QCOMPARE(asked.title, QString("Export database structure"));
        QCOMPARE(asked.filterIndex, 4);
        // The offered file name is built from the alias name S with a .ddf extension.
        QCOMPARE(asked.fileName, QString("S.ddf"));
        QVERIFY(QFile::exists(file));
        QVERIFY(prompter.boxes.isEmpty());

        prompter.clear();
        prompter.fileAnswers.enqueue({true, {file}, 4});
        form->mnImportStructure->trigger();
        QCOMPARE(prompter.fileRequests.first().title, QString("Import database structure"));
        QCOMPARE(prompter.boxes.size(), 1);
        QCOMPARE(prompter.boxes.first().text, QString("Success."));
        QCOMPARE(prompter.boxes.first().caption, QString("Message"));
        QCOMPARE(prompter.boxes.first().flags, 64);
        // rowsSeenElsewhere reads through a separate connection, so it sees only committed state;
        // the view exists again and selects from the empty orders table, hence 0.
        QCOMPARE(rowsSeenElsewhere(dbFile, "v_orders"), 0); // made again, and committed

        prompter.clear();
        // One tab-separated line of kind, name and statement; the view selects from a table that
        // does not exist, so creating it fails.
        const QString bad = env->writeFile("bad.ddf", "View\tv_bad\tCREATE VIEW v_bad AS SELECT * FROM nosuch\r\n");
        prompter.fileAnswers.enqueue({true, {bad}, 4});
        form->mnImportStructure->trigger();
        QCOMPARE(prompter.lists.size(), 1);
        QCOMPARE(prompter.lists.first().caption, QString("Error(s)"));
        QVERIFY(prompter.lists.first().modal);
        // Failures go into one modal list captioned Error(s), each entry starting with ">>", the
        // kind and the name.
        QVERIFY(prompter.lists.first().text.startsWith(">> View v_bad:\r"));
        QCOMPARE(rowsSeenElsewhere(dbFile, "v_orders"), 0); // rolled back: still there
    }
};

QTEST_MAIN(StructureWindowsTest)
#include "tst_structurewindows.moc"
