#pragma once
#include <QString>
#include <optional>

// The process's standard streams and its controlling terminal, as the
// console front end uses them. Output is UTF-8; nothing here throws.
namespace Console {

// Values and listings go to standard output, one line each.
void out(const QString& text);
void outLine(const QString& line);
void outBytes(const QByteArray& bytes); // a binary value, as it is
// Reports, boxes and prompts go to standard error.
void err(const QString& text);
void errLine(const QString& line);

bool stdinIsTerminal();

// The whole of standard input, as text: UTF-8, or Windows-1251 when the
// bytes are no UTF-8 (the rule the system's files are read by).
QString readAllInput();
bool stderrIsTerminal();

// Writes the prompt to standard error and reads one line from standard input
// without its line end; empty optional at the end of input. With echo off (a
// password) the terminal shows neither what is typed nor anything typed
// before the prompt appeared; echo is off before the prompt shows.
std::optional<QString> readLine(const QString& prompt, bool echo = true);

// Message texts carry CR LF or a lone CR (statement texts begin with one);
// a terminal wants LF.
QString toConsoleLines(QString text);

}
