/*
 * Checks that the quarlo-cli export-text and export-sql commands, run as child processes through
 * RunCli, write files byte for byte equal to what the in-process ExportText and ExportSql calls or
 * the stored fixtures hold. Before each test, init starts the export fixture and adds a one-row
 * Cyr table, and cleanup stops the fixture afterwards. Each data-driven test pairs a _data slot
 * with its test through QFETCH. Exit code 0 means success, 2 a usage error and 1 a failed export,
 * and in both error cases no file may be left in the output folder.
 */
#include "CliRunner.h"
#include "ExportTestData.h"
#include "ScriptedPrompter.h"
#include "TestEnv.h"
#include "db/Connection.h"
#include "db/Table.h"
#include "export/SqlExport.h"
#include "export/TextExport.h"
#include "session/SessionState.h"
#include "table/GridDisplay.h"

#include <QtTest>

using namespace ExportTestData;

// quarlo-cli export-text and export-sql run as child processes on the
// export test database; their files must be the bytes the windows' exports
// write for the same rows.
class TestCliExport : public QObject, protected ExportFixture {
    Q_OBJECT
private:
    using Result = CliResult;

    // Path of the built quarlo-cli; init checks it first so a missing build fails with a plain
    // message rather than a failed launch.
    static QString program() { return CliProgram(); }

    Result run(const QStringList& args, const QString& workingFolder = {})
    {
        // When workingFolder is given, the child starts there, so a relative --out such as "t.sql"
        // lands in that folder.
        return RunCli(*env, args, {}, workingFolder);
    }

private slots:
    void init()
    {
        // Precondition for every test: without the executable each RunCli call would fail for
        // reasons unrelated to exporting.
        QVERIFY2(QFileInfo(program()).isExecutable(), "build quarlo-cli first");
        startExportFixture();
        // The Cyr table feeds the two Cyrillic rows of textOptions; it is committed so the
        // separate CLI process reading the database sees the row.
        db->execute("CREATE TABLE Cyr (NAME VARCHAR(10))");
        db->execute(QString::fromUtf8("INSERT INTO Cyr VALUES ('Жя')"));
        db->execute("COMMIT WORK");
    }
    void cleanup() { stopExportFixture(); }

    // --table gives what the table window exports from its table: every
    // field, the window caption as title, dates as the grid shows them.
    void tableAsTheWindowsWriteIt_data()
    {
        QTest::addColumn<QString>("table");
        QTest::newRow("People") << "People";
        QTest::newRow("D: dates, NULLs, numbers") << "D";
    }
    void tableAsTheWindowsWriteIt()
    {
        QFETCH(QString, table);
        Table t;
        t.setDatabaseName("EXP");
        t.setTableName(table);
        t.open();
        // As the window's grid shows it at its default column widths.
        GridDisplay::ApplyDefaults(t);
        QString message;
        // Same title as the window caption; an empty message after the call means the export
        // succeeded, which is checked before comparing files.
        ExportText(ExportSource(t), {}, message, outDir() + "window.txt", "EXP Table: " + table);
        QCOMPARE(message, QString());
        // The window's script is written straight to window.sql so it can serve as the reference
        // for the CLI run below.
        ExportSql(ExportSource(t), "Export to SQL", outDir() + "window.sql", message, table,
                  ExportFileChoice::UseGivenName);
        QCOMPARE(message, QString());
        t.close();

        Result r = run({"export-text", "EXP", "--table", table, "--out", outDir() + "cli.txt"});
        QCOMPARE(r.err, QString());
        QCOMPARE(r.exitCode, 0);
        // A successful export-text prints nothing on standard output.
        QCOMPARE(r.out, QString());
        // Comparing raw bytes also covers line ends and the code page, not just the values.
        QCOMPARE(readBytes(outDir() + "cli.txt"), readBytes(outDir() + "window.txt"));
        r = run({"export-sql", "EXP", "--table", table, "--out", outDir() + "cli.sql"});
        QCOMPARE(r.err, QString());
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(readBytes(outDir() + "cli.sql"), readBytes(outDir() + "window.sql"));
        // Equality alone would pass if both exports were wrong the same way, so for D the date and
        // decimal forms are also checked directly.
        if (table == "D") {
            QVERIFY(readBytes(outDir() + "cli.sql").contains("'15.01.2020'"));
            // Exact decimals as the grid shows them.
            QVERIFY(readBytes(outDir() + "cli.sql").contains("12.50"));
        }
    }

    // A PostgreSQL table of another schema, stored out of key order: both
    // exports read it in key order, and the script names it part by part,
    // so it runs back into the same table.
    void postgresTableOfASchema()
    {
        auto pg = env->connectAlias("postgres", "PGX");
        // Skips this test when no PostgreSQL server is reachable under the PGX alias.
        QUARLO_PG_OR_SKIP(pg);
        pg->execute("CREATE SCHEMA IF NOT EXISTS sales");
        pg->execute("DROP TABLE IF EXISTS sales.\"Customer\"");
        pg->execute("CREATE TABLE sales.\"Customer\" (\"Id\" INTEGER PRIMARY KEY, \"Name\" VARCHAR(10))");
        pg->execute("INSERT INTO sales.\"Customer\" VALUES (3, 'c'), (1, 'a'), (2, 'b')");
        pg->execute("UPDATE sales.\"Customer\" SET \"Name\" = 'A' WHERE \"Id\" = 1"); // moves it last
        pg->execute("COMMIT WORK");

        Result r = run({"export-text", "PGX", "--table", "sales.Customer", "--out", outDir() + "c.txt",
                        "--delimiter", ";", "--no-header"});
        QCOMPARE(r.err, QString());
        QCOMPARE(r.exitCode, 0);
        // Lines end in CRLF, so splitting on '\n' leaves a trailing '\r' on each; mid(1, 3) looks
        // past the first line at the three data rows. These must come in Id order 1, 2, 3 even
        // though, after the update, the rows are stored 3, 2, 1.
        QCOMPARE(readBytes(outDir() + "c.txt").split('\n').mid(1, 3),
                 (QList<QByteArray>{"1;A\r", "2;b\r", "3;c\r"}));

        r = run({"export-sql", "PGX", "--table", "sales.Customer", "--out", outDir() + "c.sql"});
        QCOMPARE(r.err, QString());
        QCOMPARE(r.exitCode, 0);
        const QByteArray script = readBytes(outDir() + "c.sql");
        // The first statement must quote schema and table separately and hold Id 1, showing that
        // the script is in key order too.
        QVERIFY2(script.startsWith("insert into \"sales\".\"Customer\" (\"Id\", \"Name\") \r\nvalues(1, 'A');"),
                 script.constData());
        // Emptying the table lets run-script below prove that the script recreates exactly the
        // three rows.
        pg->execute("DELETE FROM sales.\"Customer\"");
        pg->execute("COMMIT WORK");
        r = run({"run-script", "PGX", outDir() + "c.sql"});
        QCOMPARE(r.exitCode, 0);
        // string_agg ordered by Id joins all rows into one value, so "1A,2b,3c" shows no row is
        // missing, doubled or changed.
        QSqlQuery q = pg->openQuery("SELECT string_agg(\"Id\" || \"Name\", ',' ORDER BY \"Id\") FROM sales.\"Customer\"");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QString("1A,2b,3c"));
    }

    // Every text option, against the fixtures of the text export.
    void textOptions_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("fixture");
        QTest::newRow("none delimiter, names only")
            << QStringList{"--query", "SELECT ID, NAME FROM People ORDER BY ID", "--delimiter", "none",
                           "--no-header"}
            << "no_delimiter.txt";
        QTest::newRow("title in brackets")
            << QStringList{"--query", "SELECT ID, CITY FROM People ORDER BY ID", "--title", "[People list]"}
            << "bracket_title.txt";
        QTest::newRow("escapes without header and names")
            << QStringList{"--query", "SELECT ID, NOTE FROM People ORDER BY ID", "--no-header", "--no-names"}
            << "escapes.txt";
        QTest::newRow("quote and a delimiter character")
            << QStringList{"--query", "SELECT ID, CITY FROM People ORDER BY ID", "--delimiter", ";", "--quote", "'",
                           "--no-header"}
            << "value_quote.txt";
        QTest::newRow("russian Cyrillic")
            << QStringList{"--table", "Cyr", "--cyrillic", "russian", "--title",
                           QString::fromUtf8("Хора Ёё")}
            << "cyr_russian.txt";
        QTest::newRow("dos Cyrillic")
            << QStringList{"--table", "Cyr", "--cyrillic", "dos", "--title",
                           QString::fromUtf8("Хора Ёё")}
            << "cyr_dosbg.txt";
    }
    void textOptions()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, fixture);
        const QString file = outDir() + fixture;
        // The row's options follow "--out file", and the file takes the fixture's name, so a
        // failed comparison names the fixture that differs.
        const Result r = run(QStringList{"export-text", "EXP", "--out", file} + args);
        QCOMPARE(r.err, QString());
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(readBytes(file), ExportTestData::fixture(fixture));
    }

    // A query is exported as the query window does it: titled "Export" with
    // the statement under it, and "insert into" an empty name unless --into.
    void queryAsTheQueryWindow()
    {
        const QString sql = "SELECT ID FROM T";
        Result r = run({"export-text", "EXP", "--query", sql, "--out", outDir() + "q.txt", "--fixed"});
        QCOMPARE(r.exitCode, 0);
        // With --fixed, the ID column is right-aligned in a field twelve characters wide, boxed by
        // dashed lines under the "Export" title and the statement.
        QCOMPARE(readBytes(outDir() + "q.txt"),
                 QByteArray("Export\r\n======\r\nSELECT ID FROM T\r\n------------\r\n          ID\r\n"
                            "------------\r\n           1\r\n------------\r\n"));
        r = run({"export-sql", "EXP", "--query", sql, "--out", outDir() + "q.sql"});
        QCOMPARE(r.exitCode, 0);
        // Without --into, the target name is empty, so the script reads insert into "".
        QCOMPARE(readBytes(outDir() + "q.sql"), QByteArray("insert into \"\" (\"ID\") \r\nvalues(1);\n\rGO\n\r\r\n"));
        r = run({"export-sql", "EXP", "--query", sql, "--out", outDir() + "q.sql", "--into", "T2"});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(readBytes(outDir() + "q.sql"),
                 QByteArray("insert into \"T2\" (\"ID\") \r\nvalues(1);\n\rGO\n\r\r\n"));
    }

    // A relative --out is taken from the folder the command started in, and
    // an existing file there is replaced without a question.
    void relativeOutOverwrites()
    {
        // The old contents are longer than the new script, so a write that did not truncate would
        // leave a tail behind and fail the comparison.
        const QString file = outDir() + "t.sql";
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("old contents that are longer than the script");
        }
        // Run with outDir as the working folder, so the relative "t.sql" overwrites the file made
        // above.
        const Result r = run({"export-sql", "EXP", "--table", "T", "--out", "t.sql"}, outDir());
        QCOMPARE(r.err, QString());
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(readBytes(file), fixture("sql_oneil.sql"));
        // Only t.sql may remain: no backup or temporary file beside it.
        QCOMPARE(filesIn(outDir()), QStringList{"t.sql"});
    }

    void usageErrors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        const QString out = "x.txt";
        QTest::newRow("neither table nor query")
            << QStringList{"export-text", "EXP", "--out", out} << "give either --table or --query";
        QTest::newRow("both table and query")
            << QStringList{"export-sql", "EXP", "--table", "T", "--query", "SELECT 1", "--out", out}
            << "give either --table or --query";
        QTest::newRow("no --out") << QStringList{"export-sql", "EXP", "--table", "T"}
                                  << "option '--out FILE' is required";
        QTest::newRow("long delimiter")
            << QStringList{"export-text", "EXP", "--table", "T", "--out", out, "--delimiter", "ab"}
            << "option '--delimiter' takes tab, none or one character";
        QTest::newRow("unknown Cyrillic set")
            << QStringList{"export-text", "EXP", "--table", "T", "--out", out, "--cyrillic", "koi8"}
            << "option '--cyrillic' takes windows, dos or russian";
        QTest::newRow("text option on export-sql")
            << QStringList{"export-sql", "EXP", "--table", "T", "--out", out, "--fixed"}
            << "unknown option '--fixed' for 'export-sql'";
    }
    void usageErrors()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        // Started in outDir, so any relative output a faulty parse produced would appear there and
        // fail the check below.
        const Result r = run(args, outDir());
        QCOMPARE(r.exitCode, 2);
        // Every usage error has the same shape: the program name, the message, a hint to try
        // --help, and one newline.
        QCOMPARE(r.err, "quarlo-cli: " + message + " (try --help)\n");
        QVERIFY(filesIn(outDir()).isEmpty());
    }

    void failures_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::newRow("text file that cannot be created")
            << QStringList{"export-text", "EXP", "--table", "T", "--out", "missing/x.txt"} << Msg(14);
        QTest::newRow("script that cannot be created")
            << QStringList{"export-sql", "EXP", "--table", "T", "--out", "missing/x.sql"} << Msg(14);
        QTest::newRow("no such table")
            << QStringList{"export-text", "EXP", "--table", "Nope", "--out", "x.txt"} << "Nope";
        QTest::newRow("query without rows")
            << QStringList{"export-sql", "EXP", "--query", "DELETE FROM T", "--out", "x.sql"}
            << "The statement produced no result set.";
    }
    void failures()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        const Result r = run(args, outDir());
        // A failed export exits with 1, unlike a usage error, which exits with 2.
        QCOMPARE(r.exitCode, 1);
        // Only containment is checked, and the full standard error is printed when it fails.
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QVERIFY(filesIn(outDir()).isEmpty());
    }

    // Characters Windows-1251 lacks: the file is written, exit 0, and the
    // count is reported on standard error.
    void replacedCharactersReported()
    {
        // The new row's NAME holds two characters that Windows-1251 cannot represent, which gives
        // the count of 2 below.
        db->execute(QString::fromUtf8("INSERT INTO T VALUES (2, '中文')"));
        db->execute("COMMIT WORK");
        const Result r = run({"export-sql", "EXP", "--table", "T", "--out", outDir() + "u.sql"});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.err.contains("2 character(s) that code page Windows-1251 cannot hold"), qPrintable(r.err));
        QVERIFY(readBytes(outDir() + "u.sql").contains("values(2, '?" "?');"));
    }
};

// A QCoreApplication main is enough because the test opens no windows; the moc include is needed
// since the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestCliExport)
#include "tst_cli_export.moc"
