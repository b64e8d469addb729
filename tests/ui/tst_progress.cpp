// The progress window: its start texts, SetProgress, and the reset on hide.
#include "session/ProgressUnit.h"
#include "session/SessionState.h"

#include <QLabel>
#include <QProgressBar>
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
};

QTEST_MAIN(ProgressTest)
#include "tst_progress.moc"
