// quarlo-cli move: the move engine from the command line, between SQLite
// files and into the PostgreSQL test server, committed at the end.
#include "CliRunner.h"
#include "ScriptedPrompter.h"
#include "TestEnv.h"
#include "db/Connection.h"
#include "db/RowCursor.h"
#include "session/SessionState.h"

#include <QtTest>
#include <memory>

// Each test function runs "quarlo-cli move" as a child process between two SQLite aliases that
// init rebuilds. It then reads the destination back through a connection the test opens itself.
class TestCliMove : public QObject {
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    ScriptedPrompter prompter;

    // The alias serves as both the database name and the alias name. The connection is opened at
    // once and the caller owns it.
    std::unique_ptr<Connection> open(const QString& alias)
    {
        auto c = std::make_unique<Connection>();
        c->setDatabaseName(alias);
        c->setAliasName(alias);
        c->open();
        return c;
    }

    // What the file holds now, read through a connection of its own.
    QList<QVariantList> committedRows(const QString& alias, const QString& sql)
    {
        // A fresh connection for each call sees only what the child process committed. Cells stay
        // QVariant, so the ID 1 compares as the integer and "София" as the text the database gives
        // back.
        auto c = open(alias);
        QList<QVariantList> out;
        auto cursor = c->openCursor(sql);
        while (cursor->next()) {
            QVariantList row;
            for (int i = 0; i < cursor->record().count(); ++i)
                row << cursor->value(i);
            out << row;
        }
        return out;
    }

private slots:
    void initTestCase() { InstallPrompter(&prompter); }
    void init()
    {
        QVERIFY2(QFileInfo(CliProgram()).isExecutable(), "build quarlo-cli first");
        env = std::make_unique<TestEnv>();
        env->addSqliteAlias("SRC");
        env->addSqliteAlias("DST");
        // src.db and dst.db are created as empty files before the tables go in through open().
        for (const QString& alias : {"SRC", "DST"}) {
            QFile f(env->root() + alias.toLower() + ".db");
            f.open(QIODevice::WriteOnly);
        }
        auto src = open("SRC");
        src->execute("CREATE TABLE Orders (ID INTEGER, Qty INTEGER, City VARCHAR(20))");
        src->execute("CREATE TABLE Unrelated (Z INTEGER)");
        // Three rows. The third has Qty 9, the value the destination's CHECK refuses.
        src->execute("INSERT INTO Orders VALUES (1, 5, 'София'); INSERT INTO Orders VALUES (2, 7, 'Варна');"
                     "INSERT INTO Orders VALUES (3, 9, 'Русе')");
        src->execute("COMMIT WORK");
        auto dst = open("DST");
        // CHECK (Qty < 9) makes row 3 fail in DST. Row 99 is there before any move, so each case
        // shows whether the destination was emptied.
        dst->execute("CREATE TABLE Orders (ID INTEGER, Qty INTEGER CHECK (Qty < 9), City VARCHAR(20))");
        dst->execute("CREATE TABLE Other (X INTEGER)");
        dst->execute("INSERT INTO Orders VALUES (99, 1, 'old')");
        dst->execute("COMMIT WORK");
    }
    void cleanup() { env.reset(); }

    void moves_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("errContains");
        QTest::addColumn<QList<QVariantList>>("rows");
        // The alias is given in lower case as "dst". The condition leaves out row 3, so rows 1 and
        // 2 join row 99.
        QTest::newRow("condition") << QStringList{"SRC:Orders", "dst:Orders", "--where", "Qty < 9"} << 0
                                   << "2 moved, 0 skipped" << ""
                                   << QList<QVariantList>{{1, "София"}, {2, "Варна"}, {99, "old"}};
        // --delete-first empties DST before the move and --count 1 moves only row 1, so row 99 is
        // gone.
        QTest::newRow("count and delete first")
            << QStringList{"SRC:Orders", "DST:Orders", "--count", "1", "--delete-first"} << 0 << "1 moved, 0 skipped"
            << "" << QList<QVariantList>{{1, "София"}};
        // Without a condition, row 3 breaks the CHECK and is skipped. The other two rows are kept,
        // and the exit code is 1.
        QTest::newRow("a skipped record")
            << QStringList{"SRC:Orders", "DST:Orders"} << 1 << "2 moved, 1 skipped"
            << "1 record(s) have been skipped; the problem report is in "
            << QList<QVariantList>{{1, "София"}, {2, "Варна"}, {99, "old"}};
        // Other shares no field name with Orders, so nothing moves and DST keeps only row 99.
        QTest::newRow("no matching field") << QStringList{"SRC:Orders", "DST:Other"} << 1 << "0 moved, 0 skipped"
                                           << "General error. No records have been moved."
                                           << QList<QVariantList>{{99, "old"}};
        // A failed move commits nothing, the emptying of --delete-first
        // included.
        QTest::newRow("delete first, then no matching field")
            << QStringList{"SRC:Unrelated", "DST:Orders", "--delete-first"} << 1 << "0 moved, 0 skipped"
            << "General error. No records have been moved." << QList<QVariantList>{{99, "old"}};
        // The message quotes the source as ":NOPE:Orders", with a colon before the alias.
        QTest::newRow("unknown source alias")
            << QStringList{"NOPE:Orders", "DST:Orders"} << 1 << "0 moved, 0 skipped"
            << "Could not (re)open \":NOPE:Orders\"" << QList<QVariantList>{{99, "old"}};
    }
    // The counts on standard output, the reasons on standard error, exit 1
    // for any result but 0; what was moved is committed, unless the move
    // failed as a whole.
    void moves()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, errContains);
        QFETCH(QList<QVariantList>, rows);
        const CliResult r = RunCli(*env, QStringList{"move"} + args);
        QCOMPARE(r.out.trimmed(), out);
        // An empty errContains means that standard error must be empty, not merely free of some
        // text.
        QVERIFY2(errContains.isEmpty() ? r.err.isEmpty() : r.err.contains(errContains), qPrintable(r.err));
        QCOMPARE(r.exitCode, exitCode);
        QCOMPARE(committedRows("DST", "SELECT ID, City FROM Orders ORDER BY ID"), rows);
        // A skipped record points the reader to Quarlo.log, with or without the root path in front
        // of it.
        if (out.contains("1 skipped"))
            QVERIFY(r.err.contains(env->root() + "Quarlo.log") || r.err.contains("Quarlo.log"));
    }

    void usageErrors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("no alias") << QStringList{"Orders", "DST:Orders"};
        // "SRC:" has an alias but an empty table name.
        QTest::newRow("no table") << QStringList{"SRC:", "DST:Orders"};
        // The value of --count must be a number.
        QTest::newRow("bad count") << QStringList{"SRC:Orders", "DST:Orders", "--count", "x"};
        QTest::newRow("missing destination") << QStringList{"SRC:Orders"};
    }
    void usageErrors()
    {
        QFETCH(QStringList, args);
        const CliResult r = RunCli(*env, QStringList{"move"} + args);
        // Each usage error exits with 2 and its message carries the program name as a prefix.
        QCOMPARE(r.exitCode, 2);
        QVERIFY(r.err.startsWith("quarlo-cli: "));
    }

    // Into PostgreSQL: the source alias is connected for the move, the
    // destination is the command's connection and commits at the end.
    void intoPostgres()
    {
        // Skips the test when no PostgreSQL server is set up. The table is dropped first, so the
        // test starts from an empty table whatever the server holds.
        QUARLO_CONNECT_OR_SKIP(pg, *env, "postgres", "PG");
        pg->execute("DROP TABLE IF EXISTS cli_move_orders");
        pg->execute("CREATE TABLE cli_move_orders (id INTEGER, qty INTEGER, city VARCHAR(20))");
        pg->execute("COMMIT WORK");
        // The upper-case source columns ID, Qty and City land in the lower-case id, qty and city.
        // All three rows go in, since this table has no CHECK.
        const CliResult r = RunCli(*env, {"move", "SRC:Orders", "PG:cli_move_orders"});
        QCOMPARE(r.err, QString());
        QCOMPARE(r.out.trimmed(), QString("3 moved, 0 skipped"));
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(committedRows("PG", "SELECT id, city FROM cli_move_orders ORDER BY id"),
                 (QList<QVariantList>{{1, "София"}, {2, "Варна"}, {3, "Русе"}}));
        // Dropped and committed through the test's own connection once the checks pass.
        pg->execute("DROP TABLE cli_move_orders");
        pg->execute("COMMIT WORK");
    }
};

QTEST_GUILESS_MAIN(TestCliMove)
#include "tst_cli_move.moc"
