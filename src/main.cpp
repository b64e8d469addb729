#include "app/ProgramIcon.h"
#include "app/QuarloUnit.h"
#include "lang/LangUnit.h"
#include "query/FindDlg.h"
#include "session/Paths.h"
#include "session/ProgressUnit.h"
#include "session/SessionState.h"
#include "session/WidgetPrompter.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

namespace {

const char* const NoDisplayHint = " Run it in a desktop session, or use quarlo-cli for work without windows"
                                  " (quarlo-cli --help).";

// The windows need a display. Without one Qt aborts with a backtrace; a
// user deserves one line saying what is missing and what works instead.
bool displayNamed()
{
    // QT_QPA_PLATFORM (offscreen, vnc, ...) is the caller's own choice.
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY")
        || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

bool platformArgument(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i)
        if (qstrcmp(argv[i], "-platform") == 0 || qstrcmp(argv[i], "--platform") == 0)
            return true;
    return false;
}

QtMessageHandler previousHandler = nullptr;

// While the platform starts, a display that cannot be reached ends in a
// fatal message; it becomes the one line instead of Qt's abort.
void startupMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtFatalMsg) {
        const QByteArray display = qgetenv("DISPLAY");
        std::fprintf(stderr, "quarlo: cannot open the display%s%s.%s\n", display.isEmpty() ? "" : " ",
                     display.constData(), NoDisplayHint);
        std::fflush(stderr);
        std::_Exit(1);
    }
    // The platform plugins' own complaints about the display say the same
    // thing less clearly.
    if (context.category && qstrncmp(context.category, "qt.qpa", 6) == 0)
        return;
    if (previousHandler)
        previousHandler(type, context, text);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
}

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
    if (!displayNamed() && !platformArgument(argc, argv)) {
        std::fprintf(stderr, "quarlo: no display to open the windows on (DISPLAY is not set).%s\n", NoDisplayHint);
        return 1;
    }
    previousHandler = qInstallMessageHandler(startupMessageHandler);
    QApplication app(argc, argv);
    qInstallMessageHandler(previousHandler);
    State().LastFolder = Paths::programFolder();
    QApplication::setApplicationName(QStringLiteral("Quarlo"));
    QApplication::setWindowIcon(ProgramIcon());

    // The language comes before any window; Ctrl and Shift held at this
    // moment keep the windows' own texts for the translation editor.
    const Qt::KeyboardModifiers held = QGuiApplication::queryKeyboardModifiers();
    StartLanguage(StartupLanguage(), held.testFlag(Qt::ControlModifier) && held.testFlag(Qt::ShiftModifier));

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
