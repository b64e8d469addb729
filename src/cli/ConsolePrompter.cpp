#include "ConsolePrompter.h"

#include "Console.h"
#include "lang/LangUnit.h"
#include "lang/Messages.h"
#include "session/ProgressSink.h"
#include "session/SessionState.h"

#include <QFile>
#include <QList>

namespace {

struct Button {
    int answer;
    QString label; // "&" before the letter that chooses it
};

// The buttons in the language of the run: the answer shown after a
// question, and what a user types to choose one, are these words.
QList<Button> buttonsOf(int flags)
{
    const Button ok{Mb::IdOk, Msg(Msgs::ButtonOk)};
    // The first-start window's Cancel carries a blank in front.
    const Button cancel{Mb::IdCancel, Msg(Msgs::ButtonCancel).trimmed()};
    const Button abort{Mb::IdAbort, Msg(Msgs::ButtonAbort)};
    const Button retry{Mb::IdRetry, Msg(Msgs::ButtonRetry)};
    const Button ignore{Mb::IdIgnore, Msg(Msgs::ButtonIgnore)};
    const Button yes{Mb::IdYes, Msg(Msgs::ButtonYes)};
    const Button no{Mb::IdNo, Msg(Msgs::ButtonNo)};
    switch (flags & 0x0F) {
    case Mb::OkCancel:
        return {ok, cancel};
    case Mb::AbortRetryIgnore:
        return {abort, retry, ignore};
    case Mb::YesNoCancel:
        return {yes, no, cancel};
    case Mb::YesNo:
        return {yes, no};
    case Mb::RetryCancel:
        return {retry, cancel};
    default:
        return {ok};
    }
}

// "Yes to &All" -> "Yes to All"; "&&" stands for "&".
QString plainLabel(const QString& label)
{
    QString out;
    for (qsizetype i = 0; i < label.size(); ++i) {
        if (label.at(i) == QLatin1Char('&') && i + 1 < label.size())
            ++i;
        out += label.at(i);
    }
    return out;
}

// The letter after a single "&", lower-cased; none: the first letter.
QChar accelerator(const QString& label)
{
    for (qsizetype i = 0; i + 1 < label.size(); ++i) {
        if (label.at(i) == QLatin1Char('&')) {
            if (label.at(i + 1) != QLatin1Char('&'))
                return label.at(i + 1).toLower();
            ++i;
        }
    }
    const QString plain = plainLabel(label);
    return plain.isEmpty() ? QChar() : plain.at(0).toLower();
}

QString boxLine(const QString& text, const QString& caption)
{
    return Console::toConsoleLines(caption.isEmpty() ? text : caption + QStringLiteral(": ") + text);
}

// Lists the buttons with the default one in brackets and reads the choice:
// a button's name or its letter, in any letter case. An empty line or the
// end of input takes the default button. Returns the button's index.
int chooseOnTerminal(const QString& text, const QString& caption, const QStringList& labels, int defaultIndex)
{
    QStringList shown;
    for (int i = 0; i < labels.size(); ++i) {
        const QString plain = plainLabel(labels.at(i));
        shown << (i == defaultIndex ? QLatin1Char('[') + plain + QLatin1Char(']') : plain);
    }
    Console::errLine(boxLine(text, caption));
    for (;;) {
        const auto line = Console::readLine(shown.join(QStringLiteral(" / ")) + QStringLiteral("? "));
        if (!line)
            return defaultIndex;
        const QString reply = line->trimmed();
        if (reply.isEmpty())
            return defaultIndex;
        for (int i = 0; i < labels.size(); ++i) {
            if (plainLabel(labels.at(i)).compare(reply, Qt::CaseInsensitive) == 0
                || (reply.size() == 1 && reply.at(0).toLower() == accelerator(labels.at(i))))
                return i;
        }
    }
}

}

ConsolePrompter::ConsolePrompter(Options options) : options_(std::move(options)) {}

int ConsolePrompter::showMessage(const QString& text, const QString& caption, int flags)
{
    lastBoxText_ = text;
    // After Ctrl+C the job's own reports ("N rows moved, stopped by the
    // user") are left out: one line at the end says what happened, and no
    // question waits for an answer.
    if (Progress().ProgressSink::cancelRequested())
        return quietAnswer(flags);
    if ((flags & 0x0F) == Mb::Ok) {
        Console::errLine(boxLine(text, caption));
        return Mb::IdOk;
    }
    const QList<Button> buttons = buttonsOf(flags);
    QStringList labels;
    int defaultIndex = 0;
    for (const Button& b : buttons) {
        if (b.answer == quietAnswer(flags))
            defaultIndex = int(labels.size());
        labels << b.label;
    }
    return buttons.at(choose(text, caption, labels, defaultIndex)).answer;
}

int ConsolePrompter::askChoice(const QString& text, const QString& caption, const QStringList& buttons,
                               int defaultButton)
{
    lastBoxText_ = text;
    if (Progress().ProgressSink::cancelRequested())
        return defaultButton;
    if (buttons.isEmpty())
        return defaultButton;
    return choose(text, caption, buttons, qBound(0, defaultButton, int(buttons.size()) - 1));
}

// A question: asked on the terminal with --ask, otherwise answered by its
// default button, and the answer is shown with it.
int ConsolePrompter::choose(const QString& text, const QString& caption, const QStringList& labels,
                            int defaultIndex)
{
    if (options_.ask && Console::stdinIsTerminal())
        return chooseOnTerminal(text, caption, labels, defaultIndex);
    Console::errLine(boxLine(text, caption)
                     + QLatin1Char(' ') + FormatMsg(Msg(Msgs::CliAnswered), {plainLabel(labels.at(defaultIndex))}));
    return defaultIndex;
}

// The user comes from --user or the alias (the connection has filled it in).
// A password file gives its first line without the line end.
bool ConsolePrompter::askLogin(const QString& alias, QString& user, QString& password)
{
    if (!options_.passwordFile.isEmpty()) {
        QFile f(options_.passwordFile);
        if (!f.open(QIODevice::ReadOnly)) {
            Console::errLine(QStringLiteral("quarlo-cli: ")
                             + FormatMsg(Msg(Msgs::CliPasswordFileUnreadable), {options_.passwordFile, f.errorString()}));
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
    Console::errLine(QStringLiteral("quarlo-cli: ") + FormatMsg(Msg(Msgs::CliNeedsPassword), {alias}));
    return false;
}

bool ConsolePrompter::readPassword(const QString& alias, QString& user, QString& password)
{
    if (user.isEmpty()) {
        const auto name = Console::readLine(FormatMsg(Msg(Msgs::CliUserNamePrompt), {alias}) + QLatin1Char(' '));
        if (!name)
            return false;
        user = name->trimmed();
    }
    const auto secret = Console::readLine(FormatMsg(Msg(Msgs::CliPasswordPrompt), {alias, user}) + QLatin1Char(' '), false);
    if (!secret)
        return false;
    password = *secret;
    return true;
}

FileDialogResult ConsolePrompter::chooseFiles(const FileDialogRequest& request)
{
    Console::errLine(QStringLiteral("quarlo-cli: ") + FormatMsg(Msg(Msgs::CliCannotChooseFile), {request.title}));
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
