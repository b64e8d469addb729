#include "ScriptedPrompter.h"
#include "TestEnv.h"
#include "session/Prompter.h"
#include "session/RecentFiles.h"
#include "session/SessionState.h"

#include <QtTest>
#include <memory>

// The files last chosen in the file dialogs: newest first, one list per
// kind of dialog, kept between runs; the LastFolder rule stays.
class TestRecentFiles : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TestEnv> env;
    ScriptedPrompter prompter;

    FileDialogRequest scripts() const
    {
        FileDialogRequest r;
        r.filter = "SQL Script Files (*.sql)|*.sql|All Files (*.*)|*.*";
        r.multiSelect = true;
        return r;
    }
    void choose(const FileDialogRequest& request, const QStringList& files)
    {
        FileDialogResult result;
        result.accepted = true;
        result.files = files;
        prompter.fileAnswers.enqueue(result);
        ChooseFiles(request);
    }

private slots:
    void init()
    {
        env = std::make_unique<TestEnv>();
        InstallPrompter(&prompter);
    }
    void cleanup()
    {
        InstallPrompter(nullptr);
        env.reset();
    }

    void newestFirstPerKind()
    {
        const QString a = env->root() + "a.sql", b = env->root() + "sub/b.sql", c = env->root() + "c.sql";
        choose(scripts(), {a});
        choose(scripts(), {b, c}); // several at once: in the order chosen
        QCOMPARE(RecentFiles::list(RecentFiles::kindOf(scripts())), (QStringList{b, c, a}));
        // The dialog opens in LastFolder and sets it to the chosen file's folder.
        QCOMPARE(State().LastFolder, env->root() + "sub");
        QCOMPARE(prompter.fileRequests.last().initialDir, env->root().chopped(1));

        choose(scripts(), {a}); // chosen again: moves to the front, once
        QCOMPARE(RecentFiles::list(RecentFiles::kindOf(scripts())), (QStringList{a, b, c}));

        // Another kind of dialog (an export's save dialog) keeps its own list;
        // the same patterns translated otherwise are the same kind.
        FileDialogRequest save;
        save.filter = "Text Files (*.txt)|*.txt";
        save.save = true;
        choose(save, {env->root() + "out.txt"});
        QCOMPARE(RecentFiles::list(RecentFiles::kindOf(save)), QStringList{env->root() + "out.txt"});
        FileDialogRequest translated = scripts();
        translated.filter = "SQL скриптове (*.sql)|*.sql|Всички файлове (*.*)|*.*";
        QCOMPARE(RecentFiles::kindOf(translated), RecentFiles::kindOf(scripts()));

        // A cancelled dialog changes nothing.
        ChooseFiles(scripts());
        QCOMPARE(RecentFiles::list(RecentFiles::kindOf(scripts())).size(), 3);
    }

    void keepsAtMostTen()
    {
        for (int i = 0; i < 14; ++i)
            choose(scripts(), {env->root() + QString("f%1.sql").arg(i)});
        const QStringList list = RecentFiles::list(RecentFiles::kindOf(scripts()));
        QCOMPARE(list.size(), RecentFiles::Max);
        QCOMPARE(list.first(), env->root() + "f13.sql");
        QCOMPARE(list.last(), env->root() + "f4.sql");
    }

    // A configuration folder that cannot be written loses the list, never
    // the choice.
    void unwritableStore()
    {
        QFile::remove(env->config() + "recent.ini");
        QVERIFY(QDir().mkpath(env->config() + "recent.ini")); // a folder in the file's place
        FileDialogResult result;
        result.accepted = true;
        result.files << env->root() + "x.sql";
        prompter.fileAnswers.enqueue(result);
        const FileDialogResult got = ChooseFiles(scripts());
        QVERIFY(got.accepted);
        QCOMPARE(got.files, result.files);
        QCOMPARE(RecentFiles::list(RecentFiles::kindOf(scripts())), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestRecentFiles)
#include "tst_recentfiles.moc"
