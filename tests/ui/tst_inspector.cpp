// The object inspector on a live window: the component tree, the
// properties and events of a component, values set through the grid (a
// caption, a label's text, a colour) and refused when they do not
// convert, the update list, and the keys.
#include "ScriptedPrompter.h"
#include "TestEnv.h"
#include "inspector/ObjectInspector.h"
#include "lang/LangUnit.h"
#include "lang/TransformMenu.h"
#include "lang/TranslateUnit.h"
#include "session/SessionState.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

// A window with two named controls on it and a named checkbox inside an unnamed panel. The Partner
// property hands out the label, so the inspector sees a property whose value is an object.
// PrepareWindow is called last, after every child exists.
class TTestForm : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QObject* Partner READ partner)
public:
    TTestForm()
    {
        setWindowTitle("Test");
        btOk = new QPushButton("OK", this);
        btOk->setObjectName("btOk");
        btOk->setGeometry(10, 10, 80, 25);
        lbName = new QLabel("Name", this);
        lbName->setObjectName("lbName");
        lbName->setGeometry(10, 40, 80, 20);
        // A panel without a name: its named control is still a component
        // of the window.
        auto* panel = new QWidget(this);
        chkbxAll = new QCheckBox("All", panel);
        chkbxAll->setObjectName("chkbxAll");
        PrepareWindow(this);
    }
    // Returns the same label as lbName, which is why the Partner subtree leads back to that
    // control.
    QObject* partner() const { return lbName; }
    QPushButton* btOk;
    QLabel* lbName;
    QCheckBox* chkbxAll;
};

// Has no children, so its tree shows no "Components" node.
class TEmptyForm : public QWidget {
    Q_OBJECT
public:
    TEmptyForm() { PrepareWindow(this); }
};

namespace {
// Gives the column-0 texts of the direct children only, in tree order.
QStringList childTexts(QTreeWidgetItem* item)
{
    QStringList out;
    for (int i = 0; i < item->childCount(); ++i)
        out << item->child(i)->text(0);
    return out;
}

QString valueOf(TObjectInspectorForm& inspector, const QString& property)
{
    const int row = inspector.PropertyRow(property);
    return row < 0 ? QStringLiteral("<none>") : inspector.PropsGrid->item(row, 2)->text();
}

void select(TObjectInspectorForm& inspector, const QString& path, const QString& role = {})
{
    // FindNode looks nodes up by dotted path, with an optional role when one path has several
    // nodes. Making a node current is what fills the grids.
    TNodeItem* node = inspector.FindNode(path, role);
    QVERIFY2(node, qPrintable(path));
    inspector.Tree->setCurrentItem(node);
}

// Types a value into the grid's value cell and presses Enter, as a user does.
void typeValue(TObjectInspectorForm& inspector, const QString& property, const QString& text)
{
    const int row = inspector.PropertyRow(property);
    QVERIFY2(row >= 0, qPrintable(property));
    QTableWidget* grid = inspector.PropsGrid;
    grid->setCurrentCell(row, 2);
    // editItem opens the delegate editor, and indexWidget returns it while it is open. selectAll
    // makes the typed text replace the old value rather than add to it.
    grid->editItem(grid->item(row, 2));
    auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(grid->model()->index(row, 2)));
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    // The view hands the text over once the event loop runs.
    QTRY_VERIFY(!grid->indexWidget(grid->model()->index(row, 2)));
}
}

// init gives each test a fresh environment, an empty prompter and English texts. cleanup
// uninstalls the prompter before the environment goes, so no later test records into it.
class TestInspector : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TestEnv> env_;
    ScriptedPrompter prompter_;

private slots:
    void init()
    {
        env_ = std::make_unique<TestEnv>();
        InstallPrompter(&prompter_);
        prompter_.clear();
        StartLanguage("English", false);
    }
    void cleanup()
    {
        InstallPrompter(nullptr);
        env_.reset();
    }

    void treeOfTheWindow()
    {
        TTestForm form;
        TObjectInspectorForm inspector;
        QCOMPARE(inspector.windowTitle(), QStringLiteral("Object Inspector"));
        // The inspector starts 418 pixels wide and stays on top of the window it inspects.
        QCOMPARE(inspector.width(), 418);
        QVERIFY(inspector.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        inspector.Open(&form);
        QTreeWidgetItem* top = inspector.Tree->topLevelItem(0);
        QCOMPARE(top->text(0), QStringLiteral("TestForm: TTestForm"));
        QCOMPARE(childTexts(top), QStringList({"Components", "Properties"}));
        TNodeItem* components = inspector.FindNode("TestForm", "Components");
        // Listed by name, not in creation order: btOk, chkbxAll, lbName, although lbName was
        // created before chkbxAll. The checkbox counts even though its unnamed parent panel is not
        // listed.
        QCOMPARE(childTexts(components),
                 QStringList({"btOk: QPushButton", "chkbxAll: QCheckBox", "lbName: QLabel"}));
        TNodeItem* button = inspector.FindNode("TestForm.btOk");
        QCOMPARE(button->Info.Role, QStringLiteral("Instance"));
        QCOMPARE(button->Info.Path, QStringLiteral("TestForm.btOk"));
        QCOMPARE(button->Info.Object.data(), form.btOk);
        QVERIFY(button->Info.PropCount > 10);
        // A button owns no components: no "Components" node.
        QCOMPARE(childTexts(button), QStringList{"Properties"});
        // Properties: leaves "name: type"; an object property is a subtree.
        TNodeItem* properties = inspector.FindNode("TestForm", "Properties");
        const QStringList props = childTexts(properties);
        QVERIFY(props.contains("windowTitle: QString"));
        QVERIFY(props.contains("geometry: QRect"));
        QVERIFY(props.contains("Color: QColor"));
        QVERIFY(props.contains("Partner: QLabel"));
        // The object-valued property gets its own node, whose object is the label itself.
        TNodeItem* partner = inspector.FindNode("TestForm.Partner");
        QVERIFY(partner);
        QCOMPARE(partner->Info.Object.data(), form.lbName);

        // The grids: an instance shows its properties and events; a
        // "Property" node shows nothing.
        select(inspector, "TestForm.btOk");
        QCOMPARE(inspector.Shown(), form.btOk);
        QCOMPARE(valueOf(inspector, "text"), QStringLiteral("OK"));
        // Booleans show as "True"/"False", and rectangles as "x,y,w,h" with no spaces.
        QCOMPARE(valueOf(inspector, "enabled"), QStringLiteral("True"));
        QCOMPARE(valueOf(inspector, "geometry"), QStringLiteral("10,10,80,25"));
        QCOMPARE(valueOf(inspector, "focusPolicy"), QStringLiteral("StrongFocus"));
        QStringList events;
        for (int i = 0; i < inspector.EventsGrid->rowCount(); ++i)
            events << inspector.EventsGrid->item(i, 1)->text();
        QVERIFY(events.contains("clicked"));
        QVERIFY(events.contains("windowTitleChanged"));
        // Signals appear only in the events grid and never get a property row.
        QVERIFY(inspector.PropertyRow("clicked") < 0);
        properties = inspector.FindNode("TestForm.btOk", "Properties");
        // A single-property node shows no object, and each grid keeps one row.
        inspector.Tree->setCurrentItem(properties->child(0));
        QVERIFY(!inspector.Shown());
        QCOMPARE(inspector.PropsGrid->rowCount(), 1);
        QCOMPARE(inspector.EventsGrid->rowCount(), 1);
        inspector.Tree->setCurrentItem(properties);
        QCOMPARE(inspector.Shown(), form.btOk);
    }

    void windowWithoutComponents()
    {
        TEmptyForm form;
        TObjectInspectorForm inspector;
        inspector.Open(&form);
        QCOMPARE(childTexts(inspector.Tree->topLevelItem(0)), QStringList{"Properties"});
    }

    // A caption, a label's text and the window's own caption change the
    // live window at once; each property enters the update list once.
    void setPropertiesOfALiveWindow()
    {
        TTestForm form;
        form.show();
        TObjectInspectorForm inspector;
        inspector.Open(&form);
        select(inspector, "TestForm.btOk");
        typeValue(inspector, "text", "Go on");
        QCOMPARE(form.btOk->text(), QStringLiteral("Go on"));
        // Entries take the form "path.property=1"; editing the same property a second time adds no
        // entry.
        QCOMPARE(inspector.UpdateList, QStringList{"TestForm.btOk.text=1"});
        typeValue(inspector, "text", "Again");
        QCOMPARE(form.btOk->text(), QStringLiteral("Again"));
        QCOMPARE(inspector.UpdateList, QStringList{"TestForm.btOk.text=1"});

        select(inspector, "TestForm.lbName");
        typeValue(inspector, "text", "Full name");
        QCOMPARE(form.lbName->text(), QStringLiteral("Full name"));

        // The window's own properties are reached through its "Properties" node, since the window
        // has no instance node above it.
        select(inspector, "TestForm", "Properties");
        typeValue(inspector, "windowTitle", "Renamed");
        QCOMPARE(form.windowTitle(), QStringLiteral("Renamed"));
        QCOMPARE(inspector.UpdateList, QStringList({"TestForm.btOk.text=1", "TestForm.lbName.text=1",
                                                    "TestForm.windowTitle=1"}));
        QCOMPARE(inspector.cb->count(), 3);
        QVERIFY(prompter_.boxes.isEmpty());
    }

    void typedValues_data()
    {
        QTest::addColumn<QString>("property");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("boolean") << "enabled" << "false" << "False";
        // Spaces after the commas are accepted, and the value is shown back without them.
        QTest::newRow("rectangle") << "geometry" << "5, 6, 70, 20" << "5,6,70,20";
        QTest::newRow("size") << "minimumSize" << "30,10" << "30,10";
        QTest::newRow("whole number") << "maximumWidth" << "400" << "400";
        QTest::newRow("enumeration by name") << "focusPolicy" << "TabFocus" << "TabFocus";
        // The set is shown back by the names read from it, so AlignRight comes back as
        // AlignTrailing.
        QTest::newRow("set by names") << "alignment" << "AlignRight|AlignVCenter" << "AlignTrailing|AlignVCenter";
        QTest::newRow("text with separators") << "toolTip" << "a=b, \"c\"; d" << "a=b, \"c\"; d";
        // A plain number is taken as is. 16711680 is 255·65536, the highest of the three colour
        // bytes.
        QTest::newRow("colour as Windows number") << "Font.Color" << "16711680" << "16711680";
        // "#00ff00" is shown as the number 65280, 255·256, the middle byte. Red from the colour
        // dialog shows as 255, so red sits in the lowest byte.
        QTest::newRow("colour as #rrggbb") << "Color" << "#00ff00" << "65280";
    }
    void typedValues()
    {
        QFETCH(QString, property);
        QFETCH(QString, text);
        TTestForm form;
        TObjectInspectorForm inspector;
        inspector.Open(&form);
        select(inspector, "TestForm.lbName");
        typeValue(inspector, property, text);
        QVERIFY2(prompter_.boxes.isEmpty(), qPrintable(prompter_.captions().join(',')));
        // QTEST compares the value shown with the "shown" column of the current data row.
        QTEST(valueOf(inspector, property), "shown");
        QCOMPARE(inspector.UpdateList, QStringList{"TestForm.lbName." + property + "=1"});
    }

    // A value that does not convert: "Invalid Property Value", the object
    // and the update list unchanged, the cell shows the value again.
    void badValues_data()
    {
        QTest::addColumn<QString>("property");
        QTest::addColumn<QString>("text");
        QTest::newRow("boolean") << "enabled" << "maybe";
        QTest::newRow("rectangle short of a field") << "geometry" << "1,2,3";
        QTest::newRow("number with letters") << "maximumWidth" << "12ab";
        // The digits are valid, but the value is too large for an int property.
        QTest::newRow("number too big") << "maximumWidth" << "99999999999";
        QTest::newRow("unknown enumeration") << "focusPolicy" << "SometimesFocus";
        QTest::newRow("colour") << "Color" << "bluish";
        QTest::newRow("colour out of range") << "Color" << "-5";
        // A property that cannot be written is refused with the same box.
        QTest::newRow("read-only property") << "isActiveWindow" << "True";
    }
    void badValues()
    {
        QFETCH(QString, property);
        QFETCH(QString, text);
        TTestForm form;
        TObjectInspectorForm inspector;
        inspector.Open(&form);
        select(inspector, "TestForm.lbName");
        const QString before = valueOf(inspector, property);
        const int row = inspector.PropertyRow(property);
        QVERIFY(row >= 0);
        // Setting the cell text directly, without an editor, is enough to trigger the conversion
        // and the error box, after which the old value is written back.
        inspector.PropsGrid->item(row, 2)->setText(text);
        QCOMPARE(prompter_.boxes.size(), 1);
        QCOMPARE(prompter_.boxes.at(0).text, QStringLiteral("Invalid Property Value"));
        QCOMPARE(prompter_.boxes.at(0).caption, QStringLiteral("Error"));
        QCOMPARE(valueOf(inspector, property), before);
        QVERIFY(inspector.UpdateList.isEmpty());
    }

    // A double click on a colour opens the colour dialog; the chosen colour
    // is written into the cell as its number and applied.
    void colourDialog()
    {
        TTestForm form;
        TObjectInspectorForm inspector;
        inspector.show();
        inspector.Open(&form);
        select(inspector, "TestForm.lbName");
        QColor offered;
        // Replacing ChooseColour keeps the real dialog closed; the lambda records the colour
        // offered and returns pure red.
        inspector.ChooseColour = [&offered](const QColor& initial) {
            offered = initial;
            return QColor(255, 0, 0);
        };
        const int row = inspector.PropertyRow("Color");
        const QRect r = inspector.PropsGrid->visualItemRect(inspector.PropsGrid->item(row, 2));
        QVERIFY(r.isValid());
        // A double click at the centre of the Color value cell goes through the dialog path, and
        // the result is written as a number and applied to the label's window colour.
        QTest::mouseDClick(inspector.PropsGrid->viewport(), Qt::LeftButton, {}, r.center());
        QCOMPARE(valueOf(inspector, "Color"), QStringLiteral("255"));
        QCOMPARE(form.lbName->palette().color(QPalette::Window), QColor(255, 0, 0));
        QCOMPARE(inspector.UpdateList, QStringList{"TestForm.lbName.Color=1"});
        // Cancelled: nothing changes.
        inspector.ChooseColour = [](const QColor&) { return QColor(); };
        inspector.EditRowWithDialog(row);
        QCOMPARE(valueOf(inspector, "Color"), QStringLiteral("255"));
        QVERIFY(offered.isValid());
    }

    void updateListNewSaveLoad()
    {
        TTestForm form;
        TObjectInspectorForm inspector;
        inspector.Open(&form);
        select(inspector, "TestForm.btOk");
        typeValue(inspector, "text", "X");
        typeValue(inspector, "enabled", "False");
        // The file is saved with CR LF after each entry, in the order the edits were made.
        const QString file = env_->root() + "updates.txt";
        prompter_.fileAnswers.enqueue({true, {file}, 1});
        inspector.btnSaveUpdateList->click();
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("TestForm.btOk.text=1\r\nTestForm.btOk.enabled=1\r\n"));
        QVERIFY(prompter_.fileRequests.last().save);

        // New empties both the list and its combo box.
        inspector.btnNewUpdateList->click();
        QVERIFY(inspector.UpdateList.isEmpty());
        QCOMPARE(inspector.cb->count(), 0);

        prompter_.fileAnswers.enqueue({true, {file}, 1});
        inspector.btnLoadUpdateList->click();
        QCOMPARE(inspector.UpdateList, QStringList({"TestForm.btOk.text=1", "TestForm.btOk.enabled=1"}));
        // Loading a missing file reports it and keeps the list.
        prompter_.fileAnswers.enqueue({true, {env_->root() + "missing.txt"}, 1});
        inspector.btnLoadUpdateList->click();
        QCOMPARE(prompter_.boxes.size(), 1);
        QVERIFY(prompter_.boxes.at(0).text.contains("missing.txt"));
        QCOMPARE(inspector.UpdateList.size(), 2);
    }

    // Esc hides, F5 rebuilds; the system menu item with Ctrl and Shift opens
    // another inspector each time.
    void keysAndOpening()
    {
        TTestForm form;
        form.show();
        // The system-menu action with Ctrl and Shift creates the inspector as a child of the
        // window and shows it on that window; each call adds another.
        TransformWindow(&form, Qt::ControlModifier | Qt::ShiftModifier);
        QList<TObjectInspectorForm*> inspectors = form.findChildren<TObjectInspectorForm*>();
        QCOMPARE(inspectors.size(), 1);
        TObjectInspectorForm* first = inspectors.first();
        QVERIFY(first->isVisible());
        QCOMPARE(first->Root(), &form);
        // Esc only hides the inspector; the object stays a child of the window and is reused
        // below.
        QTest::keyClick(first->Tree, Qt::Key_Escape);
        QVERIFY(!first->isVisible());
        TransformWindow(&form, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(form.findChildren<TObjectInspectorForm*>().size(), 2);
        // The inspector is no component of the window it inspects.
        QCOMPARE(OwnedComponents(&form).size(), 3);

        // F5: a control created since shows up.
        QVERIFY(first->FindNode("TestForm", "Components"));
        // A control created after the tree was built stays unseen until F5 rebuilds the tree.
        auto* late = new QPushButton("Late", &form);
        late->setObjectName("btLate");
        QVERIFY(!first->FindNode("TestForm.btLate"));
        QTest::keyClick(first->Tree, Qt::Key_F5);
        QVERIFY(first->FindNode("TestForm.btLate"));
        // Closing hides; the window is kept.
        first->show();
        // Closing only hides, so both inspectors are still children of the window.
        first->close();
        QVERIFY(!first->isVisible());
        QCOMPARE(form.findChildren<TObjectInspectorForm*>().size(), 2);
    }
};

QTEST_MAIN(TestInspector)
#include "tst_inspector.moc"
