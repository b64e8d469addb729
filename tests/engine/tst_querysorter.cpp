// The sort list of the table window: whole-entry matching, the field moved
// to the end or the front, and the sequence of title clicks it serves.
#include "table/QuerySorter.h"

#include <QtTest>

class TestQuerySorter : public QObject {
    Q_OBJECT
private slots:
    // Each row builds a sort list from its comma-separated entries and then adds one name. A match
    // is against a whole entry, with letter case counted. An entry carrying a direction replaces
    // its bare entry, but a bare name does not match an entry that has a direction.
    void add_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("inFront");
        QTest::addColumn<QString>("expected");

        QTest::newRow("first entry") << "" << "A" << false << "A";
        QTest::newRow("appended") << "A" << "B" << false << "A,B";
        QTest::newRow("first moves to the end") << "A,B" << "A" << false << "B,A";
        QTest::newRow("middle moves to the end") << "A,B,C" << "B" << false << "A,C,B";
        QTest::newRow("last stays last") << "A,B,C" << "C" << false << "A,B,C";
        QTest::newRow("only entry again") << "A" << "A" << false << "A";
        // "ME" is only part of "NAME", so it is appended rather than treated as present.
        QTest::newRow("part of an entry is no match") << "NAME,ID" << "ME" << false << "NAME,ID,ME";
        QTest::newRow("whole entry after a longer one") << "NAME,ME" << "ME" << false << "NAME,ME";
        QTest::newRow("longer name is no match") << "ME,ID" << "NAME" << false << "ME,ID,NAME";
        // With inFront the name goes first. A name already in the list is moved there, not
        // duplicated.
        QTest::newRow("in front") << "B,A" << "R" << true << "R,B,A";
        QTest::newRow("in front already") << "R,B" << "R" << true << "R,B";
        QTest::newRow("moved to the front") << "B,R,A" << "R" << true << "R,B,A";
        QTest::newRow("in front of an empty list") << "" << "R" << true << "R";
        // An empty name changes nothing, whether or not it goes in front.
        QTest::newRow("empty name") << "A,B" << "" << false << "A,B";
        QTest::newRow("empty name in front") << "A,B" << "" << true << "A,B";
        QTest::newRow("direction replaces the bare entry") << "A,B" << "B DESC" << false << "A,B DESC";
        QTest::newRow("ascending replaces the bare entry") << "B,A" << "B ASC" << false << "A,B ASC";
        QTest::newRow("entry with a direction is no bare match") << "A,B DESC" << "B" << false << "A,B DESC,B";
        QTest::newRow("letter case counts") << "a,B" << "A" << false << "a,B,A";
    }
    void add()
    {
        QFETCH(QString, list);
        QFETCH(QString, name);
        QFETCH(bool, inFront);
        QFETCH(QString, expected);

        TQuerySorter sorter;
        for (const QString& entry : list.split(',', Qt::SkipEmptyParts))
            sorter.Add(entry);
        // Adding each distinct entry in turn must rebuild the input list exactly, which checks the
        // setup before the tested Add.
        QCOMPARE(sorter.List(), list);
        // Add returns the new list, and it must equal what List() reports afterwards.
        QCOMPARE(sorter.Add(name, inFront), expected);
        QCOMPARE(sorter.List(), expected);
    }

    void removeTakesTheRightSeparator_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        // Whether the entry is first, middle or last, exactly one comma goes with it, so no
        // leading, doubled or trailing separator remains.
        QTest::newRow("first") << "A,B,C" << "A" << "B,C";
        QTest::newRow("middle") << "A,B,C" << "B" << "A,C";
        QTest::newRow("last") << "A,B,C" << "C" << "A,B";
        QTest::newRow("only") << "A" << "A" << "";
        QTest::newRow("missing") << "A,B" << "C" << "A,B";
        // Remove matches the bare name, so "B DESC" takes out the entry "B".
        QTest::newRow("by bare name") << "A,B,C" << "B DESC" << "A,C";
    }
    void removeTakesTheRightSeparator()
    {
        QFETCH(QString, list);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        TQuerySorter sorter;
        for (const QString& entry : list.split(',', Qt::SkipEmptyParts))
            sorter.Add(entry);
        sorter.Remove(name);
        QCOMPARE(sorter.List(), expected);
    }

    // The table window's use: Ctrl+click clears first, Ctrl+Alt+click
    // keeps the fields; the relation field always goes in front; the
    // index field names use ";".
    void titleClickSequence_data()
    {
        QTest::addColumn<QString>("relationField");
        QTest::addColumn<QStringList>("clicks"); // "+F": with Alt
        QTest::addColumn<QString>("indexFields");
        QTest::newRow("Ctrl+Alt B then C") << "" << QStringList{"+B", "+C"} << "B;C";
        QTest::newRow("Ctrl+Alt B again") << "" << QStringList{"+B", "+C", "+B"} << "C;B";
        QTest::newRow("plain Ctrl starts over") << "" << QStringList{"+B", "+C", "D"} << "D";
        QTest::newRow("relation in front") << "R" << QStringList{"D"} << "R;D";
        QTest::newRow("relation clicked") << "R" << QStringList{"R"} << "R";
        QTest::newRow("relation stays in front of more keys") << "R" << QStringList{"D", "+E"} << "R;D;E";
    }
    void titleClickSequence()
    {
        QFETCH(QString, relationField);
        QFETCH(QStringList, clicks);
        QFETCH(QString, indexFields);
        TQuerySorter sorter;
        // The click is taken by value so that its Alt marker can be stripped from the copy.
        for (QString click : clicks) {
            const bool alt = click.startsWith('+');
            if (alt)
                click.remove(0, 1);
            else
                sorter.Clear();
            sorter.Add(click);
            // The relation field is added in front after every click. This keeps it first even
            // when a click moves another field, and an empty relation adds nothing.
            sorter.Add(relationField, true);
        }
        // IndexFieldNames joins the entries with ";". For example, "+B","+C","+B" gives B,C and
        // then moves B to the end, so the result is "C;B".
        QCOMPARE(sorter.IndexFieldNames(), indexFields);
    }
};

QTEST_GUILESS_MAIN(TestQuerySorter)
#include "tst_querysorter.moc"
