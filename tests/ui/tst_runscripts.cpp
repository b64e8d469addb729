// Script runs from the main window: the results window's lines, colours,
// question and verdict, and the re-run of the files chosen last.
#include "UiFixtures.h"

#include "ScriptedPrompter.h"
#include "TestEnv.h"
#include "lang/LangUnit.h"
#include "scripts/RunScripFilesUnit.h"
#include "scripts/ScriptRunner.h"
#include "session/ConnectionSetup.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QTextBlock>
#include <QTextEdit>
#include <QtTest>
#include <memory>

// Each test opens the main window on alias R and applies ConnectionSetup to its connection. Script
// files are written under the environment root, and results windows are found among the main
// window's child forms.
class RunScriptsTest : public QObject {
    Q_OBJECT
    ScriptedPrompter prompter;
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<TQuarloForm> form;
    QString dbFile;

    // Writes text to a file of that name under the environment root, overwriting any earlier one,
    // and returns its path. good(i) holds one insert into t. bad(i) inserts into table Missing
    // followed by GO, so each bad file has one failing statement.
    QString script(const QString& name, const QByteArray& text)
    {
        const QString path = env->root() + name;
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(text);
        return path;
    }
    QString good(int i) { return script(QString("ok%1.sql").arg(i), QString("INSERT INTO t VALUES (%1)").arg(i).toUtf8()); }
    QString bad(int i) { return script(QString("bad%1.sql").arg(i), "INSERT INTO Missing VALUES (1)\r\nGO\r\n"); }

    // Walks ChildForms in order and keeps the last results window, so after several runs the
    // newest is returned; nullptr when there is none.
    TRunScripFilesForm* lastResults()
    {
        TRunScripFilesForm* found = nullptr;
        for (QWidget* w : form->ChildForms())
            if (auto* r = qobject_cast<TRunScripFilesForm*>(w))
                found = r;
        return found;
    }
    // Splitting on '\n' puts the header at index 0; a trailing newline gives a final empty entry.
    static QStringList lines(TRunScripFilesForm* r) { return r->FilesList->toPlainText().split('\n'); }
    // The colour of the given word on the line that holds text.
    static QColor colourOf(TRunScripFilesForm* r, const QString& lineText, const QString& word)
    {
        // Only a block whose whole text equals lineText is searched. The colour of the first
        // fragment whose text is exactly word is returned, so the word must be formatted as its
        // own fragment. An invalid QColor means no match.
        for (QTextBlock b = r->FilesList->document()->begin(); b.isValid(); b = b.next()) {
            if (b.text() != lineText)
                continue;
            for (auto it = b.begin(); !it.atEnd(); ++it)
                if (it.fragment().text() == word)
                    return it.fragment().charFormat().foreground().color();
        }
        return {};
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
        dbFile = sqliteAlias(*env, "R");
        prompter.clear();
        form = StartMainWindow("R");
        QVERIFY(form->TargetDatabase.connected());
        ConnectionSetup(form->TargetDatabase);
    }
    void cleanup()
    {
        form.reset();
        env.reset();
    }

    // Lines expected: 0 header, 1 start marker, 2 blank, 3 to 5 one per file ending " ... ok", 6
    // blank, 7 end marker, 8 verdict. The gauge ends at 3, the file count. The dialog request
    // carries the title, filter index 2 and an empty file name.
    void allPass()
    {
        const QStringList files{good(1), good(2), good(3)};
        FileDialogResult chosen;
        chosen.accepted = true;
        chosen.files = files;
        chosen.filterIndex = 2;
        prompter.fileAnswers.enqueue(chosen);
        form->mnRunScripts->trigger();
        QCOMPARE(prompter.fileRequests.size(), 1);
        QCOMPARE(prompter.fileRequests.first().title, QString("Run Sybase SQL Script"));
        QCOMPARE(prompter.fileRequests.first().filterIndex, 2);
        QCOMPARE(prompter.fileRequests.first().fileName, QString());
        TRunScripFilesForm* r = lastResults();
        QVERIFY(r);
        const QStringList l = lines(r);
        QVERIFY(l.value(0).startsWith(QString::fromUtf8("Изпълнение на скрипт, ")));
        QCOMPARE(l.value(1), QString::fromUtf8(" -=- СТАРТ -=- "));
        QCOMPARE(l.value(2), QString());
        for (int i = 0; i < 3; ++i)
            QCOMPARE(l.value(3 + i), files[i] + " ... ok");
        QCOMPARE(l.value(6), QString());
        QCOMPARE(l.value(7), QString::fromUtf8(" -=- КРАЙ -=- "));
        QCOMPARE(l.value(8), QString::fromUtf8("- всички файли са изпълниени успешно"));
        QCOMPARE(r->windowTitle(), QString("Run SQL File(s) : passed"));
        QCOMPARE(colourOf(r, files[0] + " ... ok", "ok"), QColor(Qt::blue));
        QCOMPARE(r->Gauge->value(), 3);
        QVERIFY(!r->HadErrors);
        // The run leaves its inserts uncommitted, so a separate reader of the file counts 0 rows.
        QCOMPARE(rowsSeenElsewhere(dbFile, "t"), 0); // nothing committed by the run itself
    }

    // In kinds, each g is a good file and each b a bad one. The answers feed the question shown
    // after a failure. "gb": the last file fails, so no question and 2 file lines. "bgg": answer 1
    // (No) stops after 1 line. "bbg": answer 2 (Yes to all) runs all 3 with a single question.
    void failures_data()
    {
        QTest::addColumn<QString>("kinds");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<int>("fileLines");
        QTest::addColumn<int>("questions");
        QTest::newRow("last fails: no question") << "gb" << QList<int>{} << 2 << 0;
        QTest::newRow("first of three fails, No") << "bgg" << QList<int>{1} << 1 << 1;
        QTest::newRow("Yes to all") << "bbg" << QList<int>{2} << 3 << 1;
    }
    void failures()
    {
        QFETCH(QString, kinds);
        QFETCH(QList<int>, answers);
        QFETCH(int, fileLines);
        QFETCH(int, questions);
        QStringList files;
        for (int i = 0; i < kinds.size(); ++i)
            files << (kinds[i] == 'g' ? good(i) : bad(i));
        for (int a : answers)
            prompter.choiceAnswers.enqueue(a);
        form->OpenScriptFiles = files; // chosen earlier: Ctrl+R runs them at once
        form->mnRerunScripts->trigger();
        QVERIFY(prompter.fileRequests.isEmpty());
        TRunScripFilesForm* r = lastResults();
        QVERIFY(r);
        const QString text = r->FilesList->toPlainText();
        // Each file that was run adds one " ... " line, so this count is the number of files
        // tried.
        QCOMPARE(int(text.count(" ... ")), fileLines);
        QCOMPARE(prompter.choices.size(), questions);
        if (questions)
            QCOMPARE(prompter.choices.first().text, RunQuestionMainWindow());
        // The failure question arrives as a choice, not as a message box.
        QVERIFY(prompter.boxes.isEmpty());
        QVERIFY(r->HadErrors);
        QCOMPARE(r->windowTitle(), QString("Run SQL File(s) : found error(s)"));
        QVERIFY(text.endsWith(QString::fromUtf8(" -=- КРАЙ -=- \n- намерени грешки при изпълнение\n")));
        // indexOf finds the first bad file, so "bbg" checks the line of file 0.
        const int badIndex = int(kinds.indexOf('b'));
        const QString badLine = files[badIndex] + " ... failed";
        // A failed line is followed by a blank line, the statement and error counts, another blank
        // line, and then ">> ", which opens the error detail.
        QVERIFY(text.contains(badLine + "\n\n1 statement(s), 1 error(s):\n\n>> "));
        QCOMPARE(colourOf(r, badLine, "failed"), QColor(Qt::red));
    }

    // The results window speaks the language of the language file: its
    // caption, the header and footer lines and each file's word.
    void resultsFollowTheLanguageFile_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("expected"); // start, ok, failed, end, verdict, caption
        QTest::newRow("English") << "English"
                                 << QStringList{" -=- START -=- ", " ... ok", " ... failed", " -=- END -=- ",
                                                "- errors were found", "Run SQL File(s) : found error(s)"};
        QTest::newRow("Bulgarian") << "Bulgarian"
                                   << QStringList{" -=- СТАРТ -=- ", " ... успешно", " ... неуспешно", " -=- КРАЙ -=- ",
                                                  "- открити са грешки при изпълнението",
                                                  "Изпълнение на SQL файлове: открити грешки"};
    }
    void resultsFollowTheLanguageFile()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, expected);
        QVERIFY(QFile::copy(QStringLiteral(QUARLO_FIXTURES "/../../lang/") + language + ".lng",
                            env->home() + language + ".lng"));
        StartLanguage(language, false);
        const QStringList files{good(1), bad(2)};
        FileDialogResult chosen;
        chosen.accepted = true;
        chosen.files = files;
        prompter.fileAnswers.enqueue(chosen);
        form->mnRunScripts->trigger();
        TRunScripFilesForm* r = lastResults();
        QVERIFY(r);
        const QStringList l = lines(r);
        QCOMPARE(l.value(1), expected.at(0));
        QCOMPARE(l.value(3), files[0] + expected.at(1));
        QCOMPARE(l.value(4), files[1] + expected.at(2));
        const qsizetype end = l.indexOf(expected.at(3));
        QVERIFY2(end > 4, qPrintable(l.join('\n')));
        QCOMPARE(l.value(end + 1), expected.at(4));
        QCOMPARE(r->windowTitle(), expected.at(5));
    }

    // With no earlier choice, a re-run falls back to the file dialog and opens no results window.
    void rerunWithoutChoiceShowsDialog()
    {
        form->mnRerunScripts->trigger();
        QCOMPARE(prompter.fileRequests.size(), 1);
        QVERIFY(!lastResults());
    }

    // The QPointer becomes null once the window is deleted. QTRY_VERIFY keeps processing events
    // while it waits, so a deletion done later from the event loop is still seen.
    void closingNotifiesMainWindow()
    {
        form->OpenScriptFiles = {good(1)};
        form->mnRerunScripts->trigger();
        TRunScripFilesForm* r = lastResults();
        QVERIFY(r);
        QPointer<TRunScripFilesForm> guard(r);
        QTest::mouseClick(r->btnOK, Qt::LeftButton);
        QTRY_VERIFY(!guard);
    }

    // The results window opens at its designed size, frame included,
    // centred; OK and the close box free the whole child window, frame
    // and all, run after run.
    void okFreesTheWholeChildWindow_data()
    {
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("OK") << false;
        QTest::newRow("close box") << true;
    }
    // The main window is set to 1000x800 so the MDI area is larger than the frame and centring can
    // be measured. The centre may sit up to 1 pixel off to allow for integer rounding. Three runs
    // in a row check that no frames pile up.
    void okFreesTheWholeChildWindow()
    {
        QFETCH(bool, closeBox);
        form->showNormal();
        form->resize(1000, 800);
        QApplication::processEvents();
        form->OpenScriptFiles = {good(1)};
        for (int run = 0; run < 3; ++run) {
            form->mnRerunScripts->trigger();
            TRunScripFilesForm* r = lastResults();
            QVERIFY(r);
            auto* frame = qobject_cast<QMdiSubWindow*>(r->parentWidget());
            QVERIFY(frame);
            QCOMPARE(frame->size(), QSize(421, 482));
            const QRect area = form->MdiArea()->viewport()->rect();
            QVERIFY2(qAbs(frame->geometry().center().x() - area.center().x()) <= 1
                         && qAbs(frame->geometry().center().y() - area.center().y()) <= 1,
                     qPrintable(QString("%1,%2").arg(frame->x()).arg(frame->y())));
            QPointer<QMdiSubWindow> frameGuard(frame);
            if (closeBox)
                frame->close();
            else
                QTest::mouseClick(r->btnOK, Qt::LeftButton);
            QTRY_VERIFY(!frameGuard);
            QCOMPARE(form->MdiArea()->subWindowList().size(), 0);
        }
    }

    // A window that closes by itself (not through its frame) leaves no
    // empty frame behind either.
    void aWindowClosingItselfTakesItsFrame()
    {
        // The child closes itself, not its frame; the frame must still be freed and no child form
        // left.
        auto* child = new RecorderChild("child");
        QMdiSubWindow* frame = form->AddChild(child);
        QPointer<QMdiSubWindow> guard(frame);
        child->close();
        QTRY_VERIFY(!guard);
        QVERIFY(form->ChildForms().isEmpty());

        // A minimized window is hidden on purpose and stays.
        auto* kept = new RecorderChild("kept");
        QMdiSubWindow* minimized = form->AddChild(kept);
        // qWait lets the minimize events run. The minimized frame is hidden yet still counts among
        // the subwindows.
        minimized->showMinimized();
        QTest::qWait(20);
        QCOMPARE(form->MdiArea()->subWindowList().size(), 1);
    }
};

QTEST_MAIN(RunScriptsTest)
#include "tst_runscripts.moc"
