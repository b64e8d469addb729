// Translation of windows at their creation: texts, hints and their prefixes,
// placement, fonts, radio groups, grid titles, menus, capture of the
// windows' own texts, signed form-text files and the "&Transform" item.
#include "ScriptedPrompter.h"
#include "TestEnv.h"
#include "lang/FormTextUnit.h"
#include "lang/LangFormUnit.h"
#include "lang/LangUnit.h"
#include "lang/LexUnit.h"
#include "lang/Signature.h"
#include "lang/TransformMenu.h"
#include "lang/TranslateUnit.h"
#include "session/SessionState.h"
#include "text/CodePage.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

// A window with one control of each kind the translation knows.
class TTestForm : public QMainWindow {
    Q_OBJECT
public:
    // Each control gets its object name before PrepareWindow runs at the end, because translation
    // finds controls by those names. The window's own name is left unset here, and
    // windowsGetTheirName expects PrepareWindow to set it to "TestForm".
    TTestForm()
    {
        setWindowTitle("Test");
        auto* central = new QWidget(this);
        setCentralWidget(central);
        btOk = new QPushButton("OK", central);
        btOk->setObjectName("btOk");
        // This geometry, (10, 10, 80, 25), is the baseline that the View tests expect back when a
        // value leaves a field empty or cannot be used.
        btOk->setGeometry(10, 10, 80, 25);
        lbName = new QLabel("Name", central);
        lbName->setObjectName("lbName");
        lbName->setToolTip("Your name");
        // With the actions policy, mnCopyName becomes the label's context menu, so a translation
        // can reach an action that lives on a control rather than in the menu bar.
        lbName->setContextMenuPolicy(Qt::ActionsContextMenu);
        mnCopyName = new QAction("Copy", lbName);
        mnCopyName->setObjectName("mnCopyName");
        lbName->addAction(mnCopyName);
        edName = new QLineEdit("typed", central);
        edName->setObjectName("edName");
        gbKind = new QGroupBox("Kind", central);
        gbKind->setObjectName("gbKind");
        // These two radio buttons have no names, so only the group's indexed keys reach them:
        // gbKind.0 and gbKind.1 follow the order in which they are created.
        new QRadioButton("One", gbKind);
        new QRadioButton("Two", gbKind);
        rbOther = new QRadioButton("Other", gbKind);
        rbOther->setObjectName("rbOther");
        chkbxAll = new QCheckBox("All", central);
        chkbxAll->setObjectName("chkbxAll");
        dbgData = new QTableWidget(0, 2, central);
        dbgData->setObjectName("dbgData");
        // Only column 1 has a key in the translation test, so "Code" in column 0 must stay as it
        // is.
        dbgData->setHorizontalHeaderLabels({"Code", "Title"});

        mnFile = menuBar()->addMenu("&File");
        mnFile->setObjectName("mnFile");
        mnSave = mnFile->addAction("&Save");
        mnSave->setObjectName("mnSave");
        // The separator sits between Save and Exit, so the menu holds an item that has no name or
        // text.
        mnFile->addSeparator();
        mnExit = mnFile->addAction("E&xit");
        mnExit->setObjectName("mnExit");

        MainToolBar = addToolBar("Tools");
        MainToolBar->setObjectName("MainToolBar");
        // The button lives on the tool bar, and the translation test expects a ~- prefix to hide
        // it through the tool bar.
        btTool = new QToolButton(MainToolBar);
        btTool->setObjectName("btTool");
        btTool->setText("Tool");
        MainToolBar->addWidget(btTool);

        PrepareWindow(this);
    }

    // The members are public so that tests can reach controls directly, and each object name
    // matches its key in the [TestForm] section.
    QPushButton* btOk;
    QLabel* lbName;
    QAction* mnCopyName;
    QLineEdit* edName;
    QGroupBox* gbKind;
    QRadioButton* rbOther;
    QCheckBox* chkbxAll;
    QTableWidget* dbgData;
    QMenu* mnFile;
    QAction* mnSave;
    QAction* mnExit;
    QToolBar* MainToolBar;
    QToolButton* btTool;
};

// A small dialog for the collected texts.
class TSmallForm : public QDialog {
    Q_OBJECT
public:
    // The texts are chosen so that CollectWindowTexts meets each case: an ampersand, a tooltip, a
    // label with a line break, a line edit whose typed text is never collected, a named radio
    // group with unnamed items, and an action with a status tip.
    TSmallForm()
    {
        setWindowTitle("Small");
        btOk = new QPushButton("O&K", this);
        btOk->setObjectName("btOk");
        btOk->setToolTip("Press");
        lbInfo = new QLabel("Line1\nLine2", this);
        lbInfo->setObjectName("lbInfo");
        edText = new QLineEdit("typed", this);
        edText->setObjectName("edText");
        auto* group = new QGroupBox("Mode", this);
        // The group is named rgMode, so the collected list shows the group title, its hint, and
        // its indexed items under that name.
        group->setObjectName("rgMode");
        new QRadioButton("Fast", group);
        new QRadioButton("Safe", group);
        auto* copy = new QAction("&Copy", this);
        copy->setObjectName("mnCopy");
        copy->setStatusTip("Copy the text");
        addAction(copy);
        setContextMenuPolicy(Qt::ActionsContextMenu);
        PrepareWindow(this);
    }
    QPushButton* btOk;
    QLabel* lbInfo;
    QLineEdit* edText;
};

// A dialog whose controls a layout places: a button of its natural width
// and an edit box that grows with the window.
class TLayoutForm : public QDialog {
    Q_OBJECT
public:
    // The layout, not fixed geometry, places these controls, so a View value must survive each new
    // pass of the layout.
    TLayoutForm()
    {
        auto* row = new QHBoxLayout(this);
        lbName = new QLabel("Name", this);
        lbName->setObjectName("lbName");
        edName = new QLineEdit(this);
        edName->setObjectName("edName");
        btOk = new QPushButton("OK", this);
        btOk->setObjectName("btOk");
        row->addWidget(lbName);
        // The stretch factor of 1 gives the edit box all the spare width, which is what
        // viewOfAGrowingControlInALayout relies on when it widens the window.
        row->addWidget(edName, 1);
        auto* buttons = new QVBoxLayout;
        buttons->addWidget(btOk);
        // The stretch pushes the button to the top, so its height comes from its own size hint and
        // not from the height of the row.
        buttons->addStretch();
        row->addLayout(buttons);
        // The size is set before PrepareWindow, so any View value is applied to a window that
        // already has its intended size.
        resize(600, 120);
        PrepareWindow(this);
    }
    QLabel* lbName;
    QLineEdit* edName;
    QPushButton* btOk;
};

namespace {
// FatalEnd is hooked to throw this type, so a test can catch a fatal end that happens inside a
// window's constructor and then check the message that came before it.
struct FatalEnded {};

// The helper creates any missing folders, such as Forms, and truncates an existing file so that
// nothing from an earlier test remains. A failed open is recorded as a test failure.
void writeFile(const QString& fileName, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QFile f(fileName);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The text is converted to code page 1251 and split into lines, and Sign changes that list. The
// lines are then joined with CRLF and a final CRLF, so the tests can write it as the bytes of a
// signed form-text file.
QByteArray signedText(const QString& text)
{
    QList<QByteArray> lines = Signature::SplitLines(CodePage::toCp1251(text));
    Signature::Sign(lines);
    return lines.join("\r\n") + "\r\n";
}
}

class TestTranslate : public QObject {
    Q_OBJECT
private:
    // A new environment is made for each test in init and dropped in cleanup. Its home folder
    // holds English.lng and the Forms folder.
    std::unique_ptr<TestEnv> env_;
    // The prompter records every message box instead of showing it. Tests read its boxes to count
    // errors and check their text, caption and flags.
    ScriptedPrompter prompter_;

    // Starts the language from an English.lng with the given text.
    void start(const QString& lng, bool capture = false)
    {
        // The language file is written in code page 1251 with CRLF line ends, the same as the
        // signed form texts.
        writeFile(env_->home() + "English.lng", CodePage::toCp1251(lng));
        StartLanguage("English", capture);
        // The hook is set after StartLanguage, on the language that the call has just started, so
        // every test that calls start throws FatalEnded on a fatal error.
        Lang().FatalEnd = [] { throw FatalEnded(); };
    }

private slots:
    // A new environment and a cleared prompter for each test keep the box counts and the files on
    // disk from leaking between tests.
    void init()
    {
        env_ = std::make_unique<TestEnv>();
        InstallPrompter(&prompter_);
        prompter_.clear();
    }
    void cleanup()
    {
        // The prompter is removed before the environment goes, so nothing reports into a test
        // object that has finished.
        InstallPrompter(nullptr);
        env_.reset();
    }

    void windowsGetTheirName()
    {
        start("");
        TTestForm form;
        QCOMPARE(form.objectName(), QStringLiteral("TestForm"));
    }

    void translatesEveryKindOfComponent()
    {
        // The section covers each kind of component, plus one key (edName) that must have no
        // effect, because a line edit keeps the text typed into it.
        start("[TestForm]\r\n"
              "TestForm=Translated\r\n"
              "btOk=&Go\r\n"
              "edName=must not change\r\n"
              "lbName=Full\\.name\r\n"
              "chkbxAll.Hint=Every row\r\n"
              "gbKind=Sort\r\n"
              "gbKind.0=Uno\r\n"
              "gbKind.1=Dos\r\n"
              "rbOther=Otro\r\n"
              "dbgData.1=Name\r\n"
              "mnFile=&Datei\r\n"
              "mnExit=Quit\r\n"
              "mnExit.Hint=Leave the program\r\n"
              "mnCopyName=Copy it\r\n"
              "btTool.Hint=~-\r\n");
        TTestForm form;
        QCOMPARE(form.windowTitle(), QStringLiteral("Translated"));
        QCOMPARE(form.btOk->text(), QStringLiteral("&Go"));
        QCOMPARE(form.edName->text(), QStringLiteral("typed"));
        // The escape \. in the value becomes a carriage return, so "Full\.name" turns into
        // "Full\rname".
        QCOMPARE(form.lbName->text(), QStringLiteral("Full\rname"));
        // The label has no .Hint key, so its own tooltip is kept.
        QCOMPARE(form.lbName->toolTip(), QStringLiteral("Your name"));
        QCOMPARE(form.chkbxAll->toolTip(), QStringLiteral("Every row"));
        // A .Hint key changes only the hint. The check box's caption stays "All".
        QCOMPARE(form.chkbxAll->text(), QStringLiteral("All"));
        QCOMPARE(form.gbKind->title(), QStringLiteral("Sort"));
        const QList<QRadioButton*> radios = form.gbKind->findChildren<QRadioButton*>();
        // findChildren returns the radio buttons in the order they were created, so index 0 is
        // "One", which gbKind.0 renames.
        QCOMPARE(radios.at(0)->text(), QStringLiteral("Uno"));
        QCOMPARE(radios.at(1)->text(), QStringLiteral("Dos"));
        QCOMPARE(form.rbOther->text(), QStringLiteral("Otro"));
        QCOMPARE(form.dbgData->horizontalHeaderItem(0)->text(), QStringLiteral("Code"));
        QCOMPARE(form.dbgData->horizontalHeaderItem(1)->text(), QStringLiteral("Name"));
        QCOMPARE(form.mnFile->title(), QStringLiteral("&Datei"));
        QCOMPARE(form.mnSave->text(), QStringLiteral("&Save"));
        QCOMPARE(form.mnExit->text(), QStringLiteral("Quit"));
        QCOMPARE(form.mnExit->toolTip(), QStringLiteral("Leave the program"));
        QCOMPARE(form.mnCopyName->text(), QStringLiteral("Copy it"));
        // A tool bar button is hidden through its tool bar.
        QCOMPARE(TagOf(form.btTool), TagHidden);
        // Visibility is only real once the window is shown, so the hidden tool button can be
        // checked only after show.
        form.show();
        QVERIFY(!form.btTool->isVisible());
        QVERIFY(form.btOk->isVisible());
        // A full section with no faults must raise no message box.
        QVERIFY(prompter_.boxes.isEmpty());
    }

    // Each row gives the .Hint value and the state that should follow. With ~~ the component is
    // disabled and gets tag 1001. With ~- it is hidden and gets tag 1000. With ~+ the tag is 0.
    // The rest of the value becomes the hint.
    void hintPrefixes_data()
    {
        QTest::addColumn<QString>("component");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<int>("tag");
        QTest::addColumn<QString>("hint");
        QTest::newRow("control: ~~ disables") << "btOk" << "~~Save" << false << false << 1001 << "Save";
        QTest::newRow("control: ~- marks hidden") << "btOk" << "~-Gone" << true << true << 1000 << "Gone";
        QTest::newRow("control: ~+ tag 0") << "btOk" << "~+Here" << true << false << 0 << "Here";
        QTest::newRow("control: plain hint") << "btOk" << "Just a hint" << true << false << 0 << "Just a hint";
        // "~xy" starts with no known prefix, so the whole value, tilde included, becomes the hint
        // and nothing else changes.
        QTest::newRow("control: not a prefix") << "btOk" << "~xy" << true << false << 0 << "~xy";
        // Qt reports a hidden action as disabled too.
        QTest::newRow("menu item: ~- alone hides") << "mnSave" << "~-" << false << true << 1000 << "";
        QTest::newRow("menu item: ~~ disables") << "mnSave" << "~~Save it" << false << false << 1001 << "Save it";
        QTest::newRow("menu item: ~+ shows and enables") << "mnExit" << "~+Back" << true << false << 0 << "Back";
        // The escape \- in a hint becomes a tab: "a\-b" turns into "a\tb".
        QTest::newRow("menu item: escapes in the hint") << "mnSave" << "a\\-b" << true << false << 0 << "a\tb";
    }
    // The window is shown before the checks, so isHidden reflects the translation and not just an
    // unshown window. FindComponent finds both widgets and actions by name.
    void hintPrefixes()
    {
        QFETCH(QString, component);
        QFETCH(QString, value);
        QFETCH(bool, enabled);
        QFETCH(bool, hidden);
        QFETCH(int, tag);
        QFETCH(QString, hint);
        start("[TestForm]\r\n" + component + ".Hint=" + value + "\r\n");
        TTestForm form;
        form.show();
        QObject* c = FindComponent(&form, component);
        QVERIFY(c);
        QCOMPARE(TagOf(c), tag);
        // A widget must carry the hint as both tooltip and status tip. For an action only the
        // status tip is checked.
        if (auto* w = qobject_cast<QWidget*>(c)) {
            QCOMPARE(w->isEnabled(), enabled);
            QCOMPARE(w->isHidden(), hidden);
            QCOMPARE(w->toolTip(), hint);
            QCOMPARE(w->statusTip(), hint);
        } else {
            auto* a = qobject_cast<QAction*>(c);
            QCOMPARE(a->isEnabled(), enabled);
            QCOMPARE(!a->isVisible(), hidden);
            QCOMPARE(a->statusTip(), hint);
        }
    }

    // A menu item its window hid comes back with ~+; a control hidden or
    // disabled by a prefix comes back when the translation says ~+.
    void plusPrefixUndoes()
    {
        // First btOk is hidden by ~- and chkbxAll is disabled by ~~, so that later ~+ values can
        // be seen to undo them.
        start("[TestForm]\r\nbtOk.Hint=~-\r\nchkbxAll.Hint=~~\r\n");
        TTestForm form;
        // The window itself hides and disables this menu item, so the test can check that ~+
        // brings back a menu item whatever hid it.
        form.mnExit->setVisible(false);
        form.mnExit->setEnabled(false);
        form.show();
        QVERIFY(form.btOk->isHidden());
        QVERIFY(!form.chkbxAll->isEnabled());
        // The section is replaced in memory only, and TranslateWindow applies it again to the
        // window that already exists.
        Lang().File.setSectionLines("TestForm", {"btOk.Hint=~+", "chkbxAll.Hint=~+", "mnExit.Hint=~+"});
        TranslateWindow(&form);
        QVERIFY(form.btOk->isVisible());
        QVERIFY(form.chkbxAll->isEnabled());
        QVERIFY(form.mnExit->isVisible());
        QVERIFY(form.mnExit->isEnabled());
        // ~+ does not show a control that its window hid by itself.
        form.lbName->hide();
        // The label was hidden by code and not by a prefix, so ~+ must leave it hidden. This is
        // where controls differ from menu items.
        Lang().File.setSectionLines("TestForm", {"lbName.Hint=~+"});
        TranslateWindow(&form);
        QVERIFY(form.lbName->isHidden());
    }

    void view_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QRect>("geometry");
        // The fields are left, top, width and height. Empty fields keep the baseline: ",,300"
        // gives (10, 10, 300, 25), and "4,,,40" gives (4, 10, 80, 40).
        QTest::newRow("only the width") << ",,300" << QRect(10, 10, 300, 25);
        QTest::newRow("left and height") << "4,,,40" << QRect(4, 10, 80, 40);
        // Blanks around each field are ignored, so " 1 , 2 , 3 , 4 " reads as (1, 2, 3, 4).
        QTest::newRow("all four, blanks around") << " 1 , 2 , 3 , 4 " << QRect(1, 2, 3, 4);
        QTest::newRow("nothing") << "" << QRect(10, 10, 80, 25);
    }
    void view()
    {
        QFETCH(QString, value);
        QFETCH(QRect, geometry);
        start("[TestForm]\r\nbtOk.View=" + value + "\r\n");
        TTestForm form;
        QCOMPARE(form.btOk->geometry(), geometry);
        QVERIFY(prompter_.boxes.isEmpty());
    }

    // A layout places its controls again at every pass: the size a value
    // gives stays, as the control's fixed size, or as its least size when
    // it grows with the layout; the fields left empty keep what the layout
    // gives.
    void viewInALayout_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        // The zero in these columns means the test compares with the size measured in an
        // untranslated window of the same class.
        QTest::addColumn<int>("width");  // expected; 0: as without the value
        QTest::addColumn<int>("height"); // expected; 0: as without the value
        QTest::newRow("button, only the width") << "btOk" << ",,300" << 300 << 0;
        QTest::newRow("button, only the height") << "btOk" << ",,,40" << 0 << 40;
        // Left and top are given, but the layout decides the position, so both size and position
        // must match the baseline.
        QTest::newRow("button, left and top stay the layout's") << "btOk" << "5,5" << 0 << 0;
        QTest::newRow("label, width and height") << "lbName" << ",,150,30" << 150 << 30;
    }
    void viewInALayout()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(int, width);
        QFETCH(int, height);
        // A first window is made with no section at all, to record what the layout alone gives
        // each control.
        start("");
        TLayoutForm plain;
        plain.show();
        QVERIFY(QTest::qWaitForWindowExposed(&plain));
        QWidget* before = plain.findChild<QWidget*>(key);

        // The language is started again, now with a LayoutForm section, so the second window of
        // the same class gets the View value.
        start("[LayoutForm]\r\n" + key + ".View=" + value + "\r\n");
        TLayoutForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QWidget* c = form.findChild<QWidget*>(key);
        QCOMPARE(c->width(), width ? width : before->width());
        QCOMPARE(c->height(), height ? height : before->height());
        // The position is compared only when no size was given, because a changed size can move
        // the control within the row.
        if (!width && !height)
            QCOMPARE(c->pos(), before->pos());
        // The next pass of the layout keeps it.
        form.resize(700, 160);
        // QTRY waits until the window has really taken its new width before the control is
        // measured.
        QTRY_COMPARE(form.width(), 700);
        QCOMPARE(c->width(), width ? width : before->width());
        QVERIFY(prompter_.boxes.isEmpty());
    }

    // An edit box that grows with the window keeps growing: the width is
    // its least width.
    void viewOfAGrowingControlInALayout()
    {
        start("[LayoutForm]\r\nedName.View=,,300\r\n");
        TLayoutForm form;
        // At 400 pixels wide, the edit box is measured where the window is narrow enough for the
        // View width to decide its size.
        form.resize(400, 120);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.edName->width(), 300);
        form.resize(900, 120);
        // At 900 pixels the box must grow past 500, which shows that the value became a least
        // width rather than a fixed one.
        QTRY_VERIFY(form.edName->width() > 500);
        QCOMPARE(form.edName->minimumWidth(), 300);
    }

    void viewLook()
    {
        // Fields five to nine are colour, font family, point size, font styles and font colour.
        // Styles are separated by spaces, and an empty field leaves that part as it was.
        start("[TestForm]\r\nbtOk.View=,,,,$FF0000,Courier,14,Bold Underline,255\r\n"
              "lbName.View=,,,,,,,Italic\r\n");
        TTestForm form;
        const QFont f = form.btOk->font();
        QCOMPARE(f.family(), QStringLiteral("Courier"));
        QCOMPARE(f.pointSize(), 14);
        QVERIFY(f.bold() && f.underline() && !f.italic());
        // Colours in the Windows order 0x00BBGGRR: $FF0000 is blue, 255 red.
        QCOMPARE(form.btOk->palette().color(QPalette::Button), QColor(0, 0, 255));
        QCOMPARE(form.btOk->palette().color(QPalette::ButtonText), QColor(255, 0, 0));
        // All four placement fields are empty, so the geometry stays at its baseline.
        QCOMPARE(form.btOk->geometry(), QRect(10, 10, 80, 25));
        QVERIFY(form.lbName->font().italic());
        // The label's View gives only Italic, so Bold must not be added.
        QVERIFY(!form.lbName->font().bold());
    }

    // A field that is no number is reported; the window is made all the
    // same with its other translations.
    void viewWithABadNumber()
    {
        // The width of 300 sits in the same value as the bad left field.
        start("[TestForm]\r\nbtOk.View=abc,,300\r\nbtOk=Go\r\n");
        TTestForm form;
        // The width of 300 is not applied either, so one bad field drops the whole View value
        // while the btOk text key still applies.
        QCOMPARE(form.btOk->geometry(), QRect(10, 10, 80, 25));
        QCOMPARE(form.btOk->text(), QStringLiteral("Go"));
        QCOMPARE(prompter_.boxes.size(), 1);
        QCOMPARE(prompter_.boxes.at(0).text, QStringLiteral("'abc' is not a valid integer value (btOk.View)."));
        QCOMPARE(prompter_.boxes.at(0).caption, QStringLiteral("Error"));
        QCOMPARE(prompter_.boxes.at(0).flags, 16);
    }

    void fonts_data()
    {
        QTest::addColumn<QString>("lng");
        QTest::addColumn<QString>("family");
        QTest::newRow("global font") << "[Global]\r\nFont.Name=Courier\r\n" << "Courier";
        QTest::newRow("window font overrides") << "[Global]\r\nFont.Name=Courier\r\n[TestForm]\r\nFont.Name=Serif\r\n"
                                               << "Serif";
        // "_" in a window's section removes the global font for that window, so its controls keep
        // the default family.
        QTest::newRow("window says none") << "[Global]\r\nFont.Name=Courier\r\n[TestForm]\r\nFont.Name=_\r\n"
                                          << "";
        QTest::newRow("global underscore") << "[Global]\r\nFont.Name=_\r\n[TestForm]\r\nbtOk=Go\r\n" << "";
    }
    void fonts()
    {
        QFETCH(QString, lng);
        QFETCH(QString, family);
        // The window made before start gives the family that a window has when no font is given.
        const QString before = TTestForm().btOk->font().family();
        start(lng);
        TTestForm form;
        const QString expected = family.isEmpty() ? before : family;
        QCOMPARE(form.btOk->font().family(), expected);
        QCOMPARE(form.lbName->font().family(), expected);
        // The window's own font name holds only while it is translated.
        QCOMPARE(Lang().FontName, lng.contains("Courier") ? QStringLiteral("Courier") : QString());
    }

    void nothingWithoutSectionOrFont()
    {
        // Not started: windows keep their texts.
        {
            // The file is on disk but StartLanguage was never called, so the window must not read
            // it.
            writeFile(env_->home() + "English.lng", "[TestForm]\r\nbtOk=Go\r\n");
            TTestForm form;
            QCOMPARE(form.btOk->text(), QStringLiteral("OK"));
        }
        // The only section is for another form and the global font is "_", so even in capture mode
        // TestForm has nothing to translate or to capture.
        start("[OtherForm]\r\nbtOk=Go\r\n[Global]\r\nFont.Name=_\r\n", true);
        TTestForm form;
        QCOMPARE(form.btOk->text(), QStringLiteral("OK"));
        // Neither translated nor captured.
        QVERIFY(Lang().Originals.isEmpty());
    }

    void collectSmallWindow()
    {
        // A global font is set, but the list must show the window's own Font.Name entry empty.
        start("[Global]\r\nFont.Name=Serif\r\n");
        TSmallForm form;
        // The expected order is the font entry, then the window's caption and hint, then its
        // actions, then the controls in the order they were created. A line edit gives only its
        // hint, and the label's line break is written as \_ ("Line1\_Line2").
        QCOMPARE(CollectWindowTexts(&form), QStringList({
            "Font.Name=",
            "SmallForm=Small",
            "SmallForm.Hint=",
            "mnCopy=&Copy",
            "mnCopy.Hint=Copy the text",
            "btOk=O&K",
            "btOk.Hint=Press",
            "lbInfo=Line1\\_Line2",
            "lbInfo.Hint=",
            "edText.Hint=",
            "rgMode=Mode",
            "rgMode.Hint=",
            "rgMode.0=Fast",
            "rgMode.1=Safe",
        }));
    }

    void captureKeepsTheFirstOriginals()
    {
        // Capture is on, so the first SmallForm both gets the "Go" translation and has its texts
        // recorded.
        start("[SmallForm]\r\nbtOk=Go\r\n", true);
        {
            TSmallForm form;
            QCOMPARE(form.btOk->text(), QStringLiteral("Go"));
        }
        const QStringList originals = Lang().Originals.value("SmallForm");
        // What is recorded is the text from before translation ("O&K"), not the translated "Go".
        QVERIFY(originals.contains("btOk=O&K"));
        // A second window of that name is translated, not captured again.
        Lang().File.setValue("SmallForm", "lbInfo", "Changed");
        TSmallForm second;
        QCOMPARE(second.lbInfo->text(), QStringLiteral("Changed"));
        QCOMPARE(Lang().Originals.value("SmallForm"), originals);
    }

    void formTextChangesCaptionAndPosition()
    {
        // A key in [Forms:TTestForm] names a file in the Forms folder. Under a control's name
        // (btOk), the description is applied to that control, and the object name in the file
        // ("Whatever") plays no part.
        writeFile(env_->home() + "Forms/okbutton.txt",
                  signedText("object Whatever: TButton\n"
                             "  text = 'Proceed'\n"
                             "  geometry = (40 50 120 30)\n"
                             "end\n"));
        // The key TTestForm, the class name, describes the window itself and can reach its
        // children by name. The Cyrillic title checks that the text survives the code page
        // conversion.
        writeFile(env_->home() + "Forms/form.txt",
                  signedText(QStringLiteral("object TestForm: TTestForm\n"
                                            "  windowTitle = 'Из файла'\n"
                                            "  object chkbxAll: QCheckBox\n"
                                            "    checked = True\n"
                                            "  end\n"
                                            "end\n")));
        // The same language file also has a [TestForm] section, and the test expects both the
        // form-text files and the plain translation to take effect on one window.
        start("[Forms:TTestForm]\r\nbtOk=okbutton.txt\r\nTTestForm=form.txt\r\n"
              "[TestForm]\r\nlbName=Translated after\r\n");
        TTestForm form;
        QCOMPARE(form.btOk->text(), QStringLiteral("Proceed"));
        QCOMPARE(form.btOk->geometry(), QRect(40, 50, 120, 30));
        QCOMPARE(form.windowTitle(), QStringLiteral("Из файла"));
        QVERIFY(form.chkbxAll->isChecked());
        QCOMPARE(form.lbName->text(), QStringLiteral("Translated after"));
        // The tag was 1000 only while the description was read.
        QVERIFY(!form.btOk->property("tag").isValid());
        QVERIFY(prompter_.boxes.isEmpty());
    }

    void fatalFormTextFiles_data()
    {
        QTest::addColumn<QByteArray>("content"); // empty: no file
        QTest::addColumn<QString>("message");
        // Changing a word in a signed text after signing must make the signature check fail.
        const QByteArray good = signedText("object A: TA\n  text = 'Proceed'\nend\n");
        QByteArray edited = good;
        edited.replace("Proceed", "Stopped");
        // An empty content means no file is written at all. %1 is filled with the full path before
        // the message is compared.
        QTest::newRow("missing file") << QByteArray() << "FATAL ERROR: MISSING FILE\r'%1' !";
        QTest::newRow("edited by hand after signing") << edited << "FATAL ERROR: FILE \r'%1' NOT SIGNED!";
        QTest::newRow("no signature") << QByteArray("object A: TA\nend\n") << "FATAL ERROR: FILE \r'%1' NOT SIGNED!";
    }
    void fatalFormTextFiles()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        const QString path = env_->home() + "Forms/ok.txt";
        if (!content.isEmpty())
            writeFile(path, content);
        start("[Forms:TTestForm]\r\nbtOk=ok.txt\r\n");
        bool ended = false;
        // The FatalEnd hook throws from inside the constructor, so reaching the catch shows that
        // the window was never finished.
        try {
            TTestForm form;
        } catch (const FatalEnded&) {
            ended = true;
        }
        QVERIFY(ended);
        // Exactly one error box is shown before the fatal end.
        QCOMPARE(prompter_.boxes.size(), 1);
        QCOMPARE(prompter_.boxes.at(0).text, message.arg(path));
        QCOMPARE(prompter_.boxes.at(0).caption, QStringLiteral("Error"));
        QCOMPARE(prompter_.boxes.at(0).flags, 16);
    }

    // Faults inside a signed file are reported; what can be applied is, and
    // the window is made. An empty signed file describes nothing.
    void formTextFaultsAreNotFatal()
    {
        // The file is signed, so it passes the signature check. Its unknown property and its
        // string given for a bool are faults found only while it is applied.
        writeFile(env_->home() + "Forms/bad.txt",
                  signedText("object A: TA\n  text = 'Proceed'\n  noSuchThing = 1\n  flat = 'yes'\nend\n"));
        // An empty file passes as describing nothing and raises neither a fatal end nor a fault.
        // The noSuchControl key is passed over without a message.
        writeFile(env_->home() + "Forms/empty.txt", QByteArray());
        start("[Forms:TTestForm]\r\nbtOk=bad.txt\r\nlbName=empty.txt\r\nnoSuchControl=empty.txt\r\n");
        TTestForm form;
        QCOMPARE(form.btOk->text(), QStringLiteral("Proceed"));
        QCOMPARE(prompter_.boxes.size(), 1);
        // All faults from one file come in a single box: the file path, then one line per fault
        // written as control.property, joined with carriage returns.
        QCOMPARE(prompter_.boxes.at(0).text,
                 env_->home() + "Forms/bad.txt:\r"
                 "btOk.noSuchThing: Property does not exist\r"
                 "btOk.flat: Invalid property value (a string for a bool)");
    }

    void describeAndApplyRoundTrip()
    {
        start("");
        TTestForm a;
        // The text has a quote and a CRLF so the writer's escaping is tested. The quote is
        // doubled, and CR LF is written as #13#10 outside the quotes.
        a.btOk->setText("It's\r\nhere");
        a.btOk->setGeometry(3, 4, 50, 60);
        a.chkbxAll->setChecked(true);
        a.chkbxAll->setLayoutDirection(Qt::RightToLeft);
        // The tag is set by hand to check that it is both written as "tag = 7" and read back.
        SetTag(a.btOk, 7);
        const FormText::Object d = DescribeComponent(&a);
        const QString text = FormText::Write(d);
        QVERIFY2(text.startsWith("object TestForm: TTestForm\n"), qPrintable(text));
        // The four-space indent shows that btOk is written as an object nested inside the window's
        // object.
        QVERIFY2(text.contains("    text = 'It''s'#13#10'here'\n"), qPrintable(text));
        QVERIFY(text.contains("geometry = (3 4 50 60)"));
        QVERIFY(text.contains("layoutDirection = RightToLeft"));
        QVERIFY(text.contains("tag = 7"));

        TTestForm b;
        // An empty error list from ApplyDescription means that every property was applied to the
        // fresh window.
        QCOMPARE(ApplyDescription(&b, FormText::Parse(text)), QStringList());
        QCOMPARE(b.btOk->text(), a.btOk->text());
        QCOMPARE(b.btOk->geometry(), QRect(3, 4, 50, 60));
        QVERIFY(b.chkbxAll->isChecked());
        QCOMPARE(b.chkbxAll->layoutDirection(), Qt::RightToLeft);
        QCOMPARE(TagOf(b.btOk), 7);
    }

    void descriptionAddsStandardControls()
    {
        start("");
        TTestForm form;
        const QStringList errors = ApplyDescription(
            &form, FormText::Parse("object TestForm: TTestForm\n"
                                   "  object lbExtra: QLabel\n    text = 'Added'\n  end\n"
                                   "  object xyz: TNoSuchClass\n  end\n"
                                   "end\n"));
        // An unknown class is reported under the path of its parent and its own name, while the
        // QLabel beside it is still made.
        QCOMPARE(errors, QStringList({"TestForm.xyz: Class TNoSuchClass not found"}));
        auto* extra = form.findChild<QLabel*>("lbExtra");
        QVERIFY(extra);
        QCOMPARE(extra->text(), QStringLiteral("Added"));
    }

    void transformItemOfChildWindows()
    {
        start("");
        QMdiArea area;
        auto* form = new TSmallForm;
        QMdiSubWindow* sub = area.addSubWindow(form);
        // The item is added to the child window's system menu as its last entry, after a
        // separator.
        InstallTransformItem(sub);
        const QList<QAction*> items = sub->systemMenu()->actions();
        QVERIFY(items.size() >= 3);
        QCOMPARE(items.last()->text(), QStringLiteral("&Transform"));
        QVERIFY(items.at(items.size() - 2)->isSeparator());
    }

    void transformItemStaysLastInWindowMenu()
    {
        start("");
        QMainWindow main;
        QMenu* mnWindow = main.menuBar()->addMenu("&Window");
        mnWindow->addAction("&Cascade");
        QList<QAction*> listed;
        // This handler stands for a window list that is rebuilt each time the menu opens. It
        // deletes its old entries and adds a separator and a child entry again.
        QObject::connect(mnWindow, &QMenu::aboutToShow, &main, [&] {
            qDeleteAll(listed);
            listed = {mnWindow->addSeparator(), mnWindow->addAction("&1 Child")};
        });
        // The Transform handler is connected after the window list's handler, and Qt calls the
        // slots of a signal in the order they were connected, so it runs after the list has been
        // rebuilt.
        AddTransformToWindowMenu(mnWindow);
        emit mnWindow->aboutToShow();
        QList<QAction*> items = mnWindow->actions();
        QCOMPARE(items.last()->text(), QStringLiteral("&Transform"));
        QCOMPARE(items.at(items.size() - 3)->text(), QStringLiteral("&1 Child"));
        emit mnWindow->aboutToShow();
        items = mnWindow->actions();
        // Five items after the second opening are Cascade, the list separator, "&1 Child", the
        // item just before Transform, and "&Transform", so nothing is added twice.
        QCOMPARE(items.size(), 5);
        QCOMPARE(items.last()->text(), QStringLiteral("&Transform"));
    }

    void ctrlOpensTheFormTextTool()
    {
        start("");
        TTestForm form;
        QString shown;
        // The timer fires inside the modal loop that TransformWindow opens. The lambda reads the
        // tool and closes it so that the call can return. If no tool is modal, shown stays empty
        // and the compare fails.
        QTimer::singleShot(0, this, [&shown] {
            auto* tool = qobject_cast<TLexForm*>(QApplication::activeModalWidget());
            if (!tool)
                return;
            // The title is joined to the first line of the text box, which must be the window's
            // own description header.
            shown = tool->windowTitle() + '|' + tool->mmText->toPlainText().section('\n', 0, 0);
            tool->btExit->click();
        });
        TransformWindow(&form, Qt::ControlModifier);
        QCOMPARE(shown, QStringLiteral("TransForm|object TestForm: TTestForm"));
        // Without Ctrl the translation editor opens on the window's section.
        QString editor;
        QTimer::singleShot(0, this, [&editor] {
            auto* e = qobject_cast<TLangForm*>(QApplication::activeModalWidget());
            if (!e)
                return;
            // The editor must be open on the window's section, with the window itself as its
            // target.
            editor = e->Section() + '|' + (e->Target() ? e->Target()->objectName() : QString());
            e->close();
        });
        TransformWindow(&form, Qt::NoModifier);
        QCOMPARE(editor, QStringLiteral("TestForm|TestForm"));
        // With Ctrl and Shift (object inspector) no modal tool opens.
        TransformWindow(&form, Qt::ControlModifier | Qt::ShiftModifier);
        // With no timer armed, a modal tool would block here. Returning with no modal widget shows
        // that none was opened.
        QVERIFY(!QApplication::activeModalWidget());
    }

    void formTextToolReadsAppliesSavesAndKeepsEntries()
    {
        // The global "_" font is set only so the test can later check that saving an entry keeps
        // the rest of the file on disk.
        start("[Global]\r\nFont.Name=_\r\n");
        TTestForm form;
        TLexForm tool(&form);
        QCOMPARE(tool.CurrentWindow(), &form);
        // Choosing a control fills the text box with that control's current description.
        QVERIFY(tool.SelectComponent(form.btOk));
        QVERIFY(tool.mmText->toPlainText().contains("text = 'OK'"));

        // The object name and class in the typed text are ignored by Apply. Only the properties
        // reach btOk.
        tool.mmText->setPlainText("object Anything: Here\n  text = 'Changed'\n  geometry = (5 6 70 20)\nend");
        tool.btApplyClick();
        QCOMPARE(form.btOk->text(), QStringLiteral("Changed"));
        QCOMPARE(form.btOk->geometry(), QRect(5, 6, 70, 20));

        // Save signs the text into the file of the file box.
        const QString file = FormsFolder() + "ok.txt";
        tool.edFileName->setText(file);
        // Save writes the text in signed form, which is checked by verifying the lines read back
        // from the file.
        tool.btSaveClick();
        QFile saved(file);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QVERIFY(Signature::Verify(Signature::SplitLines(saved.readAll())));

        // The second Save writes the entry into the language file.
        tool.btSaveEntryClick();
        QCOMPARE(Lang().File.value("Forms:TTestForm", "btOk"), QStringLiteral("ok.txt"));
        IniFile onDisk;
        // The file is read back from disk to show that the entry was written out and not only
        // changed in memory.
        QVERIFY(onDisk.load(Lang().FileName));
        QCOMPARE(onDisk.value("Forms:TTestForm", "btOk"), QStringLiteral("ok.txt"));
        QCOMPARE(onDisk.value("Global", "Font.Name"), QStringLiteral("_"));

        // The next window of that class is made with the saved text.
        {
            // A new window of the class reads the file through the entry just saved, so it gets
            // the applied text and geometry.
            TTestForm next;
            QCOMPARE(next.btOk->text(), QStringLiteral("Changed"));
            QCOMPARE(next.btOk->geometry(), QRect(5, 6, 70, 20));
        }

        // Choosing the key fills the file box; Load reads the file back
        // without its signature.
        tool.edFileName->clear();
        QVERIFY(tool.SelectSection("Forms:TTestForm"));
        QVERIFY(tool.SelectKey("btOk"));
        // Choosing the key puts the full path into the file box, even though the entry holds only
        // the bare file name.
        QCOMPARE(tool.edFileName->text(), file);
        tool.mmText->clear();
        tool.btLoadClick();
        QVERIFY(tool.mmText->toPlainText().contains("text = 'Changed'"));
        QVERIFY(!tool.mmText->toPlainText().contains("//\\\\//"));

        // Delete removes the chosen key and writes the file.
        tool.btDeleteClick();
        QVERIFY(!Lang().File.valueExists("Forms:TTestForm", "btOk"));
        QVERIFY(onDisk.load(Lang().FileName));
        QVERIFY(!onDisk.valueExists("Forms:TTestForm", "btOk"));
        // After the delete, the key list is empty, since btOk was the only key in the section.
        QCOMPARE(tool.lbxKeys->count(), 0);
        QVERIFY(prompter_.boxes.isEmpty());
    }
};

// QTEST_MAIN creates the QApplication that widgets need and runs each private slot as a test,
// calling init before it and cleanup after it.
QTEST_MAIN(TestTranslate)
#include "tst_translate.moc"
