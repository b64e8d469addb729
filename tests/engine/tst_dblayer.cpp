/*
 * Exercises the database layer against SQLite files and, where a server is configured, PostgreSQL:
 * the alias file, connecting, statements and batches, chained transactions, and the Query and
 * Table datasets. Before every test, init builds a fresh TestEnv and installs the ScriptedPrompter
 * with its answers and log cleared; cleanup destroys the environment afterwards. Tests with a
 * _data twin run once per row from addDriverRows and connect through QUARLO_CONNECT_OR_SKIP under
 * aliases such as T. Most tests build the small Cust/CustLine fixture with createCust and check
 * the results with countIn. All tests share the DbSession singleton, so the ones that rewrite or
 * remove aliases.ini close and reopen it.
 */
#include "ScriptedPrompter.h"
#include "TestEnv.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/DbSession.h"
#include "db/Query.h"
#include "db/Table.h"
#include "export/ExactSqlExport.h"
#include "session/SessionState.h"

#include <QDir>
#include <QtTest>
#include <memory>

// The database layer on real SQLite files and on the PostgreSQL test server.
class TestDbLayer : public QObject {
    Q_OBJECT
private:
    // Rebuilt by init and destroyed by cleanup, so each test starts from its own configuration and
    // root directories.
    std::unique_ptr<TestEnv> env;
    // One prompter serves every test; init clears it, so login answers queued by one test and the
    // logins it recorded do not carry over to the next.
    ScriptedPrompter prompter;

    // Rebuilds the fixture: row 1 has every column set, row 2 has NULL in all columns but Id and
    // Name, and row 3 has an empty City and a zero Limit1, so tests can tell NULL apart from the
    // empty text and zero. CustLine gives Alpha two lines, Gamma one and Beta none.
    void createCust(Connection& c)
    {
        c.execute("DROP TABLE IF EXISTS CustLine");
        c.execute("DROP TABLE IF EXISTS Cust");
        c.execute("CREATE TABLE Cust (Id INTEGER PRIMARY KEY, Name VARCHAR(30), City VARCHAR(20), Since DATE, Limit1 NUMERIC(10,2))");
        c.execute("INSERT INTO Cust VALUES (1, 'Alpha', 'Sofia', '2020-01-15', 100.5)");
        c.execute("INSERT INTO Cust VALUES (2, 'Beta', NULL, NULL, NULL)");
        c.execute("INSERT INTO Cust VALUES (3, 'Gamma', '', '2021-06-30', 0)");
        c.execute("CREATE TABLE CustLine (Id INTEGER, LineNo INTEGER, Item VARCHAR(20), PRIMARY KEY (Id, LineNo))");
        c.execute("INSERT INTO CustLine VALUES (1, 1, 'a1')");
        c.execute("INSERT INTO CustLine VALUES (1, 2, 'a2')");
        c.execute("INSERT INTO CustLine VALUES (3, 1, 'g1')");
        // The commit ends the transaction opened by the setup, which is why chainedTransactions
        // sees no pending changes right afterwards and why a test's later rollback keeps the
        // fixture rows.
        c.execute("COMMIT WORK");
    }

    // Returns the first column of the first row as an int, or -1 when the statement yields no row.
    // That -1 is distinct from a count of 0, while a NULL value reads as 0 through toInt.
    int countIn(Connection& c, const QString& sql)
    {
        QSqlQuery q = c.openQuery(sql);
        return q.next() ? q.value(0).toInt() : -1;
    }

private slots:
    void init()
    {
        // A fresh TestEnv for each test; the previous one was already reset by cleanup.
        env = std::make_unique<TestEnv>();
        prompter.clear();
        InstallPrompter(&prompter);
    }
    void cleanup() { env.reset(); }

    void firstStartCreatesDemo()
    {
        QFile::remove(env->config() + "aliases.ini");
        // Closing and reopening makes the session read the alias state again now that aliases.ini
        // is gone; that rebuild is what produces the DEMO alias.
        DbSession::instance().close();
        DbSession::instance().open();
        QVERIFY(DbSession::instance().aliasNames().contains("DEMO"));
        QCOMPARE(DbSession::instance().aliasDescription("DEMO"), QString("SQLITE"));
        Connection demo;
        demo.setDatabaseName("DEMO");
        demo.open();
        const QStringList tables = DbSession::instance().tableNames(demo, false);
        for (const char* t : {"Customer", "Orders", "OrderLine", "Kontragent", "OrderTotals"})
            QVERIFY2(tables.contains(t), t);
        // With false the list leaves out SQLite's own tables, and with true it includes them, as
        // the next line checks.
        QVERIFY(!tables.contains("sqlite_master"));
        QVERIFY(DbSession::instance().tableNames(demo, true).contains("sqlite_master"));
        QSqlQuery q = demo.openQuery("SELECT Grad FROM Kontragent WHERE Id = 1");
        QVERIFY(q.next());
        // Non-Latin text in the sample data must read back as the same characters.
        QCOMPARE(q.value(0).toString(), QString::fromUtf8("София"));
        QVERIFY(countIn(demo, "SELECT COUNT(*) FROM OrderTotals") > 0);
        // The session reports the Connection object opened here, compared by address.
        QCOMPARE(DbSession::instance().firstDatabase(), &demo);
    }

    // The sample data is an order-entry business of its own: a few hundred
    // customers, thousands of order lines over two years, a NULL in every
    // column that may hold one, a view, triggers that keep the totals, and
    // the text import's staging table.
    void demoHoldsAnInventedOrderEntryDataSet()
    {
        QFile::remove(env->config() + "aliases.ini");
        DbSession::instance().close();
        DbSession::instance().open();
        Connection demo;
        demo.setDatabaseName("DEMO");
        demo.open();
        // Lower bounds only, so the sample data may grow without breaking the test.
        QVERIFY(countIn(demo, "SELECT COUNT(*) FROM Customer") >= 200);
        QVERIFY(countIn(demo, "SELECT COUNT(*) FROM OrderLine") >= 2000);
        // The first four characters of SaleDate are the year, and exactly two distinct years must
        // occur.
        QCOMPARE(countIn(demo, "SELECT COUNT(DISTINCT substr(SaleDate, 1, 4)) FROM Orders"), 2);
        // Company names in both alphabets.
        QVERIFY(countIn(demo, "SELECT COUNT(*) FROM Customer WHERE Company GLOB '*[А-я]*'") > 50);
        // Counts names that begin with a Latin capital, the counterpart of the Cyrillic check
        // above.
        QVERIFY(countIn(demo, "SELECT COUNT(*) FROM Customer WHERE Company GLOB '[A-Z]*'") > 50);
        // Every order's total is the sum of its lines.
        QCOMPARE(countIn(demo, "SELECT COUNT(*) FROM Orders o WHERE Total IS NOT "
                               "(SELECT ROUND(SUM(Qty * Price), 2) FROM OrderLine l WHERE l.OrderNo = o.OrderNo)"),
                 0);

        // Reads sqlite_master directly so the NULL check below covers every table, ImportData
        // included.
        QStringList tables;
        QSqlQuery t = demo.openQuery("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
        while (t.next())
            tables << t.value(0).toString();
        QVERIFY(tables.contains("ImportData"));
        for (const QString& table : tables) {
            QSqlQuery columns = demo.openQuery("PRAGMA table_info(\"" + table + "\")");
            while (columns.next()) {
                const QString column = columns.value(1).toString();
                // In table_info, column 1 is the name, column 3 the NOT NULL flag and column 5 the
                // primary key position (0 when not part of the key). Columns that must hold a
                // value are skipped, and every other column must hold at least one NULL.
                const bool required = columns.value(3).toInt() != 0 || columns.value(5).toInt() > 0;
                if (required)
                    continue;
                QVERIFY2(countIn(demo, "SELECT COUNT(*) FROM \"" + table + "\" WHERE \"" + column + "\" IS NULL") > 0,
                         qPrintable(table + "." + column + " holds no NULL"));
            }
        }
        // The staging table must have a row, and its Session column must be readable.
        QSqlQuery session = demo.openQuery("SELECT Session FROM ImportData");
        QVERIFY(session.next());
        // Exactly three triggers keep the totals; adding or dropping one changes this count.
        QCOMPARE(countIn(demo, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger'"), 3);

        // A new line adds to its order's total, a removed one takes away.
        const int before = countIn(demo, "SELECT CAST(ROUND(Total * 100) AS INTEGER) FROM Orders WHERE OrderNo = 10002");
        // The new line is worth 2 × 1.25 = 2.50, so the total read in cents rises by 250.
        // Comparing ROUND(Total * 100) as integers avoids floating-point equality.
        demo.execute("INSERT INTO OrderLine VALUES (10002, 9, 1, 2, 1.25)");
        QCOMPARE(countIn(demo, "SELECT CAST(ROUND(Total * 100) AS INTEGER) FROM Orders WHERE OrderNo = 10002"),
                 before + 250);
        // Deleting the same line must bring the total back to exactly the earlier cent value.
        demo.execute("DELETE FROM OrderLine WHERE OrderNo = 10002 AND LineNo = 9");
        QCOMPARE(countIn(demo, "SELECT CAST(ROUND(Total * 100) AS INTEGER) FROM Orders WHERE OrderNo = 10002"), before);
        // Undoes the insert, the delete and the trigger updates, so the demo data stays as it was
        // created.
        demo.rollback();
    }

    void connectFailures()
    {
        // The alias points at a file that does not exist. Opening must fail instead of letting
        // SQLite create a new empty database there, which the check two lines below confirms.
        env->addSqliteAlias("GONE", env->root() + "missing.db");
        Connection c;
        c.setDatabaseName("GONE");
        QVERIFY_THROWS_EXCEPTION(DbError, c.open());
        QVERIFY(!c.connected());
        QVERIFY(!QFile::exists(env->root() + "missing.db")); // not created by the attempt
        // For an unknown alias the error text must name the alias.
        c.setDatabaseName("NOSUCH");
        try {
            c.open();
            QFAIL("unknown alias connected");
        } catch (const DbError& e) {
            QVERIFY(e.message().contains("NOSUCH"));
        }
    }

    // aliases.ini values are taken literally to the end of the line: commas,
    // semicolons, backslashes and quotes in a file name or a password stay.
    void aliasValuesAreLiteral()
    {
        // A file name that holds a comma, a semicolon, a backslash, a space and double quotes, all
        // of which must survive the alias file unchanged.
        const QString file = env->root() + "a,b;c\\d \"q\".db";
        {
            // Creates the file empty; the ODD alias must open it and be able to create a table in
            // it.
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // The trailing space is part of the password, so trimming it would fail the comparison.
        const QString password = "p,a;s\\s\"w'=x ";
        // Three sections: ODD is valid, BADPORT has a port that is not a number, and NODRIVER
        // names a driver the layer does not accept. The two bad ones must fail when opened.
        env->writeAliases("[ODD]\nDriver=SQLITE\nDatabase=" + file + "\nPassword=" + password
                          + "\n[BADPORT]\nDriver=POSTGRESQL\nHost=h\nPort=54x\nDatabase=d\n"
                          + "[NODRIVER]\nDriver=DBASE\nDatabase=x\n");
        AliasDef a;
        QVERIFY(DbSession::instance().findAlias("ODD", &a));
        QCOMPARE(a.database, file);
        QCOMPARE(a.password, password);
        Connection c;
        c.setDatabaseName("ODD");
        c.open();
        c.execute("CREATE TABLE odd (x INTEGER)");
        c.close();

        // Errors about the file name the file.
        const QString ini = env->config() + "aliases.ini";
        for (const char* alias : {"BADPORT", "NODRIVER"}) {
            c.setDatabaseName(alias);
            try {
                c.open();
                QFAIL("connected");
            } catch (const DbError& e) {
                // Prints the actual message when it lacks the path of the alias file.
                QVERIFY2(e.message().contains(ini), qPrintable(e.message()));
            }
        }
        // An alias file that cannot be read says so, with its name.
        QVERIFY(QFile::remove(ini));
        // A directory now stands where aliases.ini was, so the path exists but cannot be read as a
        // file.
        QVERIFY(QDir().mkpath(ini));
        DbSession::instance().close();
        // The reopen makes the session try to read the unreadable alias file, and that failure is
        // what the next open reports.
        DbSession::instance().open();
        c.setDatabaseName("ODD");
        try {
            c.open();
            QFAIL("connected");
        } catch (const DbError& e) {
            QVERIFY2(e.message().contains("Cannot read the alias file \"" + ini + "\""), qPrintable(e.message()));
        }
        // After a failed read the session keeps an error text for the alias file.
        QCOMPARE(DbSession::instance().aliasFileError().isEmpty(), false);
    }

    // A file that is no (whole) SQLite database fails to connect with the
    // driver's reason, instead of looking like an empty database.
    void damagedDatabases_data()
    {
        QTest::addColumn<QByteArray>("bytes"); // empty: a truncated copy of a real database
        // Roughly 5 KB of text with no database header at all.
        QTest::newRow("not a database") << QByteArray("just some text, no database\n").repeated(200);
        // The empty row is the marker for the truncation case in damagedDatabases, not content to
        // write.
        QTest::newRow("truncated") << QByteArray();
        // The "x" row selects the header overwrite, not content to write.
        QTest::newRow("header destroyed") << QByteArray("x");
    }
    // First builds a real database whose schema of 200 long table definitions spans several pages,
    // then damages the file according to the row.
    void damagedDatabases()
    {
        QFETCH(QByteArray, bytes);
        const QString file = env->root() + "bad.db";
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "maker");
            db.setDatabaseName(file);
            QVERIFY(db.open());
            QSqlQuery q(db);
            // A schema of several pages, so a cut file loses part of it.
            for (int i = 0; i < 200; ++i)
                QVERIFY(q.exec(QString("CREATE TABLE table_with_a_long_name_%1 (a INTEGER, b VARCHAR(200), "
                                       "c VARCHAR(200), d VARCHAR(200))").arg(i)));
            db.close();
        }
        // Removed only after the block has destroyed the database handle and its query, because Qt
        // warns when a connection that is still in use is removed.
        QSqlDatabase::removeDatabase("maker");
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        if (bytes.isEmpty()) {
            // Cuts the file to 4196 bytes, so the schema stored after that point is lost.
            QVERIFY(f.resize(4096 + 100));
        } else if (bytes == "x") {
            // The file is open ReadWrite without truncation, so only the first 100 bytes are
            // overwritten with 0xFF and the rest of the database stays.
            f.write(QByteArray(100, '\xFF'));
        } else {
            // Replaces the whole content with the row's text.
            QVERIFY(f.resize(0));
            f.write(bytes);
        }
        f.close();
        env->addSqliteAlias("BAD", file);
        Connection c;
        c.setDatabaseName("BAD");
        try {
            c.open();
            // Opening alone may not read the file, so listing the tables forces a read. Reaching
            // QFAIL means the damage went unnoticed, and the names that were read are reported.
            const QStringList names = DbSession::instance().tableNames(c, false);
            QFAIL(qPrintable("read as a database: " + names.join(',')));
        } catch (const DbError& e) {
            QVERIFY2(!e.message().isEmpty(), "no reason given");
        }
    }

    void loginPrompt()
    {
        QUARLO_REQUIRE_POSTGRES(*env, "PGBASE");
        // The server is given as host:port, split into the alias's Host and Port below.
        const QString server = qEnvironmentVariable("QUARLO_TEST_PG");
        // The alias names a user but no password, so opening must ask the prompter for a login.
        env->writeAliases(QStringLiteral("[ASK]\nDriver=POSTGRESQL\nHost=%1\nPort=%2\nDatabase=quarlo_test\nUser=postgres\n")
                              .arg(server.section(':', 0, 0), server.section(':', 1, 1)));
        Connection c;
        c.setDatabaseName("ASK");
        QVERIFY_THROWS_EXCEPTION(DbError, c.open()); // the prompter cancels
        // The prompter records one login request, labelled with the alias name.
        QCOMPARE(prompter.logins, QStringList{"ASK"});
        // With an answer queued, the same open asks again and connects.
        prompter.loginAnswers.enqueue({"postgres", "secret"});
        c.open();
        QVERIFY(c.connected());
    }

    // Each driver-parameterised test takes its driver rows from addDriverRows and reads them as
    // the driver column.
    void chainedTransactions_data() { addDriverRows(); }
    void chainedTransactions()
    {
        QFETCH(QString, driver);
        QUARLO_CONNECT_OR_SKIP(c, *env, driver, "T");
        createCust(*c);
        // A second connection that sees only what the first has committed.
        QUARLO_CONNECT_OR_SKIP(other, *env, driver, "T2");
        QVERIFY(!c->hasPendingChanges());

        c->execute("INSERT INTO Cust (Id, Name) VALUES (10, 'Ten')");
        QVERIFY(c->hasPendingChanges());
        c->execute("COMMIT WORK");
        QVERIFY(!c->hasPendingChanges());
        other->execute("ROLLBACK"); // a fresh snapshot for the reader
        QCOMPARE(countIn(*other, "SELECT COUNT(*) FROM Cust WHERE Id = 10"), 1);

        c->execute("INSERT INTO Cust (Id, Name) VALUES (11, 'Eleven')");
        // A lowercase transaction statement must be recognised too.
        c->execute("rollback work");
        QCOMPARE(countIn(*c, "SELECT COUNT(*) FROM Cust WHERE Id = 11"), 0);

        c->execute("INSERT INTO Cust (Id, Name) VALUES (12, 'Twelve')");
        // Leading spaces and a trailing semicolon must still count as a commit.
        c->execute("  commit ;");
        c->execute("INSERT INTO Cust (Id, Name) VALUES (13, 'Thirteen')");
        c->execute("ROLLBACK");
        other->execute("COMMIT");
        // Row 12 was committed and row 13 rolled back, so the reader finds exactly one of them.
        QCOMPARE(countIn(*other, "SELECT COUNT(*) FROM Cust WHERE Id IN (12, 13)"), 1);

        // Closing without a commit loses the work; the transaction was pending.
        c->execute("INSERT INTO Cust (Id, Name) VALUES (14, 'Fourteen')");
        // Reopening the same connection must not find row 14, because a close without a commit
        // does not keep the pending work.
        c->close();
        c->open();
        QCOMPARE(countIn(*c, "SELECT COUNT(*) FROM Cust WHERE Id = 14"), 0);
    }

    void failingStatementKeepsPendingWork_data() { addDriverRows(); }
    // Two failing statements in the middle of a transaction must leave the insert before them
    // pending, so the final commit stores both 20 and 21. On PostgreSQL an error normally aborts
    // the whole transaction, which is what this guards against.
    void failingStatementKeepsPendingWork()
    {
        QFETCH(QString, driver);
        QUARLO_CONNECT_OR_SKIP(c, *env, driver, "T");
        createCust(*c);
        c->execute("INSERT INTO Cust (Id, Name) VALUES (20, 'before')");
        try {
            c->execute("INSERT INTO Cust (Id, Name) VALUES (20, 'duplicate')");
            QFAIL("duplicate key accepted");
        } catch (const DbError& e) {
            QVERIFY(!e.message().isEmpty());
        }
        QVERIFY_THROWS_EXCEPTION(DbError, c->execute("SELEC nonsense"));
        c->execute("INSERT INTO Cust (Id, Name) VALUES (21, 'after')");
        c->execute("COMMIT WORK");
        QCOMPARE(countIn(*c, "SELECT COUNT(*) FROM Cust WHERE Id IN (20, 21)"), 2);
    }

    void batches_data() { addDriverRows(); }
    void batches()
    {
        QFETCH(QString, driver);
        QUARLO_CONNECT_OR_SKIP(c, *env, driver, "T");
        createCust(*c);
        // Semicolons inside the literal 'a;b' and inside the line comment must not split the
        // batch; it holds two statements.
        c->execute("INSERT INTO Cust (Id, Name) VALUES (30, 'a;b'); -- comment; with semicolons\n"
                   "INSERT INTO Cust (Id, Name) VALUES (31, 'x');");
        QCOMPARE(countIn(*c, "SELECT COUNT(*) FROM Cust WHERE Id IN (30, 31)"), 2);
        // A batch given to openQuery yields the rows of its last statement, after the UPDATE
        // before it has run.
        QSqlQuery q = c->openQuery("UPDATE Cust SET City = 'Varna' WHERE Id = 30; SELECT City FROM Cust WHERE Id = 30");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QString("Varna"));
        // Releases the result before the connection runs its next statement.
        q.finish();
        // The batch stops at the first failure and reports it; what ran before stays.
        QVERIFY_THROWS_EXCEPTION(DbError, c->execute("INSERT INTO Cust (Id) VALUES (32); INSERT INTO Nowhere VALUES (1); "
                                                     "INSERT INTO Cust (Id) VALUES (33)"));
        // Row 32 ran before the failing statement and stays; row 33 came after it and never ran.
        QCOMPARE(countIn(*c, "SELECT COUNT(*) FROM Cust WHERE Id IN (32, 33)"), 1);
        // A batch of only whitespace runs nothing and raises no error.
        c->execute("   ");
        if (driver == "sqlite") {
            // A trigger body keeps its inner semicolons.
            c->execute("CREATE TRIGGER CustLog AFTER INSERT ON Cust BEGIN "
                       "UPDATE Cust SET City = 'new' WHERE Id = NEW.Id; UPDATE Cust SET Name = Name || '!' WHERE Id = NEW.Id; END; "
                       "INSERT INTO Cust (Id, Name) VALUES (40, 'trig')");
            QSqlQuery t = c->openQuery("SELECT City || Name FROM Cust WHERE Id = 40");
            QVERIFY(t.next());
            // The trigger sets City to 'new' and appends '!' to the Name 'trig', which gives
            // "newtrig!".
            QCOMPARE(t.value(0).toString(), QString("newtrig!"));
        } else {
            // Dollar quotes keep a function body whole.
            c->execute("CREATE OR REPLACE FUNCTION cust_two() RETURNS integer LANGUAGE plpgsql AS $f$ BEGIN RETURN 2; END; $f$; "
                       "INSERT INTO Cust (Id, Name) VALUES (41, 'fn')");
            QSqlQuery t = c->openQuery("SELECT cust_two()");
            QVERIFY(t.next());
            QCOMPARE(t.value(0).toInt(), 2);
            t.finish();
            // An escape string keeps its escaped quote and the ";" after it.
            QSqlQuery e = c->openQuery("SELECT E'it\\'s; fine'; SELECT E'\\\\'; SELECT 'plain\\'");
            QVERIFY(e.next());
            QCOMPARE(e.value(0).toString(), QString("plain\\"));
            e.finish();
            // The first value becomes a'; b, which the next line matches as 'a''; b'.
            c->execute("INSERT INTO Cust (Id, Name) VALUES (42, E'a\\'; b'); INSERT INTO Cust (Id, Name) VALUES (43, 'c')");
            QCOMPARE(countIn(*c, "SELECT COUNT(*) FROM Cust WHERE Id IN (42, 43) AND Name IN ('a''; b', 'c')"), 2);
        }
    }

    void queryReading_data() { addDriverRows(); }
    void queryReading()
    {
        QFETCH(QString, driver);
        QUARLO_CONNECT_OR_SKIP(c, *env, driver, "T");
        createCust(*c);
        Query q;
        q.setDatabaseName("T");
        // The colon is inside a string literal, so it must not be taken as a named parameter.
        q.addLine("SELECT Id, Name, City, Since, Limit1, ':notaparam' AS Colon");
        q.addLine("FROM Cust ORDER BY Id");
        q.open();
        QCOMPARE(q.fieldCount(), 6);
        QCOMPARE(q.fieldNames().first().toLower(), QString("id"));
        QCOMPARE(q.field(0)->kind(), FieldKind::Numeric);
        // Field lookup ignores case: the column is Name and the request is NAME.
        QCOMPARE(q.fieldByName("NAME")->kind(), FieldKind::String);
        QCOMPARE(q.field(5)->asString(), QString(":notaparam"));
        // A DATE column shows as a date in a query too (SQLite keeps it as text).
        QCOMPARE(q.fieldByName("Since")->kind(), FieldKind::DateTime);
        // Dates display as day.month.year, so 2020-01-15 shows as 15.01.2020.
        QCOMPARE(q.fieldByName("Since")->displayText(), QString("15.01.2020"));
        QStringList names;
        QStringList cities;
        while (!q.eof()) {
            names << q.fieldByName("Name")->asString();
            cities << (q.fieldByName("City")->isNull() ? "<null>" : q.fieldByName("City")->asString());
            q.next();
        }
        QCOMPARE(names, (QStringList{"Alpha", "Beta", "Gamma"}));
        QCOMPARE(cities, (QStringList{"Sofia", "<null>", ""}));
        q.first(); // runs again: the cursor only goes forward
        QCOMPARE(q.fieldByName("Name")->asString(), QString("Alpha"));
        // A query is read-only, and trying to edit it raises an error.
        QVERIFY_THROWS_EXCEPTION(DbError, q.edit());
        // An unknown field name raises an error instead of returning a null field.
        QVERIFY_THROWS_EXCEPTION(DbError, q.fieldByName("Nope"));
        q.close();

        q.clearSql();
        q.addLine("SELECT Name FROM Cust WHERE Id = ?");
        // Parameter 0 is the first ? in the text.
        q.setParam(0, 3);
        q.open();
        QCOMPARE(q.field(0)->asString(), QString("Gamma"));
        q.close();
        q.setParam(0, 99);
        q.open();
        // No row has Id 99, so the open query is empty and already at eof.
        QVERIFY(q.isEmpty());
        QVERIFY(q.eof());
        q.close();

        q.setSql("SELECT nothing FROM nowhere");
        // A statement that fails to open must leave the query inactive.
        QVERIFY_THROWS_EXCEPTION(DbError, q.open());
        QVERIFY(!q.active());
        q.setSql("UPDATE Cust SET City = 'Ruse' WHERE Id = 2");
        // execSQL runs a statement that returns no rows; the count is read through c.
        q.execSQL();
        QCOMPARE(countIn(*c, "SELECT COUNT(*) FROM Cust WHERE City = 'Ruse'"), 1);
    }

    // A text that begins with U+FEFF is read back whole: the character is
    // data, not a byte-order mark of a file (so also after the first chunk
    // of a PostgreSQL cursor, and written so by the lossless script).
    void textsBeginningWithU_FEFF_data() { addDriverRows(); }
    void textsBeginningWithU_FEFF()
    {
        QFETCH(QString, driver);
        QUARLO_CONNECT_OR_SKIP(c, *env, driver, "T");
        c->execute("DROP TABLE IF EXISTS Marks");
        c->execute("CREATE TABLE Marks (Id INTEGER, Txt VARCHAR(20))");
        // Four cases: U+FEFF at the start, U+FEFF alone, U+FEFF at the end, and two U+FEFF
        // followed by a quote. The 200 rows cycle through them, 50 rows each.
        const QStringList texts{QString(QChar(0xFEFF)) + "A", QString(QChar(0xFEFF)), "A" + QString(QChar(0xFEFF)),
                                QString(2, QChar(0xFEFF)) + "'"};
        // Literals: Qt's SQLite driver binds texts as UTF-16, whose leading
        // byte-order mark SQLite itself takes off.
        for (int i = 0; i < 200; ++i) {
            QString text = texts.at(i % texts.size());
            // replace works on the local copy, doubling any quote for the SQL literal, while texts
            // keeps the original for the comparison.
            c->execute(QString("INSERT INTO Marks VALUES (%1, '%2')").arg(i).arg(text.replace("'", "''")));
        }
        c->execute("COMMIT WORK");
        Query q;
        q.setDatabaseName("T");
        q.setSql("SELECT Id, Txt FROM Marks ORDER BY Id");
        q.open();
        int n = 0;
        for (; !q.eof(); q.next(), ++n)
            QCOMPARE(q.field(1)->asString(), texts.at(q.field(0)->asInteger() % texts.size()));
        QCOMPARE(n, 200);
        q.close();

        ExactSqlOptions options;
        // The script is written in the dialect of the driver under test.
        options.dialect = driver == "sqlite" ? SqlDialect::SQLite : SqlDialect::PostgreSQL;
        const QString file = env->root() + "marks.sql";
        ExportSqlExact(q, file, "Marks", options);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray script = f.readAll();
        // In the UTF-8 script U+FEFF is the three bytes EF BB BF. Only the row with Id 0 starts
        // with "values (0, ", so exactly one match is expected.
        QCOMPARE(script.count("values (0, '\xEF\xBB\xBF" "A');"), 1);
        // Each fourth-case value ends in a doubled quote followed by the closing quote, once for
        // each of its 50 rows.
        QCOMPARE(script.count("'\xEF\xBB\xBF\xEF\xBB\xBF''');"), 50);
    }

    void tableEditing_data() { addDriverRows(); }
    void tableEditing()
    {
        QFETCH(QString, driver);
        QUARLO_CONNECT_OR_SKIP(c, *env, driver, "T");
        createCust(*c);
        Table t;
        t.setDatabaseName("T");
        t.setTableName("Cust");
        t.open();
        QCOMPARE(t.recordCount(), 3);
        // The key fields come from the table's primary key, compared in lowercase because the
        // drivers may report the name in a different case.
        QCOMPARE(t.keyFields().join(',').toLower(), QString("id"));
        QCOMPARE(t.fieldByName("Since")->kind(), FieldKind::DateTime);
        QCOMPARE(t.fieldByName("Since")->displayText(), QString("15.01.2020"));
        QCOMPARE(t.fieldByName("Limit1")->kind(), FieldKind::Numeric);

        // NULL and the empty text stay apart, both ways.
        QVERIFY(t.moveTo(1));
        // moveTo takes a zero-based row index, so row 1 is Beta, whose City is NULL.
        QVERIFY(t.fieldByName("City")->isNull());
        QVERIFY(t.moveTo(2));
        // Row 2 is Gamma, whose City is the empty text and not NULL.
        QVERIFY(!t.fieldByName("City")->isNull());
        QCOMPARE(t.fieldByName("City")->asString(), QString());

        t.edit();
        // clear stores NULL, unlike the empty string that the append below stores.
        t.fieldByName("City")->clear();
        t.fieldByName("Name")->setAsString("Gamma 2");
        t.post();
        QCOMPARE(countIn(*c, "SELECT COUNT(*) FROM Cust WHERE City IS NULL AND Name = 'Gamma 2'"), 1);
        QCOMPARE(t.fieldByName("Name")->asString(), QString("Gamma 2"));

        t.append();
        QCOMPARE(t.state(), Dataset::Insert);
        t.fieldByName("Id")->setValue(4);
        t.fieldByName("Name")->setAsString("Delta");
        t.fieldByName("City")->setAsString("");
        // The date is typed in the display format, and post must store it as a real date.
        t.fieldByName("Since")->setAsString("01.02.2023");
        t.post();
        QCOMPARE(t.state(), Dataset::Browse);
        QCOMPARE(t.recordCount(), 4);
        QCOMPARE(t.fieldByName("Id")->asInteger(), 4LL);
        QCOMPARE(countIn(*c, "SELECT COUNT(*) FROM Cust WHERE City = '' AND Id = 4 AND Since IS NOT NULL"), 1);

        // A failing post keeps the edit so nothing typed is lost.
        t.append();
        // Id 1 already exists, so the post fails on the primary key.
        t.fieldByName("Id")->setValue(1);
        QVERIFY_THROWS_EXCEPTION(DbError, t.post());
        QCOMPARE(t.state(), Dataset::Insert);
        t.cancel();
        QCOMPARE(t.state(), Dataset::Browse);

        QVERIFY(t.moveTo(0));
        // Deleting the first row leaves the table on the next record, Id 2.
        t.deleteRecord();
        QCOMPARE(t.recordCount(), 3);
        QCOMPARE(t.fieldByName("Id")->asInteger(), 2LL);
        QCOMPARE(countIn(*c, "SELECT COUNT(*) FROM Cust WHERE Id = 1"), 0);
        // Table edits join the connection's transaction, and the rollback below undoes them and
        // leaves the fixture as createCust committed it.
        QVERIFY(c->hasPendingChanges());
        c->rollback();
    }

    void tableFilterOrderAndMaster_data() { addDriverRows(); }
    void tableFilterOrderAndMaster()
    {
        QFETCH(QString, driver);
        QUARLO_CONNECT_OR_SKIP(c, *env, driver, "T");
        createCust(*c);
        Table t;
        t.setDatabaseName("T");
        t.setTableName("Cust");
        // A descending order on Name puts Gamma first. Changing the order of the open table moves
        // it back to the first record, which is Alpha in ascending order.
        t.setIndexFieldNames("Name DESC");
        t.open();
        QCOMPARE(t.fieldByName("Name")->asString(), QString("Gamma"));
        t.setIndexFieldNames("Name");
        QCOMPARE(t.fieldByName("Name")->asString(), QString("Alpha"));

        t.setFilter("Id > 1");
        // Setting a filter alone changes nothing until filtering is switched on.
        QCOMPARE(t.recordCount(), 3); // not filtered yet
        t.setFiltered(true);
        QCOMPARE(t.recordCount(), 2);
        QCOMPARE(t.fieldByName("Name")->asString(), QString("Beta"));
        // A bad condition raises the server's message at once.
        QVERIFY_THROWS_EXCEPTION(DbError, t.setFilter("Nonsense("));
        t.setFilter("");
        t.setFiltered(false);
        t.setIndexFieldNames("Id");

        Table lines;
        lines.setDatabaseName("T");
        lines.setTableName("CustLine");
        // Several index fields are separated by semicolons.
        lines.setIndexFieldNames("Id;LineNo");
        lines.setMasterFields("Id");
        // The detail table now shows only the lines whose Id matches the master's current record.
        // That is Alpha at first, with two lines.
        lines.setMasterSource(&t);
        lines.open();
        QCOMPARE(lines.recordCount(), 2);
        QVERIFY(t.moveTo(1)); // Beta has no lines
        QCOMPARE(lines.recordCount(), 0);
        QVERIFY(lines.isEmpty());
        QVERIFY(t.moveTo(2));
        QCOMPARE(lines.recordCount(), 1);
        QCOMPARE(lines.fieldByName("Item")->asString(), QString("g1"));
        // Detaching the master shows all three lines again.
        lines.setMasterSource(nullptr);
        QCOMPARE(lines.recordCount(), 3);
        // The first index definition is the primary key.
        QCOMPARE(t.indexDefs().first().primary, true);
    }

    void largeTableOpensLazily()
    {
        QUARLO_CONNECT_OR_SKIP(c, *env, "sqlite", "T");
        c->execute("DROP TABLE IF EXISTS Big");
        c->execute("CREATE TABLE Big (Id INTEGER PRIMARY KEY, Txt VARCHAR(20))");
        // A recursive CTE fills 200,000 rows with Id i and Txt 'row i'.
        c->execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200000) "
                   "INSERT INTO Big SELECT i, 'row ' || i FROM n");
        c->execute("COMMIT");
        Table t;
        t.setDatabaseName("T");
        t.setTableName("Big");
        QElapsedTimer timer;
        timer.start();
        t.open();
        QCOMPARE(t.recordCount(), 200000);
        // The open knows the full count but has read at most 256 rows.
        QVERIFY(t.cachedRows() <= 256);
        // Jumps through the table in steps of 997 rows and must reach each target.
        for (int row = 0; row < 200000; row += 997)
            QVERIFY(t.moveTo(row));
        QVERIFY(t.moveTo(199999));
        // Row index 199999 holds Id 200000, and therefore the text "row 200000".
        QCOMPARE(t.fieldByName("Txt")->asString(), QString("row 200000"));
        // Even after the jumps the cache stays within 64 × 256 = 16,384 rows.
        QVERIFY(t.cachedRows() <= 64 * 256);
        t.next();
        QVERIFY(t.eof());

        // A walk from the first row to the last reads every row once, in
        // order, from one cursor; the cache stays bounded.
        t.first();
        qint64 sum = 0;
        int rows = 0;
        while (!t.eof()) {
            sum += t.field(0)->asInteger();
            ++rows;
            t.next();
        }
        QCOMPARE(rows, 200000);
        // The sum of 1 to 200,000 is 20,000,100,000, which needs the 64-bit sum above.
        QCOMPARE(sum, qint64(200000) * 200001 / 2);
        QVERIFY(t.cachedRows() <= 64 * 256);
    }

    // Other statements on the connection in the middle of a walk (a
    // PostgreSQL connection runs one statement at a time) do not lose or
    // repeat rows.
    void walkSurvivesOtherStatements_data() { addDriverRows(); }
    void walkSurvivesOtherStatements()
    {
        QFETCH(QString, driver);
        QUARLO_CONNECT_OR_SKIP(c, *env, driver, "T");
        c->execute("DROP TABLE IF EXISTS Walk");
        c->execute("CREATE TABLE Walk (Id INTEGER PRIMARY KEY)");
        // 1500 rows, enough that the walk cannot be served from a single chunk.
        for (int i = 1; i <= 1500; ++i)
            c->execute(QString("INSERT INTO Walk VALUES (%1)").arg(i));
        c->execute("COMMIT");
        Table t;
        t.setDatabaseName("T");
        t.setTableName("Walk");
        t.open();
        QList<int> seen;
        while (!t.eof()) {
            seen << int(t.field(0)->asInteger());
            if (seen.size() % 300 == 0)
                c->execute("UPDATE Walk SET Id = Id WHERE Id = 1");
            t.next();
        }
        QCOMPARE(seen.size(), 1500);
        for (int i = 0; i < seen.size(); ++i)
            QCOMPARE(seen[i], i + 1);
    }

    // PostgreSQL keeps the case of quoted names and folds the others: both
    // kinds of table open whichever way the name is typed.
    void postgresNameCase()
    {
        QUARLO_CONNECT_OR_SKIP(c, *env, "postgres", "T");
        // The quoted name keeps its case, while the unquoted Folded below is stored folded to
        // lowercase.
        c->execute("DROP TABLE IF EXISTS \"MixedCase\"; DROP TABLE IF EXISTS folded");
        c->execute("CREATE TABLE \"MixedCase\" (\"Id\" INTEGER PRIMARY KEY, \"Some Name\" VARCHAR(10))");
        c->execute("INSERT INTO \"MixedCase\" VALUES (1, 'one')");
        c->execute("CREATE TABLE Folded (Id INTEGER PRIMARY KEY, Name VARCHAR(10))");
        c->execute("INSERT INTO Folded VALUES (2, 'two')");
        c->execute("COMMIT");
        // The table list reports the quoted table with its case.
        QVERIFY(DbSession::instance().tableNames(*c, false).contains("MixedCase"));
        // Each spelling must open its table with its one row and one key field, and an edit must
        // post through it.
        for (const QString& name : {QString("MixedCase"), QString("mixedcase"), QString("Folded"), QString("folded")}) {
            Table t;
            t.setDatabaseName("T");
            t.setTableName(name);
            t.open();
            QCOMPARE(t.recordCount(), 1);
            QCOMPARE(t.keyFields().size(), 1);
            t.edit();
            t.field(1)->setAsString("edited");
            t.post();
            QCOMPARE(t.field(1)->asString(), QString("edited"));
        }
        // Undoes the four edits.
        c->rollback();
    }

    void closingConnectionClosesDatasets()
    {
        QUARLO_CONNECT_OR_SKIP(c, *env, "sqlite", "T");
        createCust(*c);
        Table t;
        t.setDatabaseName("T");
        t.setTableName("Cust");
        t.open();
        // Closing the connection must also deactivate the datasets that use it.
        c->close();
        QVERIFY(!t.active());
    }
};

// Runs the tests without a GUI application. The moc file is included because the Q_OBJECT class is
// defined in this .cpp.
QTEST_GUILESS_MAIN(TestDbLayer)
#include "tst_dblayer.moc"
