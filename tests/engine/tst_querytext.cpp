// The query window's text rules: the clean-up before a run, which texts
// open a result set, and the shared query history with its walk.
#include "query/QueryHistory.h"
#include "query/QueryText.h"
#include "session/SessionState.h"

#include <QtTest>

class TestQueryText : public QObject {
    Q_OBJECT
private slots:
    // Clears the session state before every test, so each history test starts from an empty
    // history and the index counts in historyWalk (1, then 0) hold.
    void init() { ResetState(); }

    // Each row pairs a raw text with what CleanUpQueryText must return: only blank characters and
    // whole blank lines before the first non-blank character go, whatever the line ends.
    void cleanUp_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("cleaned");
        QTest::newRow("three blank lines, two blanks")
            << "\r\n\r\n\r\n  select * from t" << "select * from t";
        QTest::newRow("blank lines holding blanks and tabs")
            << " \t\r\n\t\r\n   \r\nselect 1\r\n  from t" << "select 1\r\n  from t";
        QTest::newRow("tab and form feed before the first word") << "\t\f x" << "x";
        QTest::newRow("LF line ends") << "\n\n  update t set x = 1\n" << "update t set x = 1\n";
        QTest::newRow("nothing to clean") << "select 1" << "select 1";
        // Once the first word is reached nothing changes, so inner blank lines and trailing blanks
        // survive.
        QTest::newRow("inner and trailing blanks stay") << "a  \r\n\r\n  b  " << "a  \r\n\r\n  b  ";
        QTest::newRow("blank lines only") << "  \r\n\t\r\n   " << "";
        QTest::newRow("empty") << "" << "";
        // U+00A0 is not treated as a blank, so the text comes back unchanged.
        QTest::newRow("non-breaking space is text") << QStringLiteral(u"\u00a0x") << QStringLiteral(u"\u00a0x");
    }
    void cleanUp()
    {
        QFETCH(QString, text);
        QFETCH(QString, cleaned);
        QCOMPARE(CleanUpQueryText(text), cleaned);
        // Because only a leading part is removed, LeadingBlankLength must equal the number of
        // characters dropped; for "\t\f x" that is 4 - 1 = 3.
        QCOMPARE(LeadingBlankLength(text), int(text.size() - cleaned.size()));
    }

    // IsSelectStatement matches only the word select, in any case, at the very start; nothing need
    // follow it, and a parenthesis, a comment or WITH before it makes the answer false.
    void selectStatement_data()
    {
        QTest::addColumn<QString>("firstLine");
        QTest::addColumn<bool>("select");
        QTest::newRow("upper") << "SELECT * FROM t" << true;
        QTest::newRow("lower") << "select * from t" << true;
        QTest::newRow("mixed") << "SeLeCt 1" << true;
        QTest::newRow("no blank after the word") << "select*from t" << true;
        QTest::newRow("word alone") << "select" << true;
        QTest::newRow("parenthesis first") << "(select 1)" << false;
        QTest::newRow("line comment first") << "-- rows\r\nselect 1" << false;
        QTest::newRow("block comment first") << "/* rows */ select 1" << false;
        QTest::newRow("too short") << "selec" << false;
        QTest::newRow("other statement") << "update t set x = 1" << false;
        QTest::newRow("with") << "with a as (select 1) select * from a" << false;
    }
    void selectStatement()
    {
        QFETCH(QString, firstLine);
        QFETCH(bool, select);
        QCOMPARE(IsSelectStatement(firstLine), select);
    }

    void historyTextAndCaption()
    {
        // Lone LF and lone CR each become CRLF while an existing CRLF stays, so "\r\r" turns into
        // two CRLFs.
        QCOMPARE(HistoryText("select 1\nfrom t\r\rwhere x\r\n"),
                 QStringLiteral("select 1\r\nfrom t\r\n\r\nwhere x\r\n"));
        QCOMPARE(HistoryText("a\r\nb"), QStringLiteral("a\r\nb"));
        // The caption is the first argument, then "Query:", two blanks and the text.
        QCOMPARE(QueryCaption("DEMO", "select * from t"), QStringLiteral("DEMO Query:  select * from t"));
    }

    // The newest entry goes first and an earlier equal entry is removed, so adding "select 1"
    // again leaves two entries and sets the index to 0.
    void historyKeepsOneEntryPerText()
    {
        AddToQueryHistory("select 1");
        AddToQueryHistory("select 2");
        AddToQueryHistory("select 1");
        QCOMPARE(State().QueryHistory, QStringList({"select 1", "select 2"}));
        QCOMPARE(State().QueryHistoryIndex, 0);
        // Equal without regard to case: the new spelling replaces the old.
        AddToQueryHistory("SELECT 2");
        QCOMPARE(State().QueryHistory, QStringList({"SELECT 2", "select 1"}));
        AddToQueryHistory("select 3");
        QCOMPARE(State().QueryHistory, QStringList({"select 3", "SELECT 2", "select 1"}));
    }

    // A newest, B older; the walk stops at both ends and keeps its entry.
    void historyWalk()
    {
        AddToQueryHistory("B");
        AddToQueryHistory("A");
        // Resetting puts the index before the newest entry, so Next has nowhere to go and leaves
        // the text, while Previous lands on index 0.
        ResetQueryHistoryIndex();
        QString text = "untouched";
        QVERIFY(!NextQuery(text));
        QCOMPARE(text, QStringLiteral("untouched"));
        QVERIFY(PreviousQuery(text));
        QCOMPARE(text, QStringLiteral("A"));
        QVERIFY(PreviousQuery(text));
        QCOMPARE(text, QStringLiteral("B"));
        text = "kept";
        QVERIFY(!PreviousQuery(text));
        QCOMPARE(text, QStringLiteral("kept"));
        // At the oldest entry a failed Previous leaves the index at 1 rather than moving past the
        // end.
        QCOMPARE(State().QueryHistoryIndex, 1);
        QVERIFY(NextQuery(text));
        QCOMPARE(text, QStringLiteral("A"));
        QVERIFY(!NextQuery(text));
        // Next from the newest entry fails and the index stays 0; it does not go back to the reset
        // position.
        QCOMPARE(State().QueryHistoryIndex, 0);
    }

    void historyWalkAfterRun()
    {
        // After a run the index points at the text just run, so one step
        // back shows the one before it.
        AddToQueryHistory("older");
        AddToQueryHistory("just run");
        QString text;
        // Without a reset the index is 0 after the add, so Previous moves to index 1.
        QVERIFY(PreviousQuery(text));
        QCOMPARE(text, QStringLiteral("older"));
    }

    void emptyHistoryWalk()
    {
        ResetQueryHistoryIndex();
        QString text;
        QVERIFY(!PreviousQuery(text));
        QVERIFY(!NextQuery(text));
        QCOMPARE(State().QueryHistoryIndex, -1);
        // An index left pointing past an emptied history is no crash.
        State().QueryHistoryIndex = 3;
        QVERIFY(!NextQuery(text));
        QVERIFY(!PreviousQuery(text));
    }
};

QTEST_GUILESS_MAIN(TestQueryText)
#include "tst_querytext.moc"
