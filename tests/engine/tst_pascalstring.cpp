/*
 * Checks ParsePascalString on the notation of the export setup's before and after texts. Each
 * valid row pairs a text with the string it must decode to. Each invalid row must raise a DbError
 * whose message is the fixed prefix followed by the unchanged input.
 */
#include "db/DbError.h"
#include "export/PascalString.h"

#include <QtTest>

// The notation of the export setup's before and after texts.
class TestPascalString : public QObject {
    Q_OBJECT
private slots:
    void valid_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("decoded");
        QTest::newRow("empty") << "" << "";
        // Blanks and tabs outside quotes are skipped, so a text of only these decodes to the empty
        // string, the same as an empty text.
        QTest::newRow("blanks and tabs only") << " \t " << "";
        QTest::newRow("quoted word and line break") << "'Total'#13#10" << "Total\r\n";
        QTest::newRow("form feed") << "^L" << "\f";
        QTest::newRow("lower-case letter") << "^m" << "\r";
        QTest::newRow("escape") << "^[" << "\x1b";
        QTest::newRow("doubled quote") << "''''" << "'";
        QTest::newRow("quote inside a word") << "'O''Neil'" << "O'Neil";
        QTest::newRow("blanks between parts") << " 'a' #66\t'c' " << "aBc";
        QTest::newRow("low 8 bits of a code") << "#321" << "A"; // 321 & 255 = 65
        QTest::newRow("code read as Windows-1251") << "#198#255" << QString::fromUtf8("Жя");
        QTest::newRow("quoted text kept literally") << "'#13 ^L'" << "#13 ^L";
        // Decoding stops at the first #0, so the quoted part after it is dropped as well.
        QTest::newRow("ends at code 0") << "'ab'#0'cd'" << "ab";
        QTest::newRow("empty quotes") << "''" << "";
    }
    void valid()
    {
        QFETCH(QString, text);
        QFETCH(QString, decoded);
        QCOMPARE(ParsePascalString(text), decoded);
    }

    void invalid_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("unquoted word") << "Total";
        QTest::newRow("lone number sign") << "#";
        QTest::newRow("number sign before a letter") << "#A";
        QTest::newRow("no closing quote") << "'abc";
        // The trailing pair is read as one escaped quote inside the text, so the string is still
        // open when the input ends.
        QTest::newRow("doubled quote at the end") << "'abc''";
        QTest::newRow("word after a part") << "'a' b";
        QTest::newRow("circumflex at the end") << "'a'^";
    }
    void invalid()
    {
        QFETCH(QString, text);
        try {
            ParsePascalString(text);
            QFAIL("no error raised");
        } catch (const DbError& e) {
            // The prefix has two blanks after the colon before the input.
            QCOMPARE(e.message(), "Invalid string:  " + text);
        }
    }
};

QTEST_GUILESS_MAIN(TestPascalString)
#include "tst_pascalstring.moc"
