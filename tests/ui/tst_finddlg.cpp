// The find dialog: showing with a window's history and options, OK with its
// history and remembered search, Enter, closing back into "EdData.dat".
#include "FakeSearchTarget.h"
#include "ScriptedPrompter.h"
#include "TestEnv.h"
#include "query/EdConsts.h"
#include "query/EdPersistent.h"
#include "query/FindDlg.h"
#include "session/SessionState.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QAbstractItemView>
#include <QtTest>
#include <memory>

// Each test has its own TestEnv home, where EdData.dat is written and read as raw bytes, and a
// fresh dialog. FakeSearchTarget stands in as the editor to search. Each TEdPersistent holds one
// window's search text, options and history.
class FindDlgTest : public QObject {
    Q_OBJECT
    ScriptedPrompter prompter;
    std::unique_ptr<TestEnv> env;
    // Reset before env in cleanup, so a dialog that writes its history on going away still finds
    // the home folder.
    std::unique_ptr<TEdFindDlg> dlg;

    static QStringList items(QComboBox* box)
    {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    }
    // Truncate replaces any earlier content. The files use CRLF lines, a bracketed section name,
    // and a blank line after each section.
    void writeData(const QByteArray& bytes)
    {
        QFile f(env->home() + "EdData.dat");
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // Returns an empty array when the file cannot be opened.
    QByteArray readData()
    {
        QFile f(env->home() + "EdData.dat");
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    void initTestCase()
    {
        InstallPrompter(&prompter);
        QApplication::setQuitOnLastWindowClosed(false);
    }
    void init()
    {
        env = std::make_unique<TestEnv>();
        prompter.clear();
        // A new dialog per test; windowLayout checks that Instance() returns this one.
        dlg = std::make_unique<TEdFindDlg>();
    }
    void cleanup()
    {
        dlg.reset();
        env.reset();
    }

    void windowLayout()
    {
        QCOMPARE(dlg->windowTitle(), QStringLiteral("Find text..."));
        QCOMPARE(dlg->lbTextToFind->text(), QStringLiteral("&Text to find"));
        QCOMPARE(dlg->gbOptions->title(), QStringLiteral("Options"));
        QCOMPARE(dlg->chkbxCaseSensitive->text(), QStringLiteral("&Case sensitive"));
        QCOMPARE(dlg->chkbxRegularExpressions->text(), QStringLiteral("&Regular expressions"));
        QCOMPARE(dlg->chkbxWholeWords->text(), QStringLiteral("&Whole words"));
        QCOMPARE(dlg->gbDirection->title(), QStringLiteral("Direction"));
        QCOMPARE(dlg->rbForward->text(), QStringLiteral("Forwar&d"));
        QCOMPARE(dlg->rbBackward->text(), QStringLiteral("&Back"));
        QCOMPARE(dlg->btOK->text(), QStringLiteral("OK"));
        QVERIFY(dlg->btOK->isDefault());
        QCOMPARE(dlg->btCancel->text(), QStringLiteral("Cancel"));
        QVERIFY(!dlg->isModal());
        QVERIFY(dlg->windowFlags() & Qt::WindowCloseButtonHint);
        QVERIFY(!(dlg->windowFlags() & Qt::WindowMinimizeButtonHint));
        // One dialog for the program: the first one made is the one used.
        QCOMPARE(TEdFindDlg::Instance(), dlg.get());
    }

    // The initial text is matched against the history ignoring case. "order by" selects the stored
    // "ORDER BY" without adding a new entry. A text that is not there is appended, and so is an
    // empty one. The test ORs in esoFromCaret only when showing, and Options() is expected to
    // return the options without that bit.
    void showSetsHistoryAndOptions_data()
    {
        QTest::addColumn<QString>("initial");
        QTest::addColumn<int>("options");
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<QString>("shown");
        QTest::newRow("text from the history, any case")
            << "order by" << int(esoCaseSensitive | esoWholeWords) << QStringList{"CUSTOMER", "ORDER BY"}
            << "ORDER BY";
        QTest::newRow("new text appended")
            << "amount" << int(esoRegExp | esoBackwards) << QStringList{"CUSTOMER", "ORDER BY", "amount"} << "amount";
        QTest::newRow("empty text is an entry too")
            << "" << 0 << QStringList{"CUSTOMER", "ORDER BY", ""} << "";
    }
    void showSetsHistoryAndOptions()
    {
        QFETCH(QString, initial);
        QFETCH(int, options);
        QFETCH(QStringList, list);
        QFETCH(QString, shown);
        writeData("[FindHistory]\r\nCUSTOMER\r\nORDER BY\r\n\r\n");
        TEdPersistent persistent;
        FakeSearchTarget editor;
        dlg->ShowDialog(initial, quint16(options | esoFromCaret), &editor, &persistent);
        QVERIFY(dlg->isVisible());
        // keepSelection is set while the dialog is attached to that editor.
        QVERIFY(editor.keepSelection);
        QCOMPARE(items(dlg->FindHistoryBox), list);
        QCOMPARE(dlg->FindHistoryBox->currentText(), shown);
        QCOMPARE(dlg->chkbxCaseSensitive->isChecked(), bool(options & esoCaseSensitive));
        QCOMPARE(dlg->chkbxRegularExpressions->isChecked(), bool(options & esoRegExp));
        QCOMPARE(dlg->chkbxWholeWords->isChecked(), bool(options & esoWholeWords));
        QCOMPARE(dlg->rbBackward->isChecked(), bool(options & esoBackwards));
        QCOMPARE(dlg->rbForward->isChecked(), !(options & esoBackwards));
        QCOMPARE(dlg->Options(), quint16(options));
        // OK is enabled only when the box text is not empty.
        QCOMPARE(dlg->btOK->isEnabled(), !shown.isEmpty());
    }

    // A very long search text in the history does not make the dialog
    // wider than the screen or push it off it; the box keeps a sane width
    // and shortens long entries in its list.
    void longHistoryEntriesKeepTheDialogOnTheScreen()
    {
        // Repeats a 20-character piece 13 times, 260 bytes, then cuts the result to 255 bytes.
        QByteArray longest;
        while (longest.size() < 255)
            longest += "customer_order_line_";
        longest.truncate(255);
        writeData("[FindHistory]\r\n" + longest + "\r\nshort\r\n\r\n");
        TEdPersistent persistent;
        FakeSearchTarget editor;
        dlg->ShowDialog(QString::fromLatin1(longest), esoFromCaret, &editor, &persistent);
        QVERIFY(dlg->isVisible());
        const QRect screen = dlg->screen()->availableGeometry();
        const QRect frame = dlg->frameGeometry();
        QVERIFY2(screen.contains(frame), qPrintable(QString("%1,%2 %3 wide").arg(frame.x()).arg(frame.y())
                                                        .arg(frame.width())));
        // Prints the actual width when the box is wider than 420 pixels.
        QVERIFY2(dlg->FindHistoryBox->width() <= 420, qPrintable(QString::number(dlg->FindHistoryBox->width())));
        QCOMPARE(dlg->FindHistoryBox->currentText(), QString::fromLatin1(longest));
        QCOMPARE(dlg->FindHistoryBox->view()->textElideMode(), Qt::ElideMiddle);
    }

    void okFollowsTheBoxText()
    {
        TEdPersistent persistent;
        FakeSearchTarget editor;
        dlg->ShowDialog(QString(), 0, &editor, &persistent);
        QVERIFY(!dlg->btOK->isEnabled());
        QTest::keyClicks(dlg->FindHistoryBox->lineEdit(), "x");
        QVERIFY(dlg->btOK->isEnabled());
        QTest::keyClick(dlg->FindHistoryBox->lineEdit(), Qt::Key_Backspace);
        QVERIFY(!dlg->btOK->isEnabled());
    }

    // OK on a selection that is the text selects the next occurrence; the
    // window remembers the text with the options and the always-added bit.
    void okFindsTheNextOccurrence()
    {
        // In the body, selection 7..8 is the "a" after "select". A forward whole-word search from
        // the caret finds the "a" at 22, after "where". The next search ignores case and finds the
        // "A" at 27 inside the quotes. A further search finds nothing.
        TEdPersistent persistent;
        FakeSearchTarget editor;
        editor.body = "select a from t where a = 'A'";
        editor.select(7, 8);
        dlg->ShowDialog("a", 0, &editor, &persistent);
        dlg->chkbxWholeWords->setChecked(true);
        dlg->btOK->click();
        QCOMPARE(editor.selectionStart(), 22);
        QCOMPARE(editor.caret(), 23);
        QCOMPARE(persistent.SearchText(), QStringLiteral("a"));
        // The dialog was shown with options 0, yet the stored options include esoFromCaret next to
        // the whole-words bit.
        QCOMPARE(persistent.SearchOptions(), quint16(esoWholeWords | esoFromCaret));
        // Enter in the box is OK too; the dialog stays open.
        QTest::keyClick(dlg->FindHistoryBox->lineEdit(), Qt::Key_Return);
        QCOMPARE(editor.selectionStart(), 27);
        QVERIFY(dlg->isVisible());
        QTest::keyClick(dlg->FindHistoryBox->lineEdit(), Qt::Key_Return);
        QCOMPARE(prompter.boxes.size(), 1);
        QCOMPARE(prompter.boxes.first().text, QStringLiteral("\"a\" not found"));
        // The not-found box carries flags 0.
        QCOMPARE(prompter.boxes.first().flags, 0);
    }

    // With regular expressions on, "\d+" on "x = 12 + 345" selects "12" first and then "345", each
    // as a whole match.
    void regularExpressionSelectsTheWholeMatch()
    {
        TEdPersistent persistent;
        FakeSearchTarget editor;
        editor.body = "x = 12 + 345";
        dlg->ShowDialog("\\d+", 0, &editor, &persistent);
        dlg->chkbxRegularExpressions->setChecked(true);
        dlg->btOK->click();
        QCOMPARE(editor.selectedText(), QStringLiteral("12"));
        dlg->btOK->click();
        QCOMPARE(editor.selectedText(), QStringLiteral("345"));
        QCOMPARE(persistent.SearchOptions(), quint16(esoRegExp | esoFromCaret));
    }

    // After searching "old", "abc" twice and then "ABC", the list holds "old" followed by "abc".
    // "ABC" matches "abc" ignoring case, so it adds no third entry, although the box still shows
    // "ABC".
    void searchedTextsEnterTheListOnce()
    {
        TEdPersistent persistent;
        FakeSearchTarget editor;
        editor.body = "abc abc ABC";
        dlg->ShowDialog("abc", 0, &editor, &persistent);
        QCOMPARE(items(dlg->FindHistoryBox), QStringList{"abc"});
        dlg->FindHistoryBox->setEditText("old");
        dlg->btOK->click();
        dlg->FindHistoryBox->setEditText("abc");
        dlg->btOK->click();
        dlg->btOK->click();
        dlg->FindHistoryBox->setEditText("ABC");
        dlg->btOK->click();
        QCOMPARE(items(dlg->FindHistoryBox), QStringList({"old", "abc"}));
        QCOMPARE(dlg->FindHistoryBox->currentText(), QStringLiteral("ABC"));
    }

    void closingWritesTheHistory()
    {
        // Other sections of the file are kept. The searched text is appended to the FindHistory
        // section, which is closed with a blank line.
        writeData("[Other]\r\nx=1\r\n\r\n[FindHistory]\r\nold\r\n");
        TEdPersistent persistent;
        FakeSearchTarget editor;
        editor.body = "new";
        dlg->ShowDialog("new", 0, &editor, &persistent);
        dlg->btOK->click();
        // Escape closes the dialog and releases the editor's keepSelection.
        QTest::keyClick(dlg.get(), Qt::Key_Escape);
        QVERIFY(!dlg->isVisible());
        QVERIFY(!editor.keepSelection);
        QCOMPARE(readData(), QByteArray("[Other]\r\nx=1\r\n\r\n[FindHistory]\r\nold\r\nnew\r\n\r\n"));
    }

    void closeBoxWritesTheHistoryLimitedToTwenty()
    {
        QByteArray file = "[FindHistory]\r\n";
        for (int i = 1; i <= 20; ++i)
            file += "T" + QByteArray::number(i) + "\r\n";
        writeData(file);
        TEdPersistent persistent;
        FakeSearchTarget editor;
        editor.body = "fresh";
        dlg->ShowDialog("fresh", 0, &editor, &persistent);
        // 21 entries: the 20 read from the file plus "fresh", appended as the initial text.
        QCOMPARE(dlg->FindHistoryBox->count(), 21);
        dlg->FindHistoryBox->setCurrentIndex(20);
        dlg->btOK->click();
        dlg->close();
        TEdPersistent again;
        // A new TEdPersistent reads the file afresh. Only the first twenty entries are written, T1
        // to T20, so "fresh", the 21st, is dropped.
        const QStringList kept = again.ReadSection(FindHistorySection);
        QCOMPARE(kept.size(), 20);
        QCOMPARE(kept.first(), QStringLiteral("T1"));
        QCOMPARE(kept.last(), QStringLiteral("T20"));
    }

    // Shown again while open, or by another window: what was searched goes
    // back to its own window first.
    void showingAgainKeepsWhatWasSearched()
    {
        TEdPersistent first;
        TEdPersistent second;
        FakeSearchTarget editorA;
        FakeSearchTarget editorB;
        editorA.body = "alpha";
        dlg->ShowDialog("alpha", 0, &editorA, &first);
        dlg->btOK->click();
        // Shown again on the same window with an empty text, the searched "alpha" stays and the
        // empty text is appended.
        dlg->ShowDialog("", 0, &editorA, &first);
        QCOMPARE(items(dlg->FindHistoryBox), QStringList({"alpha", ""}));
        // Moving to another window releases editorA's selection and writes first's history before
        // editorB is attached.
        dlg->ShowDialog("beta", 0, &editorB, &second);
        QVERIFY(!editorA.keepSelection);
        QVERIFY(editorB.keepSelection);
        QCOMPARE(dlg->Editor(), &editorB);
        QCOMPARE(first.ReadSection(FindHistorySection), QStringList{"alpha"});
    }

    void windowGoingAwayClosesTheDialog()
    {
        auto persistent = std::make_unique<TEdPersistent>();
        FakeSearchTarget editor;
        editor.body = "gone";
        dlg->ShowDialog("gone", 0, &editor, persistent.get());
        dlg->btOK->click();
        TEdPersistent other;
        // Detach only acts for the persistent object the dialog is attached to.
        dlg->Detach(&other); // not its window: nothing happens
        QVERIFY(dlg->isVisible());
        dlg->Detach(persistent.get());
        QVERIFY(!dlg->isVisible());
        QVERIFY(!dlg->Editor());
        QVERIFY(!dlg->Persistent());
        // The history reached the file at Detach, so it remains readable after this persistent
        // object is destroyed.
        persistent.reset();
        QCOMPARE(TEdPersistent().ReadSection(FindHistorySection), QStringList{"gone"});
    }
};

// QTEST_MAIN creates the QApplication and runs every private slot as a test.
QTEST_MAIN(FindDlgTest)
#include "tst_finddlg.moc"
