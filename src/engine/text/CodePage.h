#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

// The system's files are Windows-1251 bytes. A file that is valid UTF-8 and
// holds non-ASCII bytes is read as UTF-8 instead, so files written by today's
// editors read right too.
namespace CodePage {
QByteArray toCp1251(const QString& text);
// Appends the Windows-1251 bytes of the text to out. A character the code
// page cannot hold is written as "?" and counted in replaced (a character
// outside the Basic Multilingual Plane counts once), so a caller can say
// how much of its text did not survive.
void appendCp1251(QByteArray& out, QStringView text, qint64& replaced);
QString fromCp1251(const QByteArray& bytes);
// Decodes file bytes by the rule above.
QString decodeFileText(const QByteArray& bytes);
// Bytes for a file the system writes: Windows-1251, unless the text holds a
// character that code page cannot store; then UTF-8, which reads back the
// same by the rule above, so nothing typed is lost on the way to disk.
QByteArray encodeFileText(const QString& text);
bool isUtf8WithNonAscii(const QByteArray& bytes);
// Reads a whole text file into lines; a line ends at CR, LF or CR LF.
// Raises DbError with a message naming the file when it cannot be read.
QStringList readLines(const QString& fileName);
QStringList splitLines(const QString& text);
}
