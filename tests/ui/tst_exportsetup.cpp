// The export setup dialog: what it shows, what OK and Cancel store, and the
// check of the before and after texts.
#include "ScriptedPrompter.h"
#include "TestEnv.h"
#include "app/QuarloUnit.h"
#include "export/ExportSetupUnit.h"
#include "session/SessionState.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

// Every test starts from ResetState and an empty prompter, so export options stored by one test do
// not carry over to the next. Message boxes go to the prompter instead of the screen.
class ExportSetupTest : public QObject {
    Q_OBJECT
    ScriptedPrompter prompter;

private slots:
    void initTestCase() { InstallPrompter(&prompter); }
    void init()
    {
        ResetState();
        prompter.clear();
    }

    // The captions are compared with the literals exactly as they stand. Each label must have its
    // line edit as buddy, and each edit must have the given tooltip; edDftTarget's tooltip is
    // empty.
    void controls()
    {
        TExportSetupForm dlg;
        QCOMPARE(dlg.windowTitle(), QString("Настройка Експорт"));
        QCOMPARE(dlg.minimumSize(), QSize(544, 320));
        QCOMPARE(dlg.gbTextExport->title(), QString(" Текст Експорт "));
        QCOMPARE(dlg.gbInclude->title(), QString(" Включва "));
        QCOMPARE(dlg.gbColumns->title(), QString(" Колони "));
        QCOMPARE(dlg.rgTxtCyrSet->title(), QString(" Кирилица "));
        const QList<std::pair<const char*, QString>> checks{
            {"cbExportHeader", "Глава и дъно"},
            {"cbExportClmNames", "Имена колони"},
            {"cbExportPageBreaks", "Разделени страници"},
            {"cbFixedClmWidth", "Фиксиран размер"}};
        for (const auto& [name, caption] : checks) {
            auto* c = dlg.findChild<QCheckBox*>(name);
            QVERIFY2(c, name);
            QCOMPARE(c->text(), caption);
        }
        QStringList radios;
        // rgTxtCyrSetItems is the button group behind the Cyrillic set choice. Its button ids
        // match the stored cyrillicSet: clicking button(1) stores 1 in okCopiesEveryControl.
        for (QAbstractButton* b : dlg.rgTxtCyrSetItems->buttons())
            radios << b->text();
        QCOMPARE(radios, (QStringList{"Windows", "ДОС (БГ)", "Руска"}));
        QCOMPARE(dlg.findChild<QComboBox*>("cbTxtClmDelimiter"), dlg.cbTxtClmDelimiter);
        QStringList items;
        for (int i = 0; i < dlg.cbTxtClmDelimiter->count(); ++i)
            items << dlg.cbTxtClmDelimiter->itemText(i);
        QCOMPARE(items, (QStringList{"<Tab>", "<None>", "|", ";", ",", ":"}));
        QCOMPARE(dlg.lbClmDelimiter->text(), QString("Разделител"));
        const QList<std::tuple<const char*, QLabel*, QString, QString>> edits{
            {"edDftTarget", dlg.lbDftTarget, "Във файл", ""},
            {"edBeforePrint", dlg.lbBeforePrint, "Предпечат", "Текст, изпращан преди данните (ПАСКАЛ <String> формат)"},
            {"edAfterPrint", dlg.lbAfterPrint, "Следпечат", "Текст, изпращан след данните (ПАСКАЛ <String> формат)"},
            {"edOpenWith", dlg.lbOpenWith, "Отвори с", "Име на програма, с която да бъде отворен експортираният файл"}};
        for (const auto& [name, label, caption, hint] : edits) {
            auto* e = dlg.findChild<QLineEdit*>(name);
            QVERIFY2(e, name);
            QCOMPARE(label->text(), caption);
            QCOMPARE(label->buddy(), e);
            QCOMPARE(e->toolTip(), hint);
        }
        QCOMPARE(dlg.findChild<QPushButton*>("btOk")->text(), QString("Добре"));
        QCOMPARE(dlg.findChild<QPushButton*>("btCancel")->text(), QString("Отказ"));
    }

    // A tab delimiter is shown as "<Tab>", an empty one as "<None>", and any other character as
    // itself.
    void showsTheRecord_data()
    {
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<QString>("shown");
        QTest::newRow("tab") << "\t" << "<Tab>";
        QTest::newRow("none") << "" << "<None>";
        QTest::newRow("character") << ";" << ";";
    }
    void showsTheRecord()
    {
        QFETCH(QString, delimiter);
        QFETCH(QString, shown);
        // The record is filled before the dialog is made, so every control must show these values
        // when the dialog opens.
        TExportTxtOpts& o = State().ExportTxtOpts;
        o.delimiter = delimiter;
        o.headerAndFooter = false;
        o.columnNames = true;
        o.pageBreaks = true;
        o.fixedWidth = true;
        // cyrillicSet 2 must come back as TxtCyrSetIndex 2.
        o.cyrillicSet = 2;
        o.defaultTarget = "out.txt";
        o.beforeText = "'a'";
        o.afterText = "#12";
        o.openWith = "less";
        TExportSetupForm dlg;
        dlg.show();
        QCOMPARE(dlg.cbTxtClmDelimiter->currentText(), shown);
        QVERIFY(!dlg.cbExportHeader->isChecked());
        QVERIFY(dlg.cbExportClmNames->isChecked());
        QVERIFY(dlg.cbExportPageBreaks->isChecked());
        QVERIFY(dlg.cbFixedClmWidth->isChecked());
        QCOMPARE(dlg.TxtCyrSetIndex(), 2);
        QCOMPARE(dlg.edDftTarget->text(), QString("out.txt"));
        QCOMPARE(dlg.edBeforePrint->text(), QString("'a'"));
        QCOMPARE(dlg.edAfterPrint->text(), QString("#12"));
        QCOMPARE(dlg.edOpenWith->text(), QString("less"));
    }

    // The box text is mapped back on OK. "<tab>" in any case gives a tab, "<None>" gives an empty
    // delimiter, and a single character is kept. A longer text keeps its first character, stored
    // as upper case in the row ("xyz" gives "X"). An empty text stays empty.
    void delimiterStored_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stored");
        QTest::newRow("tab typed in lower case") << "<tab>" << "\t";
        QTest::newRow("none") << "<None>" << "";
        QTest::newRow("vertical bar") << "|" << "|";
        QTest::newRow("longer text keeps its first character") << "xyz" << "X";
        QTest::newRow("empty") << "" << "";
    }
    void delimiterStored()
    {
        QFETCH(QString, text);
        QFETCH(QString, stored);
        TExportSetupForm dlg;
        dlg.show();
        // setEditText sets the text directly, without the per-key limit checked below, so the
        // three-character text reaches OK.
        dlg.cbTxtClmDelimiter->setEditText(text);
        QTest::mouseClick(dlg.btOk, Qt::LeftButton);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(State().ExportTxtOpts.delimiter, stored);
    }

    void choosingAndTypingTheDelimiter()
    {
        TExportSetupForm dlg;
        dlg.show();
        // Index 2 in the list order <Tab>, <None>, |, ;, ",", : is the vertical bar.
        dlg.cbTxtClmDelimiter->setCurrentIndex(2);
        QTest::mouseClick(dlg.btOk, Qt::LeftButton);
        QCOMPARE(State().ExportTxtOpts.delimiter, QString("|"));

        // Typing: one character, or one of the two named choices.
        TExportSetupForm typed;
        typed.show();
        QLineEdit* line = typed.cbTxtClmDelimiter->lineEdit();
        line->clear();
        // Typing "ab" leaves only "a", because the edit takes one typed character. "<tab>" is
        // still accepted whole.
        QTest::keyClicks(line, "ab");
        QCOMPARE(line->text(), QString("a"));
        line->clear();
        QTest::keyClicks(line, "<tab>");
        QCOMPARE(line->text(), QString("<tab>"));
        QTest::mouseClick(typed.btOk, Qt::LeftButton);
        QCOMPARE(State().ExportTxtOpts.delimiter, QString("\t"));
    }

    void okCopiesEveryControl()
    {
        TExportSetupForm dlg;
        dlg.show();
        dlg.cbExportHeader->setChecked(false);
        dlg.cbExportClmNames->setChecked(false);
        dlg.cbExportPageBreaks->setChecked(true);
        dlg.cbFixedClmWidth->setChecked(true);
        dlg.rgTxtCyrSetItems->button(1)->click();
        dlg.edDftTarget->setText("x.txt");
        // The before and after texts are stored as typed; no box appears, so both pass the check
        // made on OK.
        dlg.edBeforePrint->setText("'Head'#13#10");
        dlg.edAfterPrint->setText("^L");
        dlg.edOpenWith->setText("kate");
        QTest::mouseClick(dlg.btOk, Qt::LeftButton);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QVERIFY(prompter.boxes.isEmpty());
        const TExportTxtOpts& o = State().ExportTxtOpts;
        QVERIFY(!o.headerAndFooter);
        QVERIFY(!o.columnNames);
        QVERIFY(o.pageBreaks);
        QVERIFY(o.fixedWidth);
        QCOMPARE(o.cyrillicSet, quint8(1));
        QCOMPARE(o.defaultTarget, QString("x.txt"));
        QCOMPARE(o.beforeText, QString("'Head'#13#10"));
        QCOMPARE(o.afterText, QString("^L"));
        QCOMPARE(o.openWith, QString("kate"));
    }

    // A lone "#" as after text: the error is shown, the dialog stays open,
    // and what was copied before the check stays in the record.
    void invalidTextKeepsTheDialogOpen()
    {
        TExportSetupForm dlg;
        dlg.show();
        dlg.cbTxtClmDelimiter->setEditText(";");
        dlg.edBeforePrint->setText("");
        // A lone "#" fails the check; "#35" later passes it.
        dlg.edAfterPrint->setText("#");
        QTest::mouseClick(dlg.btOk, Qt::LeftButton);
        QVERIFY(dlg.isVisible());
        QCOMPARE(dlg.result(), int(QDialog::Rejected)); // not closed
        QCOMPARE(prompter.boxes.size(), 1);
        // The message has two blanks before the rejected text, as compared.
        QCOMPARE(prompter.boxes.first().text, QString("Invalid string:  #"));
        QCOMPARE(prompter.boxes.first().flags, 16);
        // The delimiter and the after text were copied into the record before the check failed, so
        // they stay there although the dialog is still open.
        QCOMPARE(State().ExportTxtOpts.delimiter, QString(";"));
        QCOMPARE(State().ExportTxtOpts.afterText, QString("#"));

        // Corrected, OK closes it.
        dlg.edAfterPrint->setText("#35");
        QTest::mouseClick(dlg.btOk, Qt::LeftButton);
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        // Still one box in all: the second OK raised none.
        QCOMPARE(prompter.boxes.size(), 1);
    }

    void cancelCopiesNothing()
    {
        // A copy of the record as it was, used to show that Cancel changed none of the edited
        // fields.
        const TExportTxtOpts before = State().ExportTxtOpts;
        TExportSetupForm dlg;
        dlg.show();
        dlg.cbTxtClmDelimiter->setEditText("|");
        dlg.cbExportHeader->setChecked(false);
        dlg.edDftTarget->setText("changed");
        QTest::mouseClick(dlg.btCancel, Qt::LeftButton);
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QVERIFY(!dlg.isVisible());
        QCOMPARE(State().ExportTxtOpts.delimiter, before.delimiter);
        QCOMPARE(State().ExportTxtOpts.headerAndFooter, before.headerAndFooter);
        QCOMPARE(State().ExportTxtOpts.defaultTarget, before.defaultTarget);
    }

    // Execute opens it modally and frees it after closing.
    void executeIsModalAndOneUse()
    {
        // QPointer becomes null when the dialog is deleted, so isNull after Execute shows that the
        // dialog was freed.
        QPointer<TExportSetupForm> seen;
        bool found = false;
        // Runs inside Execute's modal loop. Any other modal widget is closed, so the loop still
        // ends and the test fails on the checks instead of hanging.
        QTimer::singleShot(0, [&seen, &found] {
            seen = qobject_cast<TExportSetupForm*>(QApplication::activeModalWidget());
            found = !seen.isNull();
            if (seen)
                seen->btCancel->click();
            else if (QApplication::activeModalWidget())
                QApplication::activeModalWidget()->close();
        });
        // Execute returns false when the dialog is cancelled.
        QVERIFY(!TExportSetupForm::Execute(nullptr));
        QVERIFY(found);
        QVERIFY(seen.isNull()); // destroyed after closing
    }

    // Options > "Export Setup" in the main window opens it.
    void openedFromTheOptionsMenu()
    {
        TestEnv env;
        // The main window is built but not shown. Triggering its item runs the dialog modally, and
        // the timer cancels it.
        TQuarloForm form;
        QAction* item = form.findChild<QAction*>("mnExportSetup");
        QVERIFY(item);
        bool opened = false;
        QTimer::singleShot(0, [&opened] {
            if (auto* dlg = qobject_cast<TExportSetupForm*>(QApplication::activeModalWidget())) {
                opened = true;
                dlg->btCancel->click();
            } else if (QApplication::activeModalWidget()) {
                QApplication::activeModalWidget()->close();
            }
        });
        item->trigger();
        QVERIFY(opened);
    }
};

QTEST_MAIN(ExportSetupTest)
#include "tst_exportsetup.moc"
