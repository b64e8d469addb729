// Message list windows: modal and child versions, placement relative to the
// owner, and their keys.
#include "UiFixtures.h"

#include "ScriptedPrompter.h"
#include "TestEnv.h"
#include "session/MsgListUnit.h"
#include "session/MsgModalListUnit.h"
#include "session/WidgetPrompter.h"

#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextBlock>
#include <QTimer>
#include <QtTest>
#include <memory>

// A fresh env is created for every test. The main form exists only in tests that call
// startMainWindow(), and cleanup() destroys both.
class MsgListTest : public QObject {
    Q_OBJECT
    WidgetPrompter widgets;
    ScriptedPrompter scripted;
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<TestForm> form;

    // FormShow runs under the scripted prompter, so any startup prompts are answered without
    // windows; real widgets are installed again afterwards.
    void startMainWindow()
    {
        sqliteAlias(*env, "ALPHA");
        form = std::make_unique<TestForm>();
        form->CommandLineAlias = "ALPHA";
        InstallPrompter(&scripted);
        form->FormShow();
        InstallPrompter(&widgets);
        QVERIFY(form->TargetDatabase.connected());
        form->showNormal();
        form->resize(1000, 700);
        form->activateWindow();
        // The window must be active before children are placed, so that their positions rest on
        // real geometry.
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }
    QMdiSubWindow* frameOf(QWidget* w) { return qobject_cast<QMdiSubWindow*>(w->parentWidget()); }
    // Counts the TMsgListForm widgets still alive, to prove that a closed modal list was
    // destroyed.
    static int listWindowsAlive()
    {
        int n = 0;
        for (QWidget* w : QApplication::allWidgets())
            if (qobject_cast<TMsgListForm*>(w))
                ++n;
        return n;
    }

private slots:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
    void init()
    {
        env = std::make_unique<TestEnv>();
        InstallPrompter(&widgets);
    }
    void cleanup()
    {
        // The form goes before the env it depends on. Posted deferred deletes are then flushed, so
        // windows closed with deleteLater are gone before the next test.
        form.reset();
        env.reset();
        QTest::qWait(1);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void modalListReturnsAfterItClosed()
    {
        QString caption, message;
        QStringList lines;
        bool readOnly = false, memoFocused = false, wasModal = false;
        // The zero-delay timer runs inside the modal loop of ShowMessageList, while the list is
        // still up.
        QTimer::singleShot(0, this, [&] {
            auto* list = qobject_cast<TMsgListForm*>(QApplication::activeModalWidget());
            if (!list)
                return;
            wasModal = list->isModal();
            caption = list->windowTitle();
            message = list->lbMessage->isVisible() ? list->lbMessage->text() : QString();
            lines = list->edMemo->toPlainText().split('\n');
            readOnly = list->edMemo->isReadOnly();
            memoFocused = list->focusWidget() == list->edMemo;
            QTest::keyClick(list->edMemo, Qt::Key_F4);
        });
        // A modal list is gone once ShowMessageList returns, so the result is nullptr. Both "\r\n"
        // and a lone "\r" end lines, giving three lines.
        QObject* result = ShowMessageList("Failed scripts", "2 of 5 scripts failed", "a.sql\r\nb.sql\rc.sql", true,
                                          nullptr);
        QCOMPARE(result, nullptr);
        QVERIFY(wasModal);
        QCOMPARE(caption, QString("Failed scripts"));
        QCOMPARE(message, QString("2 of 5 scripts failed"));
        QCOMPARE(lines, (QStringList{"a.sql", "b.sql", "c.sql"}));
        QVERIFY(readOnly);
        QVERIFY(memoFocused);
        QCOMPARE(listWindowsAlive(), 0);
    }

    void withoutMessageTheMemoFillsTheWindow()
    {
        QRect memo, window;
        bool labelShown = true;
        QTimer::singleShot(0, this, [&] {
            auto* list = qobject_cast<TMsgListForm*>(QApplication::activeModalWidget());
            if (!list)
                return;
            labelShown = list->lbMessage->isVisible();
            memo = list->edMemo->geometry();
            window = list->rect();
            list->close();
        });
        // An empty message hides the label, so the memo takes the whole client rectangle.
        ShowMessageList("List", QString(), "x", true, nullptr);
        QVERIFY(!labelShown);
        QCOMPARE(memo, window);
    }

    void childListStaysAmongTheChildWindows()
    {
        startMainWindow();
        // The main window as owner counts as none: top left of the client area.
        QPointer<QObject> result = ShowMessageList("Results", "Done", "one\ntwo", false, form.get());
        // With modal false the result is the list window itself, a TMsgModalListForm.
        auto* list = qobject_cast<TMsgModalListForm*>(result.data());
        QVERIFY(list);
        QCOMPARE(form->ChildForms(), QList<QWidget*>{list});
        QCOMPARE(frameOf(list)->pos(), QPoint(0, 0));
        QVERIFY(!frameOf(list)->isMaximized());
        QCOMPARE(list->windowTitle(), QString("Results"));
        QVERIFY(list->edMemo->isReadOnly());
        // The new list becomes the main window's command target.
        QCOMPARE(form->CommandTarget(), list);

        // F4 closes it, and closing destroys it.
        QTest::keyClick(list->edMemo, Qt::Key_F4);
        // Destruction is deferred, so QTRY_VERIFY waits until the QPointer goes null.
        QTRY_VERIFY(result.isNull());
        QVERIFY(form->ChildForms().isEmpty());
    }

    void childListFollowsItsOwner()
    {
        startMainWindow();
        auto* owner = new RecorderChild("owner");
        QMdiSubWindow* ownerFrame = form->AddChild(owner);
        ownerFrame->setGeometry(10, 20, 300, 200);

        auto* list = qobject_cast<QWidget*>(ShowMessageList("L", "m", "t", false, owner));
        QVERIFY(list);
        // The list opens 6 pixels right of and below its owner's frame, at the same size: (10,20)
        // gives (16,26).
        QCOMPARE(frameOf(list)->geometry(), QRect(16, 26, 300, 200));

        // Too far right and down: pulled back inside the client area (which
        // may have grown scroll bars meanwhile).
        QSize area = form->MdiArea()->viewport()->size();
        // The viewport is read again after the move, because the owner near the corner can add
        // scroll bars and shrink it.
        ownerFrame->setGeometry(area.width() - 300, area.height() - 100, 300, 200);
        area = form->MdiArea()->viewport()->size();
        list = qobject_cast<QWidget*>(ShowMessageList("L", "m", "t", false, owner));
        QCOMPARE(frameOf(list)->geometry(),
                 QRect(area.width() - 308, area.height() - 48 - 208, 300, 200));

        ownerFrame->showMaximized();
        list = qobject_cast<QWidget*>(ShowMessageList("L", "m", "t", false, owner));
        // A maximized owner gets a maximized list.
        QVERIFY(frameOf(list)->isMaximized());
    }

    void modalListOfAMaximizedOwnerIsMaximized()
    {
        // A plain top-level owner outside any MDI area; its maximized state carries over to the
        // modal list.
        QWidget owner;
        owner.showMaximized();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        bool maximized = false;
        QTimer::singleShot(0, this, [&] {
            QWidget* list = QApplication::activeModalWidget();
            if (!list)
                return;
            maximized = list->isMaximized();
            list->close();
        });
        ShowMessageList("L", "m", "t", true, &owner);
        QVERIFY(maximized);
    }

    void keepInside_data()
    {
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<QRect>("expected");
        // A rectangle may reach to within 4 pixels of the right edge (496+300=796). One pixel
        // further, it is pulled to 8 pixels from the edge (800-300-8=492). At the bottom, 500+200
        // passes 600 and becomes 600-200-8=392. A rectangle wider than the area pins to x 0, and
        // negative coordinates clamp to 0.
        const QSize area(800, 600);
        QTest::newRow("inside") << QRect(10, 10, 300, 200) << QRect(10, 10, 300, 200);
        QTest::newRow("right edge at the limit") << QRect(496, 0, 300, 200) << QRect(496, 0, 300, 200);
        QTest::newRow("past the right") << QRect(497, 0, 300, 200) << QRect(492, 0, 300, 200);
        QTest::newRow("past the bottom") << QRect(0, 500, 300, 200) << QRect(0, 392, 300, 200);
        QTest::newRow("wider than the area") << QRect(50, 0, 900, 200) << QRect(0, 0, 900, 200);
        QTest::newRow("negative") << QRect(-20, -5, 300, 200) << QRect(0, 0, 300, 200);
    }
    void keepInside()
    {
        QFETCH(QRect, rect);
        QFETCH(QRect, expected);
        QCOMPARE(TMsgListForm::KeepInside(rect, QSize(800, 600)), expected);
    }

    void ctrlDeleteRemovesTheCaretLine_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("expected");
        QTest::newRow("first") << 0 << "two\nthree";
        QTest::newRow("middle") << 1 << "one\nthree";
        QTest::newRow("last") << 2 << "one\ntwo";
    }
    void ctrlDeleteRemovesTheCaretLine()
    {
        QFETCH(int, line);
        QFETCH(QString, expected);
        TMsgListForm list;
        list.SetText("one\r\ntwo\r\nthree");
        // The caret is put one character into the chosen line, so the whole line is removed, not
        // just the part after the caret.
        QTextCursor c(list.edMemo->document()->findBlockByNumber(line));
        c.movePosition(QTextCursor::Right);
        list.edMemo->setTextCursor(c);
        // Ctrl+Delete removes the caret line with one line end; removing the last line also drops
        // the line end before it, leaving "one\ntwo".
        QTest::keyClick(list.edMemo, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(list.edMemo->toPlainText(), expected);
        // A plain Delete changes nothing in the read-only memo.
        QTest::keyClick(list.edMemo, Qt::Key_Delete);
        QCOMPARE(list.edMemo->toPlainText(), expected);

        // Removing the only line leaves an empty text.
        TMsgListForm single;
        single.SetText("only");
        QTest::keyClick(single.edMemo, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(single.edMemo->toPlainText(), QString());
    }
};

// QTEST_MAIN creates the QApplication and runs every private slot in order.
QTEST_MAIN(MsgListTest)
#include "tst_msglist.moc"
