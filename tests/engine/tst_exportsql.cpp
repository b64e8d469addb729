/*
 * Runs ExportSql on tables and queries of the EXP database that ExportFixture provides, while the
 * ScriptedPrompter records every file dialog and message box. Each test starts with
 * startExportFixture and ends with stopExportFixture. Checks cover the fixed scripts, a query with
 * no table name, a query already read to its end, the interactive choice of a file name, a file
 * that cannot be created, a write that fails partway through, and the count of characters that
 * could not be written.
 */
#include "ExportTestData.h"
#include "ScriptedPrompter.h"
#include "TestEnv.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "db/Table.h"
#include "export/SqlExport.h"
#include "session/SessionState.h"

#include <QtTest>

using namespace ExportTestData;

// The SQL export on real SQLite tables, compared byte for byte with
// hand-written scripts in tests/fixtures/export.
class TestExportSql : public QObject, protected ExportFixture {
    Q_OBJECT
private slots:
    void init() { startExportFixture(); }
    void cleanup() { stopExportFixture(); }

    void scripts_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("grid"); // empty: every field
        QTest::addColumn<QString>("fixture");
        QTest::newRow("integer and text with a quote") << "T" << "" << "sql_oneil.sql";
        QTest::newRow("NULL number, NULL text, date, number") << "D" << "" << "sql_kinds.sql";
        QTest::newRow("hidden columns, the last one too") << "D" << "ID,-NAME,BORN,-AMOUNT" << "sql_hidden.sql";
    }
    void scripts()
    {
        QFETCH(QString, table);
        QFETCH(QString, grid);
        QFETCH(QString, fixture);
        // this-> is needed because the fetched QString named table hides the fixture's table()
        // method.
        auto t = this->table(table);
        const ExportSource source = grid.isEmpty() ? ExportSource(*t) : ExportSource(*t, gridColumns(*t, grid));
        const QString file = outDir() + fixture;
        QString message;
        const ExportSummary s =
            ExportSql(source, "Export to SQL", file, message, table, ExportFileChoice::UseGivenName);
        QCOMPARE(message, QString());
        // A given file name with UseGivenName must run without any dialog or message box and must
        // create only that one file.
        QVERIFY(prompter.boxes.isEmpty());
        QVERIFY(prompter.fileRequests.isEmpty());
        QCOMPARE(s.fileName, file);
        QCOMPARE(readBytes(file), ExportTestData::fixture(fixture));
        QCOMPARE(filesIn(outDir()), QStringList{fixture});
    }

    // The query window passes a query and the table name of its table
    // component, which may be empty.
    void queryWithEmptyTableName()
    {
        Query q;
        q.setDatabaseName("EXP");
        q.setSql("SELECT ID, NAME AS \"Name\" FROM T");
        q.open();
        const QString file = outDir() + "q.sql";
        QString message;
        ExportSql(ExportSource(q), "Export to SQL", file, message, QString(), ExportFileChoice::UseGivenName);
        QCOMPARE(message, QString());
        // The empty table name still produces a quoted empty identifier, the alias keeps its case,
        // and the apostrophe is doubled.
        QCOMPARE(readBytes(file),
                 QByteArray("insert into \"\" (\"ID\", \"Name\") \r\nvalues(1, 'O''Neil');\n\rGO\n\r\r\n"));
    }

    // A query read to its end is run again from its first row.
    void readQueryIsReadAgain()
    {
        Query q;
        q.setDatabaseName("EXP");
        q.setSql("SELECT ID, NAME FROM T");
        q.open();
        // The query is read past its last row before the export; the full fixture in the output
        // shows that the export starts again from the first row.
        while (!q.eof())
            q.next();
        const QString file = outDir() + "again.sql";
        QString message;
        ExportSql(ExportSource(q), "Export to SQL", file, message, "T", ExportFileChoice::UseGivenName);
        QCOMPARE(message, QString());
        QCOMPARE(readBytes(file), fixture("sql_oneil.sql"));
    }

    void fileChoice()
    {
        db->execute("CREATE TABLE \"Order Lines\" (ID INTEGER)");
        db->execute("INSERT INTO \"Order Lines\" VALUES (7)");
        db->execute("COMMIT WORK");
        // The name the first dialog should propose drops the space from the table name.
        const QString existing = outDir() + "OrderLines.sql";
        {
            QFile f(existing);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("old");
        }
        // LastFolder sets the first dialog's starting folder.
        State().LastFolder = env->home();
        // Answers are used in order: the first dialog picks the existing file, the box answers No,
        // and the second dialog gives "lines" with no extension, to which the export adds ".sql".
        prompter.fileAnswers << FileDialogResult{true, {existing}, 1} << FileDialogResult{true, {outDir() + "lines"}, 1};
        prompter.answers << Mb::IdNo;

        auto t = table("Order Lines");
        QString message;
        // No file name and the default file choice, so the file dialog is shown.
        const ExportSummary s = ExportSql(ExportSource(*t), "Export to SQL", QString(), message, "Order Lines");

        QCOMPARE(message, QString());
        QCOMPARE(prompter.fileRequests.size(), 2);
        const FileDialogRequest& r1 = prompter.fileRequests.at(0);
        QCOMPARE(r1.title, QString("Export to SQL"));
        QCOMPARE(r1.filter, QString("SQL files (*.sql)|*.sql|All files|*.*"));
        QCOMPARE(r1.fileName, QString("OrderLines"));
        QCOMPARE(r1.initialDir, env->home());
        QVERIFY(r1.save);
        // No: the dialog again, in the folder of the file just chosen.
        QCOMPARE(prompter.fileRequests.at(1).initialDir, outDir().chopped(1));
        QCOMPARE(prompter.boxes.size(), 1);
        QCOMPARE(prompter.boxes.first().text, "\"" + existing + "\" " + Msg(13));
        QCOMPARE(prompter.boxes.first().flags, 308);
        QCOMPARE(s.fileName, outDir() + "lines.sql");
        // Answering No leaves the existing file as it was.
        QCOMPARE(readBytes(existing), QByteArray("old"));
        QCOMPARE(readBytes(outDir() + "lines.sql"),
                 QByteArray("insert into \"Order Lines\" (\"ID\") \r\nvalues(7);\n\rGO\n\r\r\n"));

        // A proposed name wins over the table name; cancelling writes nothing.
        prompter.clear();
        ExportSql(ExportSource(*t), "Export to SQL", "reload lines", message, "Order Lines");
        // The space is dropped from a proposed name too.
        QCOMPARE(prompter.fileRequests.first().fileName, QString("reloadlines"));
        // After prompter.clear() no file answer is left, so the dialog is cancelled and only the
        // message comes back.
        QCOMPARE(message, Msg(11));
        QCOMPARE(filesIn(outDir()), (QStringList{"lines.sql", "OrderLines.sql"}));
    }

    void fileThatCannotBeCreated()
    {
        auto t = table("T");
        // The folder "missing" does not exist, and the export must not create it.
        const QString file = outDir() + "missing/t.sql";
        QString message;
        const ExportSummary s = ExportSql(ExportSource(*t), "Export to SQL", file, message, "T",
                                          ExportFileChoice::UseGivenName);
        QVERIFY(s.fileName.isEmpty());
        QVERIFY2(message.startsWith(Msg(14) + " \"" + file + "\".\r" + Msg(15) + "("), qPrintable(message));
        QCOMPARE(prompter.boxes.size(), 1);
        QCOMPARE(prompter.boxes.first().flags, 16);
        // The one box shows the same text that comes back in message.
        QCOMPARE(prompter.boxes.first().text, message);
        QVERIFY(!QFileInfo::exists(outDir() + "missing"));
    }

    // A failing write reaches the caller as an error; nothing is left behind
    // and an older file is untouched.
    void writeFailureLeavesNoFile()
    {
        db->execute("CREATE TABLE Big (ID INTEGER, TXT VARCHAR(80))");
        // 20000 rows, each with a 60-character zero-padded text, so the script is at least 1.2 MB,
        // well past the 300 KiB limit below.
        db->execute("INSERT INTO Big WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
                    "SELECT i, printf('%060d', i) FROM n");
        db->execute("COMMIT WORK");
        // An older file with known content, which must survive the failed export.
        const QString file = outDir() + "big.sql";
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("old");
        }
        Query q;
        q.setDatabaseName("EXP");
        q.setSql("SELECT * FROM Big");
        q.open();
        QString message;
        bool raised = false;
        {
            // Kept in its own block so the limit lives only through the export call.
            FileSizeLimit limit(300 * 1024);
            try {
                ExportSql(ExportSource(q), "Export to SQL", file, message, "Big", ExportFileChoice::UseGivenName);
            } catch (const DbError& e) {
                raised = true;
                // The system's reason, not "Unknown error" (a full disk takes
                // part of a write without complaint; the next write says why).
                QCOMPARE(e.message(), "Cannot write file \"" + file + "\". File too large");
                QCOMPARE(message, e.message());
            }
        }
        // The failure must arrive as a DbError.
        QVERIFY(raised);
        // Only big.sql is left, and it still holds "old", so the failed export neither overwrote
        // it nor left another file.
        QCOMPARE(filesIn(outDir()), QStringList{"big.sql"});
        QCOMPARE(readBytes(file), QByteArray("old"));
    }

    void unrepresentableCharactersAreCounted()
    {
        // Row 2 holds two characters the script's encoding cannot represent; each is written as
        // "?" and counted.
        db->execute(QString::fromUtf8("INSERT INTO T VALUES (2, '中文')"));
        db->execute("COMMIT WORK");
        auto t = table("T");
        const QString file = outDir() + "u.sql";
        QString message;
        const ExportSummary s =
            ExportSql(ExportSource(*t), "Export to SQL", file, message, "T", ExportFileChoice::UseGivenName);
        QCOMPARE(message, QString());
        QCOMPARE(s.replacedChars, qint64(2));
        QVERIFY(readBytes(file).endsWith("values(2, '?" "?');\n\rGO\n\r\r\n"));
        QCOMPARE(prompter.boxes.size(), 1);
        // A single box reports how many characters were replaced.
        QVERIFY(prompter.boxes.first().text.startsWith("2 character"));
    }
};

QTEST_GUILESS_MAIN(TestExportSql)
#include "tst_exportsql.moc"
