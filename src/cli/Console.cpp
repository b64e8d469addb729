/*
 * Wraps the standard streams for the console front end. Text is written as UTF-8 and flushed after
 * each write. Standard input is read whole or one line at a time. Password prompts turn the
 * terminal's echo off through a guard that lasts for the read.
 */
#include "Console.h"

#include "text/CodePage.h"

#include <QByteArray>
#include <cstdio>
#include <termios.h>
#include <unistd.h>

namespace Console {

namespace {
void write(FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    // Flushing after each write shows a prompt on standard error before the read that follows it,
    // and keeps standard output and standard error in the order written.
    std::fflush(stream);
}

// Turns the terminal's echo off (the line end still shows) and back on
// however the read ends.
class EchoOff {
public:
    EchoOff()
    {
        if (tcgetattr(STDIN_FILENO, &saved_) != 0)
            return;
        termios quiet = saved_;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        quiet.c_lflag |= ECHONL;
        // TCSAFLUSH drops input typed before the change, so nothing typed ahead shows up. active_
        // records success, so the destructor restores only a change that was made.
        active_ = tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
    }
    ~EchoOff()
    {
        if (active_)
            tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    termios saved_{};
    bool active_ = false;
};
}

void out(const QString& text) { write(stdout, text); }
void outBytes(const QByteArray& bytes)
{
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}
void outLine(const QString& line) { write(stdout, line + QLatin1Char('\n')); }
void err(const QString& text) { write(stderr, text); }
void errLine(const QString& line) { write(stderr, line + QLatin1Char('\n')); }

QString readAllInput()
{
    QByteArray bytes;
    char chunk[65536];
    for (;;) {
        const size_t n = std::fread(chunk, 1, sizeof chunk, stdin);
        if (n > 0)
            bytes.append(chunk, qsizetype(n));
        // fread returns a full chunk unless input ended or failed; a full 65536-byte chunk loops
        // for more.
        if (n < sizeof chunk)
            break;
    }
    return CodePage::decodeFileText(bytes);
}

bool stdinIsTerminal() { return isatty(STDIN_FILENO) == 1; }
bool stderrIsTerminal() { return isatty(STDERR_FILENO) == 1; }

std::optional<QString> readLine(const QString& prompt, bool echo)
{
    std::optional<EchoOff> noEcho;
    // The guard exists before the prompt is written and lasts until return, so echo comes back
    // however the loop ends.
    if (!echo && stdinIsTerminal())
        noEcho.emplace();
    err(prompt);
    QByteArray line;
    bool any = false;
    for (;;) {
        const int c = std::fgetc(stdin);
        if (c == EOF)
            break;
        any = true;
        if (c == '\n')
            break;
        line.append(char(c));
    }
    // any tells a bare "\n", which gives an empty string, from end of input with nothing read,
    // which gives nullopt.
    if (!any)
        return std::nullopt;
    if (line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

QString toConsoleLines(QString text)
{
    // CR LF is replaced first, so "a\r\nb" becomes "a\nb" rather than "a\n\nb".
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

}
