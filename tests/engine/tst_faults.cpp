// Long jobs meeting faults of the world around them: a PostgreSQL server
// that stops in the middle of a move or a text import. The server is a
// throwaway one of this test, started and stopped here, so the server the
// other tests share is never touched.
#include "ScriptedPrompter.h"
#include "TestEnv.h"
#include "db/Connection.h"
#include "db/RowCursor.h"
#include "import/ImportTextFile.h"
#include "import/MoveTableData.h"
#include "scripts/ScriptLog.h"
#include "session/ConnectionSetup.h"
#include "session/Paths.h"
#include "session/SessionState.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>
#include <functional>
#include <memory>
#include <unistd.h>

namespace {

// A PostgreSQL server of this test alone, made the way scripts/pg-start.sh
// makes the shared one; it can be stopped at once (every connection cut, as
// when the server machine goes away) and started again on the same data.
class ThrowawayServer {
public:
    ~ThrowawayServer()
    {
        if (dir_.isEmpty())
            return;
        pgCtl(QStringLiteral("-m immediate stop"));
        QDir(dir_).removeRecursively();
    }

    // False (with why()) when there is no PostgreSQL to start.
    bool start()
    {
        QProcess p;
        p.start(QStringLiteral("bash"), {QStringLiteral(QUARLO_FIXTURES "/../../scripts/pg-start.sh")});
        if (!p.waitForFinished(120000) || p.exitCode() != 0) {
            why_ = QString::fromLocal8Bit(p.readAllStandardError());
            return false;
        }
        const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
        const auto m = QRegularExpression(QStringLiteral("QUARLO_TEST_PG=([^: ]+):(\\d+) QUARLO_PG_DIR=(\\S+)")).match(out);
        if (!m.hasMatch()) {
            why_ = out;
            return false;
        }
        host_ = m.captured(1);
        port_ = m.captured(2);
        dir_ = m.captured(3);
        return true;
    }
    bool stop() { return pgCtl(QStringLiteral("-m immediate stop")); }
    bool restart()
    {
        return pgCtl(QStringLiteral("-w -l '%1/server.log' -o \"-p %2 -k %1 -c listen_addresses=127.0.0.1 -c fsync=off\" start")
                         .arg(dir_, port_));
    }
    QString alias(const QString& name) const
    {
        return QStringLiteral("[%1]\nDriver=POSTGRESQL\nHost=%2\nPort=%3\nDatabase=quarlo_test\nUser=postgres\nPassword=\n")
            .arg(name, host_, port_);
    }
    QString why() const { return why_; }

private:
    bool pgCtl(const QString& args)
    {
        QStringList bins = QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        std::sort(bins.begin(), bins.end(), [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
        if (bins.isEmpty())
            return false;
        const QString command = QStringLiteral("'/usr/lib/postgresql/%1/bin/pg_ctl' -D '%2/data' %3")
                                    .arg(bins.last(), dir_, args);
        QProcess p;
        if (geteuid() == 0)
            p.start(QStringLiteral("su"), {QStringLiteral("postgres"), QStringLiteral("-s"), QStringLiteral("/bin/sh"),
                                           QStringLiteral("-c"), command});
        else
            p.start(QStringLiteral("sh"), {QStringLiteral("-c"), command});
        return p.waitForFinished(60000) && p.exitCode() == 0;
    }

    QString host_, port_, dir_, why_;
};

// The progress window of a job that is in the middle of its rows when the
// fault strikes: the job asks it before every row, and at the given ask the
// fault happens (the answer stays "go on").
class FaultAtRow : public RecordingProgress {
public:
    int faultAt = -1;
    std::function<void()> fault;
    bool cancelRequested() override
    {
        if (++asks == faultAt && fault)
            fault();
        return false;
    }
};

qlonglong countOf(Connection& c, const QString& table)
{
    auto cursor = c.openCursor(QStringLiteral("SELECT COUNT(*) FROM ") + table);
    return cursor->next() ? cursor->value(0).toLongLong() : -1;
}

std::unique_ptr<Connection> openAlias(const QString& alias)
{
    auto c = std::make_unique<Connection>();
    c->setDatabaseName(alias);
    c->setAliasName(alias);
    c->open();
    return c;
}

constexpr int kRows = 5000;

}

class TestFaults : public QObject {
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<ThrowawayServer> server;
    ScriptedPrompter prompter;
    FaultAtRow progress;

    QStringList boxTexts() const
    {
        QStringList out;
        for (const auto& b : prompter.boxes)
            out << b.caption + ": " + b.text;
        return out;
    }

    // LITE (a SQLite file) and PG (the throwaway server), each with a table
    // of kRows rows and an empty one of the same columns.
    void makeTables()
    {
        QVERIFY2(server, "no throwaway PostgreSQL server");
        QFile liteFile(env->root() + "lite.db");
        QVERIFY(liteFile.open(QIODevice::WriteOnly));
        liteFile.close();
        env->writeAliases(QStringLiteral("[LITE]\nDriver=SQLITE\nDatabase=%1lite.db\n\n").arg(env->root())
                          + server->alias(QStringLiteral("PG")));
        auto lite = openAlias(QStringLiteral("LITE"));
        lite->execute(QStringLiteral("CREATE TABLE f_rows (ID INTEGER, N INTEGER, Name VARCHAR(20))"));
        lite->execute(QStringLiteral("CREATE TABLE f_copy (ID INTEGER, N INTEGER, Name VARCHAR(20))"));
        lite->execute(QStringLiteral("WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < %1) "
                                     "INSERT INTO f_rows SELECT i, i * 10, 'row ' || i FROM k")
                          .arg(kRows));
        lite->commit();
        auto pg = openAlias(QStringLiteral("PG"));
        pg->execute(QStringLiteral("DROP TABLE IF EXISTS f_rows, f_copy"));
        pg->execute(QStringLiteral("CREATE TABLE f_rows (ID INTEGER, N INTEGER, Name VARCHAR(20))"));
        pg->execute(QStringLiteral("CREATE TABLE f_copy (ID INTEGER, N INTEGER, Name VARCHAR(20))"));
        pg->execute(QStringLiteral("INSERT INTO f_rows SELECT g, g * 10, 'row ' || g FROM generate_series(1, %1) g")
                        .arg(kRows));
        pg->commit();
    }

private slots:
    void initTestCase()
    {
        InstallPrompter(&prompter);
        InstallProgressSink(&progress);
        // One server for the whole test: each test stops it and starts it
        // again on the same data.
        server = std::make_unique<ThrowawayServer>();
        if (!server->start()) {
            const QString why = server->why();
            server.reset();
            if (!qEnvironmentVariableIsEmpty("QUARLO_REQUIRE_PG"))
                QFAIL(qPrintable("no throwaway PostgreSQL server could be started: " + why));
            QSKIP("no PostgreSQL server can be started here");
        }
    }
    void cleanupTestCase() { server.reset(); }
    void init()
    {
        env = std::make_unique<TestEnv>();
        State().LogFileName = Paths::logFile();
        OpenLog();
        prompter.clear();
        progress = FaultAtRow();
    }
    void cleanup()
    {
        // A test that failed before it started the server again.
        if (server)
            server->restart();
        env.reset();
    }

    void moveWhileTheServerStops_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("destination");
        QTest::newRow("the destination's server stops") << "LITE" << "PG";
        QTest::newRow("the source's server stops") << "PG" << "LITE";
    }
    // The move fails at once with the server's word, and the destination,
    // connected for the move alone, holds none of the rows written before
    // the stop: a half-moved table is never committed.
    void moveWhileTheServerStops()
    {
        QFETCH(QString, source);
        QFETCH(QString, destination);
        makeTables();
        progress.faultAt = kRows / 2;
        progress.fault = [this] { QVERIFY(server->stop()); };
        QElapsedTimer clock;
        clock.start();
        const MoveOutcome out = MoveTable(":" + source + ":f_rows", ":" + destination + ":f_copy", false, 0, {});
        QVERIFY2(clock.elapsed() < 60000, "the move hung on the lost server");
        QVERIFY(progress.asks >= kRows / 2);
        QCOMPARE(out.result, -1);
        QVERIFY(!out.cancelled);
        const QStringList boxes = boxTexts();
        QVERIFY2(!boxes.isEmpty() && boxes.first().startsWith("SQL Exception: Could not "), qPrintable(boxes.join('\n')));

        QVERIFY(server->restart());
        auto check = openAlias(destination);
        QCOMPARE(countOf(*check, "f_copy"), 0);
        QCOMPARE(countOf(*check, "f_rows"), qlonglong(kRows));
    }

    // A text import in one transaction into a table of the server that
    // stops: the import fails with a message, nothing of the file is in the
    // table, and the connection is not left as if the import went on.
    void textImportWhileTheServerStops()
    {
        makeTables();
        QByteArray text = "ID\tN\tName\r\n";
        for (int i = 1; i <= kRows; ++i)
            text += QByteArray::number(i) + '\t' + QByteArray::number(i * 10) + "\trow " + QByteArray::number(i) + "\r\n";
        const QString file = env->root() + "rows.txt";
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.close();

        auto pg = openAlias(QStringLiteral("PG"));
        ConnectionSetup(*pg);
        prompter.clear();
        progress.faultAt = kRows / 2;
        progress.fault = [this] { QVERIFY(server->stop()); };
        QElapsedTimer clock;
        clock.start();
        const TextImportResult r = ImportText("Import Data", file, "f_copy", {});
        QVERIFY2(clock.elapsed() < 60000, "the import hung on the lost server");
        QVERIFY(progress.asks >= kRows / 2);
        QVERIFY(!r.failure.isEmpty());
        QCOMPARE(r.imported, 0);
        // One box says what went wrong; the import does not ask about every
        // record after the server went.
        QVERIFY2(prompter.boxes.size() <= 3, qPrintable(boxTexts().join('\n')));

        QVERIFY(server->restart());
        pg.reset();
        auto check = openAlias(QStringLiteral("PG"));
        QCOMPARE(countOf(*check, "f_copy"), 0);
    }
};

QTEST_GUILESS_MAIN(TestFaults)
#include "tst_faults.moc"
