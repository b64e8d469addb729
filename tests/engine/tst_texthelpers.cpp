/*
 * Table-driven checks of five text helpers: splitting an alias-qualified table name, cutting the
 * first field off a string in place, picking the list item with the longest case-insensitive
 * common beginning, reading a file's size, and quoting text as an SQL literal. Each _data slot
 * builds named rows that QtTest feeds one at a time to the slot of the same name, which fetches
 * the columns and compares the helper's result with them.
 */
#include "db/DbError.h"
#include "session/ZelUtil.h"

#include <QtTest>

class TestTextHelpers : public QObject {
    Q_OBJECT
private slots:
    // One leading colon is dropped, then the name splits at the first remaining colon into alias
    // and table; with no colon left the alias is empty. The table part keeps at most 255
    // characters.
    void parseBdeTableName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("alias");
        QTest::addColumn<QString>("table");
        QTest::newRow("colon alias colon table") << ":SRC:CUSTOMER" << "SRC" << "CUSTOMER";
        QTest::newRow("alias colon table") << "SRC:CUSTOMER" << "SRC" << "CUSTOMER";
        QTest::newRow("bare table") << "CUSTOMER" << "" << "CUSTOMER";
        QTest::newRow("leading colon, bare table") << ":CUSTOMER" << "" << "CUSTOMER";
        // "::CUSTOMER" loses one colon, leaving ":CUSTOMER", whose first colon gives an empty
        // alias and the table.
        QTest::newRow("only one leading colon goes") << "::CUSTOMER" << "" << "CUSTOMER";
        QTest::newRow("split at the first colon") << ":SRC:A:B" << "SRC" << "A:B";
        QTest::newRow("table with blanks") << ":SRC:Order Lines" << "SRC" << "Order Lines";
        // 300 characters after ":SRC:" come back as the first 255.
        QTest::newRow("long table cut to 255")
            << ":SRC:" + QString(300, u'T') << "SRC" << QString(255, u'T');
        // Exactly 255 characters survive whole; the trailing X shows the last one is not cut.
        QTest::newRow("255 characters kept")
            << ":SRC:" + QString(254, u'T') + "X" << "SRC" << QString(254, u'T') + "X";
    }
    void parseBdeTableName()
    {
        QFETCH(QString, name);
        QFETCH(QString, alias);
        QFETCH(QString, table);
        const BdeTableName parsed = ParseBDETableName(name);
        QCOMPARE(parsed.alias, alias);
        QCOMPARE(parsed.table, table);
    }

    // An empty name is refused with a DbError whose message is compared word for word.
    void parseBdeTableNameEmpty()
    {
        try {
            ParseBDETableName(QString());
            // Reached only when the call returns normally.
            QFAIL("no DbError raised");
        } catch (const DbError& e) {
            QCOMPARE(e.message(), QStringLiteral("Missing table name for \"ParseBDETableName\" function."));
        }
    }

    // SplitFirst returns the trimmed text before the first case-sensitive occurrence of the
    // separator and leaves the trimmed text after it in its first argument; without an occurrence
    // the whole trimmed text is returned and the argument emptied.
    void splitFirst_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("head");
        QTest::addColumn<QString>("rest");
        QTest::newRow("split and trim") << " a ; b ; c " << ";" << "a" << "b ; c";
        QTest::newRow("longer separator") << "x<>y<>z" << "<>" << "x" << "y<>z";
        QTest::newRow("separator first") << ";b" << ";" << "" << "b";
        QTest::newRow("separator last") << "a;" << ";" << "a" << "";
        QTest::newRow("no separator") << "  whole  " << ";" << "whole" << "";
        QTest::newRow("empty text") << "" << ";" << "" << "";
        // An empty separator is handled as absent, so " a;b " comes back whole as "a;b".
        QTest::newRow("empty separator occurs nowhere") << " a;b " << "" << "a;b" << "";
        QTest::newRow("case matters") << "aXb" << "x" << "aXb" << "";
    }
    void splitFirst()
    {
        QFETCH(QString, text);
        QFETCH(QString, separator);
        QFETCH(QString, head);
        QFETCH(QString, rest);
        QCOMPARE(SplitFirst(text, separator), head);
        // text was changed through the reference and must now hold the remainder.
        QCOMPARE(text, rest);
    }

    // Each call shortens text, so the loop ends: "one, two,,three" gives "one", "two" (trimmed),
    // an empty field from the two commas in a row, and "three", after which text is empty.
    void splitFirstWalksAList()
    {
        QString text = "one, two,,three";
        QStringList heads;
        while (!text.isEmpty())
            heads << SplitFirst(text, ",");
        QCOMPARE(heads, QStringList({"one", "two", "", "three"}));
    }

    // BestPrefixMatch returns the index of the item sharing the longest case-insensitive run of
    // leading characters with the key, the first such index on a tie, and 0 when nothing shares
    // even one character or the list is empty.
    void bestPrefixMatch_data()
    {
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("index");
        const QStringList towns{"Sofia", "Plovdiv", "Pleven", "Varna", "Pernik"};
        // "Plev" shares four characters with Pleven but only two with Plovdiv, so index 2.
        QTest::newRow("longest common beginning") << towns << "Plev" << 2;
        QTest::newRow("longest wins over earlier shorter") << towns << "Pern" << 4;
        QTest::newRow("first on a tie") << towns << "P" << 1;
        // "Plx" shares "Pl" with both Plovdiv and Pleven; the earlier one, index 1, wins.
        QTest::newRow("first on a longer tie") << towns << "Plx" << 1;
        QTest::newRow("case-insensitive") << towns << "vARNA" << 3;
        QTest::newRow("Cyrillic case-insensitive")
            << QStringList{"Да", "Не", "Няма"} << "ням" << 2;
        QTest::newRow("key longer than the item") << towns << "Varnaaaa" << 3;
        QTest::newRow("none shares the first character") << towns << "Xyz" << 0;
        QTest::newRow("empty key") << towns << "" << 0;
        QTest::newRow("empty list") << QStringList() << "Sofia" << 0;
        // Empty items share nothing, so "a" at index 2 wins on one character despite the case.
        QTest::newRow("empty items") << QStringList{"", "", "a"} << "A" << 2;
    }
    void bestPrefixMatch()
    {
        QFETCH(QStringList, list);
        QFETCH(QString, key);
        QFETCH(int, index);
        QCOMPARE(BestPrefixMatch(list, key), index);
    }

    // FileSizeOf gives the byte count of a regular file and -1 for a missing path, an empty path
    // or a directory; an empty file gives 0, kept apart from -1.
    void fileSizeOf()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("data.txt");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(1234, 'x'));
        // Closed so the bytes are flushed before the size is read.
        file.close();
        QCOMPARE(FileSizeOf(path), qint64(1234));

        const QString empty = dir.filePath("empty.txt");
        QFile emptyFile(empty);
        QVERIFY(emptyFile.open(QIODevice::WriteOnly));
        emptyFile.close();
        QCOMPARE(FileSizeOf(empty), qint64(0));

        QCOMPARE(FileSizeOf(dir.filePath("missing.txt")), qint64(-1));
        QCOMPARE(FileSizeOf(QString()), qint64(-1));
        QCOMPARE(FileSizeOf(dir.path()), qint64(-1)); // a folder is no file
    }

    // QuotedSql wraps the text in single quotes and doubles each single quote inside; double
    // quotes pass unchanged.
    void quotedSql_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "C:/Quarlo" << "'C:/Quarlo'";
        QTest::newRow("empty") << "" << "''";
        QTest::newRow("inner quote doubled") << "/opt/O'Brien/bin" << "'/opt/O''Brien/bin'";
        // Two quotes become four, plus the two around them: six.
        QTest::newRow("only quotes") << "''" << "''''''";
        QTest::newRow("double quotes untouched") << "a\"b" << "'a\"b'";
    }
    void quotedSql()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(QuotedSql(text), expected);
    }
};

// Runs the slots with a non-GUI application object.
QTEST_GUILESS_MAIN(TestTextHelpers)
#include "tst_texthelpers.moc"
