// The quit question and the question about uncommitted work before the
// program ends, the alias is switched or the connection is re-made.
#include "UiFixtures.h"

#include "ScriptedPrompter.h"
#include "TestEnv.h"
#include "app/PendingChanges.h"
#include "app/SelectDbUnit.h"

#include <QApplication>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

// Each test starts from a main window connected to the ALPHA alias, with a BETA alias also on
// hand. The scripted prompter keeps every box shown in boxes and takes its replies, in order, from
// answers.
class QuitAndPendingTest : public QObject {
    Q_OBJECT
    ScriptedPrompter prompter;
    // env and form are made anew by init for each test and released by cleanup.
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<TestForm> form;
    QString alphaFile;

    // Inserts a row without committing it, so the connection reports pending work while a separate
    // reader of the ALPHA file still counts 0 rows. Tests later compare that count to tell a
    // commit (1) from a rollback (0).
    void startWithPendingRow()
    {
        form->TargetDatabase.execute("INSERT INTO t VALUES (1)");
        QVERIFY(form->TargetDatabase.hasPendingChanges());
        QCOMPARE(rowsSeenElsewhere(alphaFile, "t"), 0);
    }
    // The pending question and the quit question carry different flags values, so comparing text,
    // caption and flags tells which box appeared.
    void verifyPendingQuestion(const ScriptedPrompter::Box& box)
    {
        QCOMPARE(box.text, QString("The connection holds changes that are not committed.\r\r"
                                   "Yes: commit them, No: roll them back, Cancel: go back."));
        QCOMPARE(box.caption, QString("Confirmation"));
        QCOMPARE(box.flags, 35);
    }
    void verifyQuitQuestion(const ScriptedPrompter::Box& box)
    {
        QCOMPARE(box.text, QString("Quit program ?"));
        QCOMPARE(box.caption, QString("Confirmation"));
        QCOMPARE(box.flags, 36);
    }

private slots:
    // The prompter is installed once for all tests. Quitting on the last closed window is turned
    // off so that closing the main window does not end the test process.
    void initTestCase()
    {
        InstallPrompter(&prompter);
        QApplication::setQuitOnLastWindowClosed(false);
    }
    // Both aliases exist before the main window starts. The log and setups are zeroed after the
    // start, so the counts a test checks come only from its own steps.
    void init()
    {
        env = std::make_unique<TestEnv>();
        alphaFile = sqliteAlias(*env, "ALPHA");
        sqliteAlias(*env, "BETA");
        prompter.clear();
        form = StartMainWindow("ALPHA");
        QVERIFY(form->TargetDatabase.connected());
        QVERIFY(form->isVisible());
        form->log.clear();
        form->setups = 0;
    }
    // The form goes before env, so the window and its connection are gone before the environment
    // their alias files were made in.
    void cleanup()
    {
        form.reset();
        env.reset();
    }

    // Per the row names, 6 answers Yes and 7 answers No; only Yes lets close() succeed.
    void onlyYesQuits_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closes");
        QTest::newRow("yes") << 6 << true;
        QTest::newRow("no") << 7 << false;
    }
    void onlyYesQuits()
    {
        QFETCH(int, answer);
        QFETCH(bool, closes);
        prompter.answers << answer;
        QCOMPARE(form->close(), closes);
        QCOMPARE(form->isVisible(), !closes);
        // Nothing pending: the quit question is the only one.
        QCOMPARE(prompter.boxes.size(), 1);
        verifyQuitQuestion(prompter.boxes[0]);
    }

    // First attempt: Yes is answered, "goes" closes, "keeps" refuses, so close() fails and one
    // child is left. Second attempt: the refusal is lifted and close() succeeds. The log then
    // reads goes before keeps.
    void quitClosesTheChildrenFirst()
    {
        auto* keeps = new RecorderChild("keeps", &form->log);
        form->AddChild(new RecorderChild("goes", &form->log));
        form->AddChild(keeps);
        keeps->refuseClose = true; // a window that will not close keeps the program
        prompter.answers << 6;
        QVERIFY(!form->close());
        QCOMPARE(form->ChildForms().size(), 1);
        keeps->refuseClose = false;
        prompter.answers << 6;
        QVERIFY(form->close());
        QCOMPARE(form->log, (QStringList{"close goes", "close keeps"}));
    }

    // For each of the three operations: Yes (6) commits, so the outside reader sees 1 row; No (7)
    // rolls back, so it sees 0; Cancel (2) leaves the operation undone.
    void pendingWorkIsSettledFirst_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("rowsKept");
        QTest::addColumn<bool>("carriedOut");
        for (const char* op : {"quit", "switch", "reconnect"}) {
            QTest::addRow("%s, yes commits", op) << op << 6 << 1 << true;
            QTest::addRow("%s, no rolls back", op) << op << 7 << 0 << true;
            QTest::addRow("%s, cancel goes back", op) << op << 2 << 0 << false;
        }
    }
    void pendingWorkIsSettledFirst()
    {
        QFETCH(QString, operation);
        QFETCH(int, answer);
        QFETCH(int, rowsKept);
        QFETCH(bool, carriedOut);
        startWithPendingRow();
        form->AddChild(new RecorderChild("child", &form->log));
        form->log.clear();
        QSignalSpy connections(&form->TargetDatabase, &Connection::connectedChanged);

        // This is the index of the pending question in boxes. On quit, the quit question comes
        // first and is answered Yes, so the pending one is box 1. Switch and reconnect ask only
        // the pending one, at 0.
        int questionAt = 0;
        if (operation == "quit") {
            prompter.answers << 6 << answer;
            QCOMPARE(form->close(), carriedOut);
            // value(0) yields an empty Box when nothing was shown, so a missing question fails as
            // a mismatch and not as an out-of-range access.
            verifyQuitQuestion(prompter.boxes.value(0));
            questionAt = 1;
        } else if (operation == "switch") {
            prompter.answers << answer;
            // The hook fills the select-database dialog with BETA and accepts it, so no dialog
            // waits for input.
            form->SelectDbHook = [](TSelectDbForm& dlg) {
                dlg.SetAliasName("BETA");
                return true;
            };
            form->mnSelectDb->trigger();
            QCOMPARE(form->TargetDatabase.databaseName(), QString(carriedOut ? "BETA" : "ALPHA"));
            // setups was zeroed in init, so a switch that goes ahead must add exactly one and a
            // cancelled one none. The child window closes only when the switch goes ahead.
            QCOMPARE(form->setups, carriedOut ? 1 : 0);
            QCOMPARE(form->ChildForms().size(), carriedOut ? 0 : 1);
        } else {
            prompter.answers << answer;
            form->mnReconnect->trigger();
            // Any connectedChanged signal shows that the re-connect took place.
            QCOMPARE(connections.isEmpty(), !carriedOut);
        }
        QCOMPARE(prompter.boxes.size(), questionAt + 1);
        verifyPendingQuestion(prompter.boxes[questionAt]);

        if (carriedOut) {
            QCOMPARE(rowsSeenElsewhere(alphaFile, "t"), rowsKept);
        } else {
            // Everything as it was: the same connection, the work still open.
            QVERIFY(form->isVisible());
            QVERIFY(form->TargetDatabase.connected());
            QCOMPARE(form->TargetDatabase.databaseName(), QString("ALPHA"));
            QVERIFY(form->TargetDatabase.hasPendingChanges());
            // A cancelled quit has already closed the child before the pending question, so 0
            // children are left; the other operations keep it.
            QCOMPARE(form->ChildForms().size(), operation == "quit" ? 0 : 1);
            QCOMPARE(rowsSeenElsewhere(alphaFile, "t"), 0);
            // Committing now shows that the kept work still lands in the ALPHA file.
            form->TargetDatabase.commit();
            QCOMPARE(rowsSeenElsewhere(alphaFile, "t"), 1);
        }
    }

    // Once committed, nothing is pending, so SettlePendingChanges returns true without a question
    // and the re-connect shows no box.
    void noQuestionWithoutPendingWork()
    {
        form->TargetDatabase.execute("INSERT INTO t VALUES (1)");
        form->TargetDatabase.commit();
        QVERIFY(SettlePendingChanges(form->TargetDatabase));
        form->mnReconnect->trigger();
        QVERIFY(prompter.boxes.isEmpty());
        QCOMPARE(rowsSeenElsewhere(alphaFile, "t"), 1);
    }

    // With the quiet scope active, no box reaches the prompter, yet both questions take Yes: the
    // program closes and the row is committed, seen as 1 by the outside reader.
    void quietQuitAnswersYes()
    {
        // A quiet box answers as its default button: Yes for both questions.
        startWithPendingRow();
        QuietMessages quiet;
        QVERIFY(form->close());
        QVERIFY(prompter.boxes.isEmpty());
        QCOMPARE(rowsSeenElsewhere(alphaFile, "t"), 1);
    }
};

QTEST_MAIN(QuitAndPendingTest)
#include "tst_quitandpending.moc"
