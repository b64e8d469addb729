// The translation editor's engine: merging a section's originals with its
// translations, the statistics, the editor's lines as they are stored, a
// section written into the language file with the rest of the file kept
// byte for byte, the source language and the editor's settings.
#include "TestEnv.h"
#include "db/DbError.h"
#include "lang/LangEdit.h"
#include "lang/LangUnit.h"
#include "session/SessionState.h"
#include "text/CodePage.h"
#include "text/IniFile.h"

#include <QFile>
#include <QtTest>

namespace {
// Truncates and rewrites the whole file. A failed open fails the test but only returns from this
// helper.
void writeBytes(const QString& fileName, const QByteArray& bytes)
{
    QFile f(fileName);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// An empty array stands for both an empty file and one that cannot be opened.
QByteArray readBytes(const QString& fileName)
{
    QFile f(fileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Windows-1251 bytes of a text, used to build the file contents expected before and after.
QByteArray cp(const QString& text)
{
    return CodePage::toCp1251(text);
}
}

class TestLangEdit : public QObject {
    Q_OBJECT
private slots:
    void merge_data()
    {
        // Lines starting with "> " are untranslated and show the original value. A translated line
        // shows its translation under the original's key spelling, so "BTOK=Добре" appears as
        // "btOk=Добре". A translation equal to its original, or empty, counts as not translated.
        QTest::addColumn<QStringList>("originals");
        QTest::addColumn<QStringList>("current");
        QTest::addColumn<bool>("showAll");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("translated");
        QTest::addColumn<int>("notTranslated");
        QTest::addColumn<int>("missing");

        const QStringList window{"TestForm=Test", "btOk=OK", "btOk.Hint=", "lbName=Name", "lbName.Hint=Your name"};
        QTest::newRow("nothing translated, missing hints dropped")
            << window << QStringList{} << false
            << QStringList{"> TestForm=Test", "> btOk=OK", "> lbName=Name", "> lbName.Hint=Your name"} << 0 << 4 << 0;
        // With showAll, a hint whose original is empty is shown without a mark and counted under
        // MissingHints, not under NotTranslated, which stays 4.
        QTest::newRow("show-all keeps missing hints as empty lines")
            << window << QStringList{} << true
            << QStringList{"> TestForm=Test", "> btOk=OK", "btOk.Hint=", "> lbName=Name", "> lbName.Hint=Your name"}
            << 0 << 4 << 1;
        QTest::newRow("a translation, one equal to its original, keys in another case")
            << window << QStringList{"BTOK=Добре", "lbName=Name", "lbName.Hint="} << false
            << QStringList{"> TestForm=Test", "btOk=Добре", "> lbName=Name", "> lbName.Hint=Your name"} << 1 << 3 << 0;
        QTest::newRow("a translated hint where the window has none")
            << window << QStringList{"btOk.Hint=Accept"} << true
            << QStringList{"> TestForm=Test", "> btOk=OK", "btOk.Hint=Accept", "> lbName=Name", "> lbName.Hint=Your name"}
            << 1 << 4 << 0;
        // Extra keys of a component (View, Hint, Font.Name) are placed right after that
        // component's line and count as translated, giving 3.
        QTest::newRow("added hint, view and font go after their component")
            << QStringList{"TestForm=Test", "btOk=OK", "lbName=Name"}
            << QStringList{"lbName.Font.Name=Arial", "btOk.View=1,2,300", "btOk.Hint=Accept"} << false
            << QStringList{"> TestForm=Test", "> btOk=OK", "btOk.View=1,2,300", "btOk.Hint=Accept", "> lbName=Name",
                           "lbName.Font.Name=Arial"}
            << 3 << 3 << 0;
        // A View line always shows the current value, here empty, with no mark, and counts as
        // translated, while btOk stays untranslated.
        QTest::newRow("a view line shows the current value even when empty")
            << QStringList{"btOk=OK", "btOk.View=10,10"} << QStringList{} << false
            << QStringList{"> btOk=OK", "btOk.View="} << 1 << 1 << 0;
        // Font.Name then Font.Charset lead the list whatever their order in current, and both
        // count as translated along with btOk.
        QTest::newRow("global font keys go on top")
            << QStringList{"btOk=OK"} << QStringList{"Font.Charset=204", "Font.Name=Arial", "btOk=Да"} << false
            << QStringList{"Font.Name=Arial", "Font.Charset=204", "btOk=Да"} << 3 << 0 << 0;
        // A translation whose key the originals lack is kept, while an empty one is dropped.
        QTest::newRow("a translation the originals do not show is kept")
            << QStringList{"btOk=OK"} << QStringList{"btGone=Старо", "btEmpty="} << false
            << QStringList{"> btOk=OK", "btGone=Старо"} << 1 << 1 << 0;
        // Values are compared raw, so backslash-dot and backslash-underscore differ and the line
        // counts as translated.
        QTest::newRow("values compared as written, escapes included")
            << QStringList{"lbText=Line\\.two"} << QStringList{"lbText=Line\\_two"} << false
            << QStringList{"lbText=Line\\_two"} << 1 << 0 << 0;
    }
    void merge()
    {
        QFETCH(QStringList, originals);
        QFETCH(QStringList, current);
        QFETCH(bool, showAll);
        const LangMerge m = MergeSection(originals, current, showAll);
        QTEST(m.Lines, "lines");
        QTEST(m.Translated, "translated");
        QTEST(m.NotTranslated, "notTranslated");
        QTEST(m.MissingHints, "missing");
    }

    void statistics()
    {
        const LangMerge m = MergeSection({"a=A", "b=B", "b.Hint=", "c=C"}, {"a=X"}, true);
        // Items is Translated + NotTranslated + MissingHints (1 + 2 + 1 = 4). With the flag off,
        // the Missing hints line is left out, and the hidden hint is not counted in Items (3).
        // Labels are padded so the numbers line up in one column.
        QCOMPARE(MergeStatistics(m, true), QStringLiteral("Items:           4\nMissing hints:   1\n"
                                                          "Translated:      1\nNot translated:  2"));
        const LangMerge hidden = MergeSection({"a=A", "b=B", "b.Hint=", "c=C"}, {"a=X"}, false);
        QCOMPARE(MergeStatistics(hidden, false),
                 QStringLiteral("Items:           3\nTranslated:      1\nNot translated:  2"));
    }

    void editorLines_data()
    {
        // EditorLinesToSection strips leading blanks, tabs and '>' marks, and trims the key but
        // not the value. It drops lines with an empty value, an empty key or no '='. An empty
        // Font.Name is stored as "_", the placeholder that StartLanguage reads as no font, while
        // an empty Font.Charset is dropped.
        QTest::addColumn<QStringList>("editor");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<bool>("warning");
        QTest::newRow("marks and blanks leave the key")
            << QStringList{"> btOk=OK", " >> lbName = Name ", "\t>x=y"}
            << QStringList{"btOk=OK", "lbName= Name ", "x=y"} << false;
        QTest::newRow("empty values and keys are not stored")
            << QStringList{"btOk.Hint=", "=orphan", "no equals sign", "", "> lbName="}
            << QStringList{} << false;
        QTest::newRow("an empty font name is stored as _")
            << QStringList{"Font.Charset=", "Font.Name="} << QStringList{"Font.Name=_"} << false;
        QTest::newRow("the value keeps its own = and escapes")
            << QStringList{"lbSum=a=b\\.c"} << QStringList{"lbSum=a=b\\.c"} << false;
        QTest::newRow("a prefix on a hint is no fault")
            << QStringList{"btOk.Hint=~~Save", "mnX.hint=~-"} << QStringList{"btOk.Hint=~~Save", "mnX.hint=~-"}
            << false;
        // The prefixes ~+, ~- and ~~ are allowed only on a key ending in .Hint in any case.
        // Elsewhere they set the warning, but the line is still stored unchanged.
        QTest::newRow("a prefix outside a hint warns and is stored")
            << QStringList{"btOk=~+OK", "lbName=Name"} << QStringList{"btOk=~+OK", "lbName=Name"} << true;
    }
    void editorLines()
    {
        QFETCH(QStringList, editor);
        // The call sets the out flag; starting it false means a true result can only come from the
        // call.
        bool warning = false;
        QTEST(EditorLinesToSection(editor, &warning), "stored");
        QTEST(warning, "warning");
    }

    void warningText()
    {
        // Compared exactly, spelling and the lone CR included, so any change to the text must be
        // made here as well.
        QCOMPARE(HintPrefixWarning(),
                 QStringLiteral("To Show/Hide/Enable/Disable a control use   ~+ / ~- / ~~   only at the begining of "
                                "the \"Hint\" property! Like:\rButton1.Hint=~~This is some hint"));
    }

    // The section is replaced; every other byte stays, whatever the file's
    // line ends, blank lines, comments, spacing and code page.
    void replaceSection_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QByteArray>("after");

        const QByteArray head = "; comment first\r\n[Global]\r\nFont.Name = _ \r\n\r\n\r\n";
        const QByteArray tail = "[Strings]\r\n0000=Message  // trailing  \r\n  0001=Indented\r\n; note\r\n";
        // The header is matched by name ignoring case and surrounding blanks, and is kept as
        // written. The old body, comments included, is replaced. New lines take the file's own
        // line end and always end with one, and the blank line after the old body stays.
        QTest::newRow("CR LF, section in the middle")
            << head + "[FormA]\r\nbtOk=OK\r\n; old note\r\nlbX=Y\r\n\r\n" + tail << "FormA"
            << QStringList{"btOk=Добре", "lbX=Да"}
            << head + "[FormA]\r\n" + cp("btOk=Добре\r\nlbX=Да\r\n") + "\r\n" + tail;
        QTest::newRow("header spelled otherwise is kept")
            << QByteArray("[a]\n x=1\n  [forma]  \nold=1\n[b]\ny=2") << "FormA" << QStringList{"new=2"}
            << QByteArray("[a]\n x=1\n  [forma]  \nnew=2\n[b]\ny=2");
        QTest::newRow("last section without a final line end")
            << QByteArray("[a]\r\nx=1\r\n[FormA]\r\nold=1") << "FormA" << QStringList{"new=2", "z=3"}
            << QByteArray("[a]\r\nx=1\r\n[FormA]\r\nnew=2\r\nz=3\r\n");
        // An absent section is appended after a blank line, using the file's LF ends.
        QTest::newRow("missing section goes at the end")
            << QByteArray("[a]\nx=1") << "FormA" << QStringList{"new=2"}
            << QByteArray("[a]\nx=1\n\n[FormA]\nnew=2\n");
        // A later header of the same name is removed together with its body, so only the first
        // place holds the section.
        QTest::newRow("repeated section folds into its first place")
            << QByteArray("[FormA]\r\nx=1\r\n\r\n[b]\r\ny=2\r\n[forma]\r\nz=3\r\n[c]\r\n") << "FormA"
            << QStringList{"x=9"} << QByteArray("[FormA]\r\nx=9\r\n\r\n[b]\r\ny=2\r\n[c]\r\n");
        QTest::newRow("emptied section keeps its header")
            << QByteArray("[FormA]\r\nx=1\r\n[b]\r\n") << "FormA" << QStringList{}
            << QByteArray("[FormA]\r\n[b]\r\n");
        QTest::newRow("Windows-1251 text around it stays Windows-1251")
            << cp("[Strings]\r\n0000=Съобщение\r\n[FormA]\r\nx=Стар\r\n") << "FormA" << QStringList{"x=Нов"}
            << cp("[Strings]\r\n0000=Съобщение\r\n[FormA]\r\nx=Нов\r\n");
        QTest::newRow("a UTF-8 file stays UTF-8")
            << QString("[Strings]\n0000=Съобщение\n[FormA]\nx=1\n").toUtf8() << "FormA" << QStringList{"x=Нов"}
            << QString("[Strings]\n0000=Съобщение\n[FormA]\nx=Нов\n").toUtf8();
        // When a new line cannot be held in Windows-1251, the whole file is re-encoded as UTF-8,
        // including the Cyrillic text around the section that was Windows-1251 before.
        QTest::newRow("text Windows-1251 cannot hold makes the file UTF-8")
            << cp("[Strings]\r\n0000=Съобщение\r\n[FormA]\r\nx=1\r\n") << "FormA" << QStringList{"x=日本"}
            << QString("[Strings]\r\n0000=Съобщение\r\n[FormA]\r\nx=日本\r\n").toUtf8();
    }
    void replaceSection()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, section);
        QFETCH(QStringList, lines);
        QFETCH(QByteArray, after);
        const QByteArray result = ReplaceSectionBytes(before, section, lines);
        QCOMPARE(result, after);
        // And what is written reads back as the new section.
        IniFile ini;
        ini.setText(CodePage::decodeFileText(result));
        QCOMPARE(ini.sectionLines(section), lines);
    }

    // Saving writes the file on disk and the file in memory; the message
    // table reads what was saved.
    void saveSectionWritesDiskAndMemory()
    {
        TestEnv env;
        const QByteArray original = cp("; Български\r\n[Global]\r\nFont.Name=_\r\n\r\n[Strings]\r\n0000=Съобщение\r\n"
                                       "0001=Внимание!\r\n\r\n[TestForm]\r\nbtOk=Добре\r\n\r\n[Other]\r\nx=1 \r\n");
        writeBytes(env.home() + "Bulgarian.lng", original);
        StartLanguage("Bulgarian", false);
        // SaveLanguageSection writes to Lang().FileName as set by StartLanguage, and keeps every
        // other byte, including the trailing blank in "x=1 ".
        SaveLanguageSection("TestForm", {"btOk=Да", "lbName=Име"});
        const QByteArray expected = cp("; Български\r\n[Global]\r\nFont.Name=_\r\n\r\n[Strings]\r\n0000=Съобщение\r\n"
                                       "0001=Внимание!\r\n\r\n[TestForm]\r\nbtOk=Да\r\nlbName=Име\r\n\r\n[Other]\r\nx=1 \r\n");
        QCOMPARE(readBytes(env.home() + "Bulgarian.lng"), expected);
        // The in-memory file is updated too, without a reload.
        QCOMPARE(Lang().File.value("TestForm", "lbName"), QStringLiteral("Име"));

        SaveLanguageSection("Strings", {"0000=Здравей // greeting"});
        // Msg reads the table that LoadMessageTable rebuilds. The comment is cut off, and position
        // 1, no longer in the section, falls back to its built-in default.
        LoadMessageTable();
        QCOMPARE(Msg(0), QStringLiteral("Здравей"));
        QCOMPARE(Msg(1), QStringLiteral("Attention!"));
        // Everything before the replaced [Strings] section is unchanged.
        QCOMPARE(readBytes(env.home() + "Bulgarian.lng").left(original.indexOf("[Strings]")),
                 original.left(original.indexOf("[Strings]")));
    }

    void saveSectionOfANewFileAndAFailure()
    {
        TestEnv env;
        StartLanguage("Klingon", false);
        // With no file on disk, the section is written alone with CR LF ends and no leading blank
        // line.
        SaveLanguageSection("TestForm", {"btOk=Qapla"});
        QCOMPARE(readBytes(env.home() + "Klingon.lng"), QByteArray("[TestForm]\r\nbtOk=Qapla\r\n"));

        // A file that cannot be written is reported; nothing claims success.
        Lang().FileName = env.home() + "no/such/folder/Klingon.lng";
        QVERIFY_THROWS_EXCEPTION(DbError, SaveLanguageSection("TestForm", {"btOk=x"}));
        // The failed save leaves no file behind at the unreachable path.
        QVERIFY(!QFile::exists(Lang().FileName));
    }

    void sourceLanguageAndOriginals()
    {
        TestEnv env;
        writeBytes(env.home() + "English.lng", "[TestForm]\r\nbtOk=OK\r\nlbName=Name\r\n");
        writeBytes(env.home() + "Bulgarian.lng", cp("[TestForm]\r\nbtOk=Добре\r\n[Other]\r\nx=Хикс\r\n"));
        writeBytes(env.home() + "German.lng", "[TestForm]\r\nbtOk=Gut\r\n");
        StartLanguage("Bulgarian", false);
        // Other .lng files in the home folder are listed, leaving out the loaded Bulgarian.lng.
        QCOMPARE(OtherLanguageFiles(), QStringList({"English.lng", "German.lng"}));

        // Without a source the file's own values are the originals.
        QCOMPARE(SectionOriginals("TestForm"), QStringList{"btOk=Добре"});
        // With no source open, OverlaySource returns its input unchanged.
        QCOMPARE(OverlaySource({"btOk=Button", "lbName=Label"}, "TestForm"),
                 QStringList({"btOk=Button", "lbName=Label"}));

        OpenSourceLanguage("English.lng");
        // With a source open, originals come from it. A section the source lacks (Other) falls
        // back to the loaded file's own values.
        QCOMPARE(SectionOriginals("TestForm"), QStringList({"btOk=OK", "lbName=Name"}));
        QCOMPARE(SectionOriginals("Other"), QStringList{"x=Хикс"});
        // Values are replaced where the source has the key, and other keys such as chkbx keep
        // theirs.
        QCOMPARE(OverlaySource({"btOk=Добре", "chkbx=All"}, "TestForm"), QStringList({"btOk=OK", "chkbx=All"}));

        // A source file that does not exist opens empty.
        OpenSourceLanguage("Missing.lng");
        // The name is kept even though the file is missing, and the originals fall back to the
        // loaded file.
        QCOMPARE(Lang().SourceFileName, QStringLiteral("Missing.lng"));
        QCOMPARE(SectionOriginals("TestForm"), QStringList{"btOk=Добре"});
        CloseSourceLanguage();
        QVERIFY(Lang().SourceFileName.isEmpty());
    }

    void settingsRoundTrip()
    {
        TestEnv env;
        // With no settings file, the source is empty and ShowAllHints is false.
        QCOMPARE(ReadLangEditorSettings().LangSourceFile, QString());
        QVERIFY(!ReadLangEditorSettings().ShowAllHints);
        WriteLangEditorSettings({"English.lng", "10,20,600,400", true});
        const LangEditorSettings s = ReadLangEditorSettings();
        QCOMPARE(s.LangSourceFile, QStringLiteral("English.lng"));
        QCOMPARE(s.View, QStringLiteral("10,20,600,400"));
        QVERIFY(s.ShowAllHints);
        // The settings live in the test's config folder. The flag is stored as "1" under the
        // section read below.
        QCOMPARE(LangEditorSettingsFile(), env.config() + "Lexmorph.ini");
        IniFile ini;
        QVERIFY(ini.load(LangEditorSettingsFile()));
        QCOMPARE(ini.value("Software\\Tovel\\Lexmorph", "cbShowAllHints"), QStringLiteral("1"));
        // Writing empty values and false reads back as the defaults, so an empty source clears the
        // stored one.
        WriteLangEditorSettings({QString(), QString(), false});
        QCOMPARE(ReadLangEditorSettings().LangSourceFile, QString());
        QVERIFY(!ReadLangEditorSettings().ShowAllHints);

        // A settings file that cannot be written is not reported.
        qputenv("QUARLO_CONFIG", (env.config() + "Lexmorph.ini/inside").toLocal8Bit());
        WriteLangEditorSettings({"x.lng", QString(), true});
        QCOMPARE(ReadLangEditorSettings().LangSourceFile, QString());
    }
};

// Unlike tst_lang, which starts a child from its own binary, this test needs only the plain
// non-GUI test main.
QTEST_GUILESS_MAIN(TestLangEdit)
#include "tst_langedit.moc"
