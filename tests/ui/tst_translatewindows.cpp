// The system's own windows are translated at their creation and carry the
// "&Transform" item.
#include "ScriptedPrompter.h"
#include "TestEnv.h"
#include "UiFixtures.h"
#include "app/AboutUnit.h"
#include "app/QuarloUnit.h"
#include "app/SelectDbUnit.h"
#include "lang/LangUnit.h"
#include "lang/TranslateUnit.h"
#include "session/MsgListUnit.h"
#include "session/MsgModalListUnit.h"
#include "session/ProgressUnit.h"
#include "text/CodePage.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

// Each test writes its own English.lng into a fresh home, loads it, then builds real windows and
// checks their texts, hints, visibility and menus right after construction.
class TestTranslateWindows : public QObject {
    Q_OBJECT
private:
    // Recreated in init and dropped in cleanup, so every test starts from an empty home with no
    // language file left by an earlier one.
    std::unique_ptr<TestEnv> env_;
    // Installed for every test; noLanguageFile relies on its boxes list staying empty to show that
    // no message was raised.
    ScriptedPrompter prompter_;

    // Must run before any window is built, since the tests expect translation at creation; the
    // file is truncated so a previous test's entries never remain.
    void start(const QString& lng)
    {
        QFile f(env_->home() + "English.lng");
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The text goes to disk as CP1251 bytes; the dialogs test compares non-Latin values that
        // must survive this conversion and the load.
        f.write(CodePage::toCp1251(lng));
        f.close();
        StartLanguage("English", false);
    }

private slots:
    void init()
    {
        env_ = std::make_unique<TestEnv>();
        InstallPrompter(&prompter_);
        prompter_.clear();
    }
    void cleanup()
    {
        // Undoes init in reverse order: the prompter is removed before the environment it was used
        // with is released.
        InstallPrompter(nullptr);
        env_.reset();
    }

    // An edited English.lng renames a menu item and hides a tool bar
    // button of the main window.
    void mainWindow()
    {
        // Per the checks below, a ".Hint" entry sets a menu item's status tip and a button's tool
        // tip, "~-" hides the button, and a "~~" prefix disables it while the rest becomes its
        // tool tip; btSQLQuery has no entry and stays enabled.
        start("[QuarloForm]\r\n"
              "QuarloForm=Quarlo (test)\r\n"
              "mnOpenTable=Open &Table\r\n"
              "mnOpenTable.Hint=Opens a table\r\n"
              "btDDL.Hint=~-\r\n"
              "btExecute.Hint=~~Run it\r\n");
        TQuarloForm form;
        QCOMPARE(form.windowTitle(), QStringLiteral("Quarlo (test)"));
        QCOMPARE(form.mnOpenTable->text(), QStringLiteral("Open &Table"));
        QCOMPARE(form.mnOpenTable->statusTip(), QStringLiteral("Opens a table"));
        // The tool bar holds btDDL through a QAction, and visibility is checked on that action, so
        // it is found by matching the widget each action shows.
        QAction* ddl = nullptr;
        for (QAction* a : form.MainToolBar->actions())
            if (form.MainToolBar->widgetForAction(a) == form.btDDL)
                ddl = a;
        QVERIFY(ddl);
        QVERIFY(!ddl->isVisible());
        QVERIFY(!form.btExecute->isEnabled());
        QCOMPARE(form.btExecute->toolTip(), QStringLiteral("Run it"));
        QVERIFY(form.btSQLQuery->isEnabled());

        // The Transform item ends the Window menu, after the window list.
        form.AddChild(new RecorderChild("ChildOne"));
        // The Window menu is inspected as it stands after aboutToShow, so the child's entry is
        // expected to be present.
        emit form.mnWindow->aboutToShow();
        const QList<QAction*> items = form.mnWindow->actions();
        QCOMPARE(items.last()->text(), QStringLiteral("&Transform"));
        QVERIFY(items.at(items.size() - 2)->isSeparator());
        QVERIFY(items.at(items.size() - 3)->text().endsWith("ChildOne"));
    }

    void childWindowsGetTheTransformItem()
    {
        // An empty file still yields the item: it does not come from any language entry.
        start("");
        TQuarloForm form;
        // AddChild returns the frame around the child, and it is the frame's system menu that must
        // end with a separator and the item.
        QMdiSubWindow* sub = form.AddChild(new RecorderChild("ChildOne"));
        const QList<QAction*> items = sub->systemMenu()->actions();
        QCOMPARE(items.last()->text(), QStringLiteral("&Transform"));
        QVERIFY(items.at(items.size() - 2)->isSeparator());
    }

    void dialogs()
    {
        // One section per dialog class; each value is checked on a freshly built instance.
        start("[SelectDbForm]\r\nbtCancel=&Отказ\r\n"
              "[AboutBox]\r\nOKButton=Добре\r\n"
              "[ProgressForm]\r\nLabel1=Please wait...\r\n"
              "[MsgListForm]\r\nedMemo.Hint=List\r\n"
              "[MsgModalListForm]\r\nedMemo.Hint=Child list\r\n");
        TSelectDbForm select;
        QCOMPARE(select.btCancel->text(), QStringLiteral("&Отказ"));
        TAboutBox about;
        QCOMPARE(about.OKButton->text(), QStringLiteral("Добре"));
        TProgressForm progress;
        QCOMPARE(progress.Label1->text(), QStringLiteral("Please wait..."));
        // The child list window goes by its own section, not the list's.
        TMsgListForm list;
        QCOMPARE(list.edMemo->toolTip(), QStringLiteral("List"));
        TMsgModalListForm child;
        QCOMPARE(child.edMemo->toolTip(), QStringLiteral("Child list"));
    }

    // A child window of the main frame gets its placement in its frame:
    // the frame, not the window inside it, has the place and size given,
    // and only the fields given change.
    void childWindowViewPlacesItsFrame_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QRect>("expected"); // -1: as without the value
        QTest::newRow("all four") << "10,20,300,200" << QRect(10, 20, 300, 200);
        // Empty leading fields leave x and y alone, so with "15,25" the expected frame is (15, 25)
        // with the baseline child's width and height.
        QTest::newRow("only the width") << ",,300" << QRect(-1, -1, 300, -1);
        QTest::newRow("only the place") << "15,25" << QRect(15, 25, -1, -1);
    }
    void childWindowViewPlacesItsFrame()
    {
        QFETCH(QString, value);
        QFETCH(QRect, expected);
        // Only ChildTwo has a View entry; ChildOne, with no entry, gives the baseline geometry
        // each -1 field falls back to.
        start("[ChildTwo]\r\nChildTwo.View=" + value + "\r\n");
        sqliteAlias(*env_, "V");
        std::unique_ptr<TestForm> form = StartMainWindow("V");
        QVERIFY(form->TargetDatabase.connected());
        // A fixed frame size keeps the baseline and the placed child in the same area.
        form->resize(1000, 800);
        auto* plainChild = new RecorderChild("ChildOne");
        TranslateWindow(plainChild);
        // The baseline child is measured and closed, and the test waits for the child list to
        // empty so ChildTwo is added to a frame with no other children, as ChildOne was.
        const QRect plain = form->AddChild(plainChild)->geometry();
        plainChild->close();
        QTRY_VERIFY(form->ChildForms().isEmpty());

        auto* child = new RecorderChild("ChildTwo");
        TranslateWindow(child);
        const QRect g = form->AddChild(child)->geometry();
        QCOMPARE(g.x(), expected.x() == -1 ? plain.x() : expected.x());
        QCOMPARE(g.y(), expected.y() == -1 ? plain.y() : expected.y());
        QCOMPARE(g.width(), expected.width() == -1 ? plain.width() : expected.width());
        QCOMPARE(g.height(), expected.height() == -1 ? plain.height() : expected.height());
    }

    // Without a language file every window keeps its own texts.
    void noLanguageFile()
    {
        // No Klingon file exists in the fresh home, so windows keep their built-in titles and
        // captions, and no message box is shown.
        StartLanguage("Klingon", false);
        TQuarloForm form;
        QCOMPARE(form.windowTitle(), QStringLiteral("Quarlo ++"));
        QCOMPARE(form.mnOpenTable->text(), QStringLiteral("Database &Table"));
        QVERIFY(prompter_.boxes.isEmpty());
    }
};

QTEST_MAIN(TestTranslateWindows)
#include "tst_translatewindows.moc"
