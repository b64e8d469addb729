// quarlo-cli import-text and dravik: a text file and a Dravik script from
// the command line, committed at the end, with exit 1 whenever something
// failed.
#include "CliRunner.h"
#include "ScriptedPrompter.h"
#include "TestEnv.h"
#include "db/Connection.h"
#include "db/RowCursor.h"
#include "session/SessionState.h"

#include <QtTest>
#include <memory>

// Each test function runs quarlo-cli as a separate process against two SQLite aliases, SRC and
// DST, which init rebuilds. It then checks what that process committed by reading DST through
// connections the test opens itself.
class TestCliImport : public QObject {
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    // Installed once for the whole case in initTestCase, before any connection of the test is
    // opened.
    ScriptedPrompter prompter;

    // The alias serves as both the database name and the alias name. The connection is opened
    // before it is returned, and the caller owns it, so it closes when the pointer goes out of
    // scope.
    std::unique_ptr<Connection> open(const QString& alias)
    {
        auto c = std::make_unique<Connection>();
        c->setDatabaseName(alias);
        c->setAliasName(alias);
        c->open();
        return c;
    }
    // What the file holds now, read through a connection of its own.
    QStringList committed(const QString& alias, const QString& sql)
    {
        // A fresh connection for each call, so the rows seen here are the ones the child process
        // committed.
        auto c = open(alias);
        QStringList out;
        auto cursor = c->openCursor(sql);
        while (cursor->next()) {
            QStringList cells;
            // Each row becomes its cells joined by '|'. A NULL gives an empty cell, so a row with
            // F1 'a' and F2 NULL reads "a|".
            for (int i = 0; i < cursor->record().count(); ++i)
                cells << cursor->value(i).toString();
            out << cells.join('|');
        }
        return out;
    }

private slots:
    void initTestCase() { InstallPrompter(&prompter); }
    void init()
    {
        // Checked in init, so each test function stops here when the program file is missing or
        // not executable.
        QVERIFY2(QFileInfo(CliProgram()).isExecutable(), "build quarlo-cli first");
        env = std::make_unique<TestEnv>();
        // Each alias gets an empty file named after it in lower case, SRC as src.db and DST as
        // dst.db, before the tables are created through it.
        for (const QString& alias : {"SRC", "DST"}) {
            env->addSqliteAlias(alias);
            QFile f(env->root() + alias.toLower() + ".db");
            f.open(QIODevice::WriteOnly);
        }
        auto src = open("SRC");
        src->execute("CREATE TABLE Orders (ID INTEGER, Name VARCHAR(20))");
        src->execute("INSERT INTO Orders VALUES (1, 'a'); INSERT INTO Orders VALUES (2, 'b')");
        // The writes are committed so that the child process, which opens the file on its own,
        // sees the tables and rows.
        src->execute("COMMIT WORK");
        auto dst = open("DST");
        dst->execute("CREATE TABLE Orders (ID INTEGER, Name VARCHAR(20))");
        // ImportData is the target of an import that has neither --into nor a directive, as the
        // "ImportData by default" row expects. The Session column is written quoted.
        dst->execute("CREATE TABLE ImportData (F1 VARCHAR(20), F2 VARCHAR(20), \"Session\" INTEGER, N INTEGER)");
        dst->execute("CREATE TABLE Log (v VARCHAR(20))");
        dst->execute("COMMIT WORK");
    }
    void cleanup() { env.reset(); }

    void importText_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QStringList>("orders");
        QTest::addColumn<QStringList>("staging");
        // The header names the columns in another order than the table, name before id, and the
        // values land by column name: the line "x\t7" becomes 7|x.
        QTest::newRow("table layout into --into")
            << QStringList{"--into", "Orders"} << QByteArray("name\tid\nx\t7\ny\t8\n") << 0
            << "2 imported, 0 rejected" << QStringList{"7|x", "8|y"} << QStringList{};
        // No option is given: the "[Orders]" line before the header picks the table.
        QTest::newRow("the directive names the table")
            << QStringList{} << QByteArray("[Orders]\nID\tName\n5\tq\n") << 0 << "1 imported, 0 rejected"
            << QStringList{"5|q"} << QStringList{};
        // Records are parted by the "--" line and hold "Field: value" lines, so the first row gets
        // only F1 and the second only F2. Staging reads back "a|" then "|b" because F1 is sorted
        // descending and the NULL comes last.
        QTest::newRow("ImportData by default, group layout")
            << QStringList{"--group-layout", "--group-delimiter", "--"} << QByteArray("t\nF1: a\n--\nF2: b\n") << 0
            << "2 imported, 0 rejected" << QStringList{} << QStringList{"a|", "|b"};
        // The default answer to a failing record is Cancel: in one
        // transaction nothing stays, without one the rows before stay.
        QTest::newRow("a failing record stops the import")
            << QStringList{"--into", "Orders"} << QByteArray("ID\tName\n1\ta\nx\tb\n") << 1
            << "0 imported, 0 rejected" << QStringList{} << QStringList{};
        // The same failing file with --no-transaction: the first row stays in Orders, although the
        // summary still reads 0 imported.
        QTest::newRow("without a transaction the rows before stay")
            << QStringList{"--into", "Orders", "--no-transaction"} << QByteArray("ID\tName\n1\ta\nx\tb\n") << 1
            << "0 imported, 0 rejected" << QStringList{"1|a"} << QStringList{};
        // A file of only empty and blank lines has nothing to import and ends with exit 1.
        QTest::newRow("a file without data fails")
            << QStringList{"--into", "Orders"} << QByteArray("\n  \n") << 1 << "0 imported, 0 rejected"
            << QStringList{} << QStringList{};
    }
    void importText()
    {
        QFETCH(QStringList, options);
        QFETCH(QByteArray, file);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QStringList, orders);
        QFETCH(QStringList, staging);
        // Written anew for each data row, since env is rebuilt in init.
        const QString path = env->writeFile("in.txt", file);
        const CliResult r = RunCli(*env, QStringList{"import-text", "DST", path} + options);
        // QVERIFY2, so that a wrong exit code shows the child's standard error.
        QVERIFY2(r.exitCode == exitCode, qPrintable(r.err));
        QCOMPARE(r.out.trimmed(), out);
        // Both tables are checked in every row, so an import into one must leave the other empty.
        QCOMPARE(committed("DST", "SELECT ID, Name FROM Orders ORDER BY ID"), orders);
        QCOMPARE(committed("DST", "SELECT F1, F2 FROM ImportData ORDER BY F1 DESC"), staging);
    }

    // The question about a failing record, answered by its default button
    // (Cancel), speaks the language of the run, the answer taken included.
    void importQuestionFollowsTheLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("answered"); // the end of the question's last line
        QTest::newRow("English") << "English" << "Message: A record could not be saved. Skip the line and go on?"
                                 << " (answered Cancel)";
        QTest::newRow("Bulgarian") << "Bulgarian"
                                   << "Съобщение: Записът не може да бъде съхранен. Да се пропусне ли редът и да "
                                      "продължи ли импортът?"
                                   << " (отговор: Отказ)";
    }
    void importQuestionFollowsTheLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, question);
        QFETCH(QString, answered);
        // Both language files are copied into the environment's home from the lang folder beside
        // the fixtures, whichever language the row asks for.
        for (const QString file : {"English", "Bulgarian"})
            QVERIFY(QFile::copy(QStringLiteral(QUARLO_FIXTURES "/../../lang/") + file + ".lng",
                                env->home() + file + ".lng"));
        // The second data line has "x" as its ID, the same record the import rows above treat as
        // failing, so the question comes up and takes its default answer.
        const QString path = env->writeFile("in.txt", "ID\tName\n1\ta\nx\tb\n");
        const CliResult r =
            RunCli(*env, {"--language", language, "import-text", "DST", path, "--into", "Orders"});
        QCOMPARE(r.exitCode, 1);
        // Empty lines are dropped before indexing. The first remaining line must be the question
        // word for word, and the second only has to end with the answer taken.
        const QStringList lines = r.err.split('\n', Qt::SkipEmptyParts);
        QVERIFY2(lines.size() >= 2, qPrintable(r.err));
        QCOMPARE(lines.at(0), question);
        QVERIFY2(lines.at(1).endsWith(answered), qPrintable(r.err));
    }

    // A path that does not exist gives exit 1 and the "Cannot open the file" text on standard
    // error.
    void importTextMissingFile()
    {
        const CliResult r = RunCli(*env, {"import-text", "DST", env->root() + "absent.txt"});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains("Cannot open the file"), qPrintable(r.err));
    }

    void dravik_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QStringList>("orders");
        QTest::addColumn<QStringList>("log");
        QTest::addColumn<bool>("boxes");
        // CR LF line ends, a "//" comment line, a "++Orders;" move from the --source alias and a
        // statement ended by a ";;" line. Together they count as one statement and one move, and
        // both Orders rows and the Log row are committed.
        QTest::newRow("moves and statements")
            << QStringList{"--source", "SRC"}
            << QByteArray("// copy\r\n++Orders;\r\nINSERT INTO Log VALUES ('done')\r\n;;\r\n") << 0
            << "1 statement(s), 1 move(s), 0 failed" << QStringList{"1|a", "2|b"} << QStringList{"done"} << false;
        // --count 1 together with --where limits the move to one row, 1|a.
        QTest::newRow("count and condition")
            << QStringList{"--source", "SRC", "--count", "1", "--where", "ID > 0"} << QByteArray("++Orders\n") << 0
            << "0 statement(s), 1 move(s), 0 failed" << QStringList{"1|a"} << QStringList{} << false;
        // "SELEC 1" and the move of an unknown table both fail. The INSERT after them still runs
        // and is kept, and the run ends with exit 1 and shows its boxes on standard error.
        QTest::newRow("a failure goes on and fails the run")
            << QStringList{"--source", "SRC"}
            << QByteArray("SELEC 1;;\n++Missing\nINSERT INTO Log VALUES ('after');;\n") << 1
            << "2 statement(s), 0 move(s), 2 failed" << QStringList{} << QStringList{"after"} << true;
        // With --quiet the failing statement still counts and fails the run, but neither box text
        // reaches standard error.
        QTest::newRow("quiet shows no box")
            << QStringList{"--source", "SRC", "--quiet"} << QByteArray("SELEC 1;;\nINSERT INTO Log VALUES ('q');;\n")
            << 1 << "2 statement(s), 0 move(s), 1 failed" << QStringList{} << QStringList{"q"} << false;
    }
    void dravik()
    {
        QFETCH(QStringList, options);
        QFETCH(QByteArray, script);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QStringList, orders);
        QFETCH(QStringList, log);
        QFETCH(bool, boxes);
        const QString path = env->writeFile("s.dvk", script);
        const CliResult r = RunCli(*env, QStringList{"dravik", "DST", path} + options);
        QVERIFY2(r.exitCode == exitCode, qPrintable(r.err));
        QCOMPARE(r.out.trimmed(), out);
        // A box counts as shown when standard error holds either the continue question or the
        // unknown-name text.
        QCOMPARE(r.err.contains("Continue the execution?") || r.err.contains("Unknown name"), boxes);
        QCOMPARE(committed("DST", "SELECT ID, Name FROM Orders ORDER BY ID"), orders);
        QCOMPARE(committed("DST", "SELECT v FROM Log"), log);
    }

    void dravikUsage()
    {
        // No --source is a usage error with exit 2. It is reported without a script file, which
        // this test never writes.
        QCOMPARE(RunCli(*env, {"dravik", "DST", env->root() + "s.dvk"}).exitCode, 2);
        // With --source given, the missing script is a run failure: exit 1, with the file's name
        // on standard error.
        const CliResult r = RunCli(*env, {"dravik", "DST", env->root() + "absent.dvk", "--source", "SRC"});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains("absent.dvk"), qPrintable(r.err));
    }
};

QTEST_GUILESS_MAIN(TestCliImport)
#include "tst_cli_import.moc"
