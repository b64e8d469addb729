#include "app/ProgramIcon.h"
#include "app/QuarloUnit.h"
#include "lang/LangUnit.h"
#include "query/FindDlg.h"
#include "session/Paths.h"
#include "session/ProgressUnit.h"
#include "session/SessionState.h"
#include "session/WidgetPrompter.h"

#include <QApplication>

namespace {

// The first argument that is not an option names the alias of the first
// connection.
QString commandLineAlias(const QStringList& arguments)
{
    for (int i = 1; i < arguments.size(); ++i)
        if (!arguments.at(i).startsWith('-'))
            return arguments.at(i);
    return {};
}

}

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    State().LastFolder = Paths::programFolder();
    QApplication::setApplicationName(QStringLiteral("Quarlo"));
    QApplication::setWindowIcon(ProgramIcon());

    // The language comes before any window; Ctrl and Shift held at this
    // moment keep the windows' own texts for the translation editor.
    const Qt::KeyboardModifiers held = QGuiApplication::queryKeyboardModifiers();
    StartLanguage(LanguageName(), held.testFlag(Qt::ControlModifier) && held.testFlag(Qt::ShiftModifier));

    WidgetPrompter prompter;
    InstallPrompter(&prompter);

    TQuarloForm mainForm;
    mainForm.CommandLineAlias = commandLineAlias(QApplication::arguments());
    TProgressForm progressForm;
    InstallProgressSink(&progressForm);
    // One find dialog serves every query window; it stays hidden until a
    // window asks for it.
    TEdFindDlg findDlg(&mainForm);

    mainForm.show();
    const int result = app.exec();

    InstallProgressSink(nullptr);
    InstallPrompter(nullptr);
    return result;
}
