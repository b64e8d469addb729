// The alias selection dialog: its list, its keys and its refresh.
#include "UiFixtures.h"

#include "ScriptedPrompter.h"
#include "TestEnv.h"
#include "app/SelectDbUnit.h"
#include "db/Connection.h"
#include "session/SessionState.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <functional>

namespace {
// Reads the dialog's list in display order.
QStringList entries(const TSelectDbForm& dlg)
{
    QStringList list;
    for (int i = 0; i < dlg.cbDbList->count(); ++i)
        list << dlg.cbDbList->item(i)->text();
    return list;
}
}

// Tests the alias selection dialog. Each test builds its own TestEnv, so the dialog sees only the
// aliases added there.
class SelectDbTest : public QObject {
    Q_OBJECT
    ScriptedPrompter prompter;

    // Runs the dialog modally and drives it with `drive` once it is up.
    int runModal(TSelectDbForm& dlg, std::function<void()> drive)
    {
        // The zero-delay timer fires once exec has entered its event loop; if the dialog is not
        // the active modal widget by then it is rejected, so exec returns instead of blocking, and
        // drive is skipped.
        QTimer::singleShot(0, &dlg, [&dlg, drive] {
            if (QApplication::activeModalWidget() != &dlg) {
                dlg.reject();
                return;
            }
            drive();
        });
        // Returns exec's code, compared against QDialog::Accepted or Rejected.
        return dlg.exec();
    }

private slots:
    void initTestCase() { InstallPrompter(&prompter); }

    void listIsSortedAndShowsTheConnectedAlias()
    {
        TestEnv env;
        // Uppercase and lowercase names are mixed so case-blind sorting puts "beta" between
        // "ARCHIVE" and "MAIN", and "Zeta" last.
        sqliteAlias(env, "MAIN");
        env.addSqliteAlias("ARCHIVE");
        env.addSqliteAlias("Zeta");
        env.addSqliteAlias("beta");
        {
            // Scoped so this dialog is built and gone before the connection is opened.
            TSelectDbForm dlg;
            QCOMPARE(dlg.windowTitle(), QString("Select Database Alias"));
            QCOMPARE(dlg.minimumSize(), QSize(300, 200));
            // Sorted without regard to case.
            QCOMPARE(entries(dlg), (QStringList{"ARCHIVE", "beta", "MAIN", "Zeta"}));
            // Nothing connected yet: the first entry is chosen.
            QCOMPARE(dlg.GetAliasName(), QString("ARCHIVE"));
        }
        Connection target;
        target.setDatabaseName("MAIN");
        target.setAliasName("MAIN");
        // With a connection open on alias MAIN, a new dialog preselects MAIN instead of the first
        // entry.
        target.open();
        TSelectDbForm dlg;
        QCOMPARE(dlg.GetAliasName(), QString("MAIN"));
        dlg.SetAliasName("ARCHIVE");
        QCOMPARE(dlg.GetAliasName(), QString("ARCHIVE"));
        dlg.SetAliasName("main"); // alias names are the same in any case
        QCOMPARE(dlg.GetAliasName(), QString("MAIN"));
        // An unknown name leaves no selection, so GetAliasName returns an empty string.
        dlg.SetAliasName("NONE");
        QCOMPARE(dlg.GetAliasName(), QString());
    }

    void enterNeedsASelection()
    {
        TestEnv env;
        env.addSqliteAlias("ONE");
        env.addSqliteAlias("TWO");
        TSelectDbForm dlg;
        bool openAfterEmptyEnter = false;
        const int result = runModal(dlg, [&] {
            dlg.cbDbList->clearSelection();
            QTest::keyClick(dlg.cbDbList, Qt::Key_Return);
            // With no selection, Return leaves the dialog open with result 0; this is captured
            // before the second Return accepts.
            openAfterEmptyEnter = dlg.isVisible() && dlg.result() == 0;
            // Enter means OK even on another button.
            dlg.btnRefresh->setFocus();
            dlg.SetAliasName("TWO");
            // Return accepts with TWO even though btnRefresh holds the focus.
            QTest::keyClick(dlg.btnRefresh, Qt::Key_Return);
        });
        QVERIFY(openAfterEmptyEnter);
        QCOMPARE(result, int(QDialog::Accepted));
        QCOMPARE(dlg.GetAliasName(), QString("TWO"));
    }

    void escapeCancelsAndDoubleClickAccepts()
    {
        TestEnv env;
        env.addSqliteAlias("ONE");
        env.addSqliteAlias("TWO");
        TSelectDbForm dlg;
        QCOMPARE(runModal(dlg, [&] {
                     dlg.SetAliasName("ONE");
                     // Escape rejects even though an alias is selected.
                     QTest::keyClick(dlg.cbDbList, Qt::Key_Escape);
                 }),
                 int(QDialog::Rejected));

        TSelectDbForm second;
        QCOMPARE(runModal(second, [&] {
                     QListWidgetItem* item = second.cbDbList->item(1);
                     const QPoint at = second.cbDbList->visualItemRect(item).center();
                     // The single click selects row 1 ("TWO") before the double-click accepts.
                     QTest::mouseClick(second.cbDbList->viewport(), Qt::LeftButton, {}, at);
                     QTest::mouseDClick(second.cbDbList->viewport(), Qt::LeftButton, {}, at);
                 }),
                 int(QDialog::Accepted));
        QCOMPARE(second.GetAliasName(), QString("TWO"));
    }

    void okButtonRefusesAnEmptyChoice()
    {
        TestEnv env;
        env.addSqliteAlias("ONE");
        TSelectDbForm dlg;
        const int result = runModal(dlg, [&] {
            dlg.cbDbList->clearSelection();
            dlg.btOk->click();
            // If OK accepted despite the empty selection, the dialog is already hidden, Cancel is
            // not clicked and the result is Accepted, failing the compare.
            if (dlg.isVisible())
                dlg.btCancel->click();
        });
        QCOMPARE(result, int(QDialog::Rejected));
    }

    // The keys work from the moment the dialog opens, also with a single
    // alias: the first (or the connected) entry is chosen already.
    void keysChooseFromTheStart_data()
    {
        // Each row gives the aliases to create, the keys pressed before Return and the alias
        // expected; with one alias, Down and Up stay on it.
        QTest::addColumn<QStringList>("aliases");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("one alias, Enter") << QStringList{"ONLY"} << QList<int>{} << "ONLY";
        QTest::newRow("one alias, Down") << QStringList{"ONLY"} << QList<int>{Qt::Key_Down} << "ONLY";
        QTest::newRow("one alias, Up") << QStringList{"ONLY"} << QList<int>{Qt::Key_Up} << "ONLY";
        QTest::newRow("two, Down") << QStringList{"ONE", "TWO"} << QList<int>{Qt::Key_Down} << "TWO";
        QTest::newRow("two, Down Up") << QStringList{"ONE", "TWO"} << QList<int>{Qt::Key_Down, Qt::Key_Up}
                                      << "ONE";
    }
    void keysChooseFromTheStart()
    {
        QFETCH(QStringList, aliases);
        QFETCH(QList<int>, keys);
        QFETCH(QString, chosen);
        TestEnv env;
        for (const QString& a : aliases)
            env.addSqliteAlias(a);
        TSelectDbForm dlg;
        const int result = runModal(dlg, [&] {
            for (int key : keys)
                QTest::keyClick(dlg.cbDbList, Qt::Key(key));
            // Return is always pressed after the keys, so an empty key list tests Enter on the
            // preselected entry.
            QTest::keyClick(dlg.cbDbList, Qt::Key_Return);
        });
        QCOMPARE(result, int(QDialog::Accepted));
        QCOMPARE(dlg.GetAliasName(), chosen);
    }

    void refreshReadsTheAliasesAgain()
    {
        TestEnv env;
        env.addSqliteAlias("ONE");
        TSelectDbForm dlg;
        QCOMPARE(entries(dlg), QStringList{"ONE"});
        env.addSqliteAlias("NEW");
        dlg.btnRefresh->click();
        // Refresh picks up the alias added after opening and sorts again, "NEW" before "ONE",
        // without any message box.
        QCOMPARE(entries(dlg), (QStringList{"NEW", "ONE"}));
        QVERIFY(prompter.boxes.isEmpty());
    }
};

QTEST_MAIN(SelectDbTest)
#include "tst_selectdb.moc"
