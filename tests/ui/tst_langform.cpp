// The translation editor on a live window: the merged view and its
// statistics, saving and re-translating at once, hints shown or hidden,
// other sections, the source language, the original text box, closing
// with unsaved changes and the settings kept between openings.
#include "ScriptedPrompter.h"
#include "TestEnv.h"
#include "lang/LangEdit.h"
#include "lang/LangFormUnit.h"
#include "lang/LangUnit.h"
#include "lang/TranslateUnit.h"
#include "session/SessionState.h"
#include "text/CodePage.h"
#include "text/IniFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QtTest>

class TTestForm : public QWidget {
    Q_OBJECT
public:
    TTestForm()
    {
        setWindowTitle("Test");
        btOk = new QPushButton("OK", this);
        btOk->setObjectName("btOk");
        btOk->setGeometry(10, 10, 80, 25);
        lbName = new QLabel("Name", this);
        lbName->setObjectName("lbName");
        lbName->setToolTip("Your name");
        lbName->setGeometry(10, 40, 80, 20);
        PrepareWindow(this);
    }
    QPushButton* btOk;
    QLabel* lbName;
};

namespace {
void writeFile(const QString& fileName, const QByteArray& bytes)
{
    QFile f(fileName);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QByteArray readFile(const QString& fileName)
{
    QFile f(fileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList editorLines(const TLangForm& editor)
{
    return editor.mmEditor->toPlainText().split('\n');
}

void setEditorLine(TLangForm& editor, int line, const QString& text)
{
    QStringList lines = editorLines(editor);
    lines[line] = text;
    // As typed: the document is marked modified.
    QTextCursor c(editor.mmEditor->document());
    c.select(QTextCursor::Document);
    c.insertText(lines.join('\n'));
}

const char* const Advice =
    "To use the original forms' language as source language restart the program while holding down the "
    "<Ctrl> and <Shift> keys.\r(The original forms' language is the language the forms have been created in.)";
}

class TestLangForm : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TestEnv> env_;
    ScriptedPrompter prompter_;

    void start(const QByteArray& lng, bool capture)
    {
        writeFile(env_->home() + "English.lng", lng);
        StartLanguage("English", capture);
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
        InstallPrompter(nullptr);
        env_.reset();
    }

    // A window without translations: every caption marked, nothing counted
    // translated; the advice, since the own texts were not captured.
    void untranslatedWindow()
    {
        start("[Strings]\r\n0000=Message\r\n0001=Attention!\r\n", false);
        TTestForm form;
        TLangForm editor(&form, "TestForm");
        editor.show();
        QCOMPARE(editor.windowTitle(), QStringLiteral("TestForm - English.lng"));
        QCOMPARE(editorLines(editor), QStringList({"> TestForm=Test", "> btOk=OK", "> lbName=Name",
                                                   "> lbName.Hint=Your name"}));
        QCOMPARE(editor.mmInfoBox->toPlainText(),
                 QStringLiteral("Items:           4\nTranslated:      0\nNot translated:  4"));
        QVERIFY(!editor.mmEditor->document()->isModified());
        QCOMPARE(prompter_.boxes.size(), 1);
        QCOMPARE(prompter_.boxes.at(0).text, QString::fromLatin1(Advice));
        QCOMPARE(prompter_.boxes.at(0).caption, QStringLiteral("Attention!"));
        QCOMPARE(prompter_.boxes.at(0).flags, int(Mb::IconExclamation));
        // The section box: the file's sections, this one, Global and Strings.
        QStringList sections;
        for (int i = 0; i < editor.cbSection->count(); ++i)
            sections << editor.cbSection->itemText(i);
        QCOMPARE(sections, QStringList({"Global", "Strings", "TestForm"}));
        QCOMPARE(editor.cbSection->currentText(), QStringLiteral("TestForm"));
    }

    // One caption translated and saved: the window shows it at once, the
    // count grows by one, the file holds the line and its other sections
    // stay byte for byte.
    void saveTranslatesTheWindowAtOnce()
    {
        const QByteArray other = "; keep me\r\n[Global]\r\nFont.Name = _ \r\n\r\n[Other]\r\nx=1  \r\n\r\n";
        start(other + "[TestForm]\r\nlbName=Име\r\n", true);
        TTestForm form;
        QCOMPARE(form.lbName->text(), QStringLiteral("Име"));
        TLangForm editor(&form, "TestForm");
        editor.show();
        // Captured at creation: no advice, the originals are the own texts.
        QVERIFY(prompter_.boxes.isEmpty());
        QCOMPARE(editorLines(editor), QStringList({"> TestForm=Test", "> btOk=OK", "lbName=Име",
                                                   "> lbName.Hint=Your name"}));
        setEditorLine(editor, 1, "btOk=Добре");
        QVERIFY(editor.mmEditor->document()->isModified());
        QTest::mouseClick(editor.btSave, Qt::LeftButton);
        QCOMPARE(form.btOk->text(), QStringLiteral("Добре"));
        QVERIFY(prompter_.boxes.isEmpty());
        QVERIFY(!editor.mmEditor->document()->isModified());
        QVERIFY(editor.mmInfoBox->toPlainText().contains("Translated:      2\n"));
        QVERIFY(editorLines(editor).contains("btOk=Добре"));
        const QByteArray disk = readFile(Lang().FileName);
        QVERIFY(disk.startsWith(other + "[TestForm]\r\n"));
        IniFile ini;
        QVERIFY(ini.load(Lang().FileName));
        QCOMPARE(ini.value("TestForm", "btOk"), QStringLiteral("Добре"));
        // A new window of that kind is translated from the file.
        TTestForm second;
        QCOMPARE(second.btOk->text(), QStringLiteral("Добре"));
    }

    // Without show-all, controls without hints give no hint lines; with it
    // they appear empty and are counted missing. Checking the box saves.
    void showAllHints()
    {
        start("[TestForm]\r\nbtOk=Добре\r\n", true);
        TTestForm form;
        TLangForm editor(&form, "TestForm");
        editor.show();
        QVERIFY(!editorLines(editor).contains("btOk.Hint="));
        QTest::mouseClick(editor.cbShowAllHints, Qt::LeftButton);
        QVERIFY(editor.cbShowAllHints->isChecked());
        QCOMPARE(editorLines(editor), QStringList({"> TestForm=Test", "TestForm.Hint=", "btOk=Добре", "btOk.Hint=",
                                                   "> lbName=Name", "> lbName.Hint=Your name"}));
        QCOMPARE(editor.mmInfoBox->toPlainText(), QStringLiteral("Items:           6\nMissing hints:   2\n"
                                                                 "Translated:      1\nNot translated:  3"));
        // The save stored the untranslated lines with their original texts,
        // and no empty hint.
        QVERIFY(Lang().File.valueExists("TestForm", "lbName"));
        QVERIFY(!Lang().File.valueExists("TestForm", "btOk.Hint"));
    }

    // An emptied value removes its key; a prefix outside a hint warns and
    // is stored all the same.
    void emptyValueRemovesAndPrefixWarns()
    {
        start("[TestForm]\r\nbtOk=Добре\r\nlbName=Име\r\n", true);
        TTestForm form;
        TLangForm editor(&form, "TestForm");
        editor.show();
        const QStringList lines = editorLines(editor);
        setEditorLine(editor, lines.indexOf("btOk=Добре"), "btOk=");
        setEditorLine(editor, lines.indexOf("lbName=Име"), "lbName=~~Име");
        QVERIFY(editor.Save());
        QVERIFY(!readFile(Lang().FileName).contains("btOk"));
        QCOMPARE(Lang().File.value("TestForm", "lbName"), QStringLiteral("~~Име"));
        QCOMPARE(prompter_.boxes.size(), 1);
        QCOMPARE(prompter_.boxes.at(0).text, HintPrefixWarning());
        QCOMPARE(prompter_.boxes.at(0).caption, QStringLiteral("Attention!"));
    }

    // Closing with unsaved changes: Cancel keeps the editor and its text,
    // No closes without saving; the settings are written on close and
    // restored at the next opening.
    void closeAsksAndKeepsSettings()
    {
        start("[TestForm]\r\nbtOk=Добре\r\n", true);
        TTestForm form;
        {
            TLangForm editor(&form, "TestForm");
            editor.show();
            setEditorLine(editor, 1, "btOk=Да");
            prompter_.answers << Mb::IdCancel;
            editor.close();
            QVERIFY(editor.isVisible());
            QVERIFY(editorLines(editor).contains("btOk=Да"));
            QCOMPARE(prompter_.boxes.last().text, QStringLiteral("Do you wish to save the changes?"));
            QCOMPARE(prompter_.boxes.last().caption, QStringLiteral("Confirm"));
            QCOMPARE(prompter_.boxes.last().flags, int(Mb::YesNoCancel | Mb::IconExclamation));
            prompter_.answers << Mb::IdNo;
            editor.cbShowAllHints->setChecked(true);
            editor.resize(600, 400);
            editor.close();
            QVERIFY(!editor.isVisible());
            QCOMPARE(Lang().File.value("TestForm", "btOk"), QStringLiteral("Добре"));
        }
        const LangEditorSettings s = ReadLangEditorSettings();
        QVERIFY(s.ShowAllHints);
        QCOMPARE(s.View.section(',', 2), QStringLiteral("600,400"));
        TLangForm again(&form, "TestForm");
        QVERIFY(again.cbShowAllHints->isChecked());
        QCOMPARE(again.size(), QSize(600, 400));

        // Yes saves and closes.
        again.show();
        setEditorLine(again, 1, "btOk=Да");
        prompter_.answers << Mb::IdYes;
        again.close();
        QVERIFY(!again.isVisible());
        QCOMPARE(form.btOk->text(), QStringLiteral("Да"));
    }

    // Other sections: "Strings" reloads the message table; a window section
    // without its window is saved but applied only at the next creation;
    // an empty "Global" offers its two keys.
    void otherSections()
    {
        start("[Strings]\r\n0000=Message\r\n0001=Attention!\r\n[Other]\r\nx=1\r\n", true);
        TTestForm form;
        TLangForm editor(&form, "TestForm");
        editor.show();
        editor.SelectSection("Strings");
        QVERIFY(!editor.Target());
        QCOMPARE(editor.windowTitle(), QStringLiteral("Strings - English.lng"));
        QCOMPARE(editorLines(editor), QStringList({"> 0000=Message", "> 0001=Attention!"}));
        setEditorLine(editor, 0, "0000=Съобщение");
        QVERIFY(editor.Save());
        QCOMPARE(Msg(0), QStringLiteral("Съобщение"));

        editor.SelectSection("Other");
        setEditorLine(editor, 0, "x=2");
        prompter_.clear();
        QVERIFY(editor.Save());
        QCOMPARE(prompter_.boxes.size(), 1);
        QCOMPARE(prompter_.boxes.at(0).text,
                 QStringLiteral("The data is saved but not yet applied!\rIt will be applied the next time the "
                                "component is created (opened)."));
        QCOMPARE(prompter_.boxes.at(0).caption, QStringLiteral("Съобщение"));
        QCOMPARE(Lang().File.value("Other", "x"), QStringLiteral("2"));

        editor.SelectSection("Global");
        QCOMPARE(editorLines(editor), QStringList({"Font.Charset=", "Font.Name="}));
        QVERIFY(!editor.mmEditor->document()->isModified());
        QVERIFY(editor.Save());
        QCOMPARE(Lang().File.value("Global", "Font.Name"), QStringLiteral("_"));
        QVERIFY(Lang().FontName.isEmpty());
    }

    // Switching sections with unsaved edits asks first.
    void switchingSectionAsks()
    {
        start("[Other]\r\nx=1\r\n", true);
        TLangForm editor(nullptr, "Other");
        editor.show();
        setEditorLine(editor, 0, "x=2");
        prompter_.answers << Mb::IdCancel;
        editor.SelectSection("Strings");
        QCOMPARE(editor.Section(), QStringLiteral("Other"));
        QCOMPARE(editor.cbSection->currentText(), QStringLiteral("Other"));
        QVERIFY(editorLines(editor).contains("x=2"));
    }

    // A source language gives the originals and is remembered; the blank
    // entry closes it.
    void sourceLanguage()
    {
        writeFile(env_->home() + "Bulgarian.lng", CodePage::toCp1251("[TestForm]\r\nbtOk=Добре\r\n"));
        start("[TestForm]\r\nbtOk=Fine\r\n", false);
        TTestForm form;
        TLangForm editor(&form, "TestForm");
        editor.show();
        QCOMPARE(editor.cbSourceLang->count(), 2);
        QCOMPARE(editor.cbSourceLang->itemText(1), QStringLiteral("Bulgarian.lng"));
        QCOMPARE(editor.cbSourceLang->currentIndex(), 0);
        prompter_.clear();
        editor.SelectSourceLanguage(1);
        QVERIFY(prompter_.boxes.isEmpty());
        QCOMPARE(ReadLangEditorSettings().LangSourceFile, QStringLiteral("Bulgarian.lng"));
        QVERIFY(editor.Originals().contains("btOk=Добре"));
        QVERIFY(editorLines(editor).contains("btOk=Fine"));
        // Choosing it again only advises.
        editor.SelectSourceLanguage(1);
        QCOMPARE(prompter_.boxes.size(), 1);
        QCOMPARE(prompter_.boxes.at(0).text, QString::fromLatin1(Advice));

        // The next run opens the remembered source at the editor's opening.
        CloseSourceLanguage();
        TLangForm next(&form, "TestForm");
        QCOMPARE(Lang().SourceFileName, QStringLiteral("Bulgarian.lng"));
        QCOMPARE(next.cbSourceLang->currentIndex(), 1);
        next.SelectSourceLanguage(0);
        QVERIFY(Lang().SourceFileName.isEmpty());
        QCOMPARE(ReadLangEditorSettings().LangSourceFile, QString());
    }

    // The original text of the caret's line, with the control's place.
    void originalTextBox()
    {
        start("[TestForm]\r\nbtOk=Добре\r\n", true);
        TTestForm form;
        TLangForm editor(&form, "TestForm");
        editor.show();
        QTextCursor c(editor.mmEditor->document()->findBlockByNumber(1));
        editor.mmEditor->setTextCursor(c);
        QTest::keyClick(editor.mmEditor, Qt::Key_End);
        QCOMPARE(editor.mmOrigText->toPlainText(),
                 QStringLiteral("OK\nbtOk.View=10,10,80,25     // ,<Color>,<Font_Name>,<Font_Size>,<Font_Style>,"
                                "<Font_Color>"));
        QTextCursor first(editor.mmEditor->document()->findBlockByNumber(3));
        editor.mmEditor->setTextCursor(first);
        editor.ShowOriginalText();
        QVERIFY(editor.mmOrigText->toPlainText().startsWith("Your name\nlbName.View=10,40,80,20"));
    }

    void menusAndHelp()
    {
        start("", true);
        TLangForm editor(nullptr, "Strings");
        QCOMPARE(editor.mnSave->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
        QCOMPARE(editor.mnExit->shortcut(), QKeySequence(Qt::Key_F4));
        QCOMPARE(editor.mnReplace->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_H));
        QCOMPARE(editor.minimumSize(), QSize(380, 270));
        QCOMPARE(editor.size(), QSize(540, 360));
        editor.mnOpenClick();
        QCOMPARE(prompter_.boxes.size(), 1);
        QCOMPARE(prompter_.boxes.at(0).text, env_->home() + "Help/Lexmorph.txt  file is missing.");
        QCOMPARE(prompter_.boxes.at(0).flags, int(Mb::IconStop));
        editor.mnAboutClick();
        QCOMPARE(prompter_.boxes.at(1).caption, QStringLiteral("About"));
        QVERIFY(prompter_.boxes.at(1).text.contains("Tovel Lexmorph"));
        QVERIFY(prompter_.boxes.at(1).text.contains("1.0"));
    }
};

QTEST_MAIN(TestLangForm)
#include "tst_langform.moc"
