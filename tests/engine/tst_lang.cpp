// Language files: the escapes, the in-memory INI file, the message table and
// the choice of the language file at start-up.
#include "TestEnv.h"
#include "db/DbError.h"
#include "lang/LangUnit.h"
#include "session/SessionState.h"
#include "text/CodePage.h"
#include "text/Escapes.h"
#include "text/IniFile.h"

#include <QFile>
#include <QProcess>
#include <QtTest>

namespace {
// Truncates and rewrites the whole file. A failed open is recorded as a test failure, but QVERIFY
// only returns from this helper, so the calling test goes on.
void writeBytes(const QString& fileName, const QByteArray& bytes)
{
    QFile f(fileName);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// An empty array stands for both an empty file and one that cannot be opened; the check on the
// shipped files relies on this to catch a file that is not there.
QByteArray readBytes(const QString& fileName)
{
    QFile f(fileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Expected text for a position that neither the language file nor the built-in defaults fill. The
// number is the position, e.g. filler(5) gives: Missing message 5. Check the "*.lng" file.
QString filler(int n)
{
    return QStringLiteral("Missing message %1. Check the \"*.lng\" file.").arg(n);
}

// QUARLO_BIN_DIR is pasted in at build time as a string literal. The shipped language files are
// read from that folder, not from the test's home folder.
QString shippedFile(const QString& name)
{
    return QStringLiteral(QUARLO_BIN_DIR) + '/' + name;
}
}

class TestLang : public QObject {
    Q_OBJECT
private slots:
    // In the encoded form, backslash-minus is a tab, backslash-dot a CR, backslash-underscore an
    // LF and a doubled backslash one backslash. Any other backslash passes through, a trailing one
    // included. In the row before a minus, the pair is read first, so the minus stays a minus and
    // is not read as a tab.
    void escapes_data()
    {
        QTest::addColumn<QString>("encoded");
        QTest::addColumn<QString>("decoded");
        QTest::newRow("tab, CR, LF, backslash") << "a\\-b\\.c\\_d\\\\e" << "a\tb\rc\nd\\e";
        QTest::newRow("other backslashes stay") << "C:\\Temp\\x\\n" << "C:\\Temp\\x\\n";
        QTest::newRow("trailing backslash stays") << "end\\" << "end\\";
        QTest::newRow("escaped backslash before a minus") << "\\\\-" << "\\-";
        QTest::newRow("CR LF pair") << "x\\.\\_y" << "x\r\ny";
        QTest::newRow("plain text") << "Done" << "Done";
    }
    // Only decode is compared with the row's encoded text. The encoder is held just to a lossless
    // round trip and to output with no raw tab, CR or LF, because a row such as "other backslashes
    // stay" can be encoded in more than one way.
    void escapes()
    {
        QFETCH(QString, encoded);
        QFETCH(QString, decoded);
        QCOMPARE(Escapes::decode(encoded), decoded);
        // Every text survives encoding and decoding, and the encoded text
        // holds no tab or line break.
        const QString again = Escapes::encode(decoded);
        QCOMPARE(Escapes::decode(again), decoded);
        QVERIFY(!again.contains('\t') && !again.contains('\r') && !again.contains('\n'));
    }

    // Section and key names match in any case. A repeated header ([ZETA]) folds into the first
    // section of that name, keeping the first spelling and appending its keys, so the key order is
    // B, A, C. Values keep backslashes as written. Blanks around the key go, but the value keeps
    // its own blanks, and sectionLines gives non-comment lines rebuilt as key=value.
    void iniKeepsOrderAndBackslashes()
    {
        IniFile ini;
        ini.setText(QStringLiteral("; language file\r\n"
                                   "[Zeta]\r\nB=2\r\nA=C:\\path\\_x\r\n\r\n"
                                   "[alpha]\r\nplain line\r\nKey = spaced value \r\n; note\r\n"
                                   "[ZETA]\r\nC=3\r\n"));
        QCOMPARE(ini.sections(), QStringList({"Zeta", "alpha"}));
        QCOMPARE(ini.keys("zeta"), QStringList({"B", "A", "C"}));
        QCOMPARE(ini.value("ZETA", "a"), QStringLiteral("C:\\path\\_x"));
        QCOMPARE(ini.value("alpha", "Key"), QStringLiteral(" spaced value "));
        QCOMPARE(ini.sectionLines("Alpha"), QStringList({"plain line", "Key= spaced value "}));
        QVERIFY(!ini.valueExists("alpha", "missing"));
        QCOMPARE(ini.value("alpha", "missing", "dflt"), QStringLiteral("dflt"));

        // A key matched in another case keeps its stored spelling "B" and only its value changes.
        // A new section goes at the end, and removeKey also ignores case.
        ini.setValue("Zeta", "b", "two");
        ini.setValue("New", "K", "v");
        ini.removeKey("alpha", "KEY");
        // The whole text is rebuilt rather than patched. The merged [ZETA] header is gone with C=3
        // moved under Zeta, every section is preceded by a blank line (even after the leading
        // comment), lines end in CR LF, and comments stay in place.
        QCOMPARE(ini.text(), QStringLiteral("; language file\r\n\r\n"
                                            "[Zeta]\r\nB=two\r\nA=C:\\path\\_x\r\nC=3\r\n\r\n"
                                            "[alpha]\r\nplain line\r\n; note\r\n\r\n"
                                            "[New]\r\nK=v\r\n"));
        // setSectionLines drops empty lines, and removeSection finds "New" from "NEW".
        ini.setSectionLines("zeta", {"X=1", "", "Y=2"});
        ini.removeSection("NEW");
        QCOMPARE(ini.sectionLines("Zeta"), QStringList({"X=1", "Y=2"}));
        QCOMPARE(ini.sections(), QStringList({"Zeta", "alpha"}));
    }

    void iniFileEncodings()
    {
        TestEnv env;
        const QString cyrillic = QStringLiteral("Съобщение");
        const QString file = env.home() + "x.ini";
        // Windows-1251 bytes and UTF-8 bytes read to the same text.
        writeBytes(file, "[S]\r\nK=" + CodePage::toCp1251(cyrillic) + "\r\n");
        IniFile ini;
        QVERIFY(ini.load(file));
        QCOMPARE(ini.value("S", "K"), cyrillic);
        writeBytes(file, "[S]\nK=" + cyrillic.toUtf8() + "\n");
        QVERIFY(ini.load(file));
        QCOMPARE(ini.value("S", "K"), cyrillic);

        // Written back as Windows-1251, unless a character needs UTF-8.
        ini.save(file);
        // The last load was LF-ended UTF-8, yet the saved bytes are CR LF and Windows-1251, so
        // save does not keep the form of the file it loaded.
        QCOMPARE(readBytes(file), "[S]\r\nK=" + CodePage::toCp1251(cyrillic) + "\r\n");
        // The value holds a character that forces the UTF-8 branch of save. The test checks it
        // only by reading it back, not by its bytes.
        ini.setValue("S", "K", QStringLiteral("Ω €"));
        ini.save(file);
        IniFile back;
        QVERIFY(back.load(file));
        QCOMPARE(back.value("S", "K"), QStringLiteral("Ω €"));

        // A failed load returns false and clears what the object held: back had section S before.
        QVERIFY(!back.load(env.home() + "missing.ini"));
        QVERIFY(back.sections().isEmpty());
        // A save that cannot open its file throws DbError instead of returning a flag.
        QVERIFY_THROWS_EXCEPTION(DbError, ini.save(env.home() + "no/such/folder/x.ini"));
    }

    // What the system writes to its own files (INI, language, EdData.dat)
    // must read back as the same text, whichever encoding the reader
    // guesses from the bytes.
    void fileTextReadsBackAsWritten_data()
    {
        // The bool says whether the encoder may write plain Windows-1251 bytes. For the false
        // rows, those bytes would be misread by a reader that guesses UTF-8 or a byte-order mark,
        // or cannot hold the text at all, so another form must be chosen.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("windows1251");
        QTest::newRow("Windows-1251 text") << QStringLiteral("[S]\r\nK=Съобщение\r\n") << true;
        QTest::newRow("Windows-1251 bytes that are valid UTF-8")
            << QStringLiteral("[S]\r\nK=Р№5 Р°\r\n") << false;
        QTest::newRow("Windows-1251 bytes that begin with a byte-order mark")
            << QStringLiteral("п»ї search\r\n") << false;
        QTest::newRow("a byte-order mark character first") << QStringLiteral("\uFEFFx\r\n") << false;
        QTest::newRow("needs UTF-8") << QStringLiteral("K=Ω €\r\n") << false;
        QTest::newRow("ASCII") << QStringLiteral("K=v\r\n") << true;
    }

    void fileTextReadsBackAsWritten()
    {
        QFETCH(QString, text);
        QFETCH(bool, windows1251);
        // Whatever form the encoder picks, decodeFileText must give the original text back
        // exactly.
        const QByteArray bytes = CodePage::encodeFileText(text);
        QCOMPARE(CodePage::decodeFileText(bytes), text);
        QCOMPARE(bytes == CodePage::toCp1251(text), windows1251);

        // The same through an INI file's value.
        const QString value = CodePage::splitLines(text).last();
        TestEnv env;
        const QString file = env.home() + "x.ini";
        IniFile ini;
        ini.setValue("S", "K", value);
        ini.save(file);
        IniFile back;
        QVERIFY(back.load(file));
        QCOMPARE(back.value("S", "K"), value);
    }

    void messageTable_data()
    {
        // BuildMessageTable reads the Strings section's lines by position and takes each value
        // from the sixth character on. Positions the lines do not reach take a built-in English
        // default (up to 4 here), and positions above that take the filler.
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("expected");
        const QStringList three = {"0000=Msg", "0001=Attn", "0002=Err"};
        QTest::newRow("three lines: 0 from the file") << three << 0 << "Msg";
        QTest::newRow("three lines: 2 from the file") << three << 2 << "Err";
        QTest::newRow("three lines: 3 is the default") << three << 3 << "System Message";
        QTest::newRow("three lines: 4 is the default") << three << 4 << "Confirm";
        QTest::newRow("three lines: 5 is the filler") << three << 5 << filler(5);
        QTest::newRow("three lines: 68 is the filler") << three << 68 << filler(68);
        QTest::newRow("no lines: 1 is the default") << QStringList() << 1 << "Attention!";
        // Each backslash-dot decodes to a CR, so the two pairs give two CRs, and the "//" comment
        // is cut off.
        QTest::newRow("comment and encoded line breaks")
            << QStringList{"0000=Done\\.\\.Next // note"} << 0 << "Done\r\rNext";
        // Before a "//" comment, trailing blanks, tabs and decoded tab, CR and LF are all trimmed.
        // Without a comment, as the row after next shows, nothing is trimmed.
        QTest::newRow("blanks, tabs and breaks before a comment go")
            << QStringList{"0000=Done \\-\\.\\_ \t// note"} << 0 << "Done";
        QTest::newRow("a value that is only a comment")
            << QStringList{"0000=// nothing"} << 0 << "";
        QTest::newRow("without a comment trailing blanks stay")
            << QStringList{"0000=Reason: "} << 0 << "Reason: ";
        QTest::newRow("other backslashes stay")
            << QStringList{"0000=C:\\Temp\\x"} << 0 << "C:\\Temp\\x";
        QTest::newRow("value starts after the fifth character")
            << QStringList{"0000=  indented"} << 0 << "  indented";
        // Keys are ignored: the second line is position 1 even though its key is 0003.
        QTest::newRow("a line's place counts, not its key")
            << QStringList{"0007=first", "0003=second"} << 1 << "second";
    }
    void messageTable()
    {
        QFETCH(QStringList, lines);
        QFETCH(int, position);
        QFETCH(QString, expected);
        const QStringList table = BuildMessageTable(lines);
        // For every input these rows give, the table has exactly MessageTableSize entries, so each
        // position below it can be read.
        QCOMPARE(table.size(), MessageTableSize);
        QCOMPARE(table.at(position), expected);
    }

    // A section longer than MessageTableSize is not cut: all 75 lines become 75 entries.
    void messageTableKeepsLongSections()
    {
        QStringList lines;
        for (int i = 0; i < 75; ++i)
            lines << QStringLiteral("%1=text %2").arg(i, 4, 10, QLatin1Char('0')).arg(i);
        const QStringList table = BuildMessageTable(lines);
        QCOMPARE(table.size(), 75);
        QCOMPARE(table.at(74), QStringLiteral("text 74"));
    }

    void startReadsTheLanguageFile()
    {
        TestEnv env;
        writeBytes(env.home() + "Bulgarian.lng",
                   CodePage::toCp1251(QStringLiteral(
                       "[Global]\r\nFont.Name=Arial\r\nFont.Charset=204\r\n"
                       "[Strings]\r\n0000=Съобщение\r\n0001=Внимание!\r\n"
                       "[SqlQueryForm]\r\nbtRun=Изпълни\r\n")));
        // StartLanguage looks for "<name>.lng" in the home folder. The second argument is what
        // CaptureMode reports.
        StartLanguage(QStringLiteral("Bulgarian"), true);
        QVERIFY(Lang().Loaded);
        QVERIFY(Lang().CaptureMode);
        QCOMPARE(Lang().FileName, env.home() + "Bulgarian.lng");
        QCOMPARE(Lang().FontName, QStringLiteral("Arial"));
        QCOMPARE(Lang().FontCharset, 204);
        QCOMPARE(Msg(0), QStringLiteral("Съобщение"));
        // The file has only positions 0 and 1, so 2 comes from the built-in defaults and 54 from
        // the filler.
        QCOMPARE(Msg(2), QStringLiteral("Error"));
        QCOMPARE(Msg(54), filler(54));
        // The whole file stays in memory in Lang().File, so other sections such as form captions
        // can be read without reopening it.
        QCOMPARE(Lang().File.value("SqlQueryForm", "btRun"), QStringLiteral("Изпълни"));
    }

    void startWithoutALanguageFile()
    {
        TestEnv env;
        // A missing file still counts as loaded, with no sections, no font name and a charset of
        // -1, and the message table is filled from defaults and filler.
        StartLanguage(QStringLiteral("Klingon"), false);
        QVERIFY(Lang().Loaded);
        QVERIFY(Lang().File.sections().isEmpty());
        QVERIFY(Lang().FontName.isEmpty());
        QCOMPARE(Lang().FontCharset, -1);
        QCOMPARE(State().Messages.size(), MessageTableSize);
        QCOMPARE(Msg(4), QStringLiteral("Confirm"));
        QCOMPARE(Msg(5), filler(5));
        // The editors write the file there.
        QCOMPARE(Lang().FileName, env.home() + "Klingon.lng");
    }

    void globalFontPlaceholders_data()
    {
        QTest::addColumn<QString>("global");
        QTest::addColumn<QString>("fontName");
        QTest::addColumn<int>("charset");
        // An underscore font name reads as empty. Charset 0 stays 0, while a missing or
        // non-numeric charset becomes -1.
        QTest::newRow("underscore keeps fonts") << "Font.Name=_\r\nFont.Charset=0" << "" << 0;
        QTest::newRow("missing keys") << "Other=1" << "" << -1;
        QTest::newRow("charset not a number") << "Font.Name=Tahoma\r\nFont.Charset=x" << "Tahoma" << -1;
    }
    void globalFontPlaceholders()
    {
        QFETCH(QString, global);
        QFETCH(QString, fontName);
        QFETCH(int, charset);
        TestEnv env;
        // All of these texts are ASCII, so toLatin1 gives the same bytes as any of the code pages.
        writeBytes(env.home() + "English.lng", ("[Global]\r\n" + global + "\r\n").toLatin1());
        StartLanguage(QStringLiteral("English"), false);
        QCOMPARE(Lang().FontName, fontName);
        QCOMPARE(Lang().FontCharset, charset);
    }

    void languageName_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("name");
        QTest::newRow("Bulgarian") << QLocale(QLocale::Bulgarian, QLocale::Bulgaria) << "Bulgarian";
        QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedKingdom) << "English";
        QTest::newRow("German") << QLocale(QLocale::German) << "German";
        // The C locale names no language, so LanguageName falls back to English.
        QTest::newRow("C locale names no language") << QLocale::c() << "English";
    }
    void languageName()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, name);
        QCOMPARE(LanguageName(locale), name);
    }

    // The whole start-up in a process of its own whose locale comes from
    // the environment, as the program's does.
    void bulgarianLocaleLoadsBulgarianLng()
    {
        TestEnv env;
        QVERIFY(QFile::copy(shippedFile("Bulgarian.lng"), env.home() + "Bulgarian.lng"));
        QVERIFY(QFile::copy(shippedFile("English.lng"), env.home() + "English.lng"));
        // The test binary runs itself once per locale with --start-language, and main then prints
        // FileName and Msg(0). LANGUAGE is removed so that only LANG and LC_ALL set the child's
        // locale.
        for (const char* lang : {"bg_BG.UTF-8", "C"}) {
            QProcess child;
            QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
            e.insert("LANG", lang);
            e.insert("LC_ALL", lang);
            e.remove("LANGUAGE");
            child.setProcessEnvironment(e);
            child.start(QCoreApplication::applicationFilePath(), {"--start-language"});
            QVERIFY(child.waitForFinished(30000));
            // The trailing newline leaves an empty last item after split. The size check guards
            // the at() calls and prints the output joined with '|' when it fails.
            const QStringList out = QString::fromUtf8(child.readAllStandardOutput()).split('\n');
            QVERIFY2(out.size() >= 2, qPrintable(out.join('|')));
            // The C locale falls back to English.lng, whose message 0 is "Message"; bg_BG picks
            // Bulgarian.lng.
            if (QByteArray(lang) == "C") {
                QCOMPARE(out.at(0), env.home() + "English.lng");
                QCOMPARE(out.at(1), QStringLiteral("Message"));
            } else {
                QCOMPARE(out.at(0), env.home() + "Bulgarian.lng");
                QCOMPARE(out.at(1), QStringLiteral("Съобщение"));
            }
        }
    }

    // Both shipped files give a text of their own for every message.
    void shippedLanguageFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("English") << "English.lng";
        QTest::newRow("Bulgarian") << "Bulgarian.lng";
    }
    void shippedLanguageFiles()
    {
        QFETCH(QString, file);
        const QByteArray bytes = readBytes(shippedFile(file));
        QVERIFY(!bytes.isEmpty());
        // Windows-1251, not UTF-8.
        QVERIFY(!CodePage::isUtf8WithNonAscii(bytes));
        IniFile ini;
        ini.setText(CodePage::decodeFileText(bytes));
        const QStringList lines = ini.sectionLines("Strings");
        // The table's 69 positions, then the program's later messages.
        QVERIFY(lines.size() >= MessageTableSize);
        // Each line's key must equal its own position as four digits, because BuildMessageTable
        // counts places and ignores keys; a gap or swap would shift every later message.
        for (int i = 0; i < lines.size(); ++i)
            QCOMPARE(lines.at(i).left(5), QStringLiteral("%1=").arg(i, 4, 10, QLatin1Char('0')));
        const QStringList table = BuildMessageTable(lines);
        // No entry may be blank or the filler, so the file supplies every position itself rather
        // than relying on defaults.
        for (int i = 0; i < table.size(); ++i) {
            QVERIFY2(!table.at(i).trimmed().isEmpty(), qPrintable(QString::number(i)));
            QVERIFY2(!table.at(i).startsWith("Missing message"), qPrintable(QString::number(i)));
        }
        if (file == QLatin1String("English.lng")) {
            QCOMPARE(table.mid(0, 5), QStringList({"Message", "Attention!", "Error", "System Message", "Confirm"}));
            QCOMPARE(table.at(54), QStringLiteral("Processing"));
        } else {
            QCOMPARE(table.at(0), QStringLiteral("Съобщение"));
            QCOMPARE(table.at(54), QStringLiteral("Обработка"));
        }
    }

    void formatMsg_data()
    {
        // FormatMsg fills %s and %d alike with the next argument in order, already a string, and
        // %% gives one percent sign. A place with no argument left becomes empty, and an unknown
        // place such as %x stays as written without using an argument.
        QTest::addColumn<QString>("format");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("expected");
        QTest::newRow("in order") << "File \"%s\", field \"%s\"" << QStringList{"a.txt", "Name"}
                                  << "File \"a.txt\", field \"Name\"";
        QTest::newRow("number place") << "Records: %d" << QStringList{"12"} << "Records: 12";
        QTest::newRow("percent sign") << "100%% of %d" << QStringList{"3"} << "100% of 3";
        QTest::newRow("missing argument is empty") << "[%s][%s]" << QStringList{"x"} << "[x][]";
        QTest::newRow("unknown place stays") << "%x %s" << QStringList{"y"} << "%x y";
    }
    void formatMsg()
    {
        QFETCH(QString, format);
        QFETCH(QStringList, args);
        QFETCH(QString, expected);
        QCOMPARE(FormatMsg(format, args), expected);
    }
};

// The same binary also serves as the child process started by bulgarianLocaleLoadsBulgarianLng.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // In child mode it picks the language from the process locale, prints the file name and
    // message 0, and exits without running any test. The output is forced to UTF-8 because the
    // parent decodes it with fromUtf8.
    if (argc > 1 && QByteArray(argv[1]) == "--start-language") {
        StartLanguage(LanguageName(), false);
        QTextStream out(stdout);
        out.setEncoding(QStringConverter::Utf8);
        out << Lang().FileName << '\n' << Msg(0) << '\n';
        return 0;
    }
    TestLang test;
    // Otherwise argc and argv go to QTest so the usual test selection and options work.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_lang.moc"
