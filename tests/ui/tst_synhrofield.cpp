// The key field synchronization window: opened from the Service menu, its
// field box filled when the table box is left, a run through F9 with the
// invalid-data question, the list of skipped values and the summary, and
// a file that holds nothing.
#include "TableFixtures.h"

#include "session/MsgListUnit.h"
#include "table/SynhroFieldUnit.h"

#include <QFile>
#include <QFocusEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QtTest>

class TestSynhroFieldWindow : public QObject {
    Q_OBJECT
    TableWindowFixture fx;

    TSynhroFieldForm* open(const QString& table)
    {
        fx.form->mnSynchronize->trigger();
        auto* w = qobject_cast<TSynhroFieldForm*>(fx.form->ChildForms().last());
        if (!w)
            return nullptr;
        w->cbTableName->setCurrentIndex(w->cbTableName->findText(table));
        // Leaving the table box opens the table and lists its fields.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(w->cbTableName, &out);
        return w;
    }
    QString codesFile(const QByteArray& bytes)
    {
        const QString file = fx.env->root() + "codes.txt";
        QFile f(file);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
        return file;
    }
    // What the window's connection holds (written, not yet committed).
    QStringList codes()
    {
        QStringList out;
        QSqlQuery q = fx.form->TargetDatabase.openQuery(QStringLiteral("SELECT Code FROM K ORDER BY Id"));
        while (q.next())
            out << q.value(0).toString();
        return out;
    }

private slots:
    void initTestCase() { InstallPrompter(&fx.prompter); }
    void init()
    {
        fx.start({"CREATE TABLE K (Id INTEGER PRIMARY KEY, Code VARCHAR(10))", "INSERT INTO K VALUES (1, 'abc 1')",
                  "INSERT INTO K VALUES (2, 'xyy')", "INSERT INTO K VALUES (3, 'XYZ')", "INSERT INTO K VALUES (4, 'q')"});
    }
    void cleanup() { fx.stop(); }

    void runThroughTheWindow()
    {
        TSynhroFieldForm* w = open("K");
        QVERIFY(w);
        QCOMPARE(w->objectName(), QStringLiteral("SynhroFieldForm"));
        QCOMPARE(w->lbFieldName->text(), QStringLiteral("Fiel&d"));
        QCOMPARE(w->cbFieldName->count(), 2);
        QCOMPARE(w->cbFieldName->currentText(), QStringLiteral("Id"));
        QCOMPARE(w->cbFieldName->maxVisibleItems(), 20);
        w->cbFieldName->setCurrentIndex(1);

        const QString file = codesFile("ABC-1\r\nXYZ\r\n");
        fx.prompter.fileAnswers.enqueue({true, {file}, 1});
        // xyy: the closest entry is offered and taken; q: skipped.
        fx.prompter.choiceAnswers << 0 << 1;
        QTest::keyClick(w->cbFieldName, Qt::Key_Return);

        QCOMPARE(fx.prompter.fileRequests.last().filter, QStringLiteral("Text Files (*.txt)|*.txt"));
        QCOMPARE(codes(), QStringList({"ABC-1", "XYZ", "XYZ", "q"}));
        QCOMPARE(fx.prompter.choices.size(), 2);
        QCOMPARE(fx.prompter.choices.at(0).text, TSynhroFieldForm::InvalidDataText("xyy", "XYZ"));
        QCOMPARE(fx.prompter.choices.at(1).text, TSynhroFieldForm::InvalidDataText("q", "ABC-1"));
        QCOMPARE(fx.prompter.boxes.last().text, QStringLiteral("Синхронизирани: 3\r\rНесинхронизирани: 1\r\r"));
        QCOMPARE(fx.prompter.boxes.last().flags, int(Mb::IconInformation));
        TMsgListForm* skipped = w->SkippedList();
        QVERIFY(skipped);
        QCOMPARE(skipped->lbMessage->text(), QStringLiteral("Пропуснати (и несинхронизирани) данни:"));
        QCOMPARE(skipped->edMemo->toPlainText(), QStringLiteral("q"));
        QCOMPARE(w->ValidValues, QStringList({"ABC-1", "XYZ"}));
    }

    // Skip-all and a field box that names no field: the first field.
    void skipAllOnTheFirstField()
    {
        TSynhroFieldForm* w = open("K");
        QVERIFY(w);
        w->cbFieldName->clear();
        const QString file = codesFile("1\r\n3\r\n");
        fx.prompter.fileAnswers.enqueue({true, {file}, 1});
        fx.prompter.choiceAnswers << 2;
        w->Execute();
        // Ids 1 and 3 are in the list; 2 and 4 are skipped with one question.
        QCOMPARE(fx.prompter.choices.size(), 1);
        QCOMPARE(fx.prompter.boxes.last().text, QStringLiteral("Синхронизирани: 2\r\rНесинхронизирани: 2\r\r"));
        QCOMPARE(w->SkippedList()->edMemo->toPlainText(), QStringLiteral("2\n4"));
        QCOMPARE(codes(), QStringList({"abc 1", "xyy", "XYZ", "q"}));
    }

    void emptyFileAndCancelledDialog()
    {
        TSynhroFieldForm* w = open("K");
        QVERIFY(w);
        fx.prompter.clear();
        w->Execute();
        QVERIFY(fx.prompter.boxes.isEmpty());
        fx.prompter.fileAnswers.enqueue({true, {codesFile("\r\n")}, 1});
        w->Execute();
        QCOMPARE(fx.prompter.boxes.size(), 1);
        QCOMPARE(fx.prompter.boxes.at(0).text, QStringLiteral("Invalid or empty file"));
        QCOMPARE(fx.prompter.boxes.at(0).caption, QStringLiteral("Error"));
        QCOMPARE(fx.prompter.boxes.at(0).flags, int(Mb::IconStop));
        QCOMPARE(codes(), QStringList({"abc 1", "xyy", "XYZ", "q"}));
    }
};

QTEST_MAIN(TestSynhroFieldWindow)
#include "tst_synhrofield.moc"
