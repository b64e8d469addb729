// The boxes, questions and run-time captions speak the language of the
// language file: a representative of every window and engine area is driven
// with each shipped file loaded, and every text it showed is judged by the
// checker the window walk uses. A text left as a literal in the other
// language fails here.
#include "FakeSearchTarget.h"
#include "LangCheck.h"
#include "TableFixtures.h"

#include "app/PendingChanges.h"
#include "db/Alias.h"
#include "export/ExportFile.h"
#include "import/DravikScript.h"
#include "import/MoveTableData.h"
#include "lang/LangEdit.h"
#include "lang/LangUnit.h"
#include "lang/LexUnit.h"
#include "lang/Messages.h"
#include "scripts/ScriptRunner.h"
#include "session/ConnectionSetup.h"
#include "session/Paths.h"
#include "session/RecentFiles.h"
#include "session/WidgetPrompter.h"
#include "structure/CatalogReader.h"
#include "structure/DdlSource.h"
#include "structure/StructureExport.h"
#include "structure/StructureImport.h"
#include "table/RecordOps.h"
#include "table/SynhroFieldUnit.h"
#include "text/CodePage.h"
#include "text/Numbers.h"

#include <QFile>
#include <QFileDialog>
#include <QFocusEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>
#include <QtTest>

namespace {

// A Dravik host with tables of its own and no moves.
class QuietHost : public DravikHost {
public:
    QStringList tables;
    void setCaretLine(int) override {}
    QStringList destinationTables() override { return tables; }
    int moveTable(const QString&) override { return 0; }
};

}

class TestLangMessages : public QObject {
    Q_OBJECT
    TableWindowFixture fx;
    RecordingProgress progress;

    // The texts the user was shown since the last clear: boxes with their
    // captions, questions with their buttons, lists.
    QStringList shown() const
    {
        QStringList out;
        for (const ScriptedPrompter::Box& b : fx.prompter.boxes)
            out << b.caption << b.text;
        for (const ScriptedPrompter::Box& b : fx.prompter.choices)
            out << b.caption << b.text;
        for (const ScriptedPrompter::ListShown& l : fx.prompter.lists)
            out << l.caption << l.message;
        for (const FileDialogRequest& r : fx.prompter.fileRequests)
            out << r.title << r.filter;
        for (const QString& call : progress.calls)
            if (call.startsWith("caption:") || call.startsWith("label:"))
                out << call.section(':', 1);
        return out;
    }

    TSynhroFieldForm* openSynchronization(const QString& table)
    {
        fx.form->mnSynchronize->trigger();
        auto* w = qobject_cast<TSynhroFieldForm*>(fx.form->ChildForms().last());
        if (!w)
            return nullptr;
        w->cbTableName->setCurrentIndex(w->cbTableName->findText(table));
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(w->cbTableName, &out);
        return w;
    }

    // A new environment whose program folder holds the shipped language
    // file, started in that language before any window, as the program does.
    bool startWithLanguage(const QString& language)
    {
        fx.env = std::make_unique<TestEnv>();
        if (!QFile::copy(QStringLiteral(QUARLO_FIXTURES "/../../lang/") + language + ".lng",
                         fx.env->home() + language + ".lng"))
            return false;
        StartLanguage(language, false);
        return true;
    }

private slots:
    void initTestCase()
    {
        InstallPrompter(&fx.prompter);
        QApplication::setQuitOnLastWindowClosed(false);
    }
    void cleanup()
    {
        InstallProgressSink(nullptr);
        fx.stop();
    }

    void boxesSpeakTheFilesLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("area");
        const char* areas[] = {
            "main window: quit",          "main window: uncommitted work", "table window: caption",
            "table window: delete",       "table window: repeat value",    "key field synchronization: empty file",
            "Dravik script: stopped",     "Dravik script: unknown name",   "search: not found",
            "structure import: stopped",  "structure export: warnings",  "data move: no destination",
            "alias manager: checks",      "export: replaced characters", "translation editor: hint warning",
            "table window: repeat and delete all", "translation editor: statistics", "DDL window: tree groups",
        };
        for (const char* language : {"English", "Bulgarian"})
            for (const char* area : areas)
                QTest::addRow("%s, %s", language, area) << language << area;
    }
    void boxesSpeakTheFilesLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, area);
        QVERIFY(startWithLanguage(language));
        // One-letter names: a table's name is data, not a word of either language.
        fx.file = fx.env->addSqliteAlias("T");
        execSqlite(fx.file, tableFixture());
        fx.form = StartMainWindow<TableTestForm>("T");
        QVERIFY(fx.form->TargetDatabase.connected());
        fx.form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(fx.form.get()));
        fx.prompter.clear();
        progress.calls.clear();
        progress.cancelAfter = -1;
        progress.clearCancel();
        InstallProgressSink(&progress);

        QStringList texts;
        if (area == "main window: quit") {
            fx.prompter.answers << Mb::IdNo;
            QVERIFY(!fx.form->close());
        } else if (area == "main window: uncommitted work") {
            fx.form->TargetDatabase.execute("INSERT INTO E VALUES (1, '')");
            fx.prompter.answers << Mb::IdCancel;
            QVERIFY(!SettlePendingChanges(fx.form->TargetDatabase));
        } else if (area == "table window: caption") {
            TDbTableForm* w = fx.open("S");
            QVERIFY(w);
            texts << w->windowTitle();
            QVERIFY(w->windowTitle().endsWith(": S"));
            // the status bar's record counter follows the active grid
            QTest::qWait(50);
            auto* record = fx.form->findChild<QLabel*>("lbRecord");
            QVERIFY(record);
            texts << record->text();
        } else if (area == "table window: delete") {
            TDbTableForm* w = fx.open("S");
            QVERIFY(w);
            fx.prompter.clear();
            fx.prompter.answers << Mb::IdCancel << Mb::IdCancel;
            w->DeleteRecords(false);
            w->DeleteRecords(true);
            QCOMPARE(fx.prompter.boxes.size(), 2);
        } else if (area == "table window: repeat value") {
            TDbTableForm* w = fx.open("S");
            QVERIFY(w);
            fx.prompter.clear();
            fx.prompter.answers << Mb::IdCancel;
            QCOMPARE(RepeatFieldValue(*fx.table(w), 0), 0);
        } else if (area == "key field synchronization: empty file") {
            TSynhroFieldForm* w = openSynchronization("S");
            QVERIFY(w);
            fx.prompter.clear();
            fx.prompter.fileAnswers.enqueue({true, {fx.env->writeFile("codes.txt", "\r\n")}, 1});
            w->Execute();
            QCOMPARE(fx.prompter.fileRequests.size(), 1);
        } else if (area == "Dravik script: stopped") {
            QuietHost host;
            progress.cancelAfter = 0;
            const DravikRunResult r = RunDravikScript({"SELECT 1;;"}, DravikRunMode::All, 0, host);
            QVERIFY(r.cancelled);
        } else if (area == "Dravik script: unknown name") {
            QuietHost host;
            RunDravikScript({"++X1"}, DravikRunMode::All, 0, host);
        } else if (area == "search: not found") {
            FakeSearchTarget target;
            target.body = "abc";
            QVERIFY(!FindInTarget(target, "123", 0));
        } else if (area == "structure import: stopped") {
            const QString file = fx.env->writeFile("s.ddf", "View\tv1\tCREATE VIEW v1 AS SELECT Id FROM S\r\n");
            State().CurrentConnection = &fx.form->TargetDatabase;
            progress.cancelAfter = 0;
            texts << ImportStructure(file, StructureServer::SQLite);
        } else if (area == "structure export: warnings") {
            texts << DefinitionWarningText("View", "v1", "SELECT '?\"");
            ShowStructureSorry();
        } else if (area == "data move: no destination") {
            QCOMPARE(MoveTableData(":T:S", ":T:Q9", false, 0, QString()), -1);
        } else if (area == "alias manager: checks") {
            AliasDef alias;
            texts << Aliases::checkAlias(alias);
            alias.name = "A1";
            texts << Aliases::checkAlias(alias);
            alias.driver = DriverKind::SQLite;
            texts << Aliases::checkAlias(alias);
        } else if (area == "export: replaced characters") {
            ExportSummary summary;
            summary.fileName = "1";
            summary.replacedChars = 2;
            texts << ReplacedCharsText(summary);
        } else if (area == "translation editor: hint warning") {
            texts << HintPrefixWarning();
        } else if (area == "table window: repeat and delete all") {
            TDbTableForm* w = fx.open("S");
            QVERIFY(w);
            fx.prompter.clear();
            fx.prompter.answers << Mb::IdOk;
            QCOMPARE(RepeatFieldValue(*fx.table(w), 1), 2);
            DeleteAllRecords(*fx.table(w));
            QVERIFY(fx.table(w)->isEmpty());
            // the progress labels of both jobs
            QCOMPARE(progress.calls.filter("label:").size(), 2);
        } else if (area == "DDL window: tree groups") {
            ConnectionReader reader(fx.form->TargetDatabase);
            const QList<DdlNode> tree = DdlSource::Open(fx.form->TargetDatabase, reader)->Tree();
            QVERIFY(tree.size() >= 2);
            for (const DdlNode& group : tree)
                texts << group.text;
        } else if (area == "translation editor: statistics") {
            LangMerge merge;
            merge.Translated = 3;
            texts << MergeStatistics(merge, true);
        }
        texts << shown();
        texts.removeAll(QString());
        QVERIFY2(!texts.isEmpty(), "nothing was shown");
        QStringList wrong;
        for (const QString& text : texts)
            if (LangCheck::inOtherLanguage(language, text))
                wrong << text;
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join("\n---\n")));
    }
    // A script run's report reaches the user twice, in the box and in the
    // results window: its summary and every failure line speak the file's
    // language, as do the locked database's question. The server's own
    // failure text is data and is taken out before the words are judged;
    // the counts and line numbers must land in their places.
    void scriptRunsSpeakTheFilesLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("area");
        // statements, errors, line: in the order the English text has them
        QTest::addColumn<QString>("counts");
        for (const char* language : {"English", "Bulgarian"}) {
            QTest::addRow("%s, unclosed quote", language) << language << "unclosed quote" << "2 1 3";
            QTest::addRow("%s, locked database", language) << language << "locked database" << "1 1 1";
            QTest::addRow("%s, lost connection", language) << language << "lost connection" << "1 1 1|2 1 3";
        }
    }
    void scriptRunsSpeakTheFilesLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, area);
        QFETCH(QString, counts);
        QVERIFY(startWithLanguage(language));
        std::unique_ptr<Connection> db;
        if (area == "lost connection") {
            db = fx.env->connectAlias("postgres", "S");
            QUARLO_PG_OR_SKIP(db);
        } else {
            const QString file = fx.env->root() + "s.db";
            fx.env->writeAliases(QString("[S]\nDriver=SQLITE\nDatabase=%1\nOptions=QSQLITE_BUSY_TIMEOUT=50\n").arg(file));
            execSqlite(file, {"CREATE TABLE S (N INTEGER, T VARCHAR(20))"});
            db = std::make_unique<Connection>();
            db->setDatabaseName("S");
            db->setAliasName("S");
            db->open();
        }
        ConnectionSetup(*db);
        fx.prompter.clear();

        QByteArray script;
        QSqlDatabase locker;
        if (area == "unclosed quote") {
            script = "INSERT INTO S (N) VALUES (1)\r\nGO\r\nINSERT INTO S (N, T) VALUES (2, 'open\r\nGO\r\n";
        } else if (area == "locked database") {
            locker = QSqlDatabase::addDatabase("QSQLITE", "locker");
            locker.setDatabaseName(fx.env->root() + "s.db");
            QVERIFY(locker.open());
            QVERIFY(QSqlQuery(locker).exec("BEGIN EXCLUSIVE"));
            fx.prompter.choiceAnswers.enqueue(1); // Stop
            script = "INSERT INTO S (N) VALUES (1)\r\nGO\r\nINSERT INTO S (N) VALUES (2)\r\n";
        } else {
            // The server ends the connection during the statement that asks
            // for it or just after it, when the next one fails.
            script = "SELECT pg_terminate_backend(pg_backend_pid())\r\nGO\r\nSELECT 1\r\n";
        }
        const ScriptFileResult result = RunScript(fx.env->writeFile("run.sql", script), {});
        const QString failure = State().LastErrorText;
        auto words = [&failure](QString text) { return failure.isEmpty() ? text : text.remove(failure); };
        State().CurrentConnection = nullptr;
        db.reset();
        if (locker.isValid()) {
            locker.close();
            locker = QSqlDatabase();
            QSqlDatabase::removeDatabase("locker");
        }

        QVERIFY2(!result.text.isEmpty(), "the run reported no failure");
        QCOMPARE(fx.prompter.boxes.size(), 1);
        QCOMPARE(fx.prompter.boxes.first().text, result.text);
        QCOMPARE(fx.prompter.choices.size(), area == "locked database" ? 1 : 0);
        // One failure, after the summary and the list's marker.
        const QStringList parts = result.text.split("\r\r>> ");
        QCOMPARE(parts.size(), 2);
        // The counts land whole in their places, in the English order (both
        // files keep it).
        QStringList numbers;
        for (auto it = QRegularExpression("\\d+").globalMatch(words(result.text)); it.hasNext();)
            numbers << it.next().captured();
        QVERIFY2(QRegularExpression("^(" + counts + ")$").match(numbers.join(' ')).hasMatch(), qPrintable(result.text));

        QStringList texts;
        for (const QString& text : shown())
            texts << words(text);
        texts.removeAll(QString());
        QStringList wrong;
        for (const QString& text : texts)
            if (LangCheck::inOtherLanguage(language, text))
                wrong << text;
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join("\n---\n")));
        QVERIFY2(LangCheck::hasCyrillic(words(result.text)) == (language == "Bulgarian"), qPrintable(result.text));
    }
    // A form text applied in the object inspector: the reader's faults with
    // their line and the faults of the properties it names are shown in
    // the file's language. Names of components, properties, classes, types
    // and values, and the form text's keywords, are data and are taken out
    // before the words are judged; the numbers must land in their places.
    void formTextFaultsSpeakTheFilesLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("data");
        QTest::addColumn<int>("faults");
        QTest::addColumn<QString>("numbers");
        const QString head = "object B1: QPushButton\n";
        for (const char* language : {"English", "Bulgarian"}) {
            QTest::addRow("%s, unclosed string", language)
                << language << head + "  text = 'open\nend\n" << QStringList{} << 1 << "2";
            QTest::addRow("%s, no end", language) << language << head + "  flat = True\n" << QStringList{"end"} << 1 << "2";
            QTest::addRow("%s, nested too deep", language)
                << language << head + "  x = " + QString(300, '(') << QStringList{} << 1 << "256 2";
            QTest::addRow("%s, properties", language)
                << language
                << head + "  noSuchThing = 1\n  flat = 'yes'\n  layoutDirection = Upwards\n  width = 5\n"
                          "  object Q9: TNoSuchClass\n  end\nend\n"
                << QStringList{"B1.noSuchThing", "B1.flat", "bool", "B1.layoutDirection", "Upwards", "LayoutDirection",
                               "B1.width", "B1.Q9", "TNoSuchClass"}
                << 5 << "";
        }
    }
    void formTextFaultsSpeakTheFilesLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, text);
        QFETCH(QStringList, data);
        QFETCH(int, faults);
        QFETCH(QString, numbers);
        QVERIFY(startWithLanguage(language));
        QWidget host;
        host.setObjectName("W1");
        auto* button = new QPushButton(&host);
        button->setObjectName("B1");
        TLexForm lex(&host);
        QVERIFY(lex.SelectComponent(button));
        fx.prompter.clear();
        lex.mmText->setPlainText(text);
        lex.btApply->click();

        QCOMPARE(fx.prompter.boxes.size(), 1);
        const QString shownText = fx.prompter.boxes.first().text;
        QCOMPARE(shownText.split('\r').size(), faults);
        QString words = shownText;
        for (const QString& value : data) {
            QVERIFY2(words.contains(value), qPrintable(shownText));
            words.remove(value);
        }
        QStringList found;
        for (auto it = QRegularExpression("\\d+").globalMatch(words); it.hasNext();)
            found << it.next().captured();
        QCOMPARE(found.join(' '), numbers);
        QVERIFY2(!LangCheck::inOtherLanguage(language, words), qPrintable(shownText));
        QVERIFY2(LangCheck::hasCyrillic(words) == (language == "Bulgarian"), qPrintable(shownText));
    }
    // The program's own parts of the file dialog, the caption it takes when
    // the caller gives none and the row of recent files, speak the file's
    // language; the rest of the dialog is Qt's.
    void fileDialogSpeaksTheFilesLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("save");
        for (const char* language : {"English", "Bulgarian"}) {
            QTest::addRow("%s, save", language) << language << true;
            QTest::addRow("%s, open", language) << language << false;
        }
    }
    void fileDialogSpeaksTheFilesLanguage()
    {
        QFETCH(QString, language);
        QFETCH(bool, save);
        QVERIFY(startWithLanguage(language));
        FileDialogRequest request;
        request.save = save;
        request.filter = Msg(Msgs::FilterTextFiles);
        RecentFiles::add(RecentFiles::kindOf(request), {fx.env->writeFile("a.txt", "1")});
        QStringList texts;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            poll.stop();
            texts << dialog->windowTitle();
            if (auto* label = dialog->findChild<QLabel*>("lbRecentFiles"))
                texts << label->text();
            dialog->reject();
        });
        poll.start(20);
        WidgetPrompter prompter;
        QVERIFY(!prompter.chooseFiles(request).accepted);
        QCOMPARE(texts.size(), 2);
        for (const QString& text : texts) {
            QVERIFY2(!LangCheck::inOtherLanguage(language, text), qPrintable(text));
            QVERIFY2(LangCheck::hasCyrillic(text) == (language == "Bulgarian"), qPrintable(text));
        }
    }
    // The errors the engine raises itself reach the user in boxes: a file that
    // cannot be read, an import value that is not a date, an alias whose
    // database file is gone. Each is raised with each shipped file loaded; the
    // values (file names, the value read) and the system's own reason are
    // data, so they are taken out before the words are judged.
    void engineErrorsSpeakTheFilesLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("area");
        for (const char* language : {"English", "Bulgarian"})
            for (const char* area : {"file cannot be opened", "value is not a date", "database file not found",
                                     "alias names no driver", "alias port is no number", "script file cannot be opened"})
                QTest::addRow("%s, %s", language, area) << language << area;
    }
    void engineErrorsSpeakTheFilesLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, area);
        QVERIFY(startWithLanguage(language));
        const QString missing = fx.env->home() + "Q9.db";
        QString error;
        QStringList data{missing};
        try {
            if (area == "file cannot be opened") {
                QFile f(missing);
                QVERIFY(!f.open(QIODevice::ReadOnly));
                data << f.errorString();
                CodePage::readLines(missing);
            } else if (area == "value is not a date") {
                data = {"31.02.2024"};
                TextToDate(data.first());
            } else if (area == "database file not found") {
                AliasDef alias;
                alias.name = "T";
                alias.driver = DriverKind::SQLite;
                alias.database = missing;
                Aliases::testAlias(alias);
            } else if (area == "alias names no driver") {
                AliasDef alias;
                alias.name = "Q9";
                data = {"Q9"};
                OpenAliasDatabase(alias, QString(), "q9");
            } else if (area == "alias port is no number") {
                // Not raised: the alias carries its problem to where it is used.
                fx.env->writeAliases("[Q9]\nDriver=POSTGRESQL\nDatabase=d\nPort=9x\n");
                const QList<AliasDef> aliases = Aliases::load();
                QCOMPARE(aliases.size(), 1);
                error = aliases.first().problem;
                data = {"9x", Paths::aliasFile(), "Q9"};
            } else if (area == "script file cannot be opened") {
                // Not raised: the run's result, shown in the results window.
                QFile f(missing);
                QVERIFY(!f.open(QIODevice::ReadOnly));
                data << f.errorString();
                error = RunScript(missing, {}).text;
            }
            if (error.isEmpty())
                QFAIL("no error was raised");
        } catch (const DbError& e) {
            error = e.message();
        }
        // The value lands in its place, whole.
        QVERIFY2(error.contains(data.first()), qPrintable(error));
        QVERIFY2(!QFile::exists(missing), "the missing file was created");
        QString words = error;
        for (const QString& value : data)
            words.remove(value);
        QVERIFY2(!LangCheck::inOtherLanguage(language, words), qPrintable(error));
        if (language == "Bulgarian")
            QVERIFY2(LangCheck::hasCyrillic(words), qPrintable(error));
        else
            QVERIFY2(!LangCheck::hasCyrillic(words), qPrintable(error));
    }
};

QTEST_MAIN(TestLangMessages)
#include "tst_langmessages.moc"
