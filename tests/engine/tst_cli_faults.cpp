// quarlo-cli meeting faults of the machine: a disk that fills up during an
// export, and the process killed (SIGKILL) in the middle of a text import.
#include "CliRunner.h"
#include "ScriptedPrompter.h"
#include "TestEnv.h"
#include "db/Connection.h"
#include "db/RowCursor.h"
#include "session/SessionState.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <QtTest>
#include <csignal>
#include <memory>
#include <sys/mount.h>
#include <unistd.h>

namespace {

std::unique_ptr<Connection> openAlias(const QString& alias)
{
    auto c = std::make_unique<Connection>();
    c->setDatabaseName(alias);
    c->setAliasName(alias);
    c->open();
    return c;
}

QString firstValue(Connection& c, const QString& sql)
{
    auto cursor = c.openCursor(sql);
    return cursor->next() ? cursor->value(0).toString() : QString();
}

QByteArray readAll(const QString& fileName)
{
    QFile f(fileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

qint64 sizeOf(const QString& fileName) { return QFileInfo(fileName).size(); }

}

class TestCliFaults : public QObject {
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    ScriptedPrompter prompter;
    QString mountPoint;

private slots:
    void initTestCase() { InstallPrompter(&prompter); }
    void init()
    {
        QVERIFY2(QFileInfo(CliProgram()).isExecutable(), "build quarlo-cli first");
        env = std::make_unique<TestEnv>();
    }
    void cleanup()
    {
        if (!mountPoint.isEmpty()) {
            umount2(mountPoint.toLocal8Bit().constData(), MNT_DETACH);
            mountPoint.clear();
        }
        env.reset();
    }

    void exportOntoAFullDisk_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("text") << "export-text";
        QTest::newRow("INSERT script") << "export-sql";
    }
    // A disk of 256 KB (a tmpfs of its own) takes part of an export of
    // about a megabyte: the command fails with the system's reason, the
    // older file of that name stays as it was, and no part-written file is
    // left beside it.
    void exportOntoAFullDisk()
    {
        QFETCH(QString, command);
        if (geteuid() != 0)
            QSKIP("mounting a small tmpfs needs root");
        const QString disk = env->root() + "disk";
        QVERIFY(QDir().mkpath(disk));
        if (mount("tmpfs", disk.toLocal8Bit().constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k") != 0)
            QSKIP(qPrintable("no tmpfs can be mounted here: " + QString::fromLocal8Bit(strerror(errno))));
        mountPoint = disk;

        const QString db = env->addSqliteAlias("SRC");
        {
            QFile f(db);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        auto src = openAlias("SRC");
        src->execute("CREATE TABLE Big (ID INTEGER, Name VARCHAR(60))");
        src->execute("WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < 20000) "
                     "INSERT INTO Big SELECT i, 'a name long enough to fill the disk ' || i FROM k");
        src->execute("COMMIT WORK");
        src.reset();

        const QString out = disk + "/big.out";
        {
            QFile old(out);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("the older file\r\n");
        }
        const CliResult r = RunCli(*env, {command, "SRC", "--table", "Big", "--out", out});
        QVERIFY2(r.exitCode != 0, qPrintable(r.out));
        QVERIFY2(r.err.contains("No space left on device"), qPrintable(r.err));
        QCOMPARE(readAll(out), QByteArray("the older file\r\n"));
        QCOMPARE(QDir(disk).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"big.out"});
    }

    // Killed in the middle of an import in one transaction, quarlo-cli
    // leaves the table as it was: none of the file's rows, a database that
    // passes its integrity check.
    void killedDuringAnImport()
    {
        const QString db = env->addSqliteAlias("DST");
        {
            QFile f(db);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        auto dst = openAlias("DST");
        dst->execute("CREATE TABLE Rows (ID INTEGER, Name VARCHAR(40))");
        dst->execute("INSERT INTO Rows VALUES (1, 'kept'); INSERT INTO Rows VALUES (2, 'kept')");
        dst->execute("COMMIT WORK");
        dst.reset();

        // Big enough that the import spills pages into the database file
        // long before it ends.
        const QString file = env->root() + "rows.txt";
        {
            QByteArray text = "ID\tName\n";
            text.reserve(16 * 1024 * 1024);
            for (int i = 10; i < 600000; ++i)
                text += QByteArray::number(i) + "\timported row number " + QByteArray::number(i) + '\n';
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(text), text.size());
        }

        QProcess cli;
        cli.setProcessEnvironment(CliEnvironment(*env));
        cli.setStandardInputFile(QProcess::nullDevice());
        // Its progress lines go nowhere: a pipe no one reads would stop it.
        cli.setStandardOutputFile(QProcess::nullDevice());
        cli.setStandardErrorFile(QProcess::nullDevice());
        cli.start(CliProgram(), {"import-text", "DST", file, "--into", "Rows"});
        QVERIFY(cli.waitForStarted());
        // The kill comes once the transaction has written pages of its own
        // into the database file (or its write-ahead log).
        const qint64 before = sizeOf(db);
        QElapsedTimer clock;
        clock.start();
        while (sizeOf(db) < before + 256 * 1024 && sizeOf(db + "-wal") < 256 * 1024) {
            QVERIFY2(cli.state() == QProcess::Running, "the import ended before it could be killed");
            QVERIFY2(clock.elapsed() < 120000, "the import wrote nothing to the disk in two minutes");
            QThread::msleep(2);
        }
        ::kill(pid_t(cli.processId()), SIGKILL);
        QVERIFY(cli.waitForFinished());
        QCOMPARE(cli.exitStatus(), QProcess::CrashExit);

        auto check = openAlias("DST");
        QCOMPARE(firstValue(*check, "PRAGMA integrity_check"), QString("ok"));
        QCOMPARE(firstValue(*check, "SELECT COUNT(*) FROM Rows"), QString("2"));
        QCOMPARE(firstValue(*check, "SELECT COUNT(*) FROM Rows WHERE Name <> 'kept'"), QString("0"));
    }
};

QTEST_GUILESS_MAIN(TestCliFaults)
#include "tst_cli_faults.moc"
