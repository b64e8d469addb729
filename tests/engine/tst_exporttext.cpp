/*
 * Tests ExportText, the text export, over SQLite data. The same calls also run against PostgreSQL
 * and a Table. Each test sets the shared State().ExportTxtOpts, builds an ExportSource from a
 * query or table (optionally narrowed to a grid column list), and calls ExportText with notes, a
 * message out-parameter, a target file and a title. It then checks four things: the returned
 * ExportSummary, the message, the boxes and file dialogs recorded by the scripted prompter, and
 * the bytes on disk. Answers for dialogs and boxes are queued on the prompter beforehand and
 * handed out in order.
 */
#include "ExportTestData.h"
#include "ScriptedPrompter.h"
#include "TestEnv.h"
#include "db/Query.h"
#include "db/Table.h"
#include "export/ExportFile.h"
#include "export/TextExport.h"
#include "session/SessionState.h"

#include <QtTest>

using namespace ExportTestData;

// The text export on real SQLite data, compared byte for byte with files
// written by hand in tests/fixtures/export.
class TestExportText : public QObject, protected ExportFixture {
    Q_OBJECT
private slots:
    // QtTest calls init before, and cleanup after, every test function and every data row, so each
    // row runs on a fixture of its own.
    void init() { startExportFixture(); }
    void cleanup() { stopExportFixture(); }

    // Each row is one option set plus the fixture file its output must equal. The sql, grid and
    // title columns feed the export, and the option columns are copied field by field into
    // TExportTxtOpts in layouts().
    void layouts_data()
    {
        QTest::addColumn<QString>("sql");
        // In the grid string, the row names call a column written with a leading "-" hidden. In a
        // NAME:width:letter entry, the row names take the letter as the alignment for fixed width.
        QTest::addColumn<QString>("grid"); // empty: the plain dataset
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<bool>("header");
        QTest::addColumn<bool>("names");
        QTest::addColumn<bool>("fixed");
        // An int here, cast to quint8 for cyrillicSet; the rows use 0, 1 and 2, which their names
        // tie to Windows, ДОС (БГ) and Руска.
        QTest::addColumn<int>("cyrillic");
        QTest::addColumn<QString>("quote");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("notes");
        QTest::addColumn<QString>("fixture");

        // Ordered by ID so the row order in the file, and so the byte comparison, does not depend
        // on SQLite's scan order.
        const QString people = "SELECT * FROM People ORDER BY ID";
        QTest::newRow("hidden middle column, notes under the title")
            << people << "ID,-NAME,CITY" << "\t" << true << true << false << 0 << "" << "People"
            << QStringList{"SELECT * FROM People", "ID > 0"} << "hidden_middle.txt";
        QTest::newRow("hidden last column keeps the delimiter before it")
            << people << "ID,CITY,-NOTE" << "\t" << false << true << false << 0 << "" << "People"
            << QStringList() << "hidden_last.txt";
        QTest::newRow("<None> delimiter, names without header")
            << "SELECT ID, NAME FROM People ORDER BY ID" << "" << "" << false << true << false << 0 << ""
            << "People" << QStringList() << "no_delimiter.txt";
        // Notes are given but the row name says they are not written, because the bracketed title
        // drops the whole title block.
        QTest::newRow("title in square brackets skips the title block")
            << "SELECT ID, CITY FROM People ORDER BY ID" << "" << "\t" << true << true << false << 0 << ""
            << "[People list]" << QStringList{"not written"} << "bracket_title.txt";
        QTest::newRow("tab, CR LF and backslash escaped")
            << "SELECT ID, NOTE FROM People ORDER BY ID" << "" << "\t" << false << false << false << 0 << ""
            << "People" << QStringList() << "escapes.txt";
        QTest::newRow("five columns: rules of 50")
            << "SELECT 1 AS A, 2 AS B, 3 AS C, 4 AS D, 5 AS E" << "" << "\t" << true << true << false << 0
            << "" << "Five" << QStringList() << "rule50.txt";
        QStringList twelve;
        // The padded arg gives two-digit names, so i = 3 gives "3 AS C03" and i = 12 gives "12 AS
        // C12".
        for (int i = 1; i <= 12; ++i)
            twelve << QString("%1 AS C%2").arg(i).arg(i, 2, 10, QChar('0'));
        QTest::newRow("twelve columns: rules of 80")
            << "SELECT " + twelve.join(", ") << "" << "\t" << true << true << false << 0 << "" << "Twelve"
            << QStringList() << "rule80.txt";
        // Expects the same rule50.txt as the row with names on, so with header on, switching
        // columnNames off must not change a byte.
        QTest::newRow("column names off: the names still go between the rules")
            << "SELECT 1 AS A, 2 AS B, 3 AS C, 4 AS D, 5 AS E" << "" << "\t" << true << false << false << 0
            << "" << "Five" << QStringList() << "rule50.txt";
        QTest::newRow("fixed width: right, centred, left and cut")
            << "SELECT ID, NAME, CITY FROM People ORDER BY ID" << "ID:4:R,NAME:7:C,CITY:3:L" << "|" << true
            << true << true << 0 << "" << "Fixed" << QStringList() << "fixed_width.txt";
        QTest::newRow("value quote around values and names")
            << "SELECT ID, CITY FROM People ORDER BY ID" << "" << ";" << false << true << false << 0 << "'"
            << "People" << QStringList() << "value_quote.txt";
        // The title mixes letters from А to я with Ё and ё, which lie outside that Unicode range,
        // so the three cyrillic rows also show what happens to letters beyond it.
        const QString cyrTitle = QString::fromUtf8("Хора Ёё");
        const QString cyrSql = "SELECT NAME FROM People WHERE ID = 2";
        QTest::newRow("Windows leaves Cyrillic alone")
            << cyrSql << "" << "\t" << true << true << false << 0 << "" << cyrTitle << QStringList()
            << "cyr_windows.txt";
        QTest::newRow("ДОС (БГ) moves А-я down by 64")
            << cyrSql << "" << "\t" << true << true << false << 1 << "" << cyrTitle << QStringList()
            << "cyr_dosbg.txt";
        QTest::newRow("Руска gives code page 866")
            << cyrSql << "" << "\t" << true << true << false << 2 << "" << cyrTitle << QStringList()
            << "cyr_russian.txt";
    }
    void layouts()
    {
        QFETCH(QString, sql);
        QFETCH(QString, grid);
        QFETCH(QString, delimiter);
        QFETCH(bool, header);
        QFETCH(bool, names);
        QFETCH(bool, fixed);
        QFETCH(int, cyrillic);
        QFETCH(QString, quote);
        QFETCH(QString, title);
        QFETCH(QStringList, notes);
        QFETCH(QString, fixture);

        // A reference, so these assignments change the session options ExportText reads. Fields
        // not set here keep whatever the fixture left.
        TExportTxtOpts& o = State().ExportTxtOpts;
        o.delimiter = delimiter;
        o.headerAndFooter = header;
        o.columnNames = names;
        o.fixedWidth = fixed;
        o.cyrillicSet = quint8(cyrillic);
        o.valueQuote = quote;

        auto q = query(sql);
        // An empty grid exports the dataset's own columns; otherwise gridColumns builds the shown
        // or hidden column list from the grid string.
        const ExportSource source = grid.isEmpty() ? ExportSource(*q) : ExportSource(*q, gridColumns(*q, grid));
        const QString file = outDir() + fixture;
        QString message;
        const ExportSummary s = ExportText(source, notes, message, file, title);

        // An empty message is how a successful export reports itself.
        QCOMPARE(message, QString());
        QVERIFY(prompter.boxes.isEmpty());
        QVERIFY(prompter.fileRequests.isEmpty()); // a given name asks nothing
        QCOMPARE(s.fileName, file);
        QCOMPARE(readBytes(file), ExportTestData::fixture(fixture));
        // Only the fixture file may be in the output folder afterwards; any extra or leftover file
        // fails the row.
        QCOMPARE(filesIn(outDir()), QStringList{fixture});
    }

    // Without defaultTarget, spaces, punctuation and underscores all go while letters (Cyrillic
    // too) and digits stay. With it, only spaces change, to underscores: "/tmp/my out.file"
    // becomes "/tmp/my_out.file".
    void cleanProposedName_data()
    {
        QTest::addColumn<QString>("proposal");
        QTest::addColumn<bool>("defaultTarget");
        QTest::addColumn<QString>("expected");
        QTest::newRow("window caption") << "EXP Table: People" << false << "EXPTablePeople";
        QTest::newRow("punctuation and underscore go") << "a.b-c_d(e)" << false << "abcde";
        QTest::newRow("Cyrillic stays") << QString::fromUtf8("Хора 2024!") << false << QString::fromUtf8("Хора2024");
        QTest::newRow("default target keeps punctuation") << "/tmp/my out.file" << true << "/tmp/my_out.file";
    }
    void cleanProposedName()
    {
        QFETCH(QString, proposal);
        QFETCH(bool, defaultTarget);
        QFETCH(QString, expected);
        QCOMPARE(CleanProposedName(proposal, defaultTarget), expected);
    }

    // No at the overwrite question shows the dialog again in the same
    // folder; a name without extension gets ".txt".
    void fileChoiceAsksAgainAfterNo()
    {
        const QString existing = outDir() + "existing.txt";
        {
            QFile f(existing);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("old");
        }
        State().LastFolder = env->home();
        FileDialogResult first{true, {existing}, 1};
        FileDialogResult second{true, {outDir() + "fresh"}, 1};
        // One result per dialog, taken in order: the first picks the existing file, the second
        // gives "fresh" after the No.
        prompter.fileAnswers << first << second;
        prompter.answers << Mb::IdNo;

        auto q = query("SELECT ID FROM People ORDER BY ID");
        QString message;
        // An empty file name makes ExportText ask for one. The title "EXP Table: People" is
        // proposed as "EXPTablePeople", as in cleanProposedName.
        const ExportSummary s = ExportText(ExportSource(*q), {}, message, QString(), "EXP Table: People");

        QCOMPARE(message, QString());
        QCOMPARE(prompter.fileRequests.size(), 2);
        const FileDialogRequest& r1 = prompter.fileRequests.at(0);
        QCOMPARE(r1.title, Msg(12));
        // The filter is written as description|pattern pairs.
        QCOMPARE(r1.filter, QString("Text files (*.txt)|*.txt|All files|*.*"));
        QCOMPARE(r1.fileName, QString("EXPTablePeople"));
        QCOMPARE(r1.initialDir, env->home());
        QVERIFY(r1.save);
        // The second dialog opens in the folder of the rejected file, without a trailing
        // separator, hence chopped(1) on outDir().
        QCOMPARE(prompter.fileRequests.at(1).initialDir, outDir().chopped(1));
        QCOMPARE(prompter.boxes.size(), 1);
        // The question quotes the full path before Msg(13).
        QCOMPARE(prompter.boxes.first().text, "\"" + existing + "\" " + Msg(13));
        QCOMPARE(prompter.boxes.first().flags, 308);
        // "fresh" had no extension, so ".txt" is appended.
        QCOMPARE(s.fileName, outDir() + "fresh.txt");
        QCOMPARE(readBytes(existing), QByteArray("old"));
        QVERIFY(readBytes(outDir() + "fresh.txt").startsWith("EXP Table: People\r\n"));
        QCOMPARE(State().LastFolder, outDir().chopped(1));
    }

    void fileChoiceOverwriteYesAndCancel()
    {
        const QString existing = outDir() + "existing.txt";
        {
            QFile f(existing);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("old");
        }
        // With a defaultTarget, the proposal comes from it and keeps its shape apart from the
        // space, which becomes an underscore.
        State().ExportTxtOpts.defaultTarget = "people list";
        // With header and names off, the file holds only values, each row ended by CR LF, as the
        // expected "1\r\n2\r\n3\r\n" shows.
        State().ExportTxtOpts.headerAndFooter = false;
        State().ExportTxtOpts.columnNames = false;
        prompter.fileAnswers << FileDialogResult{true, {existing}, 1};
        prompter.answers << Mb::IdYes;
        auto q = query("SELECT ID FROM People ORDER BY ID");
        QString message;
        ExportText(ExportSource(*q), {}, message, QString(), "People");
        QCOMPARE(message, QString());
        QCOMPARE(prompter.fileRequests.first().fileName, QString("people_list"));
        QCOMPARE(readBytes(existing), QByteArray("1\r\n2\r\n3\r\n"));

        // Cancelling the dialog writes nothing and keeps message 11.
        prompter.clear();
        const ExportSummary s = ExportText(ExportSource(*q), {}, message, QString(), "People");
        QCOMPARE(message, Msg(11));
        QVERIFY(s.fileName.isEmpty());
        QVERIFY(prompter.boxes.isEmpty());
        QCOMPARE(filesIn(outDir()), QStringList{"existing.txt"});
    }

    void fileThatCannotBeCreated()
    {
        const QString file = outDir() + "no/such/folder/x.txt";
        auto q = query("SELECT ID FROM People");
        QString message;
        const ExportSummary s = ExportText(ExportSource(*q), {}, message, file, "People");
        QVERIFY(s.fileName.isEmpty());
        // The reason inside the brackets comes from the system, so only its frame is fixed:
        // Msg(14), the quoted file, ".\r", Msg(15), "(", at least one character, then ")".
        const QString start = Msg(14) + " \"" + file + "\".\r" + Msg(15) + "(";
        QVERIFY2(message.startsWith(start) && message.endsWith(")") && message.size() > start.size() + 1,
                 qPrintable(message));
        QCOMPARE(prompter.boxes.size(), 1);
        // The same text is both shown in the box and returned in message.
        QCOMPARE(prompter.boxes.first().text, message);
        QCOMPARE(prompter.boxes.first().flags, 16);
        QVERIFY(!QFileInfo::exists(outDir() + "no"));
    }

    // A write that fails half way (here: a file size limit, as a full disk
    // would) leaves no partial file, and an older file keeps its content.
    void writeFailureLeavesNoFile()
    {
        // Each row is written as the ID, a delimiter, 60 zero-padded digits and CR LF, about 67
        // bytes. For example, i = 7 gives 59 zeros followed by 7.
        db->execute("CREATE TABLE Big (ID INTEGER, TXT VARCHAR(80))");
        // 20000 rows of about 67 bytes make roughly 1.34 MB, far over the 307200-byte limit below,
        // so the write fails part way, around row 4600.
        db->execute("INSERT INTO Big WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
                    "SELECT i, printf('%060d', i) FROM n");
        // Commits the inserted rows before the export's query reads the table.
        db->execute("COMMIT WORK");
        const QString file = outDir() + "big.txt";
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("old");
        }
        auto q = query("SELECT * FROM Big");
        QString message;
        ExportSummary s;
        {
            // The braces end the limit's life right after the export, so the reads below are not
            // under it.
            FileSizeLimit limit(300 * 1024);
            s = ExportText(ExportSource(*q), {}, message, file, "Big");
        }
        QVERIFY(s.fileName.isEmpty());
        // The message puts the write error after Msg(11) and CR LF; "File too large" is the
        // system's wording for the exceeded limit.
        QCOMPARE(message, Msg(11) + "\r\n(Cannot write file \"" + file + "\". File too large)");
        QCOMPARE(prompter.boxes.size(), 1);
        QCOMPARE(prompter.boxes.first().caption, QString("Export Error"));
        QCOMPARE(prompter.boxes.first().flags, 16);
        QCOMPARE(prompter.boxes.first().text, message);
        // Only big.txt may remain, still holding "old": the failed export neither replaces it nor
        // leaves another file.
        QCOMPARE(filesIn(outDir()), QStringList{"big.txt"});
        QCOMPARE(readBytes(file), QByteArray("old"));
    }

    // Characters Windows-1251 lacks become "?", one per character, and the
    // end of the export says how many there were.
    void unrepresentableCharactersAreCounted()
    {
        db->execute("CREATE TABLE U (NAME VARCHAR(20))");
        // Two Chinese characters, a space, then Ж and я, which Windows-1251 encodes as 0xC6 and
        // 0xFF.
        db->execute(QString::fromUtf8("INSERT INTO U VALUES ('中文 Жя')"));
        // The emoji is two UTF-16 units but one character, so it becomes a single "?". Together
        // with the two Chinese characters, that gives replacedChars 3.
        db->execute(QString::fromUtf8("INSERT INTO U VALUES ('😀x')"));
        db->execute("COMMIT WORK");
        State().ExportTxtOpts.headerAndFooter = false;
        State().ExportTxtOpts.columnNames = false;
        auto q = query("SELECT NAME FROM U");
        const QString file = outDir() + "u.txt";
        QString message;
        const ExportSummary s = ExportText(ExportSource(*q), {}, message, file, "U");
        QCOMPARE(message, QString());
        QCOMPARE(s.replacedChars, qint64(3));
        QCOMPARE(readBytes(file), QByteArray("?? \xC6\xFF\r\n?x\r\n"));
        QCOMPARE(prompter.boxes.size(), 1);
        // The count is reported in a box captioned Msg(1), whose text starts with the number and
        // names the file.
        QCOMPARE(prompter.boxes.first().caption, Msg(1));
        QVERIFY2(prompter.boxes.first().text.startsWith("3 character"), qPrintable(prompter.boxes.first().text));
        QVERIFY(prompter.boxes.first().text.contains(file));
    }

    // A forward-only query that has been read (a grid fetched its rows, or
    // an earlier export ran) is run again from its first row.
    void readQueryIsReadAgain()
    {
        State().ExportTxtOpts.headerAndFooter = false;
        auto q = query("SELECT ID, CITY FROM People ORDER BY ID");
        // Reading to eof first leaves the query consumed, as a grid fetch would, so both exports
        // must start over from the first row.
        while (!q->eof())
            q->next();
        QString message;
        ExportText(ExportSource(*q), {}, message, outDir() + "1.txt", "P");
        QCOMPARE(message, QString());
        ExportText(ExportSource(*q), {}, message, outDir() + "2.txt", "P");
        QCOMPARE(message, QString());
        // Header is off but column names stay on, so the file starts with the names line and no
        // title block. Row 2 has no CITY, so the line ends right after its tab.
        const QByteArray expected("ID\tCITY\r\n1\tSofia\r\n2\t\r\n3\tVarna\r\n");
        QCOMPARE(readBytes(outDir() + "1.txt"), expected);
        QCOMPARE(readBytes(outDir() + "2.txt"), expected);
    }

    // The case that matters most in practice: Chinese text in a PostgreSQL
    // column written to a Windows-1251 file.
    void unrepresentableFromPostgres()
    {
        QUARLO_REQUIRE_POSTGRES(*env, "PG");
        Connection pg;
        pg.setDatabaseName("PG");
        pg.setAliasName("PG");
        pg.open();
        pg.execute("DROP TABLE IF EXISTS exp_chars");
        pg.execute("CREATE TABLE exp_chars (id integer, name text)");
        pg.execute(QString::fromUtf8("INSERT INTO exp_chars VALUES (1, '中文 Жя')"));
        pg.execute("COMMIT WORK");
        State().ExportTxtOpts.headerAndFooter = false;
        State().ExportTxtOpts.columnNames = false;
        QString message;
        ExportSummary s;
        {
            // The braces destroy q before the DROP TABLE below, so the query is gone when the
            // table is dropped.
            Query q;
            q.setDatabaseName("PG");
            q.setSql("SELECT id, name FROM exp_chars");
            q.open();
            s = ExportText(ExportSource(q), {}, message, outDir() + "pg.txt", "PG");
        }
        pg.execute("DROP TABLE exp_chars");
        pg.execute("COMMIT WORK");
        QCOMPARE(message, QString());
        // Only the two Chinese characters are replaced; the id comes first, then a tab.
        QCOMPARE(s.replacedChars, qint64(2));
        QCOMPARE(readBytes(outDir() + "pg.txt"), QByteArray("1\t?? \xC6\xFF\r\n"));
    }

    // A table keeps its current row, its controls come back on, and an
    // empty title gives the dataset's object name.
    void tableRowRestoredAndObjectNameAsTitle()
    {
        Table t;
        t.setObjectName("tblData");
        t.setDatabaseName("EXP");
        t.setTableName("People");
        t.open();
        // moveTo(1) lands on ID 2, so rows here are numbered from zero. The export must leave the
        // table on that same row.
        QVERIFY(t.moveTo(1));
        State().ExportTxtOpts.delimiter = ",";
        const QString file = outDir() + "t.txt";
        QString message;
        // No title is passed, so the object name "tblData" becomes the title line.
        const ExportSummary s = ExportText(ExportSource(t, gridColumns(t, "ID,CITY")), {}, message, file);
        QCOMPARE(message, QString());
        QCOMPARE(s.rows, qint64(3));
        QCOMPARE(t.recNo(), 1);
        QCOMPARE(t.fieldByName("ID")->asInteger(), qlonglong(2));
        QVERIFY(!t.controlsDisabled());
        // With header on, the layout is: title, a blank line, a rule, the names, a rule, the rows,
        // and a closing rule. Here the rule is 20 dashes for these two columns.
        QCOMPARE(readBytes(file), QByteArray("tblData\r\n\r\n--------------------\r\nID,CITY\r\n"
                                             "--------------------\r\n1,Sofia\r\n2,\r\n3,Varna\r\n"
                                             "--------------------\r\n"));
    }

    // The data-only export: its settings for one export, the user's back
    // afterwards, also when the export fails.
    void dataOnlyExport()
    {
        // Every option is set away from its usual value, so both what DataOnlyExportOptions
        // changes and what the restorer brings back can be seen.
        TExportTxtOpts& o = State().ExportTxtOpts;
        o.delimiter.clear();
        o.headerAndFooter = true;
        o.columnNames = false;
        o.pageBreaks = true;
        o.fixedWidth = true;
        o.cyrillicSet = 2;
        o.beforeText = "'a'";
        o.afterText = "'b'";
        o.defaultTarget = "target";
        o.valueQuote = "\"";
        const TExportTxtOpts user = o;

        auto q = query("SELECT ID, CITY FROM People ORDER BY ID");
        QString message;
        {
            ExportTxtOptsRestorer restore;
            State().ExportTxtOpts = DataOnlyExportOptions(State().ExportTxtOpts);
            ExportText(ExportSource(*q), {"SELECT ..."}, message, outDir() + "data.txt", "People");
        }
        QCOMPARE(message, QString());
        // The expected bytes show what the data-only options do: names on, no title or rules, no
        // before or after text, no fixed widths, tab for the empty delimiter, and the value quote
        // kept.
        QCOMPARE(readBytes(outDir() + "data.txt"),
                 QByteArray("\"ID\"\t\"CITY\"\r\n\"1\"\t\"Sofia\"\r\n\"2\"\t\"\"\r\n\"3\"\t\"Varna\"\r\n"));
        // The defaults' own delimiter is kept.
        o.delimiter = "|";
        QCOMPARE(DataOnlyExportOptions(o).delimiter, QString("|"));
        o.delimiter.clear();

        {
            ExportTxtOptsRestorer restore;
            State().ExportTxtOpts = DataOnlyExportOptions(State().ExportTxtOpts);
            // A path that cannot be created, to show the options are restored even when the export
            // fails.
            ExportText(ExportSource(*q), {}, message, outDir() + "no/such/folder.txt", "People");
        }
        QVERIFY(!message.isEmpty());
        const TExportTxtOpts& back = State().ExportTxtOpts;
        QCOMPARE(back.delimiter, user.delimiter);
        QCOMPARE(back.headerAndFooter, user.headerAndFooter);
        QCOMPARE(back.columnNames, user.columnNames);
        QCOMPARE(back.pageBreaks, user.pageBreaks);
        QCOMPARE(back.fixedWidth, user.fixedWidth);
        QCOMPARE(back.cyrillicSet, user.cyrillicSet);
        QCOMPARE(back.beforeText, user.beforeText);
        QCOMPARE(back.afterText, user.afterText);
        QCOMPARE(back.defaultTarget, user.defaultTarget);
    }
};

// Runs the test with a core application only, so no display is needed.
QTEST_GUILESS_MAIN(TestExportText)
#include "tst_exporttext.moc"
