// The shipped language files translate every window completely: every
// window class is made with each file and its texts are read back; none may
// stay in the other language. The captured key list (lang/keys.txt) must be
// the one the windows produce today, so a control added without its keys in
// both files fails here.
#include "LangCheck.h"
#include "ScriptedPrompter.h"
#include "TestEnv.h"
#include "WindowCatalog.h"

#include "lang/LangUnit.h"
#include "lang/Messages.h"
#include "lang/TranslateUnit.h"
#include "session/SessionState.h"
#include "text/IniFile.h"

#include <QAbstractButton>
#include <QAction>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSet>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

namespace {

QString langFolder()
{
    return QStringLiteral(QUARLO_FIXTURES "/../../lang/");
}

using LangCheck::foreignWord;
using LangCheck::hasCyrillic;

struct Shown {
    QString where; // window.component (or the class of an unnamed one)
    QString text;
};

// An action the user sees: in a menu, a tool bar or a context menu (not
// one that only carries a shortcut of its window).
bool isShown(const QAction* a)
{
    for (const QObject* o : a->associatedObjects()) {
        const auto* w = qobject_cast<const QWidget*>(o);
        if (qobject_cast<const QMenu*>(o) || qobject_cast<const QMenuBar*>(o) || qobject_cast<const QToolBar*>(o)
            || qobject_cast<const QToolButton*>(o) || (w && w->contextMenuPolicy() == Qt::ActionsContextMenu))
            return true;
    }
    return false;
}

void addText(QList<Shown>& out, const QString& where, const QString& text)
{
    if (!text.trimmed().isEmpty())
        out << Shown{where, text};
}

QString nameOf(const QString& window, const QObject* o)
{
    return window + '.' + (o->objectName().isEmpty() ? QString::fromLatin1(o->metaObject()->className())
                                                     : o->objectName());
}

// Every text the window shows in its own controls, named or not: captions,
// labels, buttons, group and tab titles, menu items, hints and the titles of
// grids and trees. Edit boxes and lists hold data and are left out.
QList<Shown> shownTexts(QWidget* window)
{
    QList<Shown> out;
    const QString w = window->objectName();
    addText(out, w, window->windowTitle());
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    widgets.prepend(window);
    for (QWidget* c : widgets) {
        if (c != window && (c->isWindow() && !qobject_cast<QMenu*>(c)))
            continue; // another window: checked as its own class
        const QString at = nameOf(w, c);
        if (c->objectName().startsWith(QLatin1String("qt_")))
            continue;
        addText(out, at + ".Hint", c->toolTip());
        addText(out, at + ".Hint", c->statusTip());
        if (auto* b = qobject_cast<QAbstractButton*>(c))
            addText(out, at, b->text());
        else if (auto* l = qobject_cast<QLabel*>(c))
            addText(out, at, l->text());
        else if (auto* g = qobject_cast<QGroupBox*>(c))
            addText(out, at, g->title());
        if (auto* tabs = qobject_cast<QTabWidget*>(c))
            for (int i = 0; i < tabs->count(); ++i)
                addText(out, nameOf(w, tabs->widget(i)), tabs->tabText(i));
        if (auto* grid = qobject_cast<QTableView*>(c); grid && grid->model())
            for (int i = 0; i < grid->model()->columnCount(); ++i)
                addText(out, at + '.' + QString::number(i), grid->model()->headerData(i, Qt::Horizontal).toString());
        if (auto* tree = qobject_cast<QTreeWidget*>(c); tree && !tree->isHeaderHidden())
            for (int i = 0; i < tree->columnCount(); ++i)
                addText(out, at + '.' + QString::number(i), tree->headerItem()->text(i));
    }
    for (QAction* a : window->findChildren<QAction*>()) {
        if (a->isSeparator() || !isShown(a))
            continue;
        const QString at = nameOf(w, a->objectName().isEmpty() && a->menu() ? static_cast<QObject*>(a->menu()) : a);
        addText(out, at, a->text());
        addText(out, at + ".Hint", a->statusTip());
        addText(out, at + ".Hint", a->toolTip());
    }
    for (QMenu* m : window->findChildren<QMenu*>())
        addText(out, nameOf(w, m), m->title());
    return out;
}

void copyLanguageFile(const QString& language, const QString& home)
{
    QFile::remove(home + language + ".lng");
    QVERIFY(QFile::copy(langFolder() + language + ".lng", home + language + ".lng"));
}

// The windows' own texts as capture mode collects them, one section per
// window name, in the order the windows were made.
QList<QPair<QString, QStringList>> captureAll(const TestEnv& env)
{
    const std::unique_ptr<Connection> db = env.connectAlias(QStringLiteral("sqlite"), QStringLiteral("LANG"));
    const QStringList order = CaptureAllWindows(db.get());
    QList<QPair<QString, QStringList>> out;
    for (const QString& name : order)
        out.append({name, Lang().Originals.value(name)});
    return out;
}

}

class TestLangFiles : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TestEnv> env_;
    ScriptedPrompter prompter_;

private slots:
    void init()
    {
        env_ = std::make_unique<TestEnv>();
        InstallPrompter(&prompter_);
        prompter_.clear();
    }
    void cleanup()
    {
        InstallPrompter(nullptr);
        env_.reset();
    }

    // lang/keys.txt is what the windows capture today: a control added,
    // renamed or reworded without running scripts/lang-keys.sh fails here.
    void keyListIsCurrent()
    {
        QFile f(langFolder() + "keys.txt");
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName()));
        QStringList stored;
        for (const QString& line : QString::fromUtf8(f.readAll()).split('\n'))
            if (!line.startsWith('#') && !line.isEmpty())
                stored << line;
        QStringList captured;
        for (const auto& [name, lines] : captureAll(*env_)) {
            captured << '[' + name + ']';
            for (const QString& line : lines)
                captured << KeyListLine(name, line);
        }
        for (int i = 0; i < qMax(stored.size(), captured.size()); ++i)
            QCOMPARE(captured.value(i), stored.value(i));
    }

    void everyKeyIsInTheFile_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << "English";
        QTest::newRow("Bulgarian") << "Bulgarian";
    }
    // Every text and hint a window has of its own has its key in both files.
    void everyKeyIsInTheFile()
    {
        QFETCH(QString, language);
        IniFile file;
        QVERIFY(file.load(langFolder() + language + ".lng"));
        QStringList missing;
        for (const auto& [name, lines] : captureAll(*env_))
            for (const QString& line : lines) {
                const QString key = line.left(line.indexOf('='));
                if (NeedsTranslation(KeyListLine(name, line)) && !file.valueExists(name, key))
                    missing << '[' + name + "] " + line;
            }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join('\n')));
    }

    void noTextInTheOtherLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("window");
        TestEnv env;
        const std::unique_ptr<Connection> db = env.connectAlias(QStringLiteral("sqlite"), QStringLiteral("LANG"));
        WindowCatalog catalog(db.get());
        const QList<WindowMaker> windows = catalog.windows();
        for (const QString language : {"English", "Bulgarian"})
            for (int i = 0; i < windows.size(); ++i)
                QTest::newRow(qPrintable(language + ' ' + windows.at(i).className)) << language << i;
    }
    // With English.lng no Cyrillic is left; with Bulgarian.lng no English
    // word is left (names, SQL words and keys of the keyboard excepted).
    void noTextInTheOtherLanguage()
    {
        QFETCH(QString, language);
        QFETCH(int, window);
        copyLanguageFile(language, env_->home());
        StartLanguage(language, false);
        const std::unique_ptr<Connection> db = env_->connectAlias(QStringLiteral("sqlite"), QStringLiteral("LANG"));
        WindowCatalog catalog(db.get());
        std::unique_ptr<QWidget> form = catalog.windows().at(window).make();
        QStringList wrong;
        for (const Shown& s : shownTexts(form.get())) {
            if (IsDataText(s.where.section('.', 0, 0), s.where.section('.', 1)))
                continue;
            if (language == "English" ? hasCyrillic(s.text) : !foreignWord(s.text).isEmpty())
                wrong << s.where + '=' + s.text;
        }
        wrong.removeDuplicates();
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join('\n')));
        QVERIFY2(prompter_.boxes.isEmpty(), qPrintable(prompter_.boxes.value(0).text));
    }

    // The message table of each file is complete and in its language. Every
    // position the program reads has its own line (the table counts lines: a
    // line left out moves every later message); none falls back to the
    // "Missing message" filler; every text has the places ("%s", "%d") of its
    // built-in wording in the same order, so the values land where they
    // belong; and the English file words a named text the program words in
    // English exactly as the program does, so English boxes read the same
    // with the file as without it.
    void messageTablesAreComplete_data() { everyKeyIsInTheFile_data(); }
    void messageTablesAreComplete()
    {
        QFETCH(QString, language);
        copyLanguageFile(language, env_->home());
        StartLanguage(language, false);
        const QStringList problems = MessageLineProblems(Lang().File.sectionLines("Strings"));
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
        static const QRegularExpression place(QStringLiteral("%[sd%]"));
        auto places = [](const QString& text) {
            QStringList out;
            for (auto it = place.globalMatch(text); it.hasNext();)
                out << it.next().captured();
            return out;
        };
        QStringList wrong;
        for (int n = 0; n <= qMax(LastMessage, int(State().Messages.size()) - 1); ++n) {
            const QString text = Msg(n);
            const QString builtIn = BuiltInMessage(n);
            const QString at = QString::number(n) + ": " + text;
            if (text.startsWith("Missing message"))
                wrong << at + "  (missing)";
            else if (LangCheck::inOtherLanguage(language, text))
                wrong << at + "  (other language)";
            if (builtIn.startsWith("Missing message"))
                continue; // a reserved position
            if (places(text) != places(builtIn))
                wrong << at + "  (places differ from: " + builtIn + ')';
            if (language == "English" && n > 85 && !hasCyrillic(builtIn) && text != builtIn)
                wrong << at + "  (differs from the program's: " + builtIn + ')';
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join('\n')));
    }

    // A shipped file that lacks a message line, or has one out of place, is
    // reported by the check scripts/lang-keys.sh runs.
    void missingMessageLineIsReported()
    {
        IniFile file;
        QVERIFY(file.load(langFolder() + "English.lng"));
        QStringList lines = file.sectionLines("Strings");
        QVERIFY(MessageLineProblems(lines).isEmpty());
        QStringList shifted = lines;
        shifted.removeAt(90);
        const QStringList problems = MessageLineProblems(shifted);
        QVERIFY(!problems.isEmpty());
        QVERIFY2(problems.first().startsWith("message 0090: line 90 is \"0091="), qPrintable(problems.first()));
        const QStringList cut = lines.mid(0, LastMessage);
        QCOMPARE(MessageLineProblems(cut),
                 QStringList{QString("message %1: no line (the section ends at %2)")
                                 .arg(LastMessage, 4, 10, QChar('0'))
                                 .arg(LastMessage)});
    }
};

QTEST_MAIN(TestLangFiles)
#include "tst_langfiles.moc"
