// The alias manager: adds, edits, copies, tests and removes aliases in
// aliases.ini for every driver; the alias dialog's " &BDE" button and the
// Service menu open it; a first start without any alias offers DEMO.
#include "UiFixtures.h"

#include "ScriptedPrompter.h"
#include "app/AliasManagerUnit.h"
#include "app/SelectDbUnit.h"
#include "db/DbSession.h"
#include "text/CodePage.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>
#include <memory>

// Each test gets a fresh TestEnv from init and drops it in cleanup. Every box, question, file
// chooser and login goes through the one ScriptedPrompter installed for the whole run, and the
// queues named in init are emptied before each test, so an answer one test left unused is never
// taken by the next.
class AliasManagerTest : public QObject {
    Q_OBJECT
    ScriptedPrompter prompter;
    // Held by pointer so init can make a new one for each test; fileText and every alias written
    // use its config folder.
    std::unique_ptr<TestEnv> env;

    // Reads aliases.ini as the program decodes its files. A missing or unreadable file gives an
    // empty string, so comparing with an earlier text also catches a file that was newly created.
    QString fileText() const
    {
        QFile f(env->config() + "aliases.ini");
        return f.open(QIODevice::ReadOnly) ? CodePage::decodeFileText(f.readAll()) : QString();
    }
    // Picks the driver by its shown text. A text the box lacks makes findText return -1, which
    // leaves no driver selected instead of failing here.
    static void setDriver(TAliasEditForm& form, const QString& driver)
    {
        form.cbDriver->setCurrentIndex(form.cbDriver->findText(driver));
    }

private slots:
    void initTestCase()
    {
        InstallPrompter(&prompter);
        // Dialogs opened and closed during a test would otherwise end the application when the
        // last visible window closes.
        QApplication::setQuitOnLastWindowClosed(false);
    }
    void init()
    {
        env = std::make_unique<TestEnv>();
        prompter.clear();
        prompter.boxes.clear();
        prompter.answers.clear();
        prompter.fileAnswers.clear();
        prompter.logins.clear();
    }
    void cleanup() { env.reset(); }

    // A SQLite and a PostgreSQL alias added through the definition dialog
    // (the file from the file chooser), both tested, written without
    // touching the other section or its comment.
    void addAndTestBothDrivers()
    {
        // The section and its comment line are the exact text the end of the test expects,
        // unchanged, at the start of the file.
        env->writeAliases("[OLD]\r\n; keep me: the loader's alias\r\nDriver=SQLITE\r\nDatabase=/nowhere/old.db\r\n");
        const QString file = env->root() + "local.db";
        execSqlite(file, {"CREATE TABLE t (x INTEGER)"});
        // Without QUARLO_TEST_PG the PostgreSQL half is skipped; QUARLO_REQUIRE_PG turns that skip
        // into a failure, so a run meant to cover the server cannot pass without it.
        const QString server = qEnvironmentVariable("QUARLO_TEST_PG");
        if (server.isEmpty() && !qEnvironmentVariableIsEmpty("QUARLO_REQUIRE_PG"))
            QFAIL("QUARLO_REQUIRE_PG is set but QUARLO_TEST_PG names no server");

        TAliasManagerForm manager;
        QCOMPARE(manager.lbAliases->count(), 1);
        QStringList seen; // what the dialog showed, checked afterwards
        // The hook gets the definition dialog the manager made and drives it by hand; it returns
        // whether the form's own result ended as accepted.
        manager.EditHook = [&](TAliasEditForm& form) -> bool {
            form.edName->setText("LOCAL");
            setDriver(form, "SQLite");
            // isHidden prints as 0 or 1. For SQLite the browse button shows (0) and the host field
            // is hidden (1), giving "browse 0 host 1".
            seen << QString("browse %1 host %2").arg(form.btBrowse->isHidden()).arg(form.edHost->isHidden());
            FileDialogResult chosen;
            chosen.accepted = true;
            chosen.files << file;
            // The answer is queued before the click, because the chooser takes the next queued
            // file answer as soon as it is asked.
            prompter.fileAnswers.enqueue(chosen);
            form.btBrowse->click();
            seen << form.edDatabase->text();
            // The test click shows one box; its text must start with "Connected to SQLite 3.".
            form.btTest->click();
            form.btOk->click();
            return form.result() == QDialog::Accepted;
        };
        manager.btAdd->click();
        // The chosen file must have reached the database field unchanged.
        QCOMPARE(seen, (QStringList{"browse 0 host 1", file}));
        QCOMPARE(prompter.boxes.size(), 1);
        QVERIFY2(prompter.boxes.at(0).text.startsWith("Connected to SQLite 3."), qPrintable(prompter.boxes.at(0).text));
        QCOMPARE(manager.SelectedAlias(), QString("LOCAL"));

        if (!server.isEmpty()) {
            seen.clear();
            manager.EditHook = [&](TAliasEditForm& form) -> bool {
                form.edName->setText("PG");
                setDriver(form, "PostgreSQL");
                seen << QString("browse %1 host %2").arg(form.btBrowse->isHidden()).arg(form.edHost->isHidden());
                // server holds "host:port", so "localhost:5432" gives host "localhost" and port
                // 5432. Without a port, section(':', 1, 1) is empty and toInt gives 0.
                form.edHost->setText(server.section(':', 0, 0));
                form.edPort->setValue(server.section(':', 1, 1).toInt());
                form.edDatabase->setText(qEnvironmentVariable("QUARLO_TEST_PG_DB", "quarlo_test"));
                form.edUser->setText(qEnvironmentVariable("QUARLO_TEST_PG_USER", "postgres"));
                // With the password saved, the manager's test has no login to ask for; the empty
                // prompter.logins check below relies on this.
                form.chkbxSavePassword->setChecked(true);
                form.btOk->click();
                return form.result() == QDialog::Accepted;
            };
            manager.btAdd->click();
            QCOMPARE(seen, QStringList{"browse 1 host 0"});
            // Boxes from the SQLite half are dropped, so the count below sees only the manager's
            // own test.
            prompter.boxes.clear();
            manager.btTest->click(); // the manager tests the selected alias
            QCOMPARE(prompter.boxes.size(), 1);
            QVERIFY2(prompter.boxes.at(0).text.startsWith("Connected to PostgreSQL "),
                     qPrintable(prompter.boxes.at(0).text));
            QVERIFY(prompter.logins.isEmpty());
        }

        const QString text = fileText();
        // The old section and its comment stay first, byte for byte, CRLF endings included.
        QVERIFY(text.startsWith("[OLD]\r\n; keep me: the loader's alias\r\nDriver=SQLITE\r\nDatabase=/nowhere/old.db\r\n"));
        QVERIFY(text.contains("[LOCAL]\r\nDriver=SQLITE\r\nDatabase=" + file + "\r\n"));
        if (!server.isEmpty())
            QVERIFY(text.contains("[PG]\r\nDriver=POSTGRESQL\r\nDatabase="));
        // The session knows them at once: they connect by name.
        Connection c;
        // Only the alias name is given, with no driver or file, so an open connection proves the
        // session already knows LOCAL.
        c.setDatabaseName("LOCAL");
        c.setAliasName("LOCAL");
        c.open();
        QVERIFY(c.connected());
    }

    // A refused definition keeps the dialog open and writes nothing; a
    // failed test shows the driver's message under "Error".
    void refusedAndFailedTest()
    {
        env->writeAliases("[A]\r\nDriver=SQLITE\r\nDatabase=/x/a.db\r\n");
        const QString before = fileText();
        TAliasManagerForm manager;
        manager.EditHook = [&](TAliasEditForm& form) -> bool {
            form.edName->setText("a"); // taken, in another case
            form.edDatabase->setText(env->root() + "missing.db");
            form.btTest->click();
            form.btOk->click();
            return form.result() == QDialog::Accepted;
        };
        manager.btAdd->click();
        // Two boxes in this order: "Error" from the test click, then "Attention!" from OK on a
        // name that differs from A only in case.
        QCOMPARE(prompter.captions(), (QStringList{"Error", "Attention!"}));
        QVERIFY(prompter.boxes.at(0).text.contains("Database file not found"));
        QVERIFY(prompter.boxes.at(1).text.contains("exists already"));
        // The text is identical, so the refused OK wrote nothing.
        QCOMPARE(fileText(), before);
    }

    // Copy takes a free name; edit renames in place; remove asks first.
    void copyEditRemove()
    {
        env->writeAliases("[SALES]\r\nDriver=POSTGRESQL\r\nHost=db1\r\nDatabase=sales\r\nUser=loader\r\n"
                          "[ZED]\r\nDriver=SQLITE\r\nDatabase=/z.db\r\n");
        TAliasManagerForm manager;
        manager.SelectAlias("SALES");
        QString proposed;
        QString fields;
        manager.EditHook = [&](TAliasEditForm& form) -> bool {
            proposed = form.edName->text();
            fields = form.edHost->text() + ' ' + form.edUser->text() + ' '
                + QString::number(form.chkbxSavePassword->isChecked());
            // Accepting without editing saves the proposed name, so the next copy of SALES must
            // take "SALES copy 2".
            return true;
        };
        manager.btCopy->click();
        QCOMPARE(proposed, QString("SALES copy"));
        // The copy carries host and user, but the save-password box starts unchecked.
        QCOMPARE(fields, QString("db1 loader 0"));
        manager.SelectAlias("SALES");
        manager.btCopy->click();
        QCOMPARE(proposed, QString("SALES copy 2"));
        // Two aliases from the file plus two copies.
        QCOMPARE(manager.lbAliases->count(), 4);

        manager.SelectAlias("SALES copy");
        manager.EditHook = [&](TAliasEditForm& form) -> bool {
            form.edName->setText("SALES2");
            return true;
        };
        manager.btEdit->click();
        QVERIFY(!fileText().contains("[SALES copy]"));
        // The renamed section is written as Driver, Database, Host, User, not in the order of the
        // section it was copied from.
        QVERIFY(fileText().contains("[SALES2]\r\nDriver=POSTGRESQL\r\nDatabase=sales\r\nHost=db1\r\nUser=loader\r\n"));

        manager.SelectAlias("ZED");
        // No first: the alias must survive the question. The Yes queued after it then removes the
        // alias.
        prompter.answers.enqueue(Mb::IdNo);
        manager.btRemove->click();
        QVERIFY(fileText().contains("[ZED]"));
        prompter.answers.enqueue(Mb::IdYes);
        manager.btRemove->click();
        QVERIFY(!fileText().contains("[ZED]"));
        QCOMPARE(prompter.boxes.last().text, QString("Remove the alias ZED ?"));
        QVERIFY(!DbSession::instance().aliasNames().contains("ZED"));
    }

    // No alias at all: the first alias dialog offers DEMO (created and
    // selected) or the manager.
    void firstStartOffersDemo()
    {
        TestForm form;
        prompter.choiceAnswers.enqueue(0);
        // The hook accepts only when DEMO is already the dialog's chosen name, so the connection
        // below shows DEMO was created and selected.
        form.SelectDbHook = [](TSelectDbForm& dlg) {
            return dlg.GetAliasName() == "DEMO";
        };
        form.FormShow();
        QCOMPARE(prompter.choices.size(), 1);
        QVERIFY(prompter.choices.at(0).text.startsWith("No database alias is defined yet."));
        QVERIFY(form.TargetDatabase.connected());
        QCOMPARE(form.TargetDatabase.databaseName(), QString("DEMO"));
        QVERIFY(fileText().contains("[DEMO]\r\nDriver=SQLITE\r\n"));

        // With an alias there is no offer.
        prompter.choices.clear();
        // The hook refuses; the point is only that, with DEMO now defined, no choice is offered.
        form.SelectDbHook = [](TSelectDbForm&) { return false; };
        form.SelectDatabase();
        QVERIFY(prompter.choices.isEmpty());
    }

    // The Service menu item and the alias dialog's " &BDE" button open the
    // manager; the alias dialog then lists what the manager left.
    void openedFromMenuAndAliasDialog()
    {
        env->writeAliases("[A]\r\nDriver=SQLITE\r\nDatabase=/x/a.db\r\n");
        TestForm form;
        QCOMPARE(form.mnAliasManager->text(), QString("Alias &Manager..."));
        QCOMPARE(form.mnAliasManager->parent(), form.mnService);

        TSelectDbForm dialog;
        QCOMPARE(dialog.cbDbList->count(), 1);
        bool seen = false;
        // The manager opened by the button is modal, so the click returns only after it closes.
        // The zero-delay timer runs inside that modal loop, finds the manager as the active modal
        // widget, adds B through Aliases directly and closes the manager.
        QTimer::singleShot(0, [&] {
            auto* manager = qobject_cast<TAliasManagerForm*>(QApplication::activeModalWidget());
            if (!manager)
                return;
            seen = true;
            Aliases::saveAlias(AliasDef{"B", DriverKind::SQLite, "/x/b.db"});
            manager->btClose->click();
        });
        dialog.btnBDE->click();
        QVERIFY(seen);
        // After the manager closed, the dialog read the alias list again and now holds A and B.
        QCOMPARE(dialog.cbDbList->count(), 2);
        // Nothing was chosen before: the alias the manager ended on is.
        QCOMPARE(dialog.GetAliasName(), QString("A"));
    }
};

QTEST_MAIN(AliasManagerTest)
#include "tst_aliasmanager.moc"
