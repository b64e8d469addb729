// The progress window: its start texts, SetProgress, and the reset on hide.
#include "DriverCases.h"
#include "ScriptedPrompter.h"
#include "TestEnv.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/StatementWatch.h"
#include "session/ProgressUnit.h"
#include "session/SessionState.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

class ProgressTest : public QObject {
    Q_OBJECT
private slots:
    void init() { ResetState(); }

    void startsWithItsOwnTexts()
    {
        TProgressForm form;
        QCOMPARE(form.windowTitle(), QString("Обработка"));
        QCOMPARE(form.Label1->text(), QString("Моля изчакайте..."));
        QVERIFY(form.Label1->wordWrap());
        QCOMPARE(form.lbInfo->text(), QString("..."));
        QCOMPARE(form.Gauge->maximum(), 54);
        QVERIFY(form.lbProgres->isHidden());
        QVERIFY(form.lbProgres->font().bold());
        QVERIFY(form.windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(form.size(), QSize(358, 91));
    }

    void showStartsAtZeroAndHideResetsTheTexts()
    {
        TProgressForm form;
        InstallProgressSink(&form);
        State().Messages = QStringList();
        for (int i = 0; i <= 60; ++i)
            State().Messages << QString("message %1").arg(i);

        ProgressSink& sink = Progress();
        sink.setCaption("Import");
        sink.setLabel("Importing customers");
        sink.setInfo("customers.txt");
        sink.setMaximum(200);
        form.SetProgress(120);
        sink.show();
        QVERIFY(form.isVisible());
        QCOMPARE(form.Gauge->value(), 0);
        QCOMPARE(form.windowTitle(), QString("Import"));

        sink.setProgress(150);
        QCOMPARE(form.Gauge->value(), 150);
        QCOMPARE(form.lbProgres->text(), QString("150"));

        sink.hide();
        QVERIFY(!form.isVisible());
        QCOMPARE(form.windowTitle(), QString("message 54"));
        QCOMPARE(form.Label1->text(), QString("..."));
        QCOMPARE(form.lbInfo->text(), QString("..."));
        QCOMPARE(form.Gauge->maximum(), 200); // the next user sets its own
        InstallProgressSink(nullptr);
    }

    void cancelKeys_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Cancel button") << "button";
        QTest::newRow("Esc") << "esc";
        QTest::newRow("close box") << "close";
    }
    // The job runs inside the command: the press reaches the window only
    // when the job asks, and from then on every ask answers yes until the
    // next job clears it.
    void cancelKeys()
    {
        QFETCH(QString, how);
        TProgressForm form;
        QCOMPARE(form.btnCancel->text(), QString("Cancel"));
        QVERIFY(form.btnCancel->geometry().bottom() < 91);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(!form.cancelRequested());

        QElapsedTimer busy;
        busy.start();
        if (how == "button") {
            QTimer::singleShot(0, form.btnCancel, [&] { QTest::mouseClick(form.btnCancel, Qt::LeftButton); });
        } else if (how == "esc") {
            QTimer::singleShot(0, &form, [&] { QTest::keyClick(&form, Qt::Key_Escape); });
        } else {
            QTimer::singleShot(0, &form, [&] {
                QCloseEvent close;
                QCoreApplication::sendEvent(&form, &close); // not spontaneous: nothing to cancel
                QVERIFY(!form.ProgressSink::cancelRequested());
                form.requestCancel();
            });
        }
        // A job's loop: it asks between rows until the answer is yes.
        bool stopped = false;
        while (!stopped && busy.elapsed() < 5000)
            stopped = form.cancelRequested();
        QVERIFY(stopped);
        QVERIFY(form.isVisible());
        QVERIFY(form.cancelRequested());
        if (how != "close")
            QVERIFY(!form.btnCancel->isEnabled());

        form.clearCancel();
        QVERIFY(!form.cancelRequested());
        QVERIFY(form.btnCancel->isEnabled());
    }

    // While a job asks, the other windows paint but take no input: no
    // other command starts in the middle of the job.
    void otherWindowsTakeNoInputMeanwhile()
    {
        TProgressForm form;
        QLineEdit other;
        other.show();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        QTimer::singleShot(0, &other, [&] { QTest::keyClicks(&other, "typed"); });
        QElapsedTimer busy;
        busy.start();
        while (busy.elapsed() < 300)
            QVERIFY(!form.cancelRequested());
        QCOMPARE(other.text(), QString());
        // Nor does another window close meanwhile.
        QTimer::singleShot(0, &other, [&] {
            // As the close box delivers it: to the window, which hands it on.
            QCloseEvent close;
            QCoreApplication::sendEvent(other.windowHandle(), &close);
        });
        busy.restart();
        while (busy.elapsed() < 200)
            QVERIFY(!form.cancelRequested());
        QVERIFY(other.isVisible());
        // Afterwards the window is its own again.
        QTest::keyClicks(&other, "typed");
        QCOMPARE(other.text(), QString("typed"));
    }

    // A statement that runs long puts the window up with its own text and
    // takes it down again; inside a job's window it leaves it as it is.
    void longStatementShowsTheWindow()
    {
        TProgressForm form;
        form.statementBusy("Running the statement...");
        QVERIFY(form.isVisible());
        QCOMPARE(form.Label1->text(), QString("Running the statement..."));
        form.statementDone();
        QVERIFY(!form.isVisible());

        form.setLabel("Moving data");
        form.show();
        form.statementBusy("Running the statement...");
        QCOMPARE(form.Label1->text(), QString("Moving data"));
        form.statementDone();
        QVERIFY(form.isVisible());
    }

    void cancelAStatementFromTheWindow_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addRow("sqlite") << "sqlite";
        // Qt's ODBC driver blocks until the statement is over: it runs on
        // the statement thread while this one paints and takes the click.
        QTest::addRow("odbc-postgres") << "odbc-postgres";
    }
    // The real window over a statement that would run for minutes: it comes
    // up on its own, a click on Cancel gets through while the server works,
    // and the statement fails with the user's text; the window goes again.
    void cancelAStatementFromTheWindow()
    {
        QFETCH(QString, driver);
        TestEnv env;
        ScriptedPrompter prompter;
        QUARLO_CONNECT_CASE_OR_SKIP(db, env, prompter, driver, "T");
        TProgressForm form;
        InstallProgressSink(&form);
        form.requestCancel(); // left over from an earlier job: not this statement's
        bool sawWindow = false;
        QTimer click;
        click.setInterval(50);
        connect(&click, &QTimer::timeout, &form, [&] {
            if (!form.isVisible())
                return;
            sawWindow = true;
            QTest::mouseClick(form.btnCancel, Qt::LeftButton);
        });
        click.start();
        QElapsedTimer clock;
        clock.start();
        QString failure;
        try {
            db->execute("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 1000000000) "
                        "SELECT count(*) FROM c");
        } catch (const DbError& e) {
            failure = e.message();
        }
        InstallProgressSink(nullptr);
        QVERIFY(sawWindow);
        QCOMPARE(failure, QString("Cancelled by the user"));
        QVERIFY(clock.elapsed() < StatementWatch::kShowAfterMs + 1000);
        QVERIFY(!form.isVisible());
    }
};

QTEST_MAIN(ProgressTest)
#include "tst_progress.moc"
