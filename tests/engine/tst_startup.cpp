#include "TestEnv.h"

#include <QProcess>
#include <QtTest>

// The window program started where no display can be reached: one line that
// says so and points to the command line, a failing exit code, no abort.
class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void withoutDisplay_data()
    {
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none named") << QString() << "no display to open the windows on";
        QTest::newRow("unreachable") << ":4711" << "cannot open the display :4711";
    }
    void withoutDisplay()
    {
        QFETCH(QString, display);
        QFETCH(QString, expected);
        TestEnv env;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XAUTHORITY"})
            e.remove(QString::fromLatin1(name));
        if (!display.isEmpty())
            e.insert("DISPLAY", display);
        e.insert("QUARLO_HOME", env.home());
        e.insert("QUARLO_ROOT", env.root());
        e.insert("QUARLO_CONFIG", env.config());

        QProcess p;
        p.setProcessEnvironment(e);
        p.start(QStringLiteral(QUARLO_BIN_DIR "/quarlo"), {"DEMO"});
        QVERIFY2(p.waitForFinished(30000), "quarlo did not end");
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        QCOMPARE(p.exitStatus(), QProcess::NormalExit); // no abort, no crash
        QCOMPARE(p.exitCode(), 1);
        QVERIFY2(err.startsWith("quarlo: " + expected), qPrintable(err));
        QVERIFY2(err.contains("quarlo-cli"), qPrintable(err));
        // One line: neither Qt's plugin complaints nor a backtrace.
        QCOMPARE(err.count('\n'), 1);
        QVERIFY(err.endsWith('\n'));
        QVERIFY(p.readAllStandardOutput().isEmpty());
        // The program ended before its first start: no sample database,
        // no session log.
        QCOMPARE(QDir(env.root()).entryList(QDir::Files), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
