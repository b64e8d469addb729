#include "ConsolePrompter.h"

#include "Console.h"

#include <QFile>
#include <QList>
#include <QPair>

namespace {

using Button = QPair<int, QString>; // answer code, name

QList<Button> buttonsOf(int flags)
{
    switch (flags & 0x0F) {
    case Mb::OkCancel:
        return {{Mb::IdOk, "OK"}, {Mb::IdCancel, "Cancel"}};
    case Mb::AbortRetryIgnore:
        return {{Mb::IdAbort, "Abort"}, {Mb::IdRetry, "Retry"}, {Mb::IdIgnore, "Ignore"}};
    case Mb::YesNoCancel:
        return {{Mb::IdYes, "Yes"}, {Mb::IdNo, "No"}, {Mb::IdCancel, "Cancel"}};
    case Mb::YesNo:
        return {{Mb::IdYes, "Yes"}, {Mb::IdNo, "No"}};
    case Mb::RetryCancel:
        return {{Mb::IdRetry, "Retry"}, {Mb::IdCancel, "Cancel"}};
    default:
        return {{Mb::IdOk, "OK"}};
    }
}

QString nameOf(int answer, int flags)
{
    for (const Button& b : buttonsOf(flags))
        if (b.first == answer)
            return b.second;
    return QString::number(answer);
}

QString boxLine(const QString& text, const QString& caption)
{
    return Console::toConsoleLines(caption.isEmpty() ? text : caption + QStringLiteral(": ") + text);
}

}

ConsolePrompter::ConsolePrompter(Options options) : options_(std::move(options)) {}

int ConsolePrompter::showMessage(const QString& text, const QString& caption, int flags)
{
    lastBoxText_ = text;
    if ((flags & 0x0F) == Mb::Ok) {
        Console::errLine(boxLine(text, caption));
        return Mb::IdOk;
    }
    if (options_.ask && Console::stdinIsTerminal())
        return askOnTerminal(text, caption, flags);
    const int answer = quietAnswer(flags);
    Console::errLine(boxLine(text, caption) + QStringLiteral(" (answered %1)").arg(nameOf(answer, flags)));
    return answer;
}

// Lists the buttons with the default one marked and reads the choice: a
// button's name or its first letter, any letter case; an empty line takes the
// default button, the end of input too.
int ConsolePrompter::askOnTerminal(const QString& text, const QString& caption, int flags)
{
    const QList<Button> buttons = buttonsOf(flags);
    const int fallback = quietAnswer(flags);
    QStringList names;
    for (const Button& b : buttons)
        names << (b.first == fallback ? QStringLiteral("[%1]").arg(b.second) : b.second);
    Console::errLine(boxLine(text, caption));
    for (;;) {
        const auto line = Console::readLine(names.join(QStringLiteral(" / ")) + QStringLiteral("? "));
        if (!line)
            return fallback;
        const QString reply = line->trimmed();
        if (reply.isEmpty())
            return fallback;
        for (const Button& b : buttons) {
            if (b.second.compare(reply, Qt::CaseInsensitive) == 0
                || (reply.size() == 1 && b.second.at(0).toLower() == reply.at(0).toLower()))
                return b.first;
        }
    }
}

// The user comes from --user or the alias (the connection has filled it in).
// A password file gives its first line without the line end.
bool ConsolePrompter::askLogin(const QString& alias, QString& user, QString& password)
{
    if (!options_.passwordFile.isEmpty()) {
        QFile f(options_.passwordFile);
        if (!f.open(QIODevice::ReadOnly)) {
            Console::errLine(QStringLiteral("quarlo-cli: cannot read the password file %1: %2")
                                 .arg(options_.passwordFile, f.errorString()));
            return false;
        }
        QByteArray line = f.readLine();
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        password = QString::fromUtf8(line);
        return true;
    }
    if (qEnvironmentVariableIsSet("QUARLO_PASSWORD")) {
        password = qEnvironmentVariable("QUARLO_PASSWORD");
        return true;
    }
    if (Console::stdinIsTerminal())
        return readPassword(alias, user, password);
    Console::errLine(QStringLiteral("quarlo-cli: %1 needs a password: give --password-file FILE or "
                                    "set QUARLO_PASSWORD")
                         .arg(alias));
    return false;
}

bool ConsolePrompter::readPassword(const QString& alias, QString& user, QString& password)
{
    if (user.isEmpty()) {
        const auto name = Console::readLine(QStringLiteral("User name for %1: ").arg(alias));
        if (!name)
            return false;
        user = name->trimmed();
    }
    const auto secret = Console::readLine(QStringLiteral("Password for %1 (user %2): ").arg(alias, user), false);
    if (!secret)
        return false;
    password = *secret;
    return true;
}

FileDialogResult ConsolePrompter::chooseFiles(const FileDialogRequest& request)
{
    Console::errLine(QStringLiteral("quarlo-cli: \"%1\" asks for a file, which the command line cannot choose")
                         .arg(request.title));
    return {};
}

QObject* ConsolePrompter::showMessageList(const QString& caption, const QString& message,
                                          const QString& text, bool, QObject*)
{
    QString shown = caption;
    if (!message.isEmpty())
        shown += QStringLiteral(": ") + message;
    Console::errLine(Console::toConsoleLines(shown));
    if (!text.isEmpty())
        Console::errLine(Console::toConsoleLines(text));
    return nullptr;
}

bool ConsolePrompter::reported(const QString& text) const
{
    // Boxes show at most 640 characters of a text.
    return !lastBoxText_.isNull() && lastBoxText_ == text.left(640);
}
