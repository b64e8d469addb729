// Options > Language: the running program changes its language at once,
// every open window included, and starts in it next time.
#include "TableFixtures.h"

#include "lang/LangUnit.h"
#include "lang/LanguageMenu.h"
#include "query/FindDlg.h"
#include "editor/SqlEditor.h"
#include "query/SqlQueryUnit.h"
#include "text/CodePage.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QSettings>
#include <QtTest>

class LanguageSwitchTest : public QObject {
    Q_OBJECT
    TableWindowFixture fx;

    QMenu* languageMenu() { return fx.form->findChild<QMenu*>(QStringLiteral("mnLanguage")); }

    // The items of Options > Language as the user sees them open.
    QList<QAction*> languageItems()
    {
        QMenu* menu = languageMenu();
        if (!menu)
            return {};
        emit menu->aboutToShow();
        return menu->actions();
    }

    void choose(const QString& language)
    {
        for (QAction* a : languageItems())
            if (a->text() == language) {
                a->trigger();
                return;
            }
        QFAIL(qPrintable("no item " + language));
    }

    TSqlQueryForm* openQuery()
    {
        QTest::keyClick(fx.form.get(), Qt::Key_F6);
        return qobject_cast<TSqlQueryForm*>(fx.form->ChildForms().last());
    }

private slots:
    void initTestCase()
    {
        InstallPrompter(&fx.prompter);
        QApplication::setQuitOnLastWindowClosed(false);
    }
    void init()
    {
        // The language starts before any window, as in the program.
        fx.env = std::make_unique<TestEnv>();
        for (const QString language : {"English", "Bulgarian"})
            QVERIFY(QFile::copy(QStringLiteral(QUARLO_FIXTURES "/../../lang/") + language + ".lng",
                                fx.env->home() + language + ".lng"));
        // A language that translates one item only.
        QFile partial(fx.env->home() + "Partial.lng");
        QVERIFY(partial.open(QIODevice::WriteOnly));
        partial.write(CodePage::toCp1251(QStringLiteral("[QuarloForm]\r\nmnOpenTable=Tables (partial)\r\n")));
        partial.close();
        StartLanguage("English", false);
        fx.file = fx.env->addSqliteAlias("T");
        execSqlite(fx.file, tableFixture());
        fx.prompter.clear();
        fx.form = StartMainWindow<TableTestForm>("T");
        QVERIFY(fx.form->TargetDatabase.connected());
        fx.form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(fx.form.get()));
    }
    void cleanup()
    {
        delete TEdFindDlg::Existing();
        fx.stop();
    }

    void menuListsTheLanguageFiles()
    {
        QStringList names;
        QString checked;
        for (QAction* a : languageItems()) {
            names << a->text();
            if (a->isChecked())
                checked = a->text();
        }
        QCOMPARE(names, (QStringList{"Bulgarian", "English", "Partial"}));
        QCOMPARE(checked, QStringLiteral("English"));
        QCOMPARE(languageMenu()->title(), QStringLiteral("&Language"));
    }

    // With a table window and a query window open, choosing Bulgarian
    // changes every window at once; what the program wrote itself (the
    // captions naming the table and the query) stays; the choice is kept.
    void switchingRetranslatesOpenWindows()
    {
        TDbTableForm* table = fx.open("Cust");
        QVERIFY(table);
        TSqlQueryForm* query = openQuery();
        QVERIFY(query);
        query->edSQL->setText("SELECT * FROM Ord");
        query->edSQL->setFocus();
        QTest::keyClick(query->edSQL, Qt::Key_F9);
        const QString tableCaption = table->windowTitle();
        const QString queryCaption = query->windowTitle();
        QVERIFY(tableCaption.contains("Cust"));
        QCOMPARE(table->lbTable->text(), QStringLiteral("&Table"));

        choose("Bulgarian");
        QCOMPARE(fx.form->mnOpenTable->text(), QStringLiteral("&Таблица от базата данни"));
        QCOMPARE(fx.form->mnTools->title(), QStringLiteral("&Инструменти"));
        QCOMPARE(languageMenu()->title(), QStringLiteral("&Език"));
        QCOMPARE(table->lbTable->text(), QStringLiteral("&Таблица"));
        QCOMPARE(table->btFilterByField->toolTip(), QStringLiteral("Филтър по избраното поле (<Alt+F3>)"));
        QCOMPARE(query->lbFilter->text(), QStringLiteral("&Филтър"));
        QCOMPARE(query->findChild<QAction*>("mnFindAgain")->text(), QStringLiteral("Търси отново"));
        QCOMPARE(table->windowTitle(), tableCaption);
        QCOMPARE(query->windowTitle(), queryCaption);
        QCOMPARE(Msg(2), QStringLiteral("Грешка"));
        QVERIFY(fx.prompter.boxes.isEmpty());

        // Kept in the configuration folder: the next start is in Bulgarian.
        QCOMPARE(QSettings(fx.env->config() + "settings.ini", QSettings::IniFormat).value("Language/Name").toString(),
                 QStringLiteral("Bulgarian"));
        QCOMPARE(StartupLanguage(), QStringLiteral("Bulgarian"));

        // A window opened now is in Bulgarian from the start.
        TDbTableForm* second = fx.open();
        QVERIFY(second);
        QCOMPARE(second->lbTable->text(), QStringLiteral("&Таблица"));

        choose("English");
        QCOMPARE(fx.form->mnOpenTable->text(), QStringLiteral("Database &Table"));
        QCOMPARE(table->lbTable->text(), QStringLiteral("&Table"));
        QCOMPARE(second->lbTable->text(), QStringLiteral("&Table"));
        QCOMPARE(query->findChild<QAction*>("mnFindAgain")->text(), QStringLiteral("Find Again"));
        QCOMPARE(table->windowTitle(), tableCaption);
        QCOMPARE(Msg(2), QStringLiteral("Error"));
    }

    // A language file without a text gives the window's own text back, not
    // the one the language before left.
    void aTextTheNewFileLacksIsTheWindowsOwn()
    {
        choose("Bulgarian");
        QCOMPARE(fx.form->mnSQLQuery->text(), QStringLiteral("SQL &заявка"));
        choose("Partial");
        QCOMPARE(fx.form->mnOpenTable->text(), QStringLiteral("Tables (partial)"));
        QCOMPARE(fx.form->mnSQLQuery->text(), QStringLiteral("SQL &Query"));
        // The message table is the new file's: it has none, so fillers.
        QVERIFY(Msg(20).startsWith("Missing message"));
    }

    // A language whose file is gone is reported and changes nothing; a
    // remembered choice whose file is gone starts in the system's language.
    void aMissingLanguageFile()
    {
        choose("Bulgarian");
        QVERIFY(QFile::remove(fx.env->home() + "Bulgarian.lng"));
        QCOMPARE(StartupLanguage(), LanguageName());
        QVERIFY(!ChooseLanguage("Bulgarian"));
        QCOMPARE(fx.prompter.boxes.size(), 1);
        QVERIFY(fx.prompter.boxes.first().text.contains("Bulgarian.lng"));
        QCOMPARE(fx.form->mnOpenTable->text(), QStringLiteral("&Таблица от базата данни"));
    }
};

QTEST_MAIN(LanguageSwitchTest)
#include "tst_languageswitch.moc"
