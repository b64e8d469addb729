// Captures the own texts of every window, as capture mode does at start-up,
// and writes them as the key list the language files are checked against:
//
//     quarlo-langkeys KEYLIST [LANGUAGE-FILE...]
//
// KEYLIST gets one section per window with its keys and original texts; for
// each language file given, the keys it lacks and the message table lines
// it lacks (or has out of place) are printed (exit status 1 when any). scripts/lang-keys.sh runs it over the shipped files.
#include "ScriptedPrompter.h"
#include "TestEnv.h"
#include "WindowCatalog.h"

#include "lang/LangUnit.h"
#include "lang/Messages.h"
#include "session/SessionState.h"
#include "text/CodePage.h"
#include "text/IniFile.h"

#include <QApplication>
#include <QFile>
#include <QTextStream>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        QTextStream(stderr) << "usage: quarlo-langkeys KEYLIST [LANGUAGE-FILE...]\n";
        return 2;
    }

    TestEnv env; // a program folder of its own: only the capture language file is there
    ScriptedPrompter prompter;
    InstallPrompter(&prompter);
    const std::unique_ptr<Connection> db = env.connectAlias(QStringLiteral("sqlite"), QStringLiteral("LANG"));
    const QStringList sections = CaptureAllWindows(db.get());

    QString out = QStringLiteral("# Own texts of every window, as capture mode collects them.\n"
                                 "# Made by scripts/lang-keys.sh; do not edit.\n");
    for (const QString& name : sections) {
        out += QStringLiteral("\n[") + name + QStringLiteral("]\n");
        for (const QString& line : Lang().Originals.value(name))
            out += KeyListLine(name, line) + QLatin1Char('\n');
    }
    QFile keyList(args.at(0));
    if (!keyList.open(QIODevice::WriteOnly | QIODevice::Truncate) || keyList.write(out.toUtf8()) < 0
        || !keyList.flush()) {
        QTextStream(stderr) << "cannot write " << args.at(0) << ": " << keyList.errorString() << "\n";
        return 2;
    }
    keyList.close();

    int missing = 0;
    QTextStream report(stdout);
    for (const QString& fileName : args.mid(1)) {
        IniFile lng;
        if (!lng.load(fileName)) {
            QTextStream(stderr) << "cannot read " << fileName << "\n";
            return 2;
        }
        for (const QString& name : sections) {
            for (const QString& line : Lang().Originals.value(name)) {
                if (!NeedsTranslation(KeyListLine(name, line)))
                    continue;
                const QString key = line.left(line.indexOf(QLatin1Char('=')));
                if (!lng.valueExists(name, key)) {
                    report << fileName << ": [" << name << "] " << line << "\n";
                    ++missing;
                }
            }
        }
        for (const QString& problem : MessageLineProblems(lng.sectionLines(QStringLiteral("Strings")))) {
            report << fileName << ": [Strings] " << problem << "\n";
            ++missing;
        }
    }
    return missing ? 1 : 0;
}
