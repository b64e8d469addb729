/*
 * Tests the message-box layer. With the quiet counter raised, MessageBox returns an answer derived
 * from its flags and never reaches the prompter; otherwise it forwards text, caption and flags to
 * the installed ScriptedPrompter and returns its queued answer. QuietMessages raises the counter
 * for its scope, and the scopes nest. File choosing starts in the session's last folder and moves
 * that folder to the one of the chosen file. init resets the shared session state and the prompter
 * before every test.
 */
#include "ScriptedPrompter.h"
#include "TestEnv.h"
#include "session/Prompter.h"
#include "session/SessionState.h"

#include <QtTest>

class TestMessages : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        ResetState();
        prompter.clear();
        InstallPrompter(&prompter);
    }

    // The quiet answer follows the button set and the default-button bits: 35 (Yes/No/Cancel)
    // gives 6, 291 = 35 + 256 gives 7, and 3 + 512 gives 2.
    void quietAnswers_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<int>("answer");
        QTest::newRow("0 OK") << 0 << 1;
        QTest::newRow("16 error") << 16 << 1;
        QTest::newRow("33 OK/Cancel") << 33 << 1;
        QTest::newRow("35 Yes/No/Cancel") << 35 << 6;
        QTest::newRow("36 quit question") << 36 << 6;
        QTest::newRow("48 warning") << 48 << 1;
        QTest::newRow("49 OK/Cancel excl.") << 49 << 1;
        QTest::newRow("64 information") << 64 << 1;
        QTest::newRow("291 YNC default No") << 291 << 7;
        QTest::newRow("292 YN default No") << 292 << 7;
        QTest::newRow("305 delete all") << 305 << 2;
        QTest::newRow("308 overwrite") << 308 << 7;
        QTest::newRow("YNC default 3") << (3 + 512) << 2;
        QTest::newRow("retry/cancel") << 5 << 1;
    }
    void quietAnswers()
    {
        QFETCH(int, flags);
        QFETCH(int, answer);
        State().MessageQuietCount = 1;
        QCOMPARE(MessageBox("Quit program ?", "Confirmation", flags), answer);
        QVERIFY(prompter.boxes.isEmpty());
    }

    void quietStretchesNest()
    {
        {
            QuietMessages outer;
            {
                QuietMessages inner;
                MessageBox("a", "b", 16);
            }
            MessageBox("a", "b", 16);
        }
        // Both scopes have ended, so the counter is back to 0 and the next box reaches the
        // prompter.
        QCOMPARE(State().MessageQuietCount, qint16(0));
        QVERIFY(prompter.boxes.isEmpty());
        prompter.answers.enqueue(7);
        QCOMPARE(MessageBox("Quit program ?", "Confirmation", 36), 7);
        QCOMPARE(prompter.boxes.size(), 1);
        QCOMPARE(prompter.boxes.first().caption, QString("Confirmation"));
        QCOMPARE(prompter.boxes.first().flags, 36);
    }

    void longTextIsCut()
    {
        const QString text = QString(2000, 'x');
        MessageBox(text, "Error", 16);
        // Text longer than 640 characters is cut to 640 before it reaches the prompter.
        QCOMPARE(prompter.boxes.first().text.size(), 640);
    }

    void fileDialogsFollowLastFolder()
    {
        State().LastFolder = "/data/in";
        FileDialogRequest r;
        r.title = "Open";
        FileDialogResult chosen;
        chosen.accepted = true;
        chosen.files << "/data/out/RELOAD.SQL";
        prompter.fileAnswers.enqueue(chosen);
        ChooseFiles(r);
        QCOMPARE(prompter.fileRequests.first().initialDir, QString("/data/in"));
        // After an accepted choice, the last folder becomes the directory of the chosen file.
        QCOMPARE(State().LastFolder, QString("/data/out"));
        // Cancelled: the folder stays; a file in the root keeps the root's separator.
        ChooseFiles(r);
        QCOMPARE(State().LastFolder, QString("/data/out"));
        chosen.files = QStringList{"/top.sql"};
        prompter.fileAnswers.enqueue(chosen);
        ChooseFiles(r);
        // For a file directly under the root, the folder is "/" rather than an empty string.
        QCOMPARE(State().LastFolder, QString("/"));
    }

private:
    ScriptedPrompter prompter;
};

QTEST_GUILESS_MAIN(TestMessages)
#include "tst_messages.moc"
