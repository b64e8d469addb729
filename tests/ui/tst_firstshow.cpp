// The first show on the DEMO alias with the real connection set-up: the
// session log starts afresh and F12 commits what the connection holds.
#include "UiFixtures.h"

#include "ScriptedPrompter.h"
#include "TestEnv.h"
#include "app/QuarloUnit.h"
#include "db/DbSession.h"
#include "session/Paths.h"

#include <QToolButton>

#include <QApplication>
#include <QtTest>
#include <memory>

class FirstShowTest : public QObject {
    Q_OBJECT
    ScriptedPrompter prompter;

private slots:
    void initTestCase()
    {
        InstallPrompter(&prompter);
        QApplication::setQuitOnLastWindowClosed(false);
    }

    void demoLogAndCommit()
    {
        TestEnv env;
        QFile::remove(env.config() + "aliases.ini"); // first start: DEMO is created
        DbSession::instance().close();
        DbSession::instance().open();
        // A log left by an earlier run is replaced.
        QFile old(Paths::logFile());
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old run\r\n");
        old.close();
        QFile init(env.home() + "DEMO.SQL");
        QVERIFY(init.open(QIODevice::WriteOnly));
        init.write("UPDATE Customer SET City = 'Init' WHERE CustNo = 1006\r\n");
        init.close();

        TQuarloForm form;
        form.CommandLineAlias = "DEMO";
        form.FormShow();
        QVERIFY(form.TargetDatabase.connected());
        QCOMPARE(form.btSelectDb->text(), QString("DB: DEMO"));
        QVERIFY(form.isMaximized());

        QFile log(Paths::logFile());
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray text = log.readAll();
        QVERIFY2(text.startsWith("Log opened on  "), text.constData());
        QVERIFY(!text.contains("old run"));

        // The initialization script ran and the set-up committed it: other
        // programs see it and the file is not left locked.
        QVERIFY(!form.TargetDatabase.hasPendingChanges());
        QCOMPARE(rowsSeenElsewhere(Paths::demoDatabase(), "Customer WHERE City = 'Init'"), 1);
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QTest::keyClick(&form, Qt::Key_F12);
        QVERIFY(!form.TargetDatabase.hasPendingChanges());
        QVERIFY(prompter.boxes.isEmpty());
        prompter.answers.enqueue(Mb::IdYes);
        QVERIFY(form.close());
        QCOMPARE(prompter.captions(), QStringList{"Confirmation"});
    }
};

QTEST_MAIN(FirstShowTest)
#include "tst_firstshow.moc"
