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
// How appendUtf8AsCp1251 escapes the text on the way.
enum class Utf8Escape {
    None,
    Backslash,    // tab, CR, LF and backslash as Escapes::encode writes them
    DoubledQuote, // a single quote doubled, as inside an SQL string literal
};
// Appends the Windows-1251 bytes of UTF-8 text, the bytes appendCp1251
// appends for the text QString::fromUtf8 reads from it, escaped on the way:
// the exports write values read from a driver's row this way, without a
// QString per value. False, with out as it was, for bytes that are not
// well-formed UTF-8 or a character the code page cannot hold; what those
// become is left to the general way (QString, appendCp1251).
bool appendUtf8AsCp1251(QByteArray& out, const char* utf8, qsizetype size, Utf8Escape escape);
// The same into dst, which has room for 2 * size bytes: the end of what was
// written, or nullptr when refused (what was written then means nothing).
char* writeUtf8AsCp1251(char* dst, const char* utf8, qsizetype size, Utf8Escape escape);
// UTF-8 copied into dst (room for 2 * size bytes) with every single quote
// doubled: the bytes utf8Value(...).toUtf8() would give. nullptr for bytes
// that are not well-formed UTF-8, which are left to the general way.
char* copyUtf8QuotesDoubled(char* dst, const char* utf8, qsizetype size);
QString fromCp1251(const QByteArray& bytes);
// A value's UTF-8 bytes as text, a leading U+FEFF kept as the character it
// is (QString::fromUtf8 takes it off as if the value were a file with a
// byte-order mark).
QString utf8Value(const char* bytes, qsizetype size);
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
