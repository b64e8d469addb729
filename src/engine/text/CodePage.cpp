#include "CodePage.h"

#include "db/DbError.h"
#include "lang/LangUnit.h"
#include "lang/Messages.h"
#include "session/SessionState.h"

#include <QFile>
#include <QStringDecoder>
#include <QTextCodec>

namespace CodePage {

namespace {
QTextCodec* cp1251()
{
    static QTextCodec* codec = QTextCodec::codecForName("Windows-1251");
    return codec;
}
}

namespace {
// Unicode -> Windows-1251 for the 128 upper bytes, built once from the codec;
// 0 marks a character the code page does not have.
struct Cp1251Table {
    unsigned char byteOf[0x10000] = {};
    Cp1251Table()
    {
        for (int b = 0x80; b < 0x100; ++b) {
            const QString s = fromCp1251(QByteArray(1, char(b)));
            if (s.size() == 1 && s.at(0) != QChar::ReplacementCharacter)
                byteOf[s.at(0).unicode()] = static_cast<unsigned char>(b);
        }
    }
};

const Cp1251Table& cp1251Table()
{
    static const Cp1251Table table;
    return table;
}
}

void appendCp1251(QByteArray& out, QStringView text, qint64& replaced)
{
    const Cp1251Table& table = cp1251Table();
    const qsizetype n = text.size();
    const qsizetype start = out.size();
    out.resize(start + n);
    char* dst = out.data() + start;
    qsizetype written = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80) {
            dst[written++] = char(c);
            continue;
        }
        const unsigned char b = table.byteOf[c];
        if (b != 0) {
            dst[written++] = char(b);
            continue;
        }
        // A surrogate pair is one character: one "?" for both halves.
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode()))
            ++i;
        dst[written++] = '?';
        ++replaced;
    }
    out.resize(start + written);
}

namespace {
// The length of the well-formed UTF-8 sequence of a non-ASCII character at
// s (2 to 4 bytes: no overlong form, no surrogate half, nothing above
// U+10FFFF), or 0 when the bytes there are no such sequence.
inline int sequenceLength(const unsigned char* s, const unsigned char* end)
{
    const unsigned char c = *s;
    // Two bytes first: every Cyrillic letter is one.
    if (c >= 0xC2 && c <= 0xDF)
        return end - s >= 2 && (s[1] & 0xC0) == 0x80 ? 2 : 0;
    int length = 0;
    if (c >= 0xE0 && c <= 0xEF)
        length = 3;
    else if (c >= 0xF0 && c <= 0xF4)
        length = 4;
    if (length == 0 || end - s < length)
        return 0;
    for (int k = 1; k < length; ++k)
        if ((s[k] & 0xC0) != 0x80)
            return 0;
    if ((c == 0xE0 && s[1] < 0xA0) || (c == 0xED && s[1] >= 0xA0) || (c == 0xF0 && s[1] < 0x90)
        || (c == 0xF4 && s[1] >= 0x90))
        return 0;
    return length;
}

// One loop per escape mode: the mode is asked once per value, not once
// per byte.
template <Utf8Escape escape>
char* writeUtf8AsCp1251In(char* d, const char* utf8, qsizetype size)
{
    const Cp1251Table& table = cp1251Table();
    const auto* s = reinterpret_cast<const unsigned char*>(utf8);
    const auto* const end = s + size;
    while (s < end) {
        const unsigned char c = *s;
        if (c < 0x80) {
            ++s;
            if constexpr (escape == Utf8Escape::Backslash) {
                switch (c) {
                case '\t': *d++ = '\\'; *d++ = '-'; continue;
                case '\r': *d++ = '\\'; *d++ = '.'; continue;
                case '\n': *d++ = '\\'; *d++ = '_'; continue;
                case '\\': *d++ = '\\'; *d++ = '\\'; continue;
                default: break;
                }
            } else if constexpr (escape == Utf8Escape::DoubledQuote) {
                if (c == '\'')
                    *d++ = '\'';
            }
            *d++ = char(c);
            continue;
        }
        // Four-byte characters are all outside the code page.
        const int length = sequenceLength(s, end);
        char16_t code;
        if (length == 2)
            code = char16_t(((c & 0x1F) << 6) | (s[1] & 0x3F));
        else if (length == 3)
            code = char16_t(((c & 0x0F) << 12) | ((s[1] & 0x3F) << 6) | (s[2] & 0x3F));
        else
            return nullptr;
        s += length;
        const unsigned char b = table.byteOf[code];
        if (b == 0)
            return nullptr;
        *d++ = char(b);
    }
    return d;
}
}

char* writeUtf8AsCp1251(char* d, const char* utf8, qsizetype size, Utf8Escape escape)
{
    switch (escape) {
    case Utf8Escape::Backslash: return writeUtf8AsCp1251In<Utf8Escape::Backslash>(d, utf8, size);
    case Utf8Escape::DoubledQuote: return writeUtf8AsCp1251In<Utf8Escape::DoubledQuote>(d, utf8, size);
    default: return writeUtf8AsCp1251In<Utf8Escape::None>(d, utf8, size);
    }
}

char* copyUtf8QuotesDoubled(char* d, const char* utf8, qsizetype size)
{
    const auto* s = reinterpret_cast<const unsigned char*>(utf8);
    const auto* const end = s + size;
    while (s < end) {
        const unsigned char c = *s;
        if (c < 0x80) {
            if (c == '\'')
                *d++ = '\'';
            *d++ = char(c);
            ++s;
            continue;
        }
        const int length = sequenceLength(s, end);
        if (length == 0)
            return nullptr;
        for (int k = 0; k < length; ++k)
            *d++ = char(s[k]);
        s += length;
    }
    return d;
}

bool appendUtf8AsCp1251(QByteArray& out, const char* utf8, qsizetype size, Utf8Escape escape)
{
    const qsizetype start = out.size();
    // An escape turns one byte into two; a longer sequence gives one byte.
    out.resize(start + 2 * size);
    char* end = writeUtf8AsCp1251(out.data() + start, utf8, size, escape);
    out.resize(end ? end - out.constData() : start);
    return end != nullptr;
}

QByteArray toCp1251(const QString& text)
{
    return cp1251() ? cp1251()->fromUnicode(text) : text.toLatin1();
}

QString utf8Value(const char* bytes, qsizetype size)
{
    if (size >= 3 && bytes[0] == '\xEF' && bytes[1] == '\xBB' && bytes[2] == '\xBF') {
        QStringDecoder decoder(QStringDecoder::Utf8,
                               QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        return decoder.decode(QByteArrayView(bytes, size));
    }
    return QString::fromUtf8(bytes, size);
}

QString fromCp1251(const QByteArray& bytes)
{
    return cp1251() ? cp1251()->toUnicode(bytes) : QString::fromLatin1(bytes);
}

bool isUtf8WithNonAscii(const QByteArray& bytes)
{
    bool nonAscii = false;
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            nonAscii = true;
            break;
        }
    }
    if (!nonAscii)
        return false;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

QString decodeFileText(const QByteArray& bytes)
{
    // One byte-order mark is taken off; a character U+FEFF after it is
    // text (QString::fromUtf8 would take that off too).
    const auto utf8 = [](QByteArrayView b) {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        return QString(decoder.decode(b));
    };
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return utf8(QByteArrayView(bytes).sliced(3));
    return isUtf8WithNonAscii(bytes) ? utf8(bytes) : fromCp1251(bytes);
}

QByteArray encodeFileText(const QString& text)
{
    // Windows-1251 only when the bytes read back as the text: some texts of
    // that code page make bytes that are valid UTF-8 ("Р°" is D0 B0, "а" in
    // UTF-8) or begin with the UTF-8 byte-order mark ("п»ї"), and would
    // come back from the file as other characters.
    const QByteArray bytes = toCp1251(text);
    if (fromCp1251(bytes) == text && decodeFileText(bytes) == text)
        return bytes;
    // A text that begins with a byte-order mark character keeps it behind
    // the mark the reader takes off.
    if (text.startsWith(QChar(0xFEFF)))
        return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    return text.toUtf8();
}

QStringList splitLines(const QString& text)
{
    QStringList out;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == '\r' || c == '\n') {
            out << text.mid(start, i - start);
            if (c == '\r' && i + 1 < n && text.at(i + 1) == '\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < n)
        out << text.mid(start);
    return out;
}

QStringList readLines(const QString& fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw DbError(FormatMsg(Msg(Msgs::CannotOpenFile), {fileName, f.errorString()}));
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw DbError(FormatMsg(Msg(Msgs::CannotReadFile), {fileName, f.errorString()}));
    return splitLines(decodeFileText(bytes));
}

}
