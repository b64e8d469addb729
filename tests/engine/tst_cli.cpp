/*
 * Drives the built quarlo-cli program end to end as a child process and checks its exit code,
 * standard output and standard error for each command. Every test slot gets a fresh TestEnv in
 * init, which also builds the SQLite fixture behind the SHOP alias, and drops it in cleanup, so no
 * slot sees another's files or rows. Most slots are data-driven: a _data function fills a QTest
 * table, and the slot fetches a row and runs the program through run or RunCliWithInput. Many
 * slots then start a second process to read back what the first one committed. Rows that need
 * PostgreSQL go through QUARLO_REQUIRE_POSTGRES on the PG alias.
 */
#include "CliRunner.h"
#include "TestEnv.h"
#include "../ui/LangCheck.h"

#include <QtTest>
#include <QProcess>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <memory>

// quarlo-cli end to end: the built program runs as a child process on
// fixture databases. The child inherits the program folder, drive root and
// configuration folder that TestEnv points at temporary folders.
class TestCli : public QObject {
    Q_OBJECT
private:
    using Result = CliResult;

    // Owned per slot: created in init and reset in cleanup. Every helper dereferences it, so they
    // may be called only between those two.
    std::unique_ptr<TestEnv> env;
    // Path of the SQLite file behind the SHOP alias, as returned by addSqliteAlias in createShop.
    QString shopFile;

    // Path of the built program. init stops a slot when this is not executable, and the
    // shell-driven slots quote it into their command lines.
    static QString program() { return CliProgram(); }

    Result run(const QStringList& args, const QHash<QString, QString>& extraEnv = {},
               const QString& workingFolder = {})
    {
        // Every run passes the current env, so the child works in this slot's temporary folders.
        // An empty working folder is handed on unchanged.
        return RunCli(*env, args, extraEnv, workingFolder);
    }

    // The SQLite fixture SHOP: customers with a NULL and Cyrillic text, an
    // autoincrement table (so SQLite keeps a system table), a view, and an
    // empty table for writes.
    void createShop()
    {
        // Registers SHOP with the env and keeps the file path it returns; the statements below
        // fill that file.
        shopFile = env->addSqliteAlias("SHOP");
        // A named connection, so the fixture leaves Qt's default connection alone. The same name
        // must be passed to removeDatabase below.
        const QString name = "tst_cli_fixture";
        {
            // The inner scope ends db and q before removeDatabase. Qt warns and leaves the
            // connection in use if a QSqlDatabase handle is still alive when it is removed.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
            db.setDatabaseName(shopFile);
            // A failed check here returns from this helper only, but the failure is still recorded
            // against the slot.
            QVERIFY(db.open());
            QSqlQuery q(db);
            // Row 2 has NULL in every column but Name, and row 3 is Cyrillic. The AUTOINCREMENT on
            // Orders makes SQLite create sqlite_sequence, which the --system row of tables
            // expects. cli_moves starts empty, so a count of it shows exactly what later commands
            // committed.
            const QStringList statements{
                "CREATE TABLE Customers (Id INTEGER PRIMARY KEY, Name VARCHAR(30), City VARCHAR(20), "
                "Since DATE, Limit1 NUMERIC(10,2))",
                "INSERT INTO Customers VALUES (1, 'Alpha', 'Sofia', '2020-01-15', 100.5)",
                "INSERT INTO Customers VALUES (2, 'Beta', NULL, NULL, NULL)",
                "INSERT INTO Customers VALUES (3, 'Гама', 'Пловдив', '2021-06-30', 0)",
                "CREATE TABLE Orders (Id INTEGER PRIMARY KEY AUTOINCREMENT, CustId INTEGER, Total REAL)",
                "INSERT INTO Orders (CustId, Total) VALUES (1, 12.5)",
                "CREATE VIEW BigOrders AS SELECT * FROM Orders WHERE Total > 10",
                "CREATE TABLE cli_moves (Id INTEGER PRIMARY KEY, Note VARCHAR(20))",
            };
            // The failing statement and the driver's message go into the failure text, so a broken
            // fixture names the statement that broke.
            for (const QString& s : statements)
                QVERIFY2(q.exec(s), qPrintable(s + ": " + q.lastError().text()));
            db.close();
        }
        // Drops only the registration once the handles are out of scope. The file stays on disk
        // for the child to open.
        QSqlDatabase::removeDatabase(name);
    }

    // Reads the session log from the drive root; a missing log gives an empty string. Latin-1 maps
    // each byte to one character, so the \r\n separators that sessionLogAppended counts stay
    // intact.
    QString logText() const
    {
        QFile f(env->root() + "Quarlo.log");
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }

    // Replaces the file with exactly these bytes, with no newline translation, so scripts keep the
    // \r\n or \n line ends each test chooses. A failed open fails the calling slot and returns
    // without writing.
    static void writeFile(const QString& fileName, const QByteArray& bytes)
    {
        QFile f(fileName);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    // A copy of the PostgreSQL test alias PG without a Password key, so a
    // connect has to find a password somewhere.
    void addPostgresAliasWithoutPassword(const QString& alias)
    {
        // The same aliases.ini in the configuration folder that the child reads.
        QSettings ini(env->config() + "aliases.ini", QSettings::IniFormat);
        ini.beginGroup("PG");
        const QStringList keys = ini.childKeys();
        // Values are collected first and written only after endGroup, because the PG group must be
        // closed before the new group is opened.
        QHash<QString, QVariant> values;
        for (const QString& k : keys)
            if (k != "Password")
                values.insert(k, ini.value(k));
        ini.endGroup();
        ini.beginGroup(alias);
        for (auto it = values.begin(); it != values.end(); ++it)
            ini.setValue(it.key(), it.value());
        ini.endGroup();
        // Flushes before any child starts, so the child's read of aliases.ini already sees the new
        // group.
        ini.sync();
    }

    // Drops empty parts, so a trailing newline adds no empty element. Slots that need the exact
    // layout, such as runScript, split the text themselves.
    static QStringList lines(const QString& text) { return text.split('\n', Qt::SkipEmptyParts); }

    // The shipped language files in the program folder.
    void copyLanguageFiles()
    {
        // Copied from the lang folder, found relative to QUARLO_FIXTURES, into the program folder.
        // QFile::copy refuses an existing target, so this can succeed only once per env.
        for (const QString language : {"English", "Bulgarian"})
            QVERIFY(QFile::copy(QStringLiteral(QUARLO_FIXTURES "/../../lang/") + language + ".lng",
                                env->home() + language + ".lng"));
    }

private slots:
    void init()
    {
        // Checked first, so a missing build fails with one clear message instead of every run
        // failing to start.
        QVERIFY2(QFileInfo(program()).isExecutable(), "build quarlo-cli first");
        // New temporary folders and a new SHOP fixture for each slot, so rows written to cli_moves
        // in one slot never change the counts in another.
        env = std::make_unique<TestEnv>();
        createShop();
    }

    // Destroys this slot's env so that the next init starts from nothing.
    void cleanup() { env.reset(); }

    void versionAndHelp_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("expected"); // fragments of standard output
        // The version row is also compared whole, including its single newline, by the slot.
        QTest::newRow("version") << QStringList{"--version"} << QStringList{"quarlo-cli 4.1.1.12\n"};
        QTest::newRow("help") << QStringList{"--help"}
                              << QStringList{"Usage: quarlo-cli", "aliases", "tables ALIAS [--system]",
                                             "sql ALIAS STATEMENT", "--password-file FILE", "--no-commit",
                                             "--ask", "--user NAME"};
        // --help wins even after a global option and before a word that is no command, so no usage
        // error is raised.
        QTest::newRow("help after options") << QStringList{"--no-commit", "--help", "nonsense"}
                                            << QStringList{"Usage: quarlo-cli"};
        // A command followed by --help prints that command's usage line.
        QTest::newRow("help of a command") << QStringList{"sql", "--help"}
                                           << QStringList{"sql ALIAS STATEMENT"};
    }

    void versionAndHelp()
    {
        QFETCH(QStringList, args);
        QFETCH(QStringList, expected);
        const Result r = run(args);
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.err, QString());
        // Only the version output is compared whole; the help text is long, so only its fragments
        // are looked for.
        if (args == QStringList{"--version"})
            QCOMPARE(r.out, expected.first());
        for (const QString& fragment : expected)
            QVERIFY2(r.out.contains(fragment), qPrintable(fragment + " missing in:\n" + r.out));
    }

    // A usage error exits 2 with one line and the hint, before anything
    // connects: no session log appears.
    void usageErrors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        // Each message is the text between the 'quarlo-cli: ' prefix and the ' (try --help)' hint
        // that the slot adds around it.
        QTest::newRow("no command") << QStringList{} << "no command given";
        QTest::newRow("only options") << QStringList{"--no-commit", "--user", "u"} << "no command given";
        QTest::newRow("unknown command") << QStringList{"frobnicate", "SHOP"}
                                         << "unknown command 'frobnicate'";
        QTest::newRow("missing alias") << QStringList{"tables"} << "missing argument ALIAS for 'tables'";
        QTest::newRow("missing statement") << QStringList{"sql", "SHOP"}
                                           << "missing argument STATEMENT for 'sql'";
        QTest::newRow("extra argument") << QStringList{"sql", "SHOP", "SELECT 1", "SELECT 2"}
                                        << "too many arguments for 'sql': 'SELECT 2'";
        QTest::newRow("unknown option") << QStringList{"--frob", "aliases"} << "unknown option '--frob'";
        QTest::newRow("unknown command option") << QStringList{"tables", "SHOP", "--all"}
                                                << "unknown option '--all' for 'tables'";
        // A global option after the command is read as one of the command's own options and
        // refused.
        QTest::newRow("global option after the command") << QStringList{"aliases", "--no-commit"}
                                                         << "unknown option '--no-commit' for 'aliases'";
        QTest::newRow("flag with a value") << QStringList{"tables", "SHOP", "--system=yes"}
                                           << "option '--system' takes no value";
        QTest::newRow("option without its value") << QStringList{"--user"} << "option '--user' needs a value";
        // Both spellings of a password option are refused as usage errors, even when a valid
        // command follows them.
        QTest::newRow("password on the command line")
            << QStringList{"--password", "secret", "sql", "SHOP", "SELECT 1"}
            << "a password is never taken from the command line: use --password-file FILE or QUARLO_PASSWORD";
        QTest::newRow("password as -p") << QStringList{"-p", "secret", "aliases"}
                                        << "a password is never taken from the command line: use "
                                           "--password-file FILE or QUARLO_PASSWORD";
    }

    void usageErrors()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        const Result r = run(args);
        QCOMPARE(r.exitCode, 2);
        QCOMPARE(r.out, QString());
        QCOMPARE(r.err, "quarlo-cli: " + message + " (try --help)\n");
        // Connecting commands write to the session log, so a missing log shows the run stopped
        // before it connected.
        QVERIFY(!QFile::exists(env->root() + "Quarlo.log"));
    }

    // Sorted as the alias dialog sorts: without regard to letter case. No
    // connection is made, so an alias on a missing file is listed all the same.
    void aliasesSorted_data()
    {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QString>("expected");
        // Zeta's database path cannot exist; listing it anyway shows that aliases reads only the
        // file. The case-blind order is Alpha, beta, GAMMA, Zeta, whereas a byte order would put
        // GAMMA and Zeta before beta.
        QTest::newRow("mixed case")
            << "[Zeta]\nDriver=SQLITE\nDatabase=/nowhere/z.db\n[beta]\nDriver=SQLITE\nDatabase=b.db\n"
               "[GAMMA]\nDriver=POSTGRESQL\nDatabase=g\n[Alpha]\nDriver=SQLITE\nDatabase=a.db\n"
            << "Alpha\nbeta\nGAMMA\nZeta\n";
        // An existing but empty file gives no aliases and no DEMO; only the row with no file at
        // all gets DEMO.
        QTest::newRow("empty alias file") << "" << "";
        // First start: the DEMO alias is created, as the windows create it.
        QTest::newRow("no alias file") << QString() << "DEMO\n";
    }

    void aliasesSorted()
    {
        QFETCH(QString, ini);
        QFETCH(QString, expected);
        // A null ini marks the row where the file is removed, which is different from the empty
        // string that writes an empty file.
        if (ini.isNull())
            QVERIFY(QFile::remove(env->config() + "aliases.ini"));
        else
            writeFile(env->config() + "aliases.ini", ini.toUtf8());
        const Result r = run({"aliases"});
        QCOMPARE(r.err, QString());
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, expected);
    }

    void tables_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("expected");
        // BigOrders is a view and is listed beside the tables; without --system, the two sqlite_
        // tables stay out.
        QTest::newRow("user tables and views") << QStringList{"tables", "SHOP"}
                                               << QStringList{"BigOrders", "Customers", "Orders", "cli_moves"};
        QTest::newRow("with system tables")
            << QStringList{"tables", "SHOP", "--system"}
            << QStringList{"BigOrders", "Customers", "Orders", "cli_moves", "sqlite_master", "sqlite_sequence"};
        // The alias is found regardless of letter case: shop finds SHOP.
        QTest::newRow("alias in other letter case") << QStringList{"tables", "shop"}
                                                    << QStringList{"BigOrders", "Customers", "Orders", "cli_moves"};
    }

    void tables()
    {
        QFETCH(QStringList, args);
        QFETCH(QStringList, expected);
        const Result r = run(args);
        QCOMPARE(r.err, QString());
        QCOMPARE(r.exitCode, 0);
        // Checked before lines() is called, because lines() drops the final newline.
        QVERIFY(r.out.endsWith('\n'));
        // Both sides are sorted because the row fixes which names appear, not their order. The
        // default sort is case-sensitive, so cli_moves comes after the capitalised names on both
        // sides.
        QStringList got = lines(r.out);
        got.sort();
        expected.sort();
        QCOMPARE(got, expected);
    }

    void connectFailures_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown alias") << QStringList{"tables", "NOPE"} << "Unknown database alias: NOPE";
        // Only the start of the message is compared, so the path that follows it is left
        // unchecked.
        QTest::newRow("missing database file") << QStringList{"sql", "GONE", "SELECT 1"}
                                               << "Database file not found: ";
        // JUNK's file holds plain text, not a database, and both commands must refuse to open it.
        QTest::newRow("tables of no database") << QStringList{"tables", "JUNK"} << "Cannot open the database";
        QTest::newRow("sql on no database") << QStringList{"sql", "JUNK", "SELECT 1"} << "Cannot open the database";
    }

    void connectFailures()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        // By default SQLite creates a missing file when it opens one. The check at the end of the
        // slot shows the program refuses before that can happen.
        env->addSqliteAlias("GONE", env->root() + "gone.db");
        // 100 copies of a 17-byte line make a 1700-byte file: it exists and has content, yet holds
        // no database.
        writeFile(env->addSqliteAlias("JUNK", env->root() + "junk.db"), QByteArray("no database here\n").repeated(100));
        const Result r = run(args);
        // Exit 1 separates a failure at run time from the usage errors, which exit 2.
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.out, QString());
        QVERIFY2(r.err.startsWith("quarlo-cli: " + message), qPrintable(r.err));
        QVERIFY(!QFile::exists(env->root() + "gone.db"));
    }

    void sqlValue_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("expected");
        QTest::newRow("count") << "SELECT COUNT(*) FROM Customers" << "3\n";
        QTest::newRow("lower-case select") << "select Name from Customers where Id = 2" << "Beta\n";
        // A NULL value and no row at all both print just a newline, so the output cannot tell them
        // apart.
        QTest::newRow("NULL prints an empty line") << "SELECT City FROM Customers WHERE Id = 2" << "\n";
        QTest::newRow("no row") << "SELECT Name FROM Customers WHERE Id = 99" << "\n";
        QTest::newRow("first of several columns") << "SELECT Name, City FROM Customers WHERE Id = 1"
                                                  << "Alpha\n";
        QTest::newRow("real") << "SELECT Limit1 FROM Customers WHERE Id = 1" << "100.5\n";
        // Doubles near 1e15 step by 0.125, so 1000000000000000.5 is held exactly. It must come out
        // with all 17 digits and no exponent.
        QTest::newRow("large real without exponent") << "SELECT 1e15 + 0.5" << "1000000000000000.5\n";
        QTest::newRow("date text") << "SELECT Since FROM Customers WHERE Id = 3" << "2021-06-30\n";
        QTest::newRow("Cyrillic value") << "SELECT Name FROM Customers WHERE Id = 3" << "Гама\n";
        QTest::newRow("Cyrillic in the statement")
            << "SELECT COUNT(*) FROM Customers WHERE City = 'Пловдив'" << "1\n";
        // A statement without a result set still prints one empty line rather than nothing.
        QTest::newRow("statement without result") << "UPDATE Customers SET City = City WHERE Id = 99" << "\n";
        // Only "SELECT" and " CALL " open a result set; the leading "-- "
        // is an argument, not an option.
        QTest::newRow("leading comment is executed") << "-- first a comment\nSELECT 5" << "\n";
        // A leading line break hides the SELECT just as the comment in the row above does, so
        // again only an empty line is printed.
        QTest::newRow("leading line break is executed") << "\nSELECT 5" << "\n";
    }

    void sqlValue()
    {
        QFETCH(QString, statement);
        QFETCH(QString, expected);
        const Result r = run({"sql", "SHOP", statement});
        QCOMPARE(r.err, QString());
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, expected);
    }

    // The server's message once on standard error, under the caption the
    // windows show it with; nothing on standard output.
    void sqlFailure_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("message");
        // Each message is the driver's own text, searched for inside the error output.
        QTest::newRow("unknown column") << "SELECT Nope FROM Customers" << "no such column: Nope";
        QTest::newRow("unknown table in a write") << "INSERT INTO Nowhere VALUES (1)" << "no such table: Nowhere";
        QTest::newRow("syntax error") << "SELEC 1" << "syntax error";
    }

    void sqlFailure()
    {
        QFETCH(QString, statement);
        QFETCH(QString, message);
        const Result r = run({"sql", "SHOP", statement});
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.out, QString());
        QVERIFY2(r.err.startsWith("SQL Exception: "), qPrintable(r.err));
        // Counting for exactly one match, instead of using contains, fails the row if the same
        // message reaches standard error more than once.
        QVERIFY2(r.err.count(message) == 1, qPrintable(r.err));
    }

    // The end of a command commits, as F12 would; --no-commit rolls back. A
    // batch that fails half-way keeps (or, with --no-commit, drops) the
    // statements before the failure and still exits 1.
    void commitAtEnd_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("rowsAfter");
        const QString insert = "INSERT INTO cli_moves VALUES (10, 'kept')";
        // The first INSERT runs before the second fails on the missing table. The final count is 1
        // if the program commits and 0 if it rolls back.
        const QString halfFailing = insert + "; INSERT INTO Nowhere VALUES (1)";
        // Each of the four cases is repeated for both drivers, giving row names such as 'postgres:
        // --no-commit'.
        for (const QString driver : {"sqlite", "postgres"}) {
            const QByteArray d = driver.toLatin1();
            QTest::newRow(d + ": commit") << driver << QStringList{} << insert << 0 << "1\n";
            QTest::newRow(d + ": --no-commit") << driver << QStringList{"--no-commit"} << insert << 0 << "0\n";
            QTest::newRow(d + ": half-failed batch keeps the first")
                << driver << QStringList{} << halfFailing << 1 << "1\n";
            QTest::newRow(d + ": half-failed batch, --no-commit")
                << driver << QStringList{"--no-commit"} << halfFailing << 1 << "0\n";
        }
    }

    void commitAtEnd()
    {
        QFETCH(QString, driver);
        QFETCH(QStringList, options);
        QFETCH(QString, statement);
        QFETCH(int, exitCode);
        QFETCH(QString, rowsAfter);
        QString alias = "SHOP";
        // PostgreSQL has no SHOP fixture, so cli_moves is rebuilt there through the program
        // itself. Dropping it first keeps rows from an earlier run out of the count.
        if (driver == "postgres") {
            alias = "PG";
            QUARLO_REQUIRE_POSTGRES(*env, alias);
            const Result made = run({"sql", alias,
                                     "DROP TABLE IF EXISTS cli_moves; "
                                     "CREATE TABLE cli_moves (Id INTEGER PRIMARY KEY, Note VARCHAR(20))"});
            // Judged by the exit code alone; the error text is shown only when that check fails.
            QVERIFY2(made.exitCode == 0, qPrintable(made.err)); // a NOTICE may come with it
        }
        // Options are put before the command, because global options are refused after it.
        const Result r = run(options + QStringList{"sql", alias, statement});
        QCOMPARE(r.exitCode, exitCode);
        // The failing run's error must name Nowhere, the second statement, not the first.
        if (exitCode != 0)
            QVERIFY2(r.err.contains("Nowhere"), qPrintable(r.err));
        // A new process sees only what was committed.
        const Result after = run({"sql", alias, "SELECT COUNT(*) FROM cli_moves"});
        QCOMPARE(after.err, QString());
        QCOMPARE(after.out, rowsAfter);
    }

    // run-script: each file's line with its verdict and the runner's summary;
    // the failing file does not stop the next, and what passed is committed.
    void runScript()
    {
        // The files use \r\n line ends and GO separators. two.sql holds two statements, so the
        // summary counts 2 statements and 1 error.
        writeFile(env->root() + "one.sql", "INSERT INTO cli_moves VALUES (1, 'one')\r\nGO\r\n");
        writeFile(env->root() + "two.sql",
                  "INSERT INTO cli_moves VALUES (2, 'two')\r\nGO\r\nINSERT INTO Nowhere VALUES (1)\r\n");
        writeFile(env->root() + "three.sql", "INSERT INTO cli_moves VALUES (3, 'three')\r\n");
        // Relative file names are resolved against the working folder given here, and each is
        // printed as a full path.
        Result r = run({"run-script", "SHOP", "one.sql", "two.sql", "three.sql"}, {}, env->root());
        QCOMPARE(r.exitCode, 1);
        // Split without dropping empty parts, because index 3 must be the empty line between the
        // summary and the '>> ' error line.
        const QStringList lines = r.out.split('\n');
        QCOMPARE(lines.value(0), env->root() + "one.sql ... ok");
        QCOMPARE(lines.value(1), env->root() + "two.sql ... failed");
        QCOMPARE(lines.value(2), QString("2 statement(s), 1 error(s):"));
        QCOMPARE(lines.value(3), QString());
        QVERIFY2(lines.value(4).startsWith(">> ") && lines.value(4).contains("Nowhere"), qPrintable(r.out));
        // three.sql runs after the failed file. one.sql, the first insert of two.sql and three.sql
        // make 3 rows.
        QCOMPARE(lines.value(5), env->root() + "three.sql ... ok");
        QCOMPARE(run({"sql", "SHOP", "SELECT COUNT(*) FROM cli_moves"}).out, QString("3\n"));

        r = run({"run-script", "SHOP", env->root() + "one.sql"});
        QCOMPARE(r.exitCode, 1); // the key is taken now
        // A file that cannot be read gets the same 'failed' line as a file whose statement fails,
        // and also exits 1.
        r = run({"run-script", "SHOP", env->root() + "missing.sql"});
        QCOMPARE(r.exitCode, 1);
        QVERIFY(r.out.contains("missing.sql ... failed"));
        writeFile(env->root() + "four.sql", "INSERT INTO cli_moves VALUES (4, 'four')\r\n");
        // four.sql succeeds and the run exits 0, yet --no-commit rolls it back, so the count stays
        // at 3.
        r = run({"--no-commit", "run-script", "SHOP", env->root() + "four.sql"});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(run({"sql", "SHOP", "SELECT COUNT(*) FROM cli_moves"}).out, QString("3\n"));
        // run-script with an alias but no file is a usage error.
        r = run({"run-script", "SHOP"});
        QCOMPARE(r.exitCode, 2);
    }

    // The question after a failed file, and the answer taken for it, speak
    // the language of the language file: the one named by --language (letter
    // case ignored), else the system's.
    void questionsFollowTheLanguage_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("expected"); // in standard error
        // In the first two rows the system locale is set to the other language, so the output
        // shows that the option overrides the system.
        QTest::newRow("--language Bulgarian") << QStringList{"--language", "Bulgarian"} << "C"
                                              << "Ще продължите ли с останалите файлове? (отговор: Да)";
        QTest::newRow("--language=english") << QStringList{"--language=english"} << "bg_BG.UTF-8"
                                            << "Go on with the other files? (answered Yes)";
        QTest::newRow("the system's language") << QStringList{} << "bg_BG.UTF-8"
                                               << "Ще продължите ли с останалите файлове? (отговор: Да)";
    }
    void questionsFollowTheLanguage()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, locale);
        QFETCH(QString, expected);
        copyLanguageFiles();
        writeFile(env->root() + "bad.sql", "INSERT INTO Nowhere VALUES (1)\r\n");
        writeFile(env->root() + "good.sql", "INSERT INTO cli_moves VALUES (1, 'one')\r\n");
        // Both locale variables are set, so whichever one the program reads gives the same system
        // language.
        const Result r = run(options + QStringList{"run-script", "SHOP", "bad.sql", "good.sql"},
                             {{"LC_ALL", locale}, {"LANG", locale}}, env->root());
        // bad.sql keeps the exit code at 1, while the answer Yes lets good.sql run; the count of 1
        // below shows that.
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(expected), qPrintable(r.err));
        QCOMPARE(run({"sql", "SHOP", "SELECT COUNT(*) FROM cli_moves"}).out, QString("1\n"));
    }

    // A language without a file is a usage error, told in the language the
    // run would have had without the option.
    void unknownLanguageIsAUsageError_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("expected");
        // The message names the missing file and then a folder. Only its start is compared, so the
        // folder path stays open.
        QTest::newRow("English system") << "C" << "quarlo-cli: no language file Klingon.lng in ";
        QTest::newRow("Bulgarian system") << "bg_BG.UTF-8" << "quarlo-cli: няма езиков файл Klingon.lng в ";
    }
    void unknownLanguageIsAUsageError()
    {
        QFETCH(QString, locale);
        QFETCH(QString, expected);
        copyLanguageFiles();
        // The unknown language is refused with exit 2 before the statement runs, and it is
        // reported in the language of the locale.
        const Result r = run({"--language", "Klingon", "sql", "SHOP", "SELECT 1"}, {{"LC_ALL", locale}, {"LANG", locale}});
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.startsWith(expected), qPrintable(r.err));
        QCOMPARE(r.out, QString());
    }

    // quarlo-cli's own texts follow the language file: usage errors of the
    // parser and of the commands, and a failure told before anything runs.
    // With English.lng each is the program's wording byte for byte; with
    // Bulgarian.lng no English word is left once what the user typed (the
    // option and command names, the quoted values) and the database's own
    // failure are taken out.
    void ownTextsFollowTheLanguage_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("english"); // the whole of standard error
        const QString hint = " (try --help)\n";
        QTest::newRow("no command") << QStringList{} << 2 << "quarlo-cli: no command given" + hint;
        QTest::newRow("unknown command") << QStringList{"frobnicate"} << 2
                                         << "quarlo-cli: unknown command 'frobnicate'" + hint;
        QTest::newRow("missing argument") << QStringList{"tables"} << 2
                                          << "quarlo-cli: missing argument ALIAS for 'tables'" + hint;
        QTest::newRow("too many arguments") << QStringList{"sql", "SHOP", "SELECT 1", "SELECT 2"} << 2
                                            << "quarlo-cli: too many arguments for 'sql': 'SELECT 2'" + hint;
        QTest::newRow("unknown option") << QStringList{"--frob", "aliases"} << 2
                                        << "quarlo-cli: unknown option '--frob'" + hint;
        QTest::newRow("flag with a value") << QStringList{"tables", "SHOP", "--system=yes"} << 2
                                           << "quarlo-cli: option '--system' takes no value" + hint;
        QTest::newRow("option without its value") << QStringList{"--user"} << 2
                                                  << "quarlo-cli: option '--user' needs a value" + hint;
        // '--password-file=' with nothing after the sign counts as a missing file name, not as a
        // file named by the empty string.
        QTest::newRow("empty password file name") << QStringList{"--password-file=", "aliases"} << 2
                                                  << "quarlo-cli: option '--password-file' needs a file name" + hint;
        QTest::newRow("password on the command line")
            << QStringList{"-p", "secret", "aliases"} << 2
            << "quarlo-cli: a password is never taken from the command line: use --password-file FILE or "
               "QUARLO_PASSWORD" + hint;
        QTest::newRow("export without rows") << QStringList{"export-text", "SHOP", "--out", "x.txt"} << 2
                                             << "quarlo-cli: give either --table or --query" + hint;
        QTest::newRow("export without a file") << QStringList{"export-sql", "SHOP", "--table", "Customers"} << 2
                                               << "quarlo-cli: option '--out FILE' is required" + hint;
        QTest::newRow("value out of a list") << QStringList{"query", "SHOP", "SELECT 1", "--format", "xml"} << 2
                                             << "quarlo-cli: option '--format' takes tsv, csv, json or table" + hint;
        QTest::newRow("move without a table") << QStringList{"move", "SHOP", "SHOP:cli_moves"} << 2
                                              << "quarlo-cli: the source must be ALIAS:TABLE, not 'SHOP'" + hint;
        QTest::newRow("dravik without a source") << QStringList{"dravik", "SHOP", "script.txt"} << 2
                                                 << "quarlo-cli: dravik needs --source ALIAS, the alias the table "
                                                    "moves read from" + hint;
        // The expected text of this row is set by the slot, because it holds the temporary root
        // path.
        QTest::newRow("unreadable password file")
            << QStringList{"--password-file", "missing.txt", "sql", "SHOP", "SELECT 1"} << 1 << "";
    }
    void ownTextsFollowTheLanguage()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, english);
        copyLanguageFiles();
        // Of all the rows, only the last has both --password-file and SHOP.
        const bool needsServer = args.contains("--password-file") && args.contains("SHOP");
        if (needsServer) {
            // A password is asked for only by a server that needs one.
            QUARLO_REQUIRE_POSTGRES(*env, "PG");
            addPostgresAliasWithoutPassword("PGASK");
            // The anchored pattern replaces only an argument that is exactly SHOP.
            args.replaceInStrings(QRegularExpression("^SHOP$"), "PGASK");
            // The English text ends at the colon because the system's reason follows it, so this
            // row is compared by its start only.
            english = "quarlo-cli: cannot read the password file " + env->root() + "missing.txt: ";
        }
        // The root is the working folder, so the relative missing.txt resolves to the path named
        // in the expected text.
        const Result en = run(QStringList{"--language", "English"} + args, {}, env->root());
        QCOMPARE(en.exitCode, exitCode);
        QCOMPARE(en.out, QString());
        if (needsServer)
            QVERIFY2(en.err.startsWith(english), qPrintable(en.err));
        else
            QCOMPARE(en.err, english);
        const Result bg = run(QStringList{"--language", "Bulgarian"} + args, {}, env->root());
        QCOMPARE(bg.exitCode, exitCode);
        QCOMPARE(bg.out, QString());
        QVERIFY2(bg.err.endsWith('\n'), qPrintable(bg.err));
        // Without a password the login is given up, which says so on a line
        // of its own.
        QCOMPARE(bg.err.count('\n'), needsServer ? 2 : 1);
        // Every Bulgarian line must still begin with the untranslated 'quarlo-cli: ' prefix.
        for (QString told : lines(bg.err)) {
            QVERIFY2(told.startsWith("quarlo-cli: "), qPrintable(bg.err));
            // The file's and alias's names and the system's reason are data.
            told = told.mid(12).remove(env->root() + "missing.txt").remove("No such file or directory").remove("PGASK");
            QVERIFY2(LangCheck::hasCyrillic(told), qPrintable(bg.err));
            QVERIFY2(LangCheck::foreignWord(told).isEmpty(), qPrintable(LangCheck::foreignWord(told) + " in " + bg.err));
        }
        // The export-text row names x.txt; a usage error must stop before any file is written.
        QVERIFY(!QFile::exists(env->root() + "x.txt"));
    }

    // The help follows the language file. With English.lng it is the text
    // the program shows without a file, byte for byte (the file's escapes,
    // the "\t" of the --format description, its line breaks); with Bulgarian.lng
    // no English word is left besides what the user types: option and
    // command names, the argument names, the values an option takes.
    void helpFollowsTheLanguage_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("general") << QStringList{"--help"};
        for (const char* command : {"aliases", "tables", "sql", "query", "run-script", "export-text", "export-sql",
                                    "move", "import-text", "dravik", "export-structure", "import-structure"})
            QTest::newRow(command) << QStringList{command, "--help"};
    }
    void helpFollowsTheLanguage()
    {
        QFETCH(QStringList, args);
        // The program's own help, taken before any language file is copied, is the reference the
        // English file must match.
        const Result own = run(args);
        QCOMPARE(own.exitCode, 0);
        copyLanguageFiles();
        const Result en = run(QStringList{"--language", "English"} + args);
        QCOMPARE(en.exitCode, 0);
        QCOMPARE(en.out, own.out);
        const Result bg = run(QStringList{"--language", "Bulgarian"} + args);
        QCOMPARE(bg.exitCode, 0);
        // Besides Cyrillic in the output, a language file that loads correctly must leave standard
        // error empty.
        QCOMPARE(bg.err, QString());
        QVERIFY(LangCheck::hasCyrillic(bg.out));
        // Removes what a user types: anything in angle brackets, any word holding a '|' such as
        // 'tsv|csv', all-capital names such as ALIAS or ALIAS:TABLE, and the command names.
        static const QRegularExpression typed(
            "<[^>]*>|\\S*\\|\\S*|\\b[A-Z][A-Z_:]*[A-Z]\\b|\\b(aliases|tables|sql|query|run-script|export-text|"
            "export-sql|move|import-text|dravik|export-structure|import-structure)\\b");
        for (const QString& line : lines(bg.out)) {
            const QString words = QString(line).remove(typed);
            QVERIFY2(LangCheck::foreignWord(words).isEmpty(), qPrintable(LangCheck::foreignWord(words) + " in: " + line));
        }
    }

    // A script from a pipe runs (it cannot be read twice): standard input as
    // "-", as /dev/stdin and through a process substitution; a failure in it
    // fails the run.
    void runScriptFromPipe_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("dash") << "-";
        QTest::newRow("/dev/stdin") << "/dev/stdin";
    }
    void runScriptFromPipe()
    {
        QFETCH(QString, file);
        // The Cyrillic note also shows that the piped script is read as UTF-8.
        const QByteArray script = QString::fromUtf8("INSERT INTO cli_moves VALUES (5, 'пет')\nGO\n").toUtf8();
        Result r = RunCliWithInput(*env, {"run-script", "SHOP", file}, script);
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.endsWith(" ... ok\n"), qPrintable(r.out + r.err));
        QCOMPARE(run({"sql", "SHOP", "SELECT Note FROM cli_moves WHERE Id = 5"}).out, QString::fromUtf8("пет\n"));

        r = RunCliWithInput(*env, {"run-script", "SHOP", file}, "INSERT INTO Nowhere VALUES (1)\n");
        QCOMPARE(r.exitCode, 1);
        // No 'ok' line appears: 'failed' is followed straight by the one-statement summary.
        QVERIFY2(r.out.contains("failed\n1 statement(s), 1 error(s):"), qPrintable(r.out));

        QProcess shell;
        // The same environment that run gives the child, so the program finds the same folders and
        // alias file.
        shell.setProcessEnvironment(CliEnvironment(*env));
        // bash's process substitution hands the program a /dev/fd path that is a pipe. printf
        // turns each \n into a line break, and the double quotes around x reach SQLite as written.
        shell.start("bash", {"-c", QString("'%1' run-script SHOP <(printf 'INSERT INTO cli_moves VALUES (6, \"x\")\\nGO\\n')")
                                       .arg(program())});
        // A 30-second limit on a run that could block reading the pipe.
        QVERIFY(shell.waitForFinished(30000));
        QCOMPARE(shell.exitCode(), 0);
        QCOMPARE(run({"sql", "SHOP", "SELECT COUNT(*) FROM cli_moves WHERE Id = 6"}).out, QString("1\n"));
    }

    // Windows-1251 bytes that happen to be valid UTF-8 ("Рђ") are read as
    // UTF-8 by the guess; --encoding cp1251 reads them as written.
    void runScriptEncoding_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("stored");
        QTest::newRow("guess") << QStringList{} << QString::fromUtf8("А");
        QTest::newRow("cp1251") << QStringList{"--encoding", "cp1251"} << QString::fromUtf8("Рђ");
        QTest::newRow("utf8") << QStringList{"--encoding", "UTF8"} << QString::fromUtf8("А");
    }
    void runScriptEncoding()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, stored);
        // Two raw bytes with a \r\n line end; each data row gives the text they must be stored as.
        writeFile(env->root() + "enc.sql", "INSERT INTO cli_moves VALUES (7, '\xD0\x90')\r\n");
        const Result r = run(QStringList{"run-script", "SHOP", env->root() + "enc.sql"} + options);
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(run({"sql", "SHOP", "SELECT Note FROM cli_moves WHERE Id = 7"}).out, stored + "\n");
        // latin1 is not an accepted --encoding value. The run exits 2, not the 1 a missing x.sql
        // would give, so the encoding is refused first.
        QCOMPARE(run({"run-script", "SHOP", "x.sql", "--encoding", "latin1"}).exitCode, 2);
    }

    // The connection set-up of the windows runs: the alias's initialization
    // script from the program folder, a failing line reported as its box and
    // the next line run all the same.
    void initializationScript()
    {
        // The program folder's SHOP.SQL runs at connect. The sum of 3 = 1 + 2 shows that both
        // inserts around the failing one ran.
        writeFile(env->home() + "SHOP.SQL",
                  "CREATE TABLE InitMark (N INTEGER)\r\n"
                  "go\r\n"
                  ";;\r\n"
                  "INSERT INTO InitMark VALUES (1)\r\n"
                  "INSERT INTO Nowhere VALUES (1)\r\n"
                  "INSERT INTO InitMark VALUES (2)\r\n");
        // The alias is given in lower case, yet the set-up file named in upper case is still
        // found.
        const Result r = run({"sql", "shop", "SELECT SUM(N) FROM InitMark"});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, QString("3\n"));
        // The set-up failure goes only to standard error, and the command still exits 0.
        QCOMPARE(r.err, QString("SQL Exception: no such table: Nowhere\n"));
    }

    // Each connecting command appends its header to the session log; the
    // log is never deleted, and a command that does not connect adds none.
    void sessionLogAppended()
    {
        // A pre-existing entry must survive at the head of the log, which shows the log is
        // appended to, not rewritten.
        writeFile(env->root() + "Quarlo.log", "earlier entry\r\n");
        QCOMPARE(run({"sql", "SHOP", "SELECT 1"}).exitCode, 0);
        QCOMPARE(run({"tables", "SHOP"}).exitCode, 0);
        QCOMPARE(run({"sql", "SHOP", "SELECT Nope FROM Customers"}).exitCode, 1);
        QCOMPARE(run({"aliases"}).exitCode, 0);
        const QString log = logText();
        // The two spaces after 'on' belong to the header; the text that follows them is not
        // checked.
        QVERIFY2(log.startsWith("earlier entry\r\nLog opened on  "), qPrintable(log));
        // Three connecting runs, including the one whose statement fails, give three headers;
        // aliases adds none.
        QCOMPARE(log.count("Log opened on  "), 3);
        // Each header block ends with a row of 40 '=' and three line ends.
        QCOMPARE(log.count("\r\n" + QString(40, '=') + "\r\n\r\n\r\n"), 3);
    }

    // A PostgreSQL alias without a stored password: the password comes from
    // a file or QUARLO_PASSWORD; with neither, and standard input closed,
    // the run fails at once instead of waiting for a terminal. The test
    // server trusts every password, so a wrong user is what shows that
    // --user reaches the server.
    void passwordSources_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("envPassword"); // null: not set
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("errorPart");
        // @FILE and @MISSING are placeholders that the slot replaces with paths under the root
        // before the run.
        QTest::newRow("password file") << QStringList{"--password-file", "@FILE"} << QString() << 0 << "";
        QTest::newRow("password file relative to the working folder")
            << QStringList{"--password-file", "pw.txt"} << QString() << 0 << "";
        QTest::newRow("password file as --password-file=FILE")
            << QStringList{"--password-file=@FILE"} << QString() << 0 << "";
        QTest::newRow("environment") << QStringList{} << "from-env" << 0 << "";
        // An empty QUARLO_PASSWORD counts as a password that was given. The null QString in the
        // next row means the variable is not set at all.
        QTest::newRow("empty password in the environment") << QStringList{} << "" << 0 << "";
        QTest::newRow("no password source")
            << QStringList{} << QString() << 1 << "PGASK needs a password: give --password-file FILE";
        QTest::newRow("unreadable password file") << QStringList{"--password-file", "@MISSING"} << QString() << 1
                                                  << "cannot read the password file";
        QTest::newRow("user from the command line")
            << QStringList{"--user", "cli_no_such_role", "--password-file", "@FILE"} << QString() << 1
            << "cli_no_such_role";
    }

    void passwordSources()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, envPassword);
        QFETCH(int, exitCode);
        QFETCH(QString, errorPart);
        QUARLO_REQUIRE_POSTGRES(*env, "PG");
        addPostgresAliasWithoutPassword("PGASK");
        // A \r\n line end and a second line. Success shows only that the file was read, not which
        // part of it was sent.
        writeFile(env->root() + "pw.txt", "any-password\r\nsecond line\n");
        options.replaceInStrings("@FILE", env->root() + "pw.txt");
        options.replaceInStrings("@MISSING", env->root() + "missing.txt");
        QHash<QString, QString> extra;
        if (!envPassword.isNull())
            extra.insert("QUARLO_PASSWORD", envPassword);
        // The root is the working folder, so the relative pw.txt row finds the file written above.
        const Result r = run(options + QStringList{"sql", "PGASK", "SELECT 1"}, extra, env->root());
        QCOMPARE(r.exitCode, exitCode);
        // A password prompt in any row would mean the program fell back to asking, which these
        // sources must prevent.
        QVERIFY2(!r.err.contains("Password for"), qPrintable(r.err));
        if (exitCode == 0) {
            QCOMPARE(r.err, QString());
            QCOMPARE(r.out, QString("1\n"));
        } else {
            QCOMPARE(r.out, QString());
            QVERIFY2(r.err.contains(errorPart), qPrintable(r.err));
        }
    }

    // On a terminal the password is asked with echo off: what is typed does
    // not appear. script(1) gives the child a terminal. The prompt speaks the
    // language of the run.
    void passwordFromTerminal_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("prompt");
        QTest::newRow("no language file") << "" << "Password for PGASK (user postgres): ";
        QTest::newRow("English") << "English" << "Password for PGASK (user postgres): ";
        QTest::newRow("Bulgarian") << "Bulgarian" << "Парола за PGASK (потребител postgres): ";
    }
    void passwordFromTerminal()
    {
        QFETCH(QString, language);
        QFETCH(QString, prompt);
        // script(1) runs the command on a pseudo-terminal: -q keeps script's own messages out, -e
        // passes on the child's exit code, and /dev/null takes the typescript.
        const QString script = QStandardPaths::findExecutable("script");
        if (script.isEmpty())
            QSKIP("script(1) is not installed");
        QUARLO_REQUIRE_POSTGRES(*env, "PG");
        addPostgresAliasWithoutPassword("PGASK");
        QProcess p;
        p.setProcessEnvironment(CliEnvironment(*env));
        if (!language.isEmpty())
            copyLanguageFiles();
        // The program path is single-quoted for the shell that script starts. The first row passes
        // no --language, so it checks the built-in prompt.
        const QString command = "'" + program() + "' " + (language.isEmpty() ? "" : "--language " + language + " ")
                                + "--user postgres sql PGASK 'SELECT 41 + 1'";
        const QByteArray expected = prompt.toUtf8();
        p.start(script, {"-q", "-e", "-c", command, "/dev/null"});
        QVERIFY(p.waitForStarted(10000));
        QByteArray seen;
        QElapsedTimer clock;
        clock.start();
        // Reads for at most 20 seconds in 200 ms steps, collecting output until the prompt
        // appears.
        while (!seen.contains(expected) && clock.elapsed() < 20000) {
            p.waitForReadyRead(200);
            seen += p.readAll();
        }
        QVERIFY2(seen.contains(expected), seen.constData());
        // Written only after the prompt, so the child reads it with echo already off.
        p.write("typed-secret\n");
        QVERIFY(p.waitForFinished(30000));
        seen += p.readAll();
        QCOMPARE(p.exitCode(), 0);
        // 42 comes from 41 + 1, so the query ran. The typed text must not appear, which it would
        // if echo were still on.
        QVERIFY2(seen.contains("42"), seen.constData());
        QVERIFY2(!seen.contains("typed-secret"), seen.constData());
    }
};

// A QCoreApplication main is enough, since the slots start processes and use no widgets.
QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
