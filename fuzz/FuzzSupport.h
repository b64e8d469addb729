#pragma once
// What every fuzz target shares: the input as bytes and as the text the
// system would read from a file of those bytes, a scratch file for readers
// that only take file names, and a check that stops the run with a message
// (libFuzzer then keeps the input as a crash).
#include "text/CodePage.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#define FUZZ_CHECK(cond)                                                                      \
    do {                                                                                      \
        if (!(cond)) {                                                                        \
            std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__); \
            std::abort();                                                                     \
        }                                                                                     \
    } while (0)

namespace Fuzz {

inline QByteArray bytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// The bytes as a file of the system reads: Windows-1251, or UTF-8.
inline QString text(const uint8_t* data, size_t size) { return CodePage::decodeFileText(bytes(data, size)); }

// The input cut at a byte into parts (for targets that need several texts).
inline QList<QByteArray> parts(const uint8_t* data, size_t size, char cut)
{
    return bytes(data, size).split(cut);
}

// A file of this process in memory-backed storage when there is some.
inline QString scratchFile(const char* name)
{
    const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return QStringLiteral("%1/quarlo-fuzz-%2-%3").arg(QLatin1String(dir)).arg(getpid()).arg(QLatin1String(name));
}

inline void writeFile(const QString& fileName, const QByteArray& content)
{
    QFile f(fileName);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(content) != content.size()) {
        std::fprintf(stderr, "cannot write the scratch file %s\n", qPrintable(fileName));
        std::abort();
    }
}

// Text without lone surrogates or a byte-order mark at its start: what a
// user can type and a file of the system can hold.
inline bool typeable(const QString& s)
{
    if (s.startsWith(QChar(0xFEFF)))
        return false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c.isHighSurrogate()) {
            if (i + 1 >= s.size() || !s.at(i + 1).isLowSurrogate())
                return false;
            ++i;
        } else if (c.isLowSurrogate()) {
            return false;
        }
    }
    return true;
}

}
