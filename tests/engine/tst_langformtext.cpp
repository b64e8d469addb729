// Signed form-text files: the signature and the textual component
// description.
#include "db/DbError.h"
#include "lang/FormText.h"
#include "lang/Signature.h"
#include "text/CodePage.h"

#include <QtTest>

using namespace FormText;

// Tests for the form-text signature and for reading and writing the textual component description.
// The signature is a marker line holding the sum of the lines above it. The description tests
// cover parse errors and the rewrite of the header.
class TestLangFormText : public QObject {
    Q_OBJECT
private slots:
    void lineAndFileSums()
    {
        // 'A' 65/2 = 32, 'B' 66/2 = 33; 'Я' is byte 223 in Windows-1251: 111.
        QCOMPARE(Signature::LineSum("AB"), 65);
        // The Cyrillic letter is counted by its Windows-1251 byte, not its Unicode value, so the
        // file sum is 65 + 111.
        QCOMPARE(Signature::FileSum(QStringList{"AB", QStringLiteral("Я")}), 176);
        // A last marker line does not count; a marker line elsewhere does.
        QCOMPARE(Signature::FileSum(QStringList{"AB", "//\\\\//999"}), 65);
        // '/' 47/2 = 23, '\\' 92/2 = 46.
        QCOMPARE(Signature::FileSum(QStringList{"//\\\\//", "AB"}), 4 * 23 + 2 * 46 + 65);
    }

    void signThenVerify()
    {
        // The Cyrillic text makes the signature depend on the code page conversion as well as on
        // ASCII characters.
        QStringList lines = {"object Form1: TForm1", QStringLiteral("  text = 'Изход'"), "end"};
        // Sign appends a marker line carrying the file sum of the lines above it, taking three
        // lines to four.
        Signature::Sign(lines);
        QCOMPARE(lines.size(), 4);
        // FileSum skips a final marker line, so summing the signed list yields the same number
        // that was written into it.
        QCOMPARE(lines.last(), "//\\\\//" + QString::number(Signature::FileSum(lines)));
        QVERIFY(Signature::Verify(lines));
        // Signing again replaces the signature line.
        lines[1] = "  text = 'Exit'";
        // Signing after an edit must not add a second marker: the count stays at 4, so the old
        // marker is replaced and the new sum covers the edited text.
        Signature::Sign(lines);
        QCOMPARE(lines.size(), 4);
        QVERIFY(Signature::Verify(lines));

        // The bytes of a written file verify the same way.
        const QByteArray file = CodePage::toCp1251(lines.join("\r\n") + "\r\n");
        // SplitLines turns the CRLF-joined Windows-1251 bytes back into lines that verify, so
        // neither the line ends nor the code page round trip changes any sum.
        QVERIFY(Signature::Verify(Signature::SplitLines(file)));
    }

    // Each row pairs a line list with the result Verify must give; a marker one above or below the
    // true sum must fail.
    void verifyFailures_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("valid");
        QStringList signedLines = {"object A: TA", "  text = 'x'", "end"};
        Signature::Sign(signedLines);
        // The correct sum, used below to build marker lines that are off by one in either
        // direction.
        const qint64 sum = Signature::FileSum(signedLines);
        QTest::newRow("signed") << signedLines << true;
        // An empty list is reported valid even though it carries no marker line.
        QTest::newRow("empty file") << QStringList() << true;
        QStringList edited = signedLines;
        edited[1] = "  text = 'Exit'";
        QTest::newRow("edited by hand after signing") << edited << false;
        QStringList plusOne = signedLines;
        plusOne.last() = "//\\\\//" + QString::number(sum + 1);
        QTest::newRow("sum one too high") << plusOne << false;
        QStringList minusOne = signedLines;
        minusOne.last() = "//\\\\//" + QString::number(sum - 1);
        QTest::newRow("sum one too low") << minusOne << false;
        // The first three lines, that is the content without its marker.
        QStringList unsignedLines = signedLines.mid(0, 3);
        QTest::newRow("no signature line") << unsignedLines << false;
        QStringList trailing = signedLines;
        // A blank after the digits is enough to make the marker fail to verify.
        trailing.last() += ' ';
        QTest::newRow("text after the number") << trailing << false;
        // With no lines above it the file sum is 0, so a marker of 0 verifies.
        QTest::newRow("only a signature of nothing") << QStringList{"//\\\\//0"} << true;
    }
    void verifyFailures()
    {
        QFETCH(QStringList, lines);
        QFETCH(bool, valid);
        QCOMPARE(Signature::Verify(lines), valid);
    }

    void parseDescription()
    {
        // The sample covers each value form: strings with doubled quotes, #-character codes and +
        // continuation, negative and $-hex integers, floats, identifiers, sets in [], lists in (),
        // hex bytes in {}, collections in <> with item...end, and object and inherited children.
        const QString text = QStringLiteral(
            "object QuarloForm: TQuarloForm\n"
            "  windowTitle = 'It''s '#13#10'two' +\n"
            "    ' lines'\n"
            "  Left = -12\n"
            "  Color = $00FF00\n"
            "  windowOpacity = 0.5\n"
            "  enabled = False\n"
            "  Anchors = [akLeft, akTop]\n"
            "  Items.Strings = (\n"
            "    'a'\n"
            "    'b')\n"
            "  geometry = (1 2 3 4)\n"
            "  Data = {\n"
            "    0A0B\n"
            "    FF}\n"
            "  Columns = <\n"
            "    item\n"
            "      Title = 'One'\n"
            "    end>\n"
            "  object btOk: QPushButton\n"
            "    text = 'OK'\n"
            "  end\n"
            "  inherited Panel: QFrame\n"
            "  end\n"
            "end\n");
        const Object o = Parse(text);
        QCOMPARE(o.name, QStringLiteral("QuarloForm"));
        QCOMPARE(o.className, QStringLiteral("TQuarloForm"));
        // Ten properties, because nested objects are kept in children rather than among the
        // properties.
        QCOMPARE(o.properties.size(), size_t(10));
        // The doubled quote becomes one quote, #13#10 becomes CR LF, and the + joins the continued
        // pieces into one text.
        QCOMPARE(o.properties[0].value.text, QStringLiteral("It's \r\ntwo lines"));
        QCOMPARE(o.properties[1].value.integer, -12);
        // $00FF00 is read as hexadecimal, giving 0xFF00 = 65280.
        QCOMPARE(o.properties[2].value.integer, 0xFF00);
        QCOMPARE(o.properties[3].value.kind, Value::Float);
        QCOMPARE(o.properties[3].value.number, 0.5);
        QCOMPARE(o.properties[4].value.kind, Value::Ident);
        QCOMPARE(o.properties[5].value.names, QStringList({"akLeft", "akTop"}));
        QCOMPARE(o.properties[6].name, QStringLiteral("Items.Strings"));
        QCOMPARE(o.properties[6].value.items.size(), size_t(2));
        QCOMPARE(o.properties[6].value.items[1].text, QStringLiteral("b"));
        // The space-separated list (1 2 3 4) yields four integer items, and index 3 is the last.
        QCOMPARE(o.properties[7].value.items[3].integer, 4);
        // Hex digits in braces may span lines; 0A0B and FF join into three bytes.
        QCOMPARE(o.properties[8].value.bytes, QByteArray("\x0A\x0B\xFF"));
        QCOMPARE(o.properties[9].value.collection.size(), size_t(1));
        // The collection holds one item, and its first property is Title.
        QCOMPARE(o.properties[9].value.collection[0][0].value.text, QStringLiteral("One"));
        QCOMPARE(o.children.size(), size_t(2));
        QCOMPARE(o.children[0].name, QStringLiteral("btOk"));
        QCOMPARE(o.children[0].properties[0].value.text, QStringLiteral("OK"));
        // A child opened with 'inherited' instead of 'object' keeps that keyword.
        QCOMPARE(o.children[1].keyword, QStringLiteral("inherited"));

        // What is written reads back to the same description.
        const QString written = Write(o);
        // Writing, parsing and writing again must give identical text, so one round through Write
        // settles the form.
        QCOMPARE(Write(Parse(written)), written);
        // Write merges the continued literal pieces but keeps control characters as #13#10 and the
        // quote doubled.
        QVERIFY(written.contains("windowTitle = 'It''s '#13#10'two lines'"));
        QVERIFY(written.contains("geometry = (1 2 3 4)"));
    }

    void parseErrors_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        // Lines count from 1, and text that ends after a line break is reported on the empty line
        // that follows.
        QTest::newRow("no end") << "object A: TA\n  x = 1\n" << "'end' expected on line 3";
        QTest::newRow("unterminated string") << "object A: TA\n  x = 1\n  y = 'abc\nend"
                                             << "Unterminated string on line 3";
        QTest::newRow("missing equals") << "object A: TA\n  x 1\nend" << "'=' expected on line 2";
        QTest::newRow("bad value") << "object A: TA\n  x = )\nend" << "Invalid property value on line 2";
        QTest::newRow("not an object") << "text = 1" << "'object' expected on line 1";
        QTest::newRow("text after end") << "object A: TA\nend\nx" << "Text after the final 'end' on line 3";
        QTest::newRow("odd binary") << "object A: TA\n  d = {ABC}\nend" << "Invalid binary value on line 2";
        // Nesting deep enough to exhaust the stack fails the file instead.
        QTest::newRow("20,000 nested lists")
            << "object A: TA\n  x = " + QString(20000, u'(') + "\nend" << "Nested more than 256 levels deep on line 2";
        QString objects;
        for (int i = 0; i < 200000; ++i)
            objects += "object B: TB\n";
        QTest::newRow("200,000 nested objects") << objects << "Nested more than 256 levels deep on line 257";
        QString fine = "object A: TA\n  x = " + QString(255, u'(') + QString(255, u')') + "\n";
        QTest::newRow("255 levels are read") << fine << "'end' expected on line 3";
    }
    void parseErrors()
    {
        QFETCH(QString, text);
        QFETCH(QString, message);
        // Parse reports failures by throwing DbError; a call that returns normally fails the test.
        try {
            Parse(text);
            QFAIL("no error raised");
        } catch (const DbError& e) {
            QCOMPARE(e.message(), message);
        }
    }

    void headerIsReplaced()
    {
        // The leading empty line, the old header and the marker line are dropped, and the header
        // is rewritten with the new name and class.
        const QStringList lines = {"", "object Whatever: TOther", "  text = 'x'", "end", "//\\\\//123"};
        QCOMPARE(WithHeader(lines, "btOk", "QPushButton"),
                 QStringList({"object btOk: QPushButton", "  text = 'x'", "end"}));
        // A file that holds only a signature gives an empty result.
        QVERIFY(WithHeader({"//\\\\//0"}, "a", "B").isEmpty());
    }
};

// QTEST_GUILESS_MAIN runs the tests without a GUI application object, and the .moc include
// supplies the meta-object code for this Q_OBJECT class.
QTEST_GUILESS_MAIN(TestLangFormText)
#include "tst_langformtext.moc"
