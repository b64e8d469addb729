// Script lists: saving, reopening, reordering and running named lists.
#include "UiFixtures.h"

#include "ScriptedPrompter.h"
#include "TestEnv.h"
#include "scripts/RunScripFilesUnit.h"
#include "scripts/ScriptListUnit.h"
#include "scripts/ScriptLists.h"
#include "session/ConnectionSetup.h"
#include "session/Paths.h"
#include "text/IniFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QMdiArea>
#include <QtTest>
#include <memory>

// Drives the script list window of the main form through its buttons, keys and menu actions. Each
// test gets a fresh environment and main window from init, and cleanup resets the form before the
// environment, the reverse of the order init creates them.
class ScriptListsTest : public QObject {
    Q_OBJECT
    ScriptedPrompter prompter;
    // Recreated in init for every test; folder() and the file checks build their paths from its
    // root.
    std::unique_ptr<TestEnv> env;
    // Main window started on alias "L"; openList and resultsWindows scan its child forms.
    std::unique_ptr<TQuarloForm> form;

    // Triggers the menu action, then returns the last TScriptListForm among the main form's
    // children, or null when none was made, which folderCannotBeCreated relies on.
    TScriptListForm* openList()
    {
        form->mnScriptLists->trigger();
        TScriptListForm* found = nullptr;
        for (QWidget* w : form->ChildForms())
            if (auto* l = qobject_cast<TScriptListForm*>(w))
                found = l;
        return found;
    }
    // Collects item texts in display order so whole lists can be compared in one QCOMPARE.
    static QStringList entries(QListWidget* l)
    {
        QStringList out;
        for (int i = 0; i < l->count(); ++i)
            out << l->item(i)->text();
        return out;
    }
    // The list folder with its trailing slash; folderCannotBeCreated chops the slash to get the
    // bare path.
    QString folder() const { return env->root() + "Quarlo/"; }
    // Returns the raw bytes so the CRLF line ends written for a list are checked exactly; if the
    // open fails, readAll gives an empty array.
    QByteArray fileBytes(const QString& path)
    {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    // Counts TRunScripFilesForm children; each true comparison adds 1.
    int resultsWindows()
    {
        int n = 0;
        for (QWidget* w : form->ChildForms())
            n += qobject_cast<TRunScripFilesForm*>(w) != nullptr;
        return n;
    }

private slots:
    // The prompter answers file dialogs, message boxes and choices from its queues for every test;
    // quitting on the last window is off so closing a window inside a test does not end the run.
    void initTestCase()
    {
        InstallPrompter(&prompter);
        QApplication::setQuitOnLastWindowClosed(false);
    }
    void init()
    {
        env = std::make_unique<TestEnv>();
        // The alias must exist before StartMainWindow uses it, and the prompter is cleared so
        // queued answers and recorded boxes from an earlier test do not leak in.
        sqliteAlias(*env, "L");
        prompter.clear();
        form = StartMainWindow("L");
        ConnectionSetup(form->TargetDatabase);
    }
    void cleanup()
    {
        form.reset();
        env.reset();
    }

    void newListAndReopen()
    {
        TScriptListForm* w = openList();
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QString::fromUtf8("Стартиране на скриптове от списък"));
        QCOMPARE(w->ScriptListFolder, folder());
        QVERIFY(!w->cbCloseQuery->isChecked());
        // The queued answer is taken by the Open button's file dialog, whose request is recorded
        // in fileRequests.
        FileDialogResult chosen;
        chosen.accepted = true;
        chosen.files = QStringList{"/s/a.sql", "/s/b.sql"};
        prompter.fileAnswers.enqueue(chosen);
        QTest::mouseClick(w->btnOpen, Qt::LeftButton);
        QCOMPARE(prompter.fileRequests.first().title, QString("Select Sybase SQL Script"));
        QCOMPARE(prompter.fileRequests.first().filter, QString("SQL Script Files (*.sql)|*.sql|All Files (*.*)|*.*"));
        QVERIFY(prompter.fileRequests.first().multiSelect);
        QCOMPARE(entries(w->FileItems), chosen.files);
        // LastFolder is the folder of the chosen files: "/s" from "/s/a.sql".
        QCOMPARE(w->LastFolder, QString("/s"));

        // Names are added unsorted, each with the same two files, so the reopened index below
        // shows its sorting.
        for (const char* name : {"daily", "Archive", "weekly"}) {
            w->edListName->setText(QString::fromUtf8(name));
            QTest::mouseClick(w->btnAdd, Qt::LeftButton);
        }
        QCOMPARE(w->edListName->text(), QString());
        // Each path is followed by CRLF.
        QCOMPARE(fileBytes(folder() + "daily"), QByteArray("/s/a.sql\r\n/s/b.sql\r\n"));
        IniFile ini;
        QVERIFY(ini.load(folder() + "ScriptLists.ini"));
        // The index maps each name, in section List_Files, to its file path inside the folder.
        QCOMPARE(ini.value("List_Files", "daily"), folder() + "daily");
        w->close();

        TScriptListForm* again = openList();
        // Names come back sorted without regard to case, so "Archive" precedes "daily".
        QCOMPARE(entries(again->ListsList), (QStringList{"Archive", "daily", "weekly"}));
        // Clicking row 1 ("daily") copies its name into edListName.
        QTest::mouseClick(again->ListsList->viewport(), Qt::LeftButton, {},
                          again->ListsList->visualItemRect(again->ListsList->item(1)).center());
        QCOMPARE(again->edListName->text(), QString("daily"));
        again->LoadList("daily");
        QCOMPARE(entries(again->FileItems), chosen.files);
        // An unknown name empties the file list instead of keeping the previous entries.
        again->LoadList("unknown");
        QVERIFY(entries(again->FileItems).isEmpty());
    }

    void saveOverExisting()
    {
        TScriptListForm* w = openList();
        w->FileItems->addItems({"/x/one.sql"});
        w->edListName->setText("daily");
        QTest::mouseClick(w->btnSave, Qt::LeftButton); // no file yet: saved without asking
        QVERIFY(prompter.boxes.isEmpty());
        QCOMPARE(fileBytes(folder() + "daily"), QByteArray("/x/one.sql\r\n"));
        QVERIFY(ScriptLists::Names(folder()).isEmpty()); // the index is not changed

        w->FileItems->addItems({"/x/two.sql"});
        // Answering No to the overwrite question leaves the file as it was.
        prompter.answers.enqueue(Mb::IdNo);
        QTest::mouseClick(w->btnSave, Qt::LeftButton);
        QCOMPARE(prompter.boxes.size(), 1);
        QCOMPARE(prompter.boxes.first().text, QString::fromUtf8("Искате ли да презапишете списъка ?"));
        QCOMPARE(prompter.boxes.first().caption, QString("Confirm"));
        // The flags are compared as the raw number passed to the prompter.
        QCOMPARE(prompter.boxes.first().flags, 36);
        QCOMPARE(fileBytes(folder() + "daily"), QByteArray("/x/one.sql\r\n"));
        prompter.answers.enqueue(Mb::IdYes);
        QTest::mouseClick(w->btnSave, Qt::LeftButton);
        QCOMPARE(fileBytes(folder() + "daily"), QByteArray("/x/one.sql\r\n/x/two.sql\r\n"));

        // A name that would leave the folder is refused.
        w->edListName->setText("../escape");
        // The refused name ends in an Error box, and nothing is written one level above the list
        // folder.
        QTest::mouseClick(w->btnAdd, Qt::LeftButton);
        QCOMPARE(prompter.boxes.last().caption, QString("Error"));
        QVERIFY(!QFile::exists(env->root() + "escape"));
    }

    void moving()
    {
        TScriptListForm* w = openList();
        w->FileItems->addItems({"a", "b", "c", "d"});
        w->FileItems->setCurrentRow(0);
        // Up on the first row and Down on the last row leave the order unchanged.
        w->btnUpClick();
        QCOMPARE(entries(w->FileItems), (QStringList{"a", "b", "c", "d"}));
        w->FileItems->setCurrentRow(3);
        w->btnDownClick();
        QCOMPARE(entries(w->FileItems), (QStringList{"a", "b", "c", "d"}));
        w->FileItems->setCurrentRow(2);
        // Row 2 ("c") moves to row 1 and the current row follows it, so MoveToBottom below moves
        // "c".
        QTest::mouseClick(w->btnUp, Qt::LeftButton);
        QCOMPARE(entries(w->FileItems), (QStringList{"a", "c", "b", "d"}));
        QCOMPARE(w->FileItems->currentRow(), 1);
        w->MoveToBottom();
        QCOMPARE(entries(w->FileItems), (QStringList{"a", "b", "d", "c"}));
        w->FileItems->setCurrentRow(2);
        // Row 2 now holds "d", so MoveToTop gives d, a, b, c.
        w->MoveToTop();
        QCOMPARE(entries(w->FileItems), (QStringList{"d", "a", "b", "c"}));
        // Ctrl held on the focused Down button moves to the bottom.
        w->FileItems->setCurrentRow(0);
        w->btnDown->setFocus();
        // While Ctrl is held, btnDownClick moves row 0 ("d") to the bottom; after the release
        // MoveToEnd is false again.
        QTest::keyPress(w->btnDown, Qt::Key_Control, Qt::ControlModifier);
        w->btnDownClick();
        QTest::keyRelease(w->btnDown, Qt::Key_Control);
        QCOMPARE(entries(w->FileItems), (QStringList{"a", "b", "c", "d"}));
        QVERIFY(!w->MoveToEnd);
        w->FileItems->setCurrentRow(1);
        w->FileItems->setFocus();
        // Delete removes the current row 1 ("b").
        QTest::keyClick(w->FileItems, Qt::Key_Delete);
        QCOMPARE(entries(w->FileItems), (QStringList{"a", "c", "d"}));
        w->mnClear->trigger();
        QCOMPARE(w->FileItems->count(), 0);
    }

    void running()
    {
        TScriptListForm* w = openList();
        // The guard turns null once the list window is deleted, which the close check below waits
        // for.
        QPointer<TScriptListForm> guard(w);
        QTest::mouseClick(w->btnRun, Qt::LeftButton); // empty: no results window
        QCOMPARE(resultsWindows(), 0);
        const QString bad = env->root() + "bad.sql";
        QFile f(bad);
        f.open(QIODevice::WriteOnly);
        // The file holds a single INSERT into table Missing and is listed twice.
        f.write("INSERT INTO Missing VALUES (1)");
        f.close();
        w->FileItems->addItems({bad, bad});
        // Answer 1 goes to the run question; running the list opens one results window for both
        // entries.
        prompter.choiceAnswers.enqueue(1);
        QTest::mouseClick(w->btnRun, Qt::LeftButton);
        QCOMPARE(resultsWindows(), 1);
        QCOMPARE(prompter.choices.first().text, RunQuestionScriptList());
        // RunOne(1) runs only the second entry, in a window of its own.
        w->RunOne(1);
        QCOMPARE(resultsWindows(), 2);
        // The routed execute command runs the list as F9 does.
        prompter.choiceAnswers.enqueue(1);
        // The command asks the same question and takes the queued answer.
        DeliverCommand(w, cmExecute);
        QCOMPARE(resultsWindows(), 3);
        // Closing the list takes its results windows with it.
        w->cbCloseQuery->setChecked(true);
        w->FileItems->clear();
        // With cbCloseQuery checked, Run on the emptied list closes the list; the QTRY_ macros
        // keep processing events until the list and all three results windows are gone.
        QTest::mouseClick(w->btnRun, Qt::LeftButton);
        QTRY_VERIFY(!guard);
        QTRY_COMPARE(resultsWindows(), 0);
        // No empty frame stays behind: neither the list's nor the results'.
        QTRY_COMPARE(form->MdiArea()->subWindowList().size(), 0);
    }

    void folderCannotBeCreated()
    {
        // A plain file with the folder's name blocks creation; openList then finds no window and
        // one box reports the path.
        QFile blocker(folder().chopped(1));
        QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
        blocker.close();
        QVERIFY(!openList());
        QCOMPARE(prompter.boxes.size(), 1);
        QCOMPARE(prompter.boxes.first().text, "Cannot create " + folder().chopped(1));
    }
};

// Builds the QApplication the widgets need and runs each private slot, with init and cleanup
// around each test.
QTEST_MAIN(ScriptListsTest)
#include "tst_scriptlists.moc"
