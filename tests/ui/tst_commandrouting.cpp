// Command routing of the main window: which window a menu command reaches,
// the clipboard commands, Ctrl+F9 and its flag, the Sybase option, the
// structure file dialog and the toolbar.
#include "UiFixtures.h"

#include "ScriptedPrompter.h"
#include "TestEnv.h"
#include "app/AboutUnit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QMenu>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>

// Each test gets a fresh TestEnv given the alias ALPHA through sqliteAlias, and a main window
// started on that alias and brought to the front. The ScriptedPrompter records message boxes and
// file dialog requests instead of showing them. This is why tests check prompter.boxes and
// prompter.fileRequests, and why they queue fileAnswers before opening a dialog.
class CommandRoutingTest : public QObject {
    Q_OBJECT
    ScriptedPrompter prompter;
    // Replaced in init and released in cleanup after the form, so the window never outlives the
    // environment it was started in.
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<TestForm> form;

    // Looks an item up by object name and returns null when no child action has that name. This is
    // why the routed-items test verifies the pointer before using it.
    QAction* action(const QString& name) { return form->findChild<QAction*>(name); }
    // Adds the RecorderChild as an MDI child and focuses it. The child added last then becomes the
    // one CommandTarget reports and the one that receives key sequences.
    RecorderChild* addChild(const QString& name)
    {
        auto* child = new RecorderChild(name);
        child->setFocusPolicy(Qt::StrongFocus);
        form->AddChild(child);
        child->setFocus();
        return child;
    }
    // Collects the 17 routed items: export, clipboard, execute, filter, break link and column sum.
    // This lets a test fire every one of them. mnClose is not among them.
    QList<QAction*> routedActions()
    {
        QList<QAction*> list;
        for (const char* n : {"mnExportText", "mnExportTextData", "mnExportSql", "mnCut", "mnCopy", "mnPaste",
                              "mnExecute", "mnExecuteHidden", "mnExecuteOne", "mnExecuteFrom", "mnExecuteSelect",
                              "mnFilter", "mnApplyFilter", "mnFilterByField", "mnClearFilter", "mnBreakLink",
                              "mnColumnSum"})
            list << action(QString::fromLatin1(n));
        return list;
    }

private slots:
    // Runs once for the whole run. Quitting on the last window closed is off, so closing a child
    // window or a dialog does not end the application between tests.
    void initTestCase()
    {
        InstallPrompter(&prompter);
        QApplication::setQuitOnLastWindowClosed(false);
    }
    // The alias must exist before StartMainWindow connects to it.
    void init()
    {
        env = std::make_unique<TestEnv>();
        sqliteAlias(*env, "ALPHA");
        prompter.clear();
        form = StartMainWindow("ALPHA");
        QVERIFY(form->TargetDatabase.connected());
        // Activating the window and waiting for it is needed because key sequences and focus
        // changes only reach widgets of the active window.
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }
    void cleanup()
    {
        form.reset();
        env.reset();
    }

    // Each row gives an item, the single code the active child must receive, and the item's
    // expected shortcut. Hidden execute and execute select send the same code as execute (2024);
    // execute select differs only through the ExecuteSelectAsStatement flag, which other tests
    // check.
    void routedItemsReachTheActiveChild_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("code");
        QTest::addColumn<QKeySequence>("key"); // empty: the item is clicked
        QTest::newRow("export text") << "mnExportText" << 1027 << QKeySequence();
        QTest::newRow("export text data") << "mnExportTextData" << 1028 << QKeySequence();
        QTest::newRow("export sql") << "mnExportSql" << 1029 << QKeySequence();
        QTest::newRow("cut") << "mnCut" << 768 << QKeySequence("Ctrl+X");
        QTest::newRow("copy") << "mnCopy" << 769 << QKeySequence("Ctrl+C");
        QTest::newRow("paste") << "mnPaste" << 770 << QKeySequence("Ctrl+V");
        QTest::newRow("execute") << "mnExecute" << 2024 << QKeySequence("F9");
        QTest::newRow("hidden execute") << "mnExecuteHidden" << 2024 << QKeySequence("Ctrl+E");
        QTest::newRow("execute one") << "mnExecuteOne" << 2025 << QKeySequence("F10");
        QTest::newRow("execute from") << "mnExecuteFrom" << 2026 << QKeySequence("F11");
        QTest::newRow("execute select") << "mnExecuteSelect" << 2024 << QKeySequence("Ctrl+F9");
        QTest::newRow("column sum") << "mnColumnSum" << 2027 << QKeySequence("Ctrl+U");
        QTest::newRow("filter") << "mnFilter" << 2034 << QKeySequence("F3");
        QTest::newRow("apply filter") << "mnApplyFilter" << 2035 << QKeySequence("Ctrl+F3");
        QTest::newRow("filter by field") << "mnFilterByField" << 2036 << QKeySequence("Alt+F3");
        QTest::newRow("clear filter") << "mnClearFilter" << 2037 << QKeySequence("Shift+F3");
        QTest::newRow("break link") << "mnBreakLink" << 2038 << QKeySequence("Shift+Alt+F3");
    }
    // The shortcut is compared before it is used, so a changed key binding fails there rather than
    // reaching a different command.
    void routedItemsReachTheActiveChild()
    {
        QFETCH(QString, item);
        QFETCH(int, code);
        QFETCH(QKeySequence, key);
        addChild("first");
        RecorderChild* active = addChild("second");
        // With two children, the second one is the target, not the first, because it was added
        // last and focused.
        QCOMPARE(form->CommandTarget(), active);

        QAction* a = action(item);
        QVERIFY(a);
        QCOMPARE(a->shortcut(), key);
        // Items with no shortcut are triggered directly. The others are reached by pressing the
        // key inside the child, which also checks that the shortcut works from within an MDI
        // child.
        if (key.isEmpty())
            a->trigger();
        else
            QTest::keySequence(active, key);
        // Exactly one code must arrive. A command delivered both through the shortcut and through
        // the action would leave two entries.
        QCOMPARE(active->codes, QList<int>{code});
        // Even after Ctrl+F9 the flag is false again, because it is only held while the command is
        // being sent.
        QVERIFY(!State().ExecuteSelectAsStatement);
        QVERIFY(prompter.boxes.isEmpty());
    }

    // No child is added, so nothing is a target. Every routed item is fired, and none of them may
    // reach a window or raise a box.
    void withoutTargetNothingIsSent()
    {
        QCOMPARE(form->CommandTarget(), nullptr);
        for (QAction* a : routedActions())
            a->trigger();
        // SendCommand returns the widget that took the command, which is null here.
        QCOMPARE(form->SendCommand(cmExecute), nullptr);
        QVERIFY(prompter.boxes.isEmpty());
        // The main window has no reaction to a closing child's notice.
        RecorderChild closing("closing");
        // DeliverCommand returns false when no window handles the code. The stack RecorderChild
        // only supplies a pointer for the notice's last argument.
        QVERIFY(!DeliverCommand(form.get(), cmChildClosed, 0, reinterpret_cast<intptr_t>(&closing)));
    }

    // A focused line edit in the toolbar outranks the active MDI child as the command target.
    void focusedControlOfTheMainWindowComesFirst()
    {
        RecorderChild* child = addChild("child");
        auto* edit = new QLineEdit(form->MainToolBar);
        form->MainToolBar->addWidget(edit);
        edit->setText("selected text");
        edit->selectAll();
        QTRY_VERIFY(edit->isVisible()); // the toolbar lays it out later
        edit->setFocus();

        // The edit is returned as the target, and the child's code list stays empty.
        QCOMPARE(form->SendCommand(cmExecute), edit);
        QVERIFY(child->codes.isEmpty());

        // The clipboard commands get an edit control's standard reaction.
        QApplication::clipboard()->clear();
        action("mnCopy")->trigger();
        QCOMPARE(QApplication::clipboard()->text(), QString("selected text"));
        // Cut works on the selection that is still there after Copy, so the edit becomes empty.
        // Paste then writes the clipboard text back.
        action("mnCut")->trigger();
        QCOMPARE(edit->text(), QString());
        action("mnPaste")->trigger();
        QCOMPARE(edit->text(), QString("selected text"));

        // "Close" only closes windows, not controls.
        action("mnClose")->trigger();
        // The one child sub-window is still open, and it received no close command.
        QCOMPARE(form->MdiArea()->subWindowList().size(), 1);
        QVERIFY(child->codes.isEmpty());
    }

    void clipboardReachesTheFocusedEditOfAChild()
    {
        // A plain QWidget, not a RecorderChild, so only its focused line edit can react to a
        // command.
        auto* child = new QWidget;
        auto* edit = new QLineEdit(child);
        (new QVBoxLayout(child))->addWidget(edit);
        form->AddChild(child);
        edit->setFocus();
        // Focus on the edit inside the child makes the child itself the command target.
        QCOMPARE(form->CommandTarget(), child);

        QApplication::clipboard()->setText("from clipboard");
        action("mnPaste")->trigger();
        QCOMPARE(edit->text(), QString("from clipboard"));
        // Commands other than the clipboard's are not passed on.
        form->SendCommand(cmExecute);
        // The edit text is unchanged, so the execute command did not alter it.
        QCOMPARE(edit->text(), QString("from clipboard"));
    }

    // The Ctrl+F9 item sends cmExecute while ExecuteSelectAsStatement is set. The plain execute
    // item that follows expects the flag to be false. The selectFlags pair {true, false} therefore
    // shows that the flag is cleared as soon as the first send returns.
    void executeSelectHoldsTheFlagOnlyWhileTheCommandRuns()
    {
        RecorderChild* child = addChild("query");
        QVERIFY(!State().ExecuteSelectAsStatement);
        action("mnExecuteSelect")->trigger();
        action("mnExecute")->trigger();
        QCOMPARE(child->codes, (QList<int>{cmExecute, cmExecute}));
        QCOMPARE(child->selectFlags, (QList<bool>{true, false}));
        QVERIFY(!State().ExecuteSelectAsStatement);
    }

    void executeSelectClearsTheFlagWhenTheTargetFails()
    {
        RecorderChild* child = addChild("query");
        // Makes the child's execute fail, to check that the flag is cleared even on that path.
        child->throwOnExecute = true;
        action("mnExecuteSelect")->trigger();
        QCOMPARE(child->selectFlags, QList<bool>{true});
        QVERIFY(!State().ExecuteSelectAsStatement);
        // The failure is reported, and the window stays.
        QCOMPARE(prompter.boxes.size(), 1);
        QCOMPARE(prompter.boxes[0].caption, QString("Error"));
        QCOMPARE(prompter.boxes[0].text, QString("statement failed"));
        // The box flags are compared with the value 16.
        QCOMPARE(prompter.boxes[0].flags, 16);
        QCOMPARE(form->MdiArea()->subWindowList().size(), 1);
    }

    // F4 pressed in the second child closes only that child; the shared log records "close
    // second". After its sub-window is gone, the first child becomes the target again.
    void closeItemClosesTheActiveChild()
    {
        QStringList log;
        auto* first = new RecorderChild("first", &log);
        auto* second = new RecorderChild("second", &log);
        form->AddChild(first);
        form->AddChild(second);
        QTest::keyClick(second, Qt::Key_F4);
        QCOMPARE(log, QStringList{"close second"});
        // Polled, because the sub-window count may drop only after pending events have been
        // processed.
        QTRY_COMPARE(form->MdiArea()->subWindowList().size(), 1);
        QCOMPARE(form->CommandTarget(), first);
    }

    // The option starts checked. Each trigger flips both the check mark and State().Sybase5Mode.
    void sybaseOptionIsCopiedAndAnnounced()
    {
        QVERIFY(action("mnSybase5")->isChecked());
        QVERIFY(State().Sybase5Mode);

        // Without an Import Data window only the switch changes.
        action("mnSybase5")->trigger();
        QVERIFY(!action("mnSybase5")->isChecked());
        QVERIFY(!State().Sybase5Mode);
        // With no Import Data window set, the convert item has nothing to notify and must not
        // fail.
        action("mnConvertSybase")->trigger();

        RecorderChild importForm("ImportForm");
        form->ImportForm = &importForm;
        action("mnSybase5")->trigger();
        QVERIFY(State().Sybase5Mode);
        action("mnConvertSybase")->trigger();
        // One toggle and one convert each send cmDbOptionChange, two codes in all.
        QCOMPARE(importForm.codes, (QList<int>{cmDbOptionChange, cmDbOptionChange}));
        QCOMPARE(importForm.selectFlags.size(), 2);
    }

    // The first request carries the defaults: file name RELOAD.SQL, the filter list with index 1,
    // the start folder, multi-select, and an open dialog. Cancelling leaves LastFolder unchanged.
    // An accepted answer stores the chosen file's folder, name and filter index, and the next
    // request starts from all three.
    void structureFileDialogFollowsLastFolder()
    {
        const QString startFolder = State().LastFolder;
        QCOMPARE(startFolder, env->home());

        // Cancelled: nothing changes.
        action("mnOpenStructure")->trigger();
        QCOMPARE(prompter.fileRequests.size(), 1);
        FileDialogRequest r = prompter.fileRequests.takeFirst();
        QCOMPARE(r.title, QString("Open"));
        QCOMPARE(r.fileName, QString("RELOAD.SQL"));
        // The filter is a list of description and pattern pairs separated by vertical bars,
        // numbered from 1. Index 4, used below, is the fourth pair, the .ddf files, which matches
        // the chosen shop.ddf.
        QCOMPARE(r.filter, QString("Dravik Script Files (*.dvk)|*.dvk|SQL Script Files (*.sql)|*.sql|"
                                   "Text Files (*.txt)|*.txt|Database Definition Files (*.ddf)|*.ddf|"
                                   "All Files (*.*)|*.*"));
        QCOMPARE(r.filterIndex, 1);
        QCOMPARE(r.initialDir, startFolder);
        QVERIFY(r.multiSelect);
        QVERIFY(!r.save);
        QCOMPARE(State().LastFolder, startFolder);

        const QString chosen = env->root() + "defs/shop.ddf";
        // The answer is accepted with the one file and filter index 4.
        prompter.fileAnswers.enqueue({true, {chosen}, 4});
        form->btDBStructure->click();
        // LastFolder becomes the chosen file's folder without a trailing slash: root +
        // "defs/shop.ddf" gives root + "defs".
        QCOMPARE(State().LastFolder, env->root() + "defs");
        QCOMPARE(form->dlgOpenScript.fileName, chosen);
        QCOMPARE(form->OpenScriptFiles, QStringList{chosen});

        // The next dialog opens where the last one ended, with its filter.
        action("mnOpenStructure")->trigger();
        // takeLast picks the request just made. The toolbar click added a request of its own
        // before this one.
        r = prompter.fileRequests.takeLast();
        QCOMPARE(r.initialDir, env->root() + "defs");
        QCOMPARE(r.filterIndex, 4);
        QCOMPARE(r.fileName, chosen);
    }

    void toolbarAndHiddenItems()
    {
        QStringList names, captions;
        // Only the direct child buttons whose names begin with "bt" are collected, in the
        // toolbar's child order. Each must be 100 pixels wide and auto-raised.
        for (QToolButton* b : form->MainToolBar->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (b->objectName().startsWith("bt")) {
                names << b->objectName();
                captions << b->text();
                QCOMPARE(b->width(), 100);
                QVERIFY(b->autoRaise());
            }
        }
        QCOMPARE(names, (QStringList{"btSelectDb", "btOpenTable", "btSQLQuery", "btDBStructure", "btDataPump",
                                     "btExecute", "btDDL"}));
        // The first caption includes the connected alias, ALPHA.
        QCOMPARE(captions, (QStringList{"DB: ALPHA", "Table", "SQL Query", "SQL Script", "Import Data",
                                        "Execute", "DDL"}));
        QCOMPARE(form->btExecute->toolTip(), QString("Execute (<F9>)"));

        RecorderChild* child = addChild("child");
        // The toolbar's Execute button routes cmExecute to the active child, just as the menu item
        // does.
        form->btExecute->click();
        QCOMPARE(child->codes, QList<int>{cmExecute});

        QVERIFY(!action("mnPrint")->isVisible());
        QVERIFY(!action("mnPrintPreview")->isVisible());
        // Hidden execute is not in the Action menu, yet the routed-items test shows it has the
        // shortcut Ctrl+E and delivers its code.
        QVERIFY(!form->mnAction->actions().contains(action("mnExecuteHidden")));
        QCOMPARE(form->windowTitle(), QString("Quarlo ++"));
    }

    // Triggering the item blocks in the box's modal loop. The checks therefore run from a
    // zero-delay timer inside that loop, and Escape ends the loop so that trigger returns.
    void aboutBoxIsModalAndClosesOnEscape()
    {
        QStringList seen;
        bool wasModal = false;
        QTimer::singleShot(0, this, [&] {
            // If no about box is modal, the lambda leaves wasModal false, and the checks after
            // trigger fail.
            auto* box = qobject_cast<TAboutBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            wasModal = box->isModal();
            for (QLabel* l : box->findChildren<QLabel*>())
                if (!l->text().isEmpty())
                    seen << l->text();
            seen << box->OKButton->text();
            // Equal minimum and maximum sizes mean the box cannot be resized.
            QVERIFY(box->minimumSize() == box->maximumSize());
            QTest::keyClick(box, Qt::Key_Escape);
        });
        action("mnAbout")->trigger();
        QVERIFY(wasModal);
        // The non-empty label texts come first, in findChildren order, followed by the OK button's
        // caption.
        QCOMPARE(seen, (QStringList{"Quarlo", "Version 4.1.1.12", "OK"}));
        QVERIFY(!QApplication::activeModalWidget());
    }
};

// QTEST_MAIN creates the QApplication the widgets need and runs every private slot as a test.
QTEST_MAIN(CommandRoutingTest)
#include "tst_commandrouting.moc"
