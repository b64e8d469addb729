// The key field synchronization window: opened from the Service menu, its
// field box filled when the table box is left, a run through F9 with the
// invalid-data question, the list of skipped values and the summary, and
// a file that holds nothing.
#include "TableFixtures.h"

#include "import/ImportErrUnit1.h"
#include "session/MsgListUnit.h"
#include "table/SynhroFieldUnit.h"

#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QTimer>
#include <QFocusEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QtTest>

// What the invalid-data dialog showed when it came up, and what the test
// then did in it: type a text into the choice box (none: leave the offered
// entry) and press a button.
struct DialogTurn {
    QString typed;
    QString button;
    QString shownValue;
    QString offered;
};

class TestSynhroFieldWindow : public QObject {
    Q_OBJECT
    TableWindowFixture fx;
    QList<DialogTurn> turns;
    int turn = 0;

    // Answers each showing of the modal invalid-data dialog with the next
    // turn; a showing beyond the planned turns aborts, so the test ends.
    void answerDialogs(QList<DialogTurn> planned)
    {
        turns = planned;
        turn = 0;
        auto* timer = new QTimer(this);
        timer->setInterval(5);
        connect(timer, &QTimer::timeout, this, [this, timer] {
            auto* d = qobject_cast<TImportErrForm1*>(QApplication::activeModalWidget());
            if (!d)
                return;
            if (turn >= turns.size()) {
                turns << DialogTurn{{}, "btAbort"};
                timer->stop();
            }
            DialogTurn& t = turns[turn++];
            t.shownValue = d->lbData->text();
            t.offered = d->edData->currentText();
            if (!t.typed.isEmpty())
                d->edData->setEditText(t.typed);
            d->findChild<QPushButton*>(t.button)->click();
        });
        timer->start();
    }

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
        answerDialogs({{{}, "btRetry"}, {{}, "btCancel"}});
        QTest::keyClick(w->cbFieldName, Qt::Key_Return);

        QCOMPARE(fx.prompter.fileRequests.last().filter, QStringLiteral("Text Files (*.txt)|*.txt"));
        QCOMPARE(codes(), QStringList({"ABC-1", "XYZ", "XYZ", "q"}));
        QCOMPARE(turn, 2);
        QCOMPARE(turns.at(0).shownValue, QStringLiteral("xyy"));
        QCOMPARE(turns.at(0).offered, QStringLiteral("XYZ"));
        QCOMPARE(turns.at(1).shownValue, QStringLiteral("q"));
        QCOMPARE(turns.at(1).offered, QStringLiteral("ABC-1"));
        QCOMPARE(w->ImportErrForm->windowTitle(), QStringLiteral("Невалидни данни"));
        QCOMPARE(w->ImportErrForm->btAbort->text(), QStringLiteral("Прекратяване на синхронизацията"));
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
        answerDialogs({{{}, "btCancelAll"}});
        w->Execute();
        // Ids 1 and 3 are in the list; 2 and 4 are skipped with one question.
        QCOMPARE(turn, 1);
        QCOMPARE(fx.prompter.boxes.last().text, QStringLiteral("Синхронизирани: 2\r\rНесинхронизирани: 2\r\r"));
        QCOMPARE(w->SkippedList()->edMemo->toPlainText(), QStringLiteral("2\n4"));
        QCOMPARE(codes(), QStringList({"abc 1", "xyy", "XYZ", "q"}));
    }

    // A typed text is looked up again: one that still matches nothing brings
    // the dialog back starting from the closest entry to what was typed; a
    // tolerant match writes the list's form. Abort keeps what was written
    // and still gives the summary, counting the aborted record in neither.
    void typedValuesAndAbort()
    {
        TSynhroFieldForm* w = open("K");
        QVERIFY(w);
        w->cbFieldName->setCurrentIndex(1);
        fx.prompter.fileAnswers.enqueue({true, {codesFile("ABC-1\r\nXYZ\r\nQ-7\r\n")}, 1});
        answerDialogs({{"xz", "btRetry"}, {"q 7", "btRetry"}, {{}, "btAbort"}});
        w->Execute();
        QCOMPARE(turn, 3);
        // xyy: "xz" matches nothing; the dialog comes back offering XYZ.
        QCOMPARE(turns.at(1).shownValue, QStringLiteral("xyy"));
        QCOMPARE(turns.at(1).offered, QStringLiteral("XYZ"));
        // "q 7" matches Q-7 once blanks and dashes are ignored and is written
        // for xyy; at q the run is aborted.
        QCOMPARE(turns.at(2).shownValue, QStringLiteral("q"));
        QCOMPARE(codes(), QStringList({"ABC-1", "Q-7", "XYZ", "q"}));
        QCOMPARE(fx.prompter.boxes.last().text, QStringLiteral("Синхронизирани: 3\r\rНесинхронизирани: 0\r\r"));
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
