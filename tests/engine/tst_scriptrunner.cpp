/*
 * Checks that script files are split into statements at separator lines, sent one at a time over a
 * Connection, and summed up in one result text with one warning box when any of them fail. Each
 * test builds a fresh TestEnv and installs the ScriptedPrompter, whose recorded boxes and choices
 * the tests inspect. connectTo recreates table S empty, and startWatching then records in sent
 * every statement the connection reports. Further tests export tables with ExportSql and run the
 * file back, and they drive RunScript and RunScriptFiles through a lost connection, a locked
 * database and batches of several files.
 */
#include "ScriptedPrompter.h"
#include "TestEnv.h"
#include "db/Connection.h"
#include "db/Dialect.h"
#include "db/Query.h"
#include "export/SqlExport.h"
#include "scripts/ScriptRunner.h"
#include "session/ConnectionSetup.h"
#include "session/SessionState.h"
#include "session/ZelUtil.h"
#include "text/CodePage.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>
#include <memory>

// Script files run statement by statement on SQLite and PostgreSQL.
class TestScriptRunner : public QObject {
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    // Replaced by connectTo and by lockedDatabase; cleanup resets it before env.
    std::unique_ptr<Connection> db;
    ScriptedPrompter prompter;
    // Texts of the statements the connection reported through statementRun since the last
    // startWatching, or since a test cleared it; several tests compare its size with the number of
    // statements run.
    QStringList sent;

    // Returns false only when connectAlias gives no connection; otherwise S is dropped, recreated
    // empty and committed, so every data row starts from an empty table, and watching begins only
    // after that set-up.
    bool connectTo(const QString& driver)
    {
        db = env->connectAlias(driver, "S");
        if (!db)
            return false;
        db->execute("DROP TABLE IF EXISTS S");
        db->execute("CREATE TABLE S (N INTEGER, T VARCHAR(20))");
        db->execute("COMMIT");
        startWatching();
        return true;
    }

    // The connection set-up, then a clean record of boxes and statements sent.
    void startWatching()
    {
        // The prompter is cleared after the set-up, so any box the set-up shows is not counted;
        // sent is cleared and hooked only afterwards.
        ConnectionSetup(*db);
        prompter.clear();
        sent.clear();
        // The bool argument of statementRun is ignored; every reported text is recorded.
        connect(db.get(), &Connection::statementRun, this, [this](const QString& s, bool) { sent << s; });
    }

    // Writes the bytes exactly as given, with no encoding or line-end change, so each test chooses
    // CR, LF or CRLF and the code page; the same name overwrites the earlier file.
    QString writeScript(const QByteArray& bytes, const QString& name = "script.sql")
    {
        const QString path = env->root() + name;
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }

    // Returns the N values of S in ascending order joined by commas, with a query written for each
    // driver; an empty table must give an empty string to match the empty rows column.
    QString numbers()
    {
        const QVariant v = ExecuteForValue(db->driver() == DriverKind::PostgreSQL
                                               ? "SELECT string_agg(CAST(N AS VARCHAR), ',' ORDER BY N) FROM S"
                                               : "SELECT group_concat(N) FROM (SELECT N FROM S ORDER BY N)");
        return v.toString();
    }

#define CONNECT_OR_SKIP(driver) QUARLO_PG_OR_SKIP(connectTo(driver))

private slots:
    void init()
    {
        env = std::make_unique<TestEnv>();
        InstallPrompter(&prompter);
    }
    void cleanup()
    {
        db.reset();
        env.reset();
    }

    void scripts_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QByteArray>("script");
        // -1 in statements means the run must pass: an empty result and no box.
        QTest::addColumn<int>("statements"); // -1: the run must pass
        QTest::addColumn<int>("errors");
        QTest::addColumn<QString>("rows");
        // A statement on a table that does not exist, added last so that the run has a failure and
        // writes its summary.
        const QByteArray bad = "INSERT INTO Missing VALUES (0)\r\n";
        // Counts include every piece between separators: in the ";;" row "; ;" ends nothing, so
        // inserts 2 and 3 go as one statement and the count is three; in the two-GO row only one
        // insert and the bad line hold text, yet the count is still three.
        for (const char* driver : {"sqlite", "postgres"}) {
            // Returns a pointer to the new row so that its name carries the driver prefix, as in
            // "sqlite GO in any case and blanks"; the five-statement row uses lone CR line ends
            // and the misspelled SELEC as its second failure.
            auto row = [&](const char* name) { return &QTest::newRow(qPrintable(QString("%1 %2").arg(driver, name))); };
            *row("GO in any case and blanks") << driver
                << QByteArray("INSERT INTO S (N) VALUES (1)\r\n  Go \r\nINSERT INTO S (N) VALUES (2)\n\tgO\r\n") + bad << 3 << 1 << "1,2";
            *row(";; ends, ; ; does not") << driver
                << QByteArray("INSERT INTO S (N) VALUES (1)\r\n;;\r\nINSERT INTO S (N) VALUES (2)\r\n; ;\r\nINSERT INTO S (N) VALUES (3)\r\nGO\r\n") + bad
                << 3 << 1 << "1,2,3";
            *row("two separators in a row") << driver
                << QByteArray("INSERT INTO S (N) VALUES (1)\r\nGO\r\nGO\r\n") + bad << 3 << 1 << "1";
            *row("two failures of five") << driver
                << QByteArray("INSERT INTO S (N) VALUES (1)\rGO\rINSERT INTO Nope VALUES (1)\rGO\rINSERT INTO S (N) VALUES (3)\rGO\r"
                              "SELEC 4\rGO\rINSERT INTO S (N) VALUES (5)\r")
                << 5 << 2 << "1,3,5";
            *row("empty file") << driver << QByteArray() << -1 << 0 << "";
            *row("blank lines only") << driver << QByteArray("\r\n  \r\n\t\r\n") << -1 << 0 << "";
            *row("trailing blank lines") << driver << QByteArray("INSERT INTO S (N) VALUES (4)\r\n\r\n   \r\n") << -1 << 0 << "4";
            *row("select runs as a statement") << driver
                << QByteArray("SELECT * FROM S\r\nGO\r\nINSERT INTO S (N) VALUES (6)\r\n") << -1 << 0 << "6";
        }
    }
    void scripts()
    {
        QFETCH(QString, driver);
        QFETCH(QByteArray, script);
        QFETCH(int, statements);
        QFETCH(int, errors);
        QFETCH(QString, rows);
        CONNECT_OR_SKIP(driver);
        // RunScriptFile returns an empty string when every statement passed.
        const QString result = RunScriptFile(writeScript(script));
        if (statements < 0) {
            QCOMPARE(result, QString());
            QVERIFY(prompter.boxes.isEmpty());
        } else {
            // The summary head is followed by two CRs, each error line begins with CR and ">> ",
            // and the text ends with CR, so counting "\r>> " counts the errors.
            const QString head = QString("%1 statement(s), %2 error(s):\r\r").arg(statements).arg(errors);
            QVERIFY2(result.startsWith(head), qPrintable(result));
            QCOMPARE(int(result.count("\r>> ")), errors);
            QVERIFY(result.endsWith('\r'));
            QCOMPARE(prompter.boxes.size(), 1);
            QCOMPARE(prompter.boxes.first().caption, QString("Warning"));
            QCOMPARE(prompter.boxes.first().flags, 48);
        }
        QCOMPARE(numbers(), rows);
        // The switches are cleared afterwards.
        QCOMPARE(State().ContinueOnSqlError, false);
        QCOMPARE(State().ExecuteSelectAsStatement, false);
        QCOMPARE(State().MessageQuietCount, qint16(0));
    }

    void statementText()
    {
        CONNECT_OR_SKIP("sqlite");
        RunScriptFile(writeScript("  INSERT INTO S\r\n\r\n   VALUES\r\n (7)  \r\n\r\n"));
        // No separator: one statement of the trimmed lines joined by CR.
        QCOMPARE(sent, QStringList{"INSERT INTO S\rVALUES\r(7)"});
        sent.clear();
        // With a separator line the sent text begins with a CR, unlike the run above without one.
        RunScriptFile(writeScript("INSERT INTO S\r\nVALUES (8)\r\nGO\r\n"));
        QCOMPARE(sent, QStringList{"\rINSERT INTO S\rVALUES (8)"});
        sent.clear();
        // An empty file sends nothing at all.
        RunScriptFile(writeScript(""));
        QVERIFY(sent.isEmpty());
    }

    void unreadableFile()
    {
        CONNECT_OR_SKIP("sqlite");
        const QString missing = env->root() + "nope.sql";
        // A missing file gives a result naming the path, sends nothing and shows no box, unlike
        // LoadScriptFile below, which shows an Error box.
        const QString result = RunScriptFile(missing);
        QVERIFY(result.contains(missing));
        QVERIFY(sent.isEmpty());
        QVERIFY(prompter.boxes.isEmpty());
    }

    void cyrillicEncodings_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<bool>("utf8");
        QTest::newRow("sqlite utf-8") << "sqlite" << true;
        QTest::newRow("sqlite windows-1251") << "sqlite" << false;
        QTest::newRow("postgres utf-8") << "postgres" << true;
        QTest::newRow("postgres windows-1251") << "postgres" << false;
    }
    void cyrillicEncodings()
    {
        QFETCH(QString, driver);
        QFETCH(bool, utf8);
        CONNECT_OR_SKIP(driver);
        const QString text = QString::fromUtf8("INSERT INTO S (N, T) VALUES (1, 'Жълт')\r\n");
        // The same Cyrillic text, written as UTF-8 bytes or converted to windows-1251, must run
        // without error and store the same string.
        QCOMPARE(RunScriptFile(writeScript(utf8 ? text.toUtf8() : CodePage::toCp1251(text))), QString());
        QCOMPARE(ExecuteForValue("SELECT T FROM S").toString(), QString::fromUtf8("Жълт"));
    }

    void loadAndConvert()
    {
        const QString path = writeScript("CONNECT dba IDENTIFIED BY sql\r\ngo\r\nSELECT 1\r\nGO\r\n"
                                         "connect x\r\n GO\r\n");
        State().Sybase5Mode = false;
        // With Sybase5Mode off, each of the six lines is kept as read.
        QCOMPARE(LoadScriptFile(path).size(), 6);
        State().Sybase5Mode = true;
        // With it on, the CONNECT line and the go after it are dropped, the GO after SELECT 1
        // becomes ";;", and "connect x" and " GO" stay as they are.
        QCOMPARE(LoadScriptFile(path), (QStringList{"SELECT 1", ";;", "connect x", " GO"}));
        QStringList last{"SELECT 2", "CONNECT y"};
        // Called alone on a list, the conversion drops the CONNECT y line.
        ConvertSybase5Lines(last);
        QCOMPARE(last, QStringList{"SELECT 2"});

        // A missing file gives an empty list and one Error box that names the file.
        QVERIFY(LoadScriptFile(env->root() + "absent.sql").isEmpty());
        QCOMPARE(prompter.boxes.size(), 1);
        QCOMPARE(prompter.boxes.first().caption, QString("Error"));
        QCOMPARE(prompter.boxes.first().flags, 48);
        QVERIFY(prompter.boxes.first().text.contains("absent.sql"));
    }

    // Whatever an INSERT script of ours holds as data comes back as the same
    // data when the script runs: values (and names) with separator lines,
    // line ends of every kind, indentation, quotes and comment marks. A
    // table hidden in a value must not be dropped.
    void exportedValuesRunBack_data() { addDriverRows(); }
    void exportedValuesRunBack()
    {
        QFETCH(QString, driver);
        CONNECT_OR_SKIP(driver);
        // The table and column names themselves hold separator lines, so the exported names must
        // survive the split as well.
        const QString table = "r\r\nGO\r\nx";
        const QString column = "m\nGO\n;;";
        const QStringList values{
            "x\r\nGO\r\ndrop table sentinel_s;",
            ";;",
            "GO",
            "  indented\r\n\tline\r\n\r\n\r\nafter blank lines  ",
            "lf\nonly\nGO\n",
            "cr\ronly\rGO\r",
            "it's ''quoted''\r\n;;\r\n'",
            "\"double\" \"\r\nGO\r\n quotes",
            "back\\slash\\'; select 1; --",
            "-- not a comment\r\n/* nor this",
            "$$ dollar $$ $a$\r\nGO\r\n",
            "E'x' e'\\''",
            QString::fromUtf8("Жълт ; кон\r\n go \r\n"),
            "",
            "trailing blanks   ",
            "\ttab\t",
            "   ",
            "\r\n",
        };
        const Dialect& d = db->dialect();
        // One value holds "drop table sentinel_s;"; if the script were cut inside that value, the
        // table would be dropped and the count at the end would not find it.
        db->execute("DROP TABLE IF EXISTS sentinel_s");
        db->execute("CREATE TABLE sentinel_s (x INTEGER)");
        db->execute("DROP TABLE IF EXISTS " + d.quoteIdentifier(table));
        db->execute("CREATE TABLE " + d.quoteIdentifier(table) + " (id INTEGER, s VARCHAR(100), "
                    + d.quoteIdentifier(column) + " TEXT)");
        QSqlQuery insert = db->newQuery();
        insert.prepare("INSERT INTO " + d.quoteIdentifier(table) + " VALUES (?, ?, ?)");
        for (int i = 0; i < values.size(); ++i) {
            insert.addBindValue(i);
            insert.addBindValue(values.at(i));
            // Row i holds values[i] in s and the value from the other end in the named column, so
            // each row pairs two different texts; with 18 values, row 0 pairs values[0] with
            // values[17].
            insert.addBindValue(values.at(values.size() - 1 - i));
            db->executePrepared(insert);
        }
        db->execute("COMMIT");

        const QString file = env->root() + "values.sql";
        {
            Query rows;
            rows.setConnection(db.get());
            rows.setSql("SELECT * FROM " + d.quoteIdentifier(table) + " ORDER BY id");
            QString message;
            // UseGivenName writes to the given file; an empty message marks the export's success.
            ExportSql(ExportSource(rows), "Export to SQL", file, message, table, ExportFileChoice::UseGivenName);
            QCOMPARE(message, QString());
        }
        db->execute("DELETE FROM " + d.quoteIdentifier(table));
        db->execute("COMMIT");

        sent.clear();
        QCOMPARE(RunScriptFile(file), QString());
        // One sent statement per row shows that no value split an INSERT into parts.
        QCOMPARE(sent.size(), values.size());
        QSqlQuery back = db->openQuery("SELECT id, s, " + d.quoteIdentifier(column) + " FROM "
                                       + d.quoteIdentifier(table) + " ORDER BY id");
        int n = 0;
        while (back.next()) {
            const int i = back.value(0).toInt();
            QCOMPARE(back.value(1).toString(), values.at(i));
            QCOMPARE(back.value(2).toString(), values.at(values.size() - 1 - i));
            ++n;
        }
        back.finish();
        QCOMPARE(n, values.size());
        QCOMPARE(ExecuteForValue("SELECT COUNT(*) FROM sentinel_s").toInt(), 0); // still there
        QVERIFY(!State().LastSqlFailed);
    }

    // The SQL export writes dates day first ("05.03.2024"); the server reads
    // them back as the same dates, whatever its own date order.
    void exportedDatesRunBack()
    {
        CONNECT_OR_SKIP("postgres");
        db->execute("DROP TABLE IF EXISTS dates_back");
        db->execute("CREATE TABLE dates_back (id INTEGER, d DATE)");
        const auto setDefaultDateStyle = [this](const QString& setting) {
            db->execute("DO $$ BEGIN EXECUTE format('ALTER DATABASE %I " + setting + "', current_database()); END $$");
        };
        // Month-first becomes the database default, which the new connection below takes.
        setDefaultDateStyle("SET DateStyle = ''ISO, MDY''");
        db->execute("INSERT INTO dates_back VALUES (1, DATE '2024-03-05'), (2, DATE '2024-12-25')");
        db->execute("COMMIT");
        const QString file = env->root() + "dates.sql";
        {
            Query rows;
            rows.setConnection(db.get());
            rows.setSql("SELECT * FROM dates_back ORDER BY id");
            QString message;
            ExportSql(ExportSource(rows), "Export to SQL", file, message, "dates_back", ExportFileChoice::UseGivenName);
        }
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The exported file holds the day-first text for 2024-03-05.
        QVERIFY(f.readAll().contains("'05.03.2024'"));
        db->execute("DELETE FROM dates_back");
        db->execute("COMMIT");
        // A new connection, which takes the database's month-first default.
        db.reset();
        QVERIFY(connectTo("postgres"));
        // On the month-first connection '05.03.2024' must still mean 5 March, and 25.12.2024 must
        // still load although 25 is no month.
        QCOMPARE(RunScriptFile(file), QString());
        QCOMPARE(ExecuteForValue("SELECT string_agg(CAST(d AS VARCHAR), ',' ORDER BY id) FROM dates_back").toString(),
                 QString("2024-03-05,2024-12-25"));
        // The database default is put back so that it does not stay month-first after the test.
        setDefaultDateStyle("RESET DateStyle");
        db->execute("COMMIT");
    }

    // Binary values go into the script as the bytes themselves (NULL as
    // null), and a schema-qualified table name is quoted part by part: the
    // script puts the same bytes back into the same table.
    void exportedBytesRunBack_data() { addDriverRows(); }
    void exportedBytesRunBack()
    {
        QFETCH(QString, driver);
        CONNECT_OR_SKIP(driver);
        const bool pg = driver == "postgres";
        // The values include a text that looks like a BLOB placeholder, bytes mixed with separator
        // lines, an empty array and backslash text; row 9 is added below with NULLs.
        const QList<QByteArray> values{
            QByteArray("(BLOB)"),
            QByteArray::fromHex("00ff27220d0a") + "GO\r\n;;\r\n",
            QByteArray(),
            QByteArray::fromHex("5c78303027"), // \x00'
        };
        // The name handed to the export is schema-qualified without quotes, and the script must
        // quote each part, as the startsWith check below shows.
        const QString name = pg ? "script_sales.Pics" : "main.Pics";
        if (pg) {
            db->execute("CREATE SCHEMA IF NOT EXISTS script_sales");
            db->execute("DROP TABLE IF EXISTS script_sales.\"Pics\"");
            db->execute("CREATE TABLE script_sales.\"Pics\" (id INTEGER, pic BYTEA, note VARCHAR(10))");
        } else {
            db->execute("DROP TABLE IF EXISTS Pics");
            db->execute("CREATE TABLE Pics (id INTEGER, pic BLOB, note VARCHAR(10))");
        }
        // The SQL form of the same table, used by the test's own statements; on PostgreSQL the
        // mixed-case name needs quotes.
        const QString table = pg ? "script_sales.\"Pics\"" : "Pics";
        for (int i = 0; i < values.size(); ++i)
            db->execute(QString("INSERT INTO %1 VALUES (%2, %3, 'n%2')")
                            .arg(table)
                            .arg(i)
                            .arg(pg ? "'\\x" + values.at(i).toHex() + "'::bytea" : "X'" + values.at(i).toHex() + "'"));
        db->execute(QString("INSERT INTO %1 VALUES (9, NULL, NULL)").arg(table));
        db->execute("COMMIT");

        const QString file = env->root() + "bytes.sql";
        {
            Query rows;
            rows.setConnection(db.get());
            rows.setSql("SELECT * FROM " + table + " ORDER BY id");
            QString message;
            ExportSql(ExportSource(rows), "Export to SQL", file, message, name, ExportFileChoice::UseGivenName);
            QCOMPARE(message, QString());
        }
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray script = f.readAll();
        f.close();
        QVERIFY2(script.startsWith(pg ? "insert into \"script_sales\".\"Pics\" (" : "insert into \"main\".\"Pics\" ("),
                 script.constData());
        QVERIFY2(!script.contains("(BLOB)"), script.constData());
        // A NULL binary is written as null, while the NULL note is written as an empty string.
        QVERIFY2(script.contains("values(9, null, '');"), script.constData());
        db->execute("DELETE FROM " + table);
        db->execute("COMMIT");

        QCOMPARE(RunScriptFile(file), QString());
        QSqlQuery back = db->openQuery("SELECT id, pic FROM " + table + " ORDER BY id");
        int n = 0;
        while (back.next()) {
            const int id = back.value(0).toInt();
            if (id == 9) {
                QVERIFY(back.value(1).isNull());
            } else {
                // The empty array in row 2 must come back as a non-null value, distinct from row
                // 9's null.
                QVERIFY(!back.value(1).isNull());
                QCOMPARE(back.value(1).toByteArray(), values.at(id));
            }
            ++n;
        }
        back.finish();
        // Four value rows plus row 9.
        QCOMPARE(n, values.size() + 1);
    }

    // A literal that never closes swallows the rest of the file: that last
    // statement is not sent, and the failure says where the literal began.
    void unclosedLiteral_data() { addDriverRows(); }
    void unclosedLiteral()
    {
        QFETCH(QString, driver);
        CONNECT_OR_SKIP(driver);
        const QString result = RunScriptFile(writeScript("INSERT INTO S (N) VALUES (1)\r\nGO\r\n"
                                                         "INSERT INTO S (N, T) VALUES (2, 'open\r\nGO\r\n"
                                                         "INSERT INTO S (N) VALUES (3)\r\nGO\r\n"));
        QVERIFY2(result.startsWith("2 statement(s), 1 error(s):\r\r>> The quoted text that begins on line 3 is never closed"),
                 qPrintable(result));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(numbers(), QString("1"));
    }

    // The server going away in the middle of a long script ends the run at
    // once with one message, instead of one failure per remaining statement;
    // the batch does not go on with the next file either.
    void lostConnection()
    {
        CONNECT_OR_SKIP("postgres");
        QByteArray script;
        // Five inserts, then a statement that ends the server's own session, then 500 more inserts
        // that must not be attempted.
        for (int i = 0; i < 5; ++i)
            script += "INSERT INTO S (N) VALUES (" + QByteArray::number(i) + ")\r\nGO\r\n";
        script += "SELECT pg_terminate_backend(pg_backend_pid())\r\nGO\r\n";
        for (int i = 0; i < 500; ++i)
            script += "INSERT INTO S (N) VALUES (" + QByteArray::number(i) + ")\r\nGO\r\n";
        const QStringList files{writeScript(script, "a.sql"), writeScript("SELECT 1", "b.sql")};
        // Records each file's result; a single entry shows that b.sql never started.
        struct View : ScriptRunView {
            QStringList results;
            void runStarted(int) override {}
            void fileStarted(int, const QString&) override {}
            void fileFinished(const QString&, const QString& r) override { results << r; }
            void runFinished(bool) override {}
        } view;
        const ScriptRunOutcome outcome = RunScriptFiles(files, RunQuestionMainWindow(), view);
        QCOMPARE(view.results.size(), 1);
        QVERIFY(outcome.halted);
        const QString result = view.results.first();
        // The server ends the connection during the statement that asks for
        // it, or just after it.
        const QRegularExpression head("^([67]) statement\\(s\\), 1 error\\(s\\):\r\r>> [^\r]+ \\(the connection to "
                                      "the database is lost: the statements after line \\d+ were not run\\)\r$");
        // The captured count, 6 or 7, must equal the statements sent, and the message names the
        // line after which nothing ran.
        const QRegularExpressionMatch m = head.match(result);
        QVERIFY2(m.hasMatch(), qPrintable(result));
        QCOMPARE(sent.size(), m.captured(1).toInt());
        // No question about going on with the next file is asked.
        QVERIFY(prompter.choices.isEmpty());
    }

    // A database locked by another program: the run asks once per lock
    // whether to try the statement again or stop, instead of waiting for
    // the lock again for every statement. Quiet (the command line), it stops.
    void lockedDatabase_data()
    {
        QTest::addColumn<QList<int>>("answers"); // 0 Retry, 1 Stop; empty: default
        QTest::addColumn<bool>("releaseOnRetry");
        QTest::addColumn<int>("questions");
        QTest::addColumn<QString>("rows");
        // With no queued answer the default is taken: one question, and the run stops with nothing
        // stored.
        QTest::newRow("default answer stops") << QList<int>{} << false << 1 << "";
        QTest::newRow("retry, still locked, stop") << QList<int>{0, 1} << false << 2 << "";
        QTest::newRow("retry after the lock is gone") << QList<int>{0} << true << 1 << "1,2,3";
    }
    void lockedDatabase()
    {
        QFETCH(QList<int>, answers);
        QFETCH(bool, releaseOnRetry);
        QFETCH(int, questions);
        QFETCH(QString, rows);
        const QString file = env->root() + "locked.db";
        // Options sets QSQLITE_BUSY_TIMEOUT to 50 ms, so each locked attempt gives up quickly.
        env->writeAliases(QString("[L]\nDriver=SQLITE\nDatabase=%1\nOptions=QSQLITE_BUSY_TIMEOUT=50\n").arg(file));
        {
            // Creates the empty database file before the connection opens it.
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        db = std::make_unique<Connection>();
        db->setDatabaseName("L");
        db->setAliasName("L");
        db->open();
        db->execute("CREATE TABLE S (N INTEGER, T VARCHAR(20))");
        db->execute("COMMIT");
        startWatching();

        QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "locker");
        other.setDatabaseName(file);
        QVERIFY(other.open());
        // A second Qt connection holds an exclusive transaction, so every write through db meets
        // the lock.
        QVERIFY(QSqlQuery(other).exec("BEGIN EXCLUSIVE"));
        for (int a : answers)
            prompter.choiceAnswers.enqueue(a);
        if (releaseOnRetry)
            prompter.onChoice = [&other] { QSqlQuery(other).exec("ROLLBACK"); };
        const ScriptFileResult result = RunScript(
            writeScript("INSERT INTO S (N) VALUES (1)\r\nGO\r\nINSERT INTO S (N) VALUES (2)\r\nGO\r\n"
                        "INSERT INTO S (N) VALUES (3)\r\n"),
            {});
        // The lock is released and the handle cleared before removeDatabase, so that no
        // QSqlDatabase still refers to the "locker" connection.
        QSqlQuery(other).exec("ROLLBACK");
        other.close();
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase("locker");

        QCOMPARE(prompter.choices.size(), questions);
        QVERIFY(prompter.choices.first().text.startsWith("The database is locked by another program:"));
        if (rows.isEmpty()) {
            QVERIFY(result.halted);
            QVERIFY2(result.text.startsWith("1 statement(s), 1 error(s):\r\r>> database is locked (the run was stopped at line 1)"),
                     qPrintable(result.text));
            // Each question follows one attempt at the first statement, so sent holds as many
            // copies as there were questions.
            QCOMPARE(sent.size(), questions);
        } else {
            QCOMPARE(result.text, QString());
            QCOMPARE(numbers(), rows);
        }
    }

    void batchRun_data()
    {
        QTest::addColumn<QStringList>("files"); // "ok" or "bad"
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QString>("expected"); // verdicts in order, then "E" or "P"
        QTest::addColumn<int>("questions");
        QTest::newRow("three pass") << QStringList{"ok", "ok", "ok"} << QList<int>{} << "+++P" << 0;
        // Answers are 0 Yes, 1 No and 2 Yes to all, as the row names show; the question comes only
        // after a failed file that has files after it.
        QTest::newRow("last fails: no question") << QStringList{"ok", "bad"} << QList<int>{} << "+-E" << 0;
        QTest::newRow("first fails, No") << QStringList{"bad", "ok", "ok"} << QList<int>{1} << "-E" << 1;
        QTest::newRow("first fails, Yes") << QStringList{"bad", "ok"} << QList<int>{0} << "-+E" << 1;
        // Yes to all is asked once, and the second failing file goes on without a question.
        QTest::newRow("Yes to all") << QStringList{"bad", "bad", "ok"} << QList<int>{2} << "--+E" << 1;
    }
    void batchRun()
    {
        QFETCH(QStringList, files);
        QFETCH(QList<int>, answers);
        QFETCH(QString, expected);
        QFETCH(int, questions);
        CONNECT_OR_SKIP("sqlite");
        QStringList paths;
        for (int i = 0; i < files.size(); ++i)
            paths << writeScript(files[i] == "ok" ? "INSERT INTO S (N) VALUES (1)" : "INSERT INTO Missing VALUES (1)",
                                 QString("f%1.sql").arg(i));
        for (int a : answers)
            prompter.choiceAnswers.enqueue(a);
        struct View : ScriptRunView {
            QString verdicts;
            void runStarted(int) override {}
            void fileStarted(int, const QString&) override {}
            // A file with an empty result adds '+', any other adds '-', and runFinished appends E
            // or P.
            void fileFinished(const QString&, const QString& r) override { verdicts += r.isEmpty() ? '+' : '-'; }
            void runFinished(bool errors) override { verdicts += errors ? 'E' : 'P'; }
        } view;
        RunScriptFiles(paths, RunQuestionMainWindow(), view);
        QCOMPARE(view.verdicts, expected);
        QCOMPARE(prompter.choices.size(), questions);
        if (questions) {
            // The question text is RunQuestionMainWindow() itself, captioned Confirm.
            QCOMPARE(prompter.choices.first().text, RunQuestionMainWindow());
            QCOMPARE(prompter.choices.first().caption, QString("Confirm"));
        }
        QVERIFY(prompter.boxes.isEmpty()); // the runner's own boxes stay quiet
    }
};

QTEST_GUILESS_MAIN(TestScriptRunner)
#include "tst_scriptrunner.moc"
