// Alias selection and reconnection of the main window, and its first show.
#include "UiFixtures.h"

#include "ScriptedPrompter.h"
#include "TestEnv.h"
#include "app/SelectDbUnit.h"
#include "db/Table.h"

#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>
#include <memory>

// Each test starts with a fresh TestEnv holding the SQLite aliases BETA and ALPHA, and a new
// TestForm whose dialog hook cancels. cleanup resets form before env, the reverse of the order
// they were made.
class AliasSelectionTest : public QObject {
    Q_OBJECT
    ScriptedPrompter prompter;
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<TestForm> form;
    // Counts calls to the dialog hook, that is each time the selection dialog was to be shown;
    // init sets it back to zero.
    int dialogsShown = 0;
    QStringList listShown; // the dialog's entries the last time it was shown
    QString listSelected;  // and its selection

    // Lets the dialog "pick" an alias (empty: the user cancels).
    void answerDialogWith(const QString& alias)
    {
        // The hook records what the dialog offered and had chosen before answering, then sets the
        // alias and accepts only when the dialog ends with a chosen name.
        form->SelectDbHook = [this, alias](TSelectDbForm& dlg) {
            ++dialogsShown;
            listShown.clear();
            for (int i = 0; i < dlg.cbDbList->count(); ++i)
                listShown << dlg.cbDbList->item(i)->text();
            listSelected = dlg.GetAliasName();
            if (alias.isEmpty())
                return false;
            dlg.SetAliasName(alias);
            return !dlg.GetAliasName().isEmpty();
        };
    }
    // Connects through the command-line path without the dialog, then clears the log and the
    // set-up count, so each test counts only what its own step causes.
    void startOn(const QString& alias)
    {
        form->CommandLineAlias = alias;
        form->FormShow();
        QVERIFY(form->TargetDatabase.connected());
        QCOMPARE(form->TargetDatabase.databaseName(), alias);
        form->log.clear();
        form->setups = 0;
    }
    // Children are named child1 to childN in the order they are added. Each writes into form->log,
    // so the order of closing shows there: three children close as child3, child2, child1.
    QStringList addChildren(int n)
    {
        QStringList names;
        for (int i = 1; i <= n; ++i) {
            names << QString("child%1").arg(i);
            form->AddChild(new RecorderChild(names.last(), &form->log));
        }
        return names;
    }

private slots:
    void initTestCase()
    {
        InstallPrompter(&prompter);
        QApplication::setQuitOnLastWindowClosed(false);
    }
    void init()
    {
        env = std::make_unique<TestEnv>();
        // BETA is written before ALPHA, so the dialog's list only comes out as ALPHA, BETA if it
        // is sorted, not kept in file order.
        sqliteAlias(*env, "BETA");
        sqliteAlias(*env, "ALPHA");
        prompter.clear();
        dialogsShown = 0;
        form = std::make_unique<TestForm>();
        // Every dialog is cancelled unless a test sets another answer.
        answerDialogWith(QString());
    }
    void cleanup()
    {
        form.reset();
        env.reset();
    }

    void commandLineAliasConnectsWithoutTheDialogOnce()
    {
        form->CommandLineAlias = "BETA";
        form->FormShow();
        QCOMPARE(dialogsShown, 0);
        QVERIFY(form->TargetDatabase.connected());
        QCOMPARE(form->TargetDatabase.databaseName(), QString("BETA"));
        QCOMPARE(form->TargetDatabase.aliasName(), QString("BETA"));
        // A connection made at start-up uses DirtyRead isolation.
        QCOMPARE(form->TargetDatabase.isolation(), Connection::DirtyRead);
        QCOMPARE(form->btSelectDb->text(), QString("DB: BETA"));
        QCOMPARE(form->log, QStringList{"setup BETA"});
        // The command-line alias is used once, so the next SelectDatabase goes to the dialog.
        QVERIFY(!State().CommandLineAliasPending);
        QVERIFY(!form->Starting());
        QVERIFY(form->isMaximized());
        QVERIFY(prompter.boxes.isEmpty());

        // The next selection shows the dialog, sorted, on the connected alias.
        form->SelectDatabase();
        QCOMPARE(dialogsShown, 1);
        QCOMPARE(listShown, (QStringList{"ALPHA", "BETA"}));
        QCOMPARE(listSelected, QString("BETA"));
    }

    // An alias is the same in any case: the command line's "beta" connects
    // BETA under its own name, the dialog then shows it chosen, and taking
    // it again in another case is no switch.
    void aliasNamesIgnoreCase()
    {
        // The lower-case name still connects, and the connection takes the alias's own spelling,
        // BETA.
        form->CommandLineAlias = "beta";
        form->FormShow();
        QVERIFY(form->TargetDatabase.connected());
        QCOMPARE(form->TargetDatabase.databaseName(), QString("BETA"));
        QCOMPARE(form->TargetDatabase.aliasName(), QString("BETA"));
        QCOMPARE(form->btSelectDb->text(), QString("DB: BETA"));
        QCOMPARE(form->setups, 1);
        addChildren(1);
        form->log.clear();
        QSignalSpy connections(&form->TargetDatabase, &Connection::connectedChanged);

        form->SelectDbHook = [this](TSelectDbForm& dlg) {
            listSelected = dlg.GetAliasName();
            // The selection is cleared first, so any chosen name comes from SetAliasName("Beta")
            // and not from the entry the dialog opened on.
            dlg.cbDbList->clearSelection();
            dlg.SetAliasName("Beta");
            return !dlg.GetAliasName().isEmpty();
        };
        form->SelectDatabase();
        QCOMPARE(listSelected, QString("BETA"));
        // No connectedChanged signal: the same alias in another case neither closes nor reopens
        // the connection, and the child window and set-up count stay.
        QVERIFY(connections.isEmpty());
        QCOMPARE(form->setups, 1);
        QCOMPARE(form->ChildForms().size(), 1);
        QCOMPARE(form->btSelectDb->text(), QString("DB: BETA"));
        QVERIFY(prompter.boxes.isEmpty());
    }

    void firstShowRunsOnceTheWindowIsShown()
    {
        answerDialogWith("ALPHA");
        form->show();
        // The first show runs after show() returns, so QTRY_VERIFY waits until the window has
        // maximized itself.
        QTRY_VERIFY(form->isMaximized());
        QCOMPARE(dialogsShown, 1);
        QVERIFY(!form->Starting());
        QCOMPARE(form->TargetDatabase.databaseName(), QString("ALPHA"));
        QVERIFY(State().Sybase5Mode);
        // A later show does not select again.
        form->hide();
        form->show();
        // Gives any queued first-show handling time to run again, so a second dialog would be
        // counted.
        QTest::qWait(20);
        QCOMPARE(dialogsShown, 1);
    }

    void startWithoutDatabaseEndsQuietly_data()
    {
        QTest::addColumn<QString>("commandLine");
        QTest::addColumn<int>("dialogs");
        // An unknown alias on the command line fails without a dialog; an empty one shows the
        // dialog once and the hook cancels it.
        QTest::newRow("unknown alias argument") << "NO_SUCH_ALIAS" << 0;
        QTest::newRow("dialog cancelled") << "" << 1;
    }
    void startWithoutDatabaseEndsQuietly()
    {
        QFETCH(QString, commandLine);
        QFETCH(int, dialogs);
        form->CommandLineAlias = commandLine;
        form->show();
        // Without a database the window hides itself, with no box shown and no set-up run.
        QTRY_VERIFY(!form->isVisible());
        QCOMPARE(dialogsShown, dialogs);
        QVERIFY(form->TargetDatabase.databaseName().isEmpty());
        QVERIFY(form->TargetDatabase.aliasName().isEmpty());
        QVERIFY(!form->TargetDatabase.connected());
        QVERIFY2(prompter.boxes.isEmpty(), "no quit question and no error while starting");
        QCOMPARE(form->setups, 0);
    }

    void sameAliasChangesNothing()
    {
        startOn("ALPHA");
        const QStringList children = addChildren(2);
        // The stale caption shows that the button text is rewritten even when the same alias is
        // chosen again.
        form->btSelectDb->setText("stale");
        QSignalSpy connections(&form->TargetDatabase, &Connection::connectedChanged);
        answerDialogWith("ALPHA");
        form->mnSelectDb->trigger();
        QCOMPARE(dialogsShown, 1);
        QCOMPARE(connections.count(), 0);
        QVERIFY(form->TargetDatabase.connected());
        QCOMPARE(form->ChildForms().size(), 2);
        QVERIFY(form->log.isEmpty()); // no window closed, no set-up
        QCOMPARE(form->btSelectDb->text(), QString("DB: ALPHA"));
    }

    void cancelKeepsConnectionAndWindows()
    {
        startOn("ALPHA");
        addChildren(2);
        QSignalSpy connections(&form->TargetDatabase, &Connection::connectedChanged);
        answerDialogWith(QString());
        form->btSelectDb->click();
        QCOMPARE(dialogsShown, 1);
        QCOMPARE(connections.count(), 0);
        QCOMPARE(form->TargetDatabase.databaseName(), QString("ALPHA"));
        QCOMPARE(form->ChildForms().size(), 2);
        QVERIFY(form->log.isEmpty());
        QCOMPARE(form->btSelectDb->text(), QString("DB: ALPHA"));
    }

    void switchClosesChildrenLastFirstBeforeSetUp()
    {
        startOn("ALPHA");
        addChildren(3);
        answerDialogWith("BETA");
        form->mnSelectDb->trigger();
        QCOMPARE(form->TargetDatabase.databaseName(), QString("BETA"));
        QCOMPARE(form->TargetDatabase.aliasName(), QString("BETA"));
        QVERIFY(form->TargetDatabase.connected());
        // All children close, the last made first, before set-up runs for the new alias.
        QCOMPARE(form->log, (QStringList{"close child3", "close child2", "close child1", "setup BETA"}));
        // The MDI sub-windows go away later than the close calls, hence the wait.
        QTRY_VERIFY(form->MdiArea()->subWindowList().isEmpty());
        QCOMPARE(form->btSelectDb->text(), QString("DB: BETA"));
        QVERIFY(prompter.boxes.isEmpty());
    }

    // A switch the new alias refuses (its file is missing, the server
    // refuses the login) shows why and leaves the old connection as it was:
    // not closed and opened again, its windows and their rows still there.
    void aRefusedSwitchKeepsTheConnection_data()
    {
        QTest::addColumn<QString>("alias");
        QTest::newRow("missing file") << "BROKEN";
        QTest::newRow("refused login") << "PGREFUSES";
    }
    void aRefusedSwitchKeepsTheConnection()
    {
        QFETCH(QString, alias);
        // BROKEN points into folders that do not exist, so its database file cannot be opened.
        env->addSqliteAlias("BROKEN", env->root() + "missing/folder/broken.db");
        if (alias == "PGREFUSES") {
            // An alias whose user the server does not know.
            const QByteArray user = qgetenv("QUARLO_TEST_PG_USER");
            qputenv("QUARLO_TEST_PG_USER", "no_such_role_here");
            const bool added = !env->addPostgresAlias("PGREFUSES").isEmpty();
            if (user.isEmpty())
                qunsetenv("QUARLO_TEST_PG_USER");
            else
                qputenv("QUARLO_TEST_PG_USER", user);
            // Skips this row when no PostgreSQL alias could be added.
            QUARLO_PG_OR_SKIP(added);
        }
        startOn("ALPHA");
        addChildren(1);
        // A table open on the old connection; still being active after the refused switch shows
        // the connection was never closed and opened again.
        Table rows;
        rows.setConnection(&form->TargetDatabase);
        rows.setTableName("t");
        rows.open();
        QSignalSpy connections(&form->TargetDatabase, &Connection::connectedChanged);
        answerDialogWith(alias);
        form->SelectDatabase();
        QCOMPARE(prompter.captions(), QStringList{"Error"});
        QCOMPARE(prompter.boxes[0].flags, 16);
        QVERIFY2(prompter.boxes[0].text.contains(alias == "BROKEN" ? "broken.db" : "no_such_role_here"),
                 qPrintable(prompter.boxes[0].text));
        QCOMPARE(connections.count(), 0);
        QVERIFY(rows.active());
        QCOMPARE(form->TargetDatabase.databaseName(), QString("ALPHA"));
        QCOMPARE(form->TargetDatabase.aliasName(), QString("ALPHA"));
        QVERIFY(form->TargetDatabase.connected());
        QCOMPARE(form->ChildForms().size(), 1);
        QCOMPARE(form->setups, 0);
        QCOMPARE(form->btSelectDb->text(), QString("DB: ALPHA"));
    }

    void reconnectReportsAFailure()
    {
        const QString folder = env->root() + "gamma";
        QVERIFY(QDir().mkpath(folder));
        env->addSqliteAlias("GAMMA", folder + "/gamma.db");
        // The database file exists, so the first reconnect succeeds and shows no box.
        execSqlite(folder + "/gamma.db", {"CREATE TABLE t (x INTEGER)"});
        startOn("GAMMA");
        addChildren(1);

        form->mnReconnect->trigger();
        QVERIFY(form->TargetDatabase.connected());
        QVERIFY(prompter.boxes.isEmpty());

        // With the folder gone, the second reconnect fails and reports it in one "Error" box.
        QVERIFY(QDir(folder).removeRecursively());
        form->mnReconnect->trigger();
        QCOMPARE(prompter.boxes.size(), 1);
        QCOMPARE(prompter.boxes[0].caption, QString("Error"));
        QCOMPARE(prompter.boxes[0].flags, 16);
        QVERIFY(!prompter.boxes[0].text.isEmpty());
        // No set-up, and the windows stay.
        QCOMPARE(form->setups, 0);
        QCOMPARE(form->ChildForms().size(), 1);
    }
};

QTEST_MAIN(AliasSelectionTest)
#include "tst_aliasselection.moc"
