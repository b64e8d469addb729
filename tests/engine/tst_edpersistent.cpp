// "EdData.dat": the find history file with its section rules.
#include "TestEnv.h"
#include "query/EdConsts.h"
#include "query/EdPersistent.h"

#include <QFile>
#include <QtTest>
#include <unistd.h>

class TestEdPersistent : public QObject {
    Q_OBJECT
    std::unique_ptr<TestEnv> env;

    // TEdPersistent must use this same path, as missingFileIsCreatedEmpty checks.
    QString dataFile() const { return env->home() + "EdData.dat"; }
    void writeFile(const QByteArray& bytes)
    {
        QFile f(dataFile());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QByteArray readFile()
    {
        QFile f(dataFile());
        // The "<missing>" marker tells an absent file apart from an empty one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

private slots:
    void init() { env = std::make_unique<TestEnv>(); }
    void cleanup() { env.reset(); }

    void missingFileIsCreatedEmpty()
    {
        // Constructing TEdPersistent with no file creates it empty; the history reads back empty
        // and the search options read back as 0.
        QVERIFY(!QFile::exists(dataFile()));
        TEdPersistent p;
        QCOMPARE(p.FileName(), dataFile());
        QCOMPARE(readFile(), QByteArray());
        QVERIFY(p.ReadSection(FindHistorySection).isEmpty());
        QVERIFY(p.SearchText().isEmpty());
        QCOMPARE(p.SearchOptions(), quint16(0));
    }

    void readSection_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("the example file")
            << QByteArray("[FindHistory]\r\nCUSTOMER\r\nORDER BY\r\n\r\n") << QStringList{"CUSTOMER", "ORDER BY"};
        // The header matches in any letter case, LF line ends are accepted, and a last line
        // without a line end is still read.
        QTest::newRow("header in any case, LF line ends")
            << QByteArray("[findhistory]\nA\nB") << QStringList{"A", "B"};
        QTest::newRow("after another section")
            << QByteArray("[Other]\r\nx\r\n\r\n[FindHistory]\r\nA\r\n") << QStringList{"A"};
        // The section ends at its first empty line, so "B" after it is not part of the history.
        QTest::newRow("ends at the empty line")
            << QByteArray("[FindHistory]\r\nA\r\n\r\nB\r\n") << QStringList{"A"};
        QTest::newRow("no section") << QByteArray("[Other]\r\nx\r\n") << QStringList{};
        // A blank in front of the bracket makes the line plain text instead of a header.
        QTest::newRow("header must be the whole line")
            << QByteArray(" [FindHistory]\r\nA\r\n") << QStringList{};
        // File bytes are decoded as Windows-1251.
        QTest::newRow("Windows-1251 text") << QByteArray("[FindHistory]\r\n\xcf\xee\xf0\xfa\xf7\xea\xe0\r\n")
                                           << QStringList{QStringLiteral(u"Поръчка")};
        QStringList many;
        QByteArray manyFile = "[FindHistory]\r\n";
        // T1 to T25 are written to the file, but only T1 to T20 are expected back.
        for (int i = 1; i <= 25; ++i) {
            manyFile += "T" + QByteArray::number(i) + "\r\n";
            if (i <= 20)
                many << "T" + QString::number(i);
        }
        QTest::newRow("at most 20 entries") << manyFile << many;
    }
    void readSection()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, entries);
        writeFile(file);
        TEdPersistent p;
        QCOMPARE(p.ReadSection(FindHistorySection), entries);
        // Section() returns what the last ReadSection read.
        QCOMPARE(p.Section(), entries);
        // Reading changes nothing in the file.
        QCOMPARE(readFile(), file);
    }

    void twentyFiveTextsWrittenBackAsTwenty()
    {
        TEdPersistent p;
        QStringList texts;
        // The third text is empty. Only the first 20 texts are written and the empty one is
        // dropped from them, so the file holds 19 entries, T1 to T20 without T3, and a closing
        // empty line.
        for (int i = 1; i <= 25; ++i)
            texts << (i == 3 ? QString() : "T" + QString::number(i));
        p.WriteSection(FindHistorySection, texts);
        QByteArray expected = "[FindHistory]\r\n";
        for (int i = 1; i <= 20; ++i)
            if (i != 3)
                expected += "T" + QByteArray::number(i) + "\r\n";
        expected += "\r\n";
        QCOMPARE(readFile(), expected);
        TEdPersistent again;
        QCOMPARE(again.ReadSection(FindHistorySection).size(), 19);
    }

    void otherSectionsKeptHistoryMovesToTheEnd_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("written");
        // Extra empty lines after the old history go with it. Each kept section ends with one
        // empty line.
        QTest::newRow("history first")
            << QByteArray("[FindHistory]\r\nold\r\n\r\n\r\n[Other]\r\nx=1\r\n")
            << QByteArray("[Other]\r\nx=1\r\n\r\n[FindHistory]\r\nnew\r\nold\r\n\r\n");
        QTest::newRow("history between two sections")
            << QByteArray("[A]\r\na\r\n\r\n[FindHistory]\r\nold\r\n\r\n[B]\r\nb\r\n\r\n")
            << QByteArray("[A]\r\na\r\n\r\n[B]\r\nb\r\n\r\n[FindHistory]\r\nnew\r\nold\r\n\r\n");
        QTest::newRow("history last, no final empty line")
            << QByteArray("[A]\r\na\r\n\r\n[FindHistory]\r\nold")
            << QByteArray("[A]\r\na\r\n\r\n[FindHistory]\r\nnew\r\nold\r\n\r\n");
        // The section before must not run on into the new header.
        QTest::newRow("no history yet, other section without empty line")
            << QByteArray("[A]\r\na")
            << QByteArray("[A]\r\na\r\n\r\n[FindHistory]\r\nnew\r\nold\r\n\r\n");
        // A file with the section twice (edited by hand, or written by an
        // older version): the new history replaces both, or the stale one
        // left in front would be what the next window reads.
        QTest::newRow("history twice, letter case apart")
            << QByteArray("[FindHistory]\r\nold1\r\n\r\n[A]\r\na\r\n\r\n[findhistory]\r\nold2\r\n")
            << QByteArray("[A]\r\na\r\n\r\n[FindHistory]\r\nnew\r\nold\r\n\r\n");
        // Empty lines before the first section are dropped.
        QTest::newRow("empty lines at the start go")
            << QByteArray("\r\n\r\n[A]\r\na\r\n")
            << QByteArray("[A]\r\na\r\n\r\n[FindHistory]\r\nnew\r\nold\r\n\r\n");
    }
    void otherSectionsKeptHistoryMovesToTheEnd()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, written);
        writeFile(file);
        TEdPersistent p;
        p.WriteSection(FindHistorySection, {"new", "old"});
        QCOMPARE(readFile(), written);
        TEdPersistent again;
        // Section "A" reads back with its one entry wherever the file had one.
        QCOMPARE(again.ReadSection("A").size(), file.contains("[A]") ? 1 : 0);
        QCOMPARE(again.ReadSection(FindHistorySection), QStringList({"new", "old"}));
    }

    void entriesThatAreNotOneLineAreLeftOut()
    {
        TEdPersistent p;
        // Any entry holding a line break is left out whole, so only "c" is written.
        p.WriteSection(FindHistorySection, {"a\r\n\r\nb", "c", "d\ne"});
        QCOMPARE(readFile(), QByteArray("[FindHistory]\r\nc\r\n\r\n"));
    }

    void eachCopyIsWrittenWhole()
    {
        // Both objects are created before either writes, so "two" is written without the "one"
        // saved by the first.
        TEdPersistent first;
        TEdPersistent second;
        first.WriteSection(FindHistorySection, {"one"});
        second.WriteSection(FindHistorySection, {"two"});
        // The copy saved last is the file: a window keeps the file as it was
        // at its creation plus its own searches.
        TEdPersistent third;
        QCOMPARE(third.ReadSection(FindHistorySection), QStringList{"two"});
    }

    void unreadableFileIsNotOverwritten()
    {
        // Root ignores the permission bits, so the unreadable case cannot be set up.
        if (geteuid() == 0)
            QSKIP("root reads every file");
        writeFile("[Other]\r\nkeep\r\n");
        // Write-only, so the read fails while a write would still succeed.
        QFile::setPermissions(dataFile(), QFileDevice::WriteOwner);
        {
            TEdPersistent p;
            QVERIFY(p.ReadSection(FindHistorySection).isEmpty());
            p.WriteSection(FindHistorySection, {"x"});
        }
        QFile::setPermissions(dataFile(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // The earlier write must have left the file's bytes as they were.
        QCOMPARE(readFile(), QByteArray("[Other]\r\nkeep\r\n"));
    }
};

QTEST_GUILESS_MAIN(TestEdPersistent)
#include "tst_edpersistent.moc"
