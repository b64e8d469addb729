/*
 * Tests how SplitScript cuts script text into statements and how LineReader reads lines, line ends
 * and encodings from a file. Each `_data` slot feeds rows to the test slot of the same name. The
 * splitter tests compare only statement texts, then check the `unclosed` flag, `literalLine` and
 * `firstLine` separately. The reader tests first write raw bytes to a file under a fresh TestEnv
 * root, then read that file back line by line.
 */
#include "TestEnv.h"
#include "scripts/ScriptSplitter.h"
#include "text/LineReader.h"

#include <QtTest>

// Cutting scripts into statements: separator lines end statements outside
// quoted literals only, and a literal comes back exactly as it was written.
class TestScriptSplitter : public QObject {
    Q_OBJECT

    static QString writeFile(const TestEnv& env, const QByteArray& bytes)
    {
        const QString file = env.root() + "input.txt";
        QFile f(file);
        // On failure an empty path is returned, so the `QVERIFY` on `reader.open` in the caller
        // fails, not this helper.
        if (!f.open(QIODevice::WriteOnly))
            return {};
        // Bytes are written unconverted, so line ends and a byte-order mark reach the reader
        // exactly as given; the file closes when `f` leaves scope, before the reader opens it.
        f.write(bytes);
        return file;
    }

    // Keeps only the text of each statement, so statement lists can be compared with `QCOMPARE`
    // against plain string lists.
    static QStringList texts(const QList<ScriptStatement>& statements)
    {
        QStringList out;
        for (const ScriptStatement& s : statements)
            out << s.text;
        return out;
    }

private slots:
    void split_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("statements");

        // Separator lines may be `go` in any case with blanks around it, or `;;`; blank lines and
        // blanks around statements are dropped.
        QTest::newRow("separators and trimming outside literals")
            << "  select 1 \r\n\r\n\t go \r\n select 2\r\n;;\r\nselect 3  \r\n\r\n"
            << QStringList{"\rselect 1", "\rselect 2", "select 3"};
        // Back-to-back separators keep an empty statement between them, while blank-only input
        // yields no statements at all.
        QTest::newRow("two separators give an empty statement")
            << "a\nGO\nGO\nb" << QStringList{"\ra", "", "b"};
        QTest::newRow("GO and ;; lines inside a value stay in it, verbatim")
            << "insert into t values('x\r\nGO\r\n  drop table s;\r\n;;\r\n\r\nend');\r\nGO\r\nselect 2"
            << QStringList{"\rinsert into t values('x\r\nGO\r\n  drop table s;\r\n;;\r\n\r\nend');", "select 2"};
        QTest::newRow("line ends inside a literal are kept as written")
            << "values('a\rb\nc\r\nd');\nGO" << QStringList{"\rvalues('a\rb\nc\r\nd');"};
        QTest::newRow("trailing blanks before a line end inside a literal stay")
            << "values('a  \r\n  b  ')  \r\nGO" << QStringList{"\rvalues('a  \r\n  b  ')"};
        // A doubled quote is an escaped quote: in `'it''s ... still'')'` both `''` pairs are
        // skipped, and the literal closes only at the quote before `)`.
        QTest::newRow("doubled quotes do not close")
            << "values('it''s\r\nGO\r\nstill'')');\r\nGO" << QStringList{"\rvalues('it''s\r\nGO\r\nstill'')');"};
        QTest::newRow("a literal that closes and one that opens on the same line")
            << "values('a', 'b\r\nGO\r\nc')\r\nGO" << QStringList{"\rvalues('a', 'b\r\nGO\r\nc')"};
        QTest::newRow("double-quoted names are kept whole")
            << "insert into \"x\r\nGO\r\n\"\"y\" (a) values (1)\r\nGO"
            << QStringList{"\rinsert into \"x\r\nGO\r\n\"\"y\" (a) values (1)"};
        // The second statement shows the contrast: in a plain string a backslash escapes nothing,
        // so `'a\'` closes at its last quote.
        QTest::newRow("E-strings take backslash escapes")
            << "select E'it\\'s\r\nGO\r\nfine'\r\nGO\r\nselect 'a\\'\r\nGO"
            << QStringList{"\rselect E'it\\'s\r\nGO\r\nfine'", "\rselect 'a\\'"};
        // The body closes only at a matching `$body$` tag; the quote in `it's` and the `GO` line
        // inside it change nothing.
        QTest::newRow("dollar-quoted bodies are kept whole")
            << "create function f() returns int as $body$\r\nbegin -- it's\r\nGO\r\nend $body$ language sql\r\nGO"
            << QStringList{"\rcreate function f() returns int as $body$\r\nbegin -- it's\r\nGO\r\nend $body$ language sql"};
        QTest::newRow("a dollar inside a name opens nothing")
            << "select a$b$ from t\r\nGO\r\nselect 2" << QStringList{"\rselect a$b$ from t", "select 2"};
        QTest::newRow("quotes inside comments open nothing")
            << "select 1 -- don't\r\n// it's\r\n/* o'clock\r\n it's */ select 2\r\nGO\r\nselect 3"
            << QStringList{"\rselect 1 -- don't\r// it's\r/* o'clock\rit's */ select 2", "select 3"};
        // A block comment still open at a separator line does not swallow the separator.
        QTest::newRow("a comment left open ends at the separator")
            << "select 1 /* open\r\nGO\r\nselect 'x'\r\nGO" << QStringList{"\rselect 1 /* open", "\rselect 'x'"};
        // A separator counts only as a whole line; `'GO'` and `go` within a line stay as text.
        QTest::newRow("a lone separator word inside a line is no separator")
            << "select 'GO' as go\r\nGO" << QStringList{"\rselect 'GO' as go"};
        QTest::newRow("empty and blank input") << " \r\n\t\r\n" << QStringList{};
    }
    // Besides the texts, every row here must come out with no statement flagged unclosed.
    void split()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, statements);
        const QList<ScriptStatement> got = SplitScript(script);
        QCOMPARE(texts(got), statements);
        for (const ScriptStatement& s : got)
            QVERIFY(!s.unclosed);
    }

    void unclosedLiteral_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("statements");
        QTest::addColumn<int>("literalLine");
        QTest::newRow("single quote") << "select 1\r\nGO\r\nselect 2\r\ninsert into t values('never\r\nGO\r\nselect 3\r\n"
                                      << 2 << 4;
        QTest::newRow("double quote") << "select \"a\r\nGO" << 1 << 1;
        // `$y$` does not match the opening `$x$` tag, so the literal stays open through to the end
        // of the input.
        QTest::newRow("dollar quote") << "select $x$ open\r\nGO\r\n$y$" << 1 << 1;
    }
    void unclosedLiteral()
    {
        QFETCH(QString, script);
        QFETCH(int, statements);
        QFETCH(int, literalLine);
        const QList<ScriptStatement> got = SplitScript(script);
        QCOMPARE(got.size(), statements);
        QVERIFY(got.last().unclosed);
        QCOMPARE(got.last().literalLine, literalLine);
        // Only the last statement may be unclosed; the ones before it must all have ended
        // normally.
        for (int i = 0; i + 1 < got.size(); ++i)
            QVERIFY(!got.at(i).unclosed);
    }

    void firstLines()
    {
        const QList<ScriptStatement> got = SplitScript("\r\n  a\r\nb\r\nGO\r\n\r\nc\r\n");
        QCOMPARE(got.size(), 2);
        QCOMPARE(got.at(0).firstLine, 2);
        QCOMPARE(got.at(1).firstLine, 6);
    }

    // Lines and their ends as read from a file, also where a line end or a
    // line is cut by the reader's chunks.
    void lineReader_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("ends");
        // 70000 bytes is longer than one read chunk, so these lines span several chunks.
        const QByteArray big(70000, 'x');
        const QString bigText(70000, u'x');
        // A lone `\r` counts as a line end, and a last line with no end reports an empty end.
        QTest::newRow("mixed ends") << QByteArray("a\r\nb\nc\rd") << QStringList{"a", "b", "c", "d"}
                                    << QStringList{"\r\n", "\n", "\r", ""};
        // `\r\r\n` reads as a `\r` end followed by a `\r\n` end; no extra empty line follows the
        // final end.
        QTest::newRow("empty lines") << QByteArray("\r\n\n\r\r\n") << QStringList{"", "", "", ""}
                                     << QStringList{"\r\n", "\n", "\r", "\r\n"};
        // 65535 bytes of padding put the CR, or the first byte of a UTF-8 character, at a chunk
        // edge, as the row names say.
        QTest::newRow("CR LF cut by a chunk") << QByteArray(65535, 'y') + "\r\nz"
                                              << QStringList{QString(65535, u'y'), "z"}
                                              << QStringList{"\r\n", ""};
        // A CR as the very last byte is still reported as a `\r` end, even though no LF can follow
        // it.
        QTest::newRow("CR at the very end") << QByteArray(65535, 'y') + "\r"
                                            << QStringList{QString(65535, u'y')} << QStringList{"\r"};
        QTest::newRow("long lines over several chunks")
            << big + "\n" + big + big << QStringList{bigText, bigText + bigText} << QStringList{"\n", ""};
        QTest::newRow("UTF-8 character cut by a chunk")
            << QByteArray(65535, 'y') + "\xD0\x96\r\n" << QStringList{QString(65535, u'y') + u'Ж'}
            << QStringList{"\r\n"};
        // The byte-order mark is dropped from the first line's text.
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBFselect 1\r\n")
                                         << QStringList{"select 1"} << QStringList{"\r\n"};
    }
    void lineReader()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, ends);
        TestEnv env;
        LineReader reader;
        QVERIFY(reader.open(writeFile(env, bytes)));
        QStringList gotLines, gotEnds;
        QString line;
        // `next` also returns false on a read error, so `error()` is checked after the loop to
        // tell an error from the end of the file.
        while (reader.next(line)) {
            gotLines << line;
            // `lineEnd()` belongs to the line just returned, so it is read before the next call to
            // `next`.
            gotEnds << reader.lineEnd().toString();
        }
        QCOMPARE(reader.error(), QString());
        QCOMPARE(gotLines, lines);
        QCOMPARE(gotEnds, ends);
    }

    // Windows-1251 text whose bytes happen to be valid UTF-8 ("Рђ" is D0 90,
    // the UTF-8 of "А"): the rule reads it as UTF-8, a forced encoding as
    // written, and a byte-order mark makes UTF-8 certain.
    void encodings_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("encoding");
        QTest::addColumn<QString>("line");
        QTest::newRow("auto takes valid UTF-8") << QByteArray("\xD0\x90") << int(TextEncoding::Auto) << "А";
        QTest::newRow("forced cp1251") << QByteArray("\xD0\x90") << int(TextEncoding::Cp1251) << "Рђ";
        // `C0` can never lead a valid UTF-8 sequence, so Auto falls back to cp1251.
        QTest::newRow("auto takes invalid UTF-8 as cp1251") << QByteArray("\xC0\xE1") << int(TextEncoding::Auto)
                                                            << "Аб";
        QTest::newRow("forced utf8") << QByteArray("\xD0\x96") << int(TextEncoding::Utf8) << "Ж";
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF\x41") << int(TextEncoding::Auto) << "A";
    }
    void encodings()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, encoding);
        QFETCH(QString, line);
        TestEnv env;
        LineReader reader;
        // The encoding is set before `open` so that it applies from the first byte read.
        reader.setEncoding(TextEncoding(encoding));
        QVERIFY(reader.open(writeFile(env, bytes)));
        QString got;
        // Each row holds a single line, so only the first line is read and checked.
        QVERIFY(reader.next(got));
        QCOMPARE(got, line);
    }

    void unreadableFile()
    {
        TestEnv env;
        LineReader reader;
        // The error text names the path that failed.
        QVERIFY(!reader.open(env.root() + "missing.sql"));
        QVERIFY(reader.error().contains("missing.sql"));
        // The same reader is reused after a failed open; a folder must fail too and set a
        // non-empty error.
        QVERIFY(!reader.open(env.root())); // a folder
        QVERIFY(!reader.error().isEmpty());
    }
};

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestScriptSplitter)
#include "tst_scriptsplitter.moc"
