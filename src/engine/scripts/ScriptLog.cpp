/*
 * Appends text and whole files to the session log and other files, writing text as Windows-1251
 * bytes and raising DbError when a file cannot be opened or written. OpenLog calls
 * AppendFileToFile only to create the log file, then writes the header through WriteLog. WriteLog
 * goes through AppendTextToFile, which refuses a missing file, so nothing is logged until the file
 * exists, and WriteLog swallows every error.
 */
#include "ScriptLog.h"

#include "db/DbError.h"
#include "session/ConnectionSetup.h"
#include "session/SessionState.h"
#include "text/CodePage.h"
#include "text/FileWrite.h"
#include "lang/LangUnit.h"
#include "lang/Messages.h"

#include <QFile>
#include <QFileInfo>

QString LogFileName() { return State().LogFileName; }

void AppendTextToFile(const QString& fileName, const QString& text, bool addLineEnd)
{
    if (!QFileInfo::exists(fileName))
        throw DbError(FormatMsg(Msg(Msgs::FileNotFound), {fileName}));
    QFile f(fileName);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        throw DbError(FormatMsg(Msg(Msgs::CannotOpenFile), {fileName, f.errorString()}));
    QByteArray bytes = CodePage::toCp1251(text);
    if (addLineEnd)
        bytes += "\r\n";
    QString reason;
    if (!WriteAll(f, bytes, &reason))
        throw DbError(FormatMsg(Msg(Msgs::CannotWriteFile), {fileName, reason}));
}

void AppendFileToFile(const QString& target, const QString& source)
{
    QFile out(target);
    // The target is opened before the source is checked because opening with WriteOnly and Append
    // creates a missing file, so the target exists even when there is nothing to copy.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Append))
        throw DbError(FormatMsg(Msg(Msgs::CannotOpenFile), {target, out.errorString()}));
    if (source.isEmpty() || !QFileInfo::exists(source))
        return;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw DbError(FormatMsg(Msg(Msgs::CannotOpenFile), {source, in.errorString()}));
    // Copied in pieces: a structure export can be large.
    QByteArray buffer;
    while (!(buffer = in.read(1 << 16)).isEmpty()) {
        if (out.write(buffer) != buffer.size())
            throw DbError(FormatMsg(Msg(Msgs::CannotWriteFile), {target, out.errorString()}));
    }
    if (!out.flush())
        throw DbError(FormatMsg(Msg(Msgs::CannotWriteFile), {target, out.errorString()}));
}

void OpenLog()
{
    try {
        AppendFileToFile(LogFileName());
    } catch (const DbError&) {
        return; // the log is a convenience: a log that cannot be made is no failure
    }
    // The header is one line with the date and time, a rule of 40 '=' characters and a blank line;
    // WriteLog adds one more CR LF after it.
    WriteLog(QStringLiteral("Log opened on  ") + ServerDate() + QStringLiteral("  ") + ServerTime()
             + QStringLiteral("\r\n") + QString(40, '=') + QStringLiteral("\r\n\r\n"));
}

void WriteLog(const QString& text)
{
    try {
        AppendTextToFile(LogFileName(), text, true);
    } catch (...) {
    }
}
