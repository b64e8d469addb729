// The editor's search over plain text and the find step shared by the find
// dialog's OK and Find Again.
#include "FakeSearchTarget.h"
#include "ScriptedPrompter.h"
#include "query/TextSearch.h"
#include "session/SessionState.h"

#include <QtTest>

using FakeEditor = FakeSearchTarget;

class TestTextSearch : public QObject {
    Q_OBJECT
    ScriptedPrompter prompter;

private slots:
    // The prompter is installed once for the whole class; init only empties what it recorded.
    void initTestCase() { InstallPrompter(&prompter); }
    // Search state from an earlier test is reset and recorded boxes are cleared, so checks like
    // boxes.size() start from zero in every test.
    void init()
    {
        ResetState();
        prompter.clear();
    }

    void search_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("options");
        QTest::addColumn<int>("caret");
        QTest::addColumn<int>("start"); // -1: not found
        QTest::addColumn<int>("end");
        const int C = esoFromCaret;
        // Offsets in t: "Name" 7–11, "name_id" 13–20, "names" 26–31, the lower-case "name" 38–42,
        // "NAME" 46–50 with its quotes at 45 and 50; an end is one past the last character.
        const QString t = "select Name, name_id from names where name = 'NAME'";
        QTest::newRow("first, any case") << t << "name" << C << 0 << 7 << 11;
        QTest::newRow("from the caret") << t << "name" << C << 8 << 13 << 17;
        // A hit starting exactly at the caret counts: caret 13 gives 13–17, not the next
        // occurrence.
        QTest::newRow("occurrence at the caret") << t << "name" << C << 13 << 13 << 17;
        QTest::newRow("case sensitive") << t << "NAME" << (C | esoCaseSensitive) << 0 << 46 << 50;
        QTest::newRow("whole words skip name_id and names")
            << t << "name" << (C | esoWholeWords) << 8 << 38 << 42;
        QTest::newRow("whole words, case sensitive")
            << t << "NAME" << (C | esoWholeWords | esoCaseSensitive) << 0 << 46 << 50;
        // Searching forward from the caret does not wrap: "select" at 0 lies before caret 1, so
        // nothing is found.
        QTest::newRow("none after the caret") << t << "select" << C << 1 << -1 << -1;
        // Without esoFromCaret the caret (30 here) is ignored and the search starts at 0.
        QTest::newRow("without the caret bit the whole text") << t << "select" << 0 << 30 << 0 << 6;
        // Backwards, a hit may end at the caret: caret 42 gives 38–42, but with caret 10 "Name"
        // ends at 11, past it, so nothing is found.
        QTest::newRow("backwards ends at the caret") << t << "name" << (C | esoBackwards) << 42 << 38 << 42;
        QTest::newRow("backwards, none ends before") << t << "name" << (C | esoBackwards) << 10 << -1 << -1;
        // With whole words and caret 37, "names" and "name_id" are rejected, leaving "Name" at
        // 7–11.
        QTest::newRow("backwards whole words")
            << t << "name" << (C | esoBackwards | esoWholeWords) << 37 << 7 << 11;
        QTest::newRow("backwards without caret bit from the end")
            << t << "name" << int(esoBackwards) << 0 << 46 << 50;
        QTest::newRow("regular expression, whole match")
            << t << "n[a-z]+_id" << (C | esoRegExp) << 0 << 13 << 20;
        QTest::newRow("regular expression, case")
            << t << "'N[A-Z]+'" << (C | esoRegExp | esoCaseSensitive) << 0 << 45 << 51;
        // \w takes the underscore, so "nam\w*" spans all of "name_id" (13–20), and that span is a
        // whole word.
        QTest::newRow("regular expression, whole words")
            << t << "nam\\w*" << (C | esoRegExp | esoWholeWords) << 8 << 13 << 20;
        // Every "ame" in t follows an n, so none begins at a word boundary.
        QTest::newRow("regular expression whole word needs a boundary")
            << t << "ame" << (C | esoRegExp | esoWholeWords) << 0 << -1 << -1;
        // The latest case-insensitive match ending by caret 37 is "names" at 26–31.
        QTest::newRow("regular expression backwards")
            << t << "n\\w+" << (C | esoRegExp | esoBackwards) << 37 << 26 << 31;
        // ^ matches after each CRLF, so "select" on the second line (3–9) is found and "xselect"
        // is not.
        QTest::newRow("regular expression, line start")
            << "a\r\nselect\r\nxselect" << "^select" << (C | esoRegExp) << 0 << 3 << 9;
        // x* matches empty at 0, 1 and 2; those are skipped, and the first non-empty match, "xx"
        // at 3–5, is returned.
        QTest::newRow("empty matches do not count") << "ab xx" << "x*" << (C | esoRegExp) << 0 << 3 << 5;
        QTest::newRow("empty matches do not count backwards")
            << "xx ab" << "x*" << (C | esoRegExp | esoBackwards) << 5 << 0 << 2;
        // An invalid pattern gives not found rather than an error.
        QTest::newRow("bad regular expression") << t << "([" << (C | esoRegExp) << 0 << -1 << -1;
        QTest::newRow("empty text to find") << t << "" << C << 0 << -1 << -1;
        QTest::newRow("caret past the end") << t << "name" << C << 500 << -1 << -1;
        // Case folding covers Cyrillic: "Име" matches "ИМЕ" at 4–7, while the occurrence at 0
        // starts before caret 1.
        QTest::newRow("Cyrillic without regard to case")
            << QStringLiteral(u"име ИМЕ") << QStringLiteral(u"Име") << (C | esoWholeWords) << 1 << 4 << 7;
    }
    void search()
    {
        QFETCH(QString, text);
        QFETCH(QString, what);
        QFETCH(int, options);
        QFETCH(int, caret);
        QFETCH(int, start);
        QFETCH(int, end);
        // Positions are compared only on a hit, so the -1 values of the miss rows are never
        // checked against the result.
        const SearchHit hit = SearchText(text, what, quint16(options), caret);
        QCOMPARE(hit.found, start >= 0);
        if (hit.found) {
            QCOMPARE(hit.start, start);
            QCOMPARE(hit.end, end);
        }
    }

    // The selection already is the text: the next occurrence is found, and
    // past the last one the text is reported as not found.
    void findStepsOverTheSelection()
    {
        FakeEditor ed;
        ed.body = "abc x ABC y abc";
        ed.select(0, 3);
        // Case-insensitive, the selection "abc" at 0–3 equals the text, so the search steps past
        // it and selects "ABC" at 6.
        QVERIFY(FindInTarget(ed, "abc", esoFromCaret));
        QCOMPARE(ed.selectionStart(), 6);
        QCOMPARE(ed.selectedText(), QStringLiteral("ABC"));
        // Case sensitive: "ABC" selected is not "abc", so no step; the
        // search from the caret (at the selection's end) finds the last one.
        QVERIFY(FindInTarget(ed, "abc", esoFromCaret | esoCaseSensitive));
        QCOMPARE(ed.selectionStart(), 12);
        QVERIFY(prompter.boxes.isEmpty());

        // The selection "abc" at 12 matches and is stepped over; nothing follows it, so false is
        // returned and one box reports the miss.
        QVERIFY(!FindInTarget(ed, "abc", esoFromCaret));
        QCOMPARE(prompter.boxes.size(), 1);
        QCOMPARE(prompter.boxes.first().text, QStringLiteral("\"abc\" not found"));
        QCOMPARE(prompter.boxes.first().caption, QStringLiteral("Quarlo"));
        QCOMPARE(prompter.boxes.first().flags, 0);
        // Caret and selection stay where the step put them.
        QCOMPARE(ed.caret(), 13);
        // The caret at 13 is one past the start of the stepped-over occurrence at 12, and no
        // selection remains.
        QVERIFY(ed.selectedText().isEmpty());
    }

    void findSelectsTheTextLength()
    {
        FakeEditor ed;
        ed.body = "one Two three";
        ed.setCaret(0);
        // Options are 0 here: the match "Two" is selected and the caret ends at its end, 4 + 3 =
        // 7.
        QVERIFY(FindInTarget(ed, "two", 0));
        QCOMPARE(ed.selectedText(), QStringLiteral("Two"));
        QCOMPARE(ed.caret(), 7);
    }

    void findRegExpTakesNoStep()
    {
        FakeEditor ed;
        ed.body = "ab1 ab22 ab333";
        ed.setCaret(0);
        QVERIFY(FindInTarget(ed, "ab\\d+", esoRegExp));
        QCOMPARE(ed.selectedText(), QStringLiteral("ab1"));
        // After the first match the caret sits at its end, so the same call finds "ab22" next.
        QVERIFY(FindInTarget(ed, "ab\\d+", esoRegExp));
        QCOMPARE(ed.selectedText(), QStringLiteral("ab22"));
        // A selection equal to the pattern text is not stepped over.
        ed.body = "a.c a.c";
        ed.select(0, 3);
        ed.setCaret(0);
        QVERIFY(FindInTarget(ed, "a.c", esoRegExp));
        QCOMPARE(ed.selectionStart(), 0);
    }

    void findBackwards()
    {
        FakeEditor ed;
        ed.body = "x;x;x";
        ed.setCaret(5);
        // Backwards, the caret is left at the start of each match (4, then 2, then 0), so each
        // further call finds the occurrence before it.
        QVERIFY(FindInTarget(ed, "x", esoBackwards));
        QCOMPARE(ed.selectionStart(), 4);
        QCOMPARE(ed.caret(), 4);
        QVERIFY(FindInTarget(ed, "x", esoBackwards));
        QCOMPARE(ed.selectionStart(), 2);
        QVERIFY(FindInTarget(ed, "x", esoBackwards));
        QCOMPARE(ed.selectionStart(), 0);
        // Nothing precedes position 0, so the fourth call fails and shows one box.
        QVERIFY(!FindInTarget(ed, "x", esoBackwards));
        QCOMPARE(prompter.boxes.size(), 1);
    }

    void notFoundMessageKeepsPercentSigns()
    {
        // The message is built without format substitution, so "%s" and "%1" reach the text as
        // typed.
        QCOMPARE(NotFoundMessage("100%s %1"), QStringLiteral("\"100%s %1\" not found"));
    }
};

QTEST_GUILESS_MAIN(TestTextSearch)
#include "tst_textsearch.moc"
