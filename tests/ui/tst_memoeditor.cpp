// The memo field editor opened from a table window's grid: which fields
// open it, the bound SQL editor and the plain editor (Shift), F4, Esc and
// Ctrl+Enter, read-only grids and the remembered window bounds.
#include "TableFixtures.h"

#include "db/Query.h"
#include "editor/DbSqlEditor.h"
#include "session/SessionState.h"
#include "table/EditMemoUnit.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTimer>
#include <QtTest>
#include <functional>

// Each test function, and each data row, gets a freshly started table window fixture from init()
// and a stopped one from cleanup(), so nothing in fx carries over between cases.
class MemoEditorTest : public QObject {
    Q_OBJECT
    TableWindowFixture fx;

    // Runs `act` on the memo editor once it is shown modally; false when
    // no editor came up.
    bool whileOpen(const std::function<void()>& open, const std::function<void(TEditMemoForm*)>& act)
    {
        // Stays false unless the timer finds a TEditMemoForm as the active modal widget, so a
        // non-editor modal or no modal at all both count as "not shown".
        bool shown = false;
        // The zero-delay timer fires inside the modal event loop that open() enters, so act runs
        // while the editor is still blocking open(); the lambda captures locals by reference,
        // which holds only because whileOpen does not return before the timer has run.
        QTimer::singleShot(0, [&] {
            auto* memo = qobject_cast<TEditMemoForm*>(QApplication::activeModalWidget());
            if (!memo)
                return;
            shown = true;
            act(memo);
            // Closing ends the editor's modal loop so that open() can return.
            if (memo->isVisible())
                memo->close(); // a test that forgot to close it does not hang
        });
        open();
        // When no modal editor came up, open() returned at once with the timer still pending;
        // firing it here keeps it from running later against the `shown` and `act` of a frame that
        // has already returned.
        QCoreApplication::processEvents(); // the timer of an editor that never came
        return shown;
    }

private slots:
    void initTestCase()
    {
        // Message boxes go to the fixture's prompter, so tests can check fx.prompter.boxes to
        // confirm that none were raised.
        InstallPrompter(&fx.prompter);
        // Closing the memo editor must never end the test application, even when it is the last
        // visible window.
        QApplication::setQuitOnLastWindowClosed(false);
    }
    void init() { fx.start(); }
    void cleanup() { fx.stop(); }

    // Numeric fields ("Id" integer, "Amount" real) must not open the editor; string and memo
    // fields must.
    void onlyTextFieldsOpenTheEditor_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("opens");
        QTest::newRow("integer") << "Id" << false;
        QTest::newRow("real") << "Amount" << false;
        QTest::newRow("string") << "Name" << true;
        QTest::newRow("memo") << "Note" << true;
    }
    void onlyTextFieldsOpenTheEditor()
    {
        QFETCH(QString, field);
        QFETCH(bool, opens);
        TDbTableForm* w = fx.open("Cust");
        fx.select(w, 0, field);
        // The double-click goes to the centre of the selected cell, in viewport coordinates, as a
        // user's click would.
        const QRect cell = w->dbgData->visualRect(w->dbgData->currentIndex());
        const bool shown = whileOpen([&] { QTest::mouseDClick(w->dbgData->viewport(), Qt::LeftButton, {}, cell.center()); },
                                     [&](TEditMemoForm* memo) {
                                         // The caption is table and field joined by a dot, e.g.
                                         // "Cust.Note".
                                         QCOMPARE(memo->windowTitle(), "Cust." + field);
                                         QTest::keyClick(memo->edMemo, Qt::Key_F4);
                                     });
        // For the numeric rows act never runs, so its checks are skipped and only this comparison
        // decides the row.
        QCOMPARE(shown, opens);
        QVERIFY(fx.prompter.boxes.isEmpty());
        // The double-click opened no cell editor behind the memo editor.
        QTest::qWait(QApplication::doubleClickInterval() + 100);
        // Editing() is read only after waiting past the double-click interval, so a cell editor
        // started late by the first click would already show here.
        QVERIFY(!w->dbgData->Editing());
    }

    // Shift gives the plain editor; typing puts the record into edit
    // state, F4 writes the text (with its own line ends) and leaves the
    // record for the grid to post.
    void plainEditorWritesTheFieldOnF4()
    {
        TDbTableForm* w = fx.open("Cust");
        fx.select(w, 0, "Note");
        // OpenMemoEditor(true) is the Shift variant: the plain sMemo is visible and the bound
        // edMemo is hidden.
        QVERIFY(whileOpen([&] { w->OpenMemoEditor(true); },
                          [&](TEditMemoForm* memo) {
                              QVERIFY(!memo->sMemo->isHidden());
                              QVERIFY(memo->edMemo->isHidden());
                              // The stored value has "\r\n" line ends (see the read-back below),
                              // but the plain editor holds them as "\n".
                              QCOMPARE(memo->sMemo->toPlainText(), QString("first line\nsecond line"));
                              QTest::keyClicks(memo->sMemo, "New ");
                              // The first keystroke already puts the dataset into Edit state,
                              // before anything is written.
                              QCOMPARE(fx.table(w)->state(), Dataset::Edit);
                              QTest::keyClick(memo->sMemo, Qt::Key_F4);
                              QVERIFY(!memo->isVisible());
                          }));
        // F4 writes the field but does not post, so the record stays in Edit until
        // PostPendingEdit().
        QCOMPARE(fx.table(w)->state(), Dataset::Edit);
        // The editor's "\n" are written back as "\r\n": "New first line\nsecond line" is stored as
        // "New first line\r\nsecond line".
        QCOMPARE(fx.table(w)->fieldByName("Note")->asString(), QString("New first line\r\nsecond line"));
        QVERIFY(w->PostPendingEdit());
        // After posting, row Id 1 in the database holds the same CRLF text.
        QCOMPARE(fx.read("SELECT Note FROM Cust WHERE Id = 1"), QStringList{"New first line\r\nsecond line"});
    }

    // F4 and Ctrl+Enter keep the typed prefix ("typed Gamma"); Esc drops it and the field keeps
    // "Gamma".
    void boundEditorWritesTheFieldAndEscDropsIt_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("result");
        QTest::newRow("F4") << int(Qt::Key_F4) << 0 << "typed Gamma";
        QTest::newRow("Ctrl+Enter") << int(Qt::Key_Return) << int(Qt::ControlModifier) << "typed Gamma";
        QTest::newRow("Esc") << int(Qt::Key_Escape) << 0 << "Gamma";
    }
    void boundEditorWritesTheFieldAndEscDropsIt()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, result);
        TDbTableForm* w = fx.open("Cust");
        fx.select(w, 2, "Name");
        // Ctrl+Enter on the grid opens the bound editor, edMemo, and hides the plain one.
        QVERIFY(whileOpen([&] { QTest::keyClick(w->dbgData, Qt::Key_Return, Qt::ControlModifier); },
                          [&](TEditMemoForm* memo) {
                              QVERIFY(!memo->edMemo->isHidden());
                              QVERIFY(memo->sMemo->isHidden());
                              QCOMPARE(memo->edMemo->text(), QString("Gamma"));
                              QCOMPARE(memo->edMemo->LineNumbers(), true);
                              // With the caret at position 0, the typed text lands before "Gamma"
                              // and gives "typed Gamma".
                              memo->edMemo->SetCaretPos(0);
                              QTest::keyClicks(memo->edMemo, "typed ");
                              // Even in the Esc row the record is in Edit state here, so Esc has
                              // to restore the old value, not just skip a write.
                              QCOMPARE(fx.table(w)->state(), Dataset::Edit);
                              QTest::keyClick(memo->edMemo, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
                              QVERIFY(!memo->isVisible());
                          }));
        QCOMPARE(fx.table(w)->fieldByName("Name")->asString(), result);
        // The grid cell must show the same value as the field, so the written text also reaches
        // the view.
        QCOMPARE(fx.cell(w, 2, "Name"), result);
    }

    void aReadOnlyGridShowsTheTextButAllowsNoChange()
    {
        TDbTableForm* w = fx.open("Cust");
        w->dbgData->SetReadOnly(true);
        fx.select(w, 0, "Name");
        // Both variants, bound (false) and plain (true), are opened on the same selected cell.
        for (bool plain : {false, true}) {
            QVERIFY(whileOpen([&] { w->OpenMemoEditor(plain); },
                              [&](TEditMemoForm* memo) {
                                  // Both controls are read-only, whichever of them is visible.
                                  QVERIFY(memo->edMemo->isReadOnly());
                                  QVERIFY(memo->sMemo->isReadOnly());
                                  QCOMPARE(plain ? memo->sMemo->toPlainText() : memo->edMemo->text(), QString("Alpha"));
                                  // The keystrokes go to the visible control and must change
                                  // nothing; F4 is sent to the form itself.
                                  QTest::keyClicks(plain ? static_cast<QWidget*>(memo->sMemo) : memo->edMemo, "zz");
                                  QTest::keyClick(memo, Qt::Key_F4);
                              }));
            // After each pass the dataset stays in Browse and keeps "Alpha", so the ignored typing
            // never began an edit.
            QCOMPARE(fx.table(w)->state(), Dataset::Browse);
            QCOMPARE(fx.table(w)->fieldByName("Name")->asString(), QString("Alpha"));
        }
    }

    // A query's rows cannot be edited: its field opens read-only, with
    // the field name alone as the caption.
    void aQueryFieldOpensReadOnly()
    {
        // A standalone query on the fixture's database, with no table window involved.
        Query q;
        q.setConnection(&fx.form->TargetDatabase);
        q.setSql("SELECT Name FROM Cust ORDER BY Id");
        q.open();
        // After open() the test expects next() to leave the query on the row whose Name is "Beta",
        // the second by Id.
        q.next();
        bool shown = whileOpen([&] { TEditMemoForm::OpenMemoEditor(&q, "Name", false, false, nullptr); },
                               [&](TEditMemoForm* memo) {
                                   QCOMPARE(memo->windowTitle(), QString("Name"));
                                   QCOMPARE(memo->edMemo->text(), QString("Beta"));
                                   QVERIFY(memo->edMemo->isReadOnly());
                                   memo->close();
                               });
        QVERIFY(shown);
        // A non-editable dataset opens the editor without raising any message box.
        QVERIFY(fx.prompter.boxes.isEmpty());
    }

    void theWindowReopensWhereItWasClosed()
    {
        TDbTableForm* w = fx.open("Cust");
        fx.select(w, 0, "Name");
        // At the start of this test no bounds are remembered: the stored width is 0.
        QCOMPARE(State().MemoBounds.width(), 0);
        const QRect moved(140, 90, 520, 300);
        QVERIFY(whileOpen([&] { w->OpenMemoEditor(false); },
                          [&](TEditMemoForm* memo) {
                              // With nothing remembered, the editor opens at its 750x410 default
                              // size.
                              QCOMPARE(memo->size(), QSize(750, 410));
                              memo->setGeometry(moved);
                              // Closing the editor stores its geometry in State().MemoBounds.
                              memo->close();
                          }));
        QCOMPARE(State().MemoBounds, moved);
        // The plain variant reopens at the same remembered bounds, so both variants share one
        // stored rectangle.
        QVERIFY(whileOpen([&] { w->OpenMemoEditor(true); },
                          [&](TEditMemoForm* memo) {
                              QCOMPARE(memo->geometry(), moved);
                              memo->close();
                          }));
    }

    // Centred on a window near the screen's edge, or remembered partly off
    // the screen, the editor opens wholly on the screen.
    void theEditorStaysOnTheScreen_data()
    {
        QTest::addColumn<QRect>("remembered");
        // An empty rectangle means nothing is remembered, so the editor is placed relative to the
        // table window.
        QTest::newRow("centred on a window at the edge") << QRect();
        QTest::newRow("remembered left of the screen") << QRect(-62, 10, 750, 410);
        QTest::newRow("remembered below the screen") << QRect(40, 5000, 520, 300);
        // A remembered size larger than the screen must be shrunk as well as moved.
        QTest::newRow("remembered larger than the screen") << QRect(0, 0, 9000, 7000);
    }
    void theEditorStaysOnTheScreen()
    {
        QFETCH(QRect, remembered);
        // The main window becomes 300x200 at the screen's top-left, with the table window at its
        // origin, so an editor of default size centred on it would reach past the screen's left
        // and top edges.
        fx.form->showNormal();
        fx.form->setGeometry(0, 0, 300, 200);
        TDbTableForm* w = fx.open("Cust");
        qobject_cast<QMdiSubWindow*>(w->parentWidget())->move(0, 0);
        fx.select(w, 0, "Name");
        // The remembered bounds are set directly, just before opening, so each row tests its own
        // rectangle.
        State().MemoBounds = remembered;
        QRect shown, screen;
        QVERIFY(whileOpen([&] { w->OpenMemoEditor(false); },
                          [&](TEditMemoForm* memo) {
                              // frameGeometry includes the title bar and borders, so the
                              // containment check covers the whole window.
                              shown = memo->frameGeometry();
                              screen = memo->screen()->availableGeometry();
                              memo->close();
                          }));
        QVERIFY2(screen.contains(shown), qPrintable(QString("%1,%2 %3x%4 on %5x%6")
                                                        .arg(shown.x()).arg(shown.y()).arg(shown.width())
                                                        .arg(shown.height()).arg(screen.width()).arg(screen.height())));
    }
};

// QTEST_MAIN creates the QApplication and runs every private slot, with its data rows, in order.
QTEST_MAIN(MemoEditorTest)
#include "tst_memoeditor.moc"
