/*
 * Turns a Pascal-style string expression into text. The expression is made of quoted runs with
 * doubled quotes, #nnn character codes and ^X control letters, separated by blanks or tabs. Codes
 * are read as Windows-1251 bytes. Any other character, an unclosed quote, or a # or ^ with nothing
 * valid after it raises DbError with the invalid-string message. The result ends at its first NUL.
 */
#include "PascalString.h"
#include "session/SessionState.h"
#include "lang/Messages.h"
#include "lang/LangUnit.h"

#include "db/DbError.h"
#include "text/CodePage.h"

namespace {
[[noreturn]] void invalid(const QString& text)
{
    throw DbError(FormatMsg(Msg(Msgs::InvalidPascalString), {text}));
}

QChar byteChar(int code)
{
    // Only the low byte counts, so #321 gives the same character as #65.
    const QString s = CodePage::fromCp1251(QByteArray(1, char(code & 0xFF)));
    return s.isEmpty() ? QChar(code & 0xFF) : s.at(0);
}
}

QString ParsePascalString(const QString& text)
{
    QString out;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        if (c == u' ' || c == u'\t') {
            ++i;
        } else if (c == u'\'') {
            ++i;
            for (;;) {
                if (i >= n)
                    invalid(text); // ends inside the quotes
                if (text.at(i) == u'\'') {
                    if (i + 1 < n && text.at(i + 1) == u'\'') {
                        out += u'\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                out += text.at(i++);
            }
        } else if (c == u'#') {
            ++i;
            if (i >= n || !(text.at(i) >= u'0' && text.at(i) <= u'9'))
                invalid(text);
            int code = 0;
            while (i < n && text.at(i) >= u'0' && text.at(i) <= u'9') {
                // Masking to 16 bits keeps a long run of digits from overflowing; byteChar then
                // keeps only the low eight bits.
                code = (code * 10 + (text.at(i).unicode() - u'0')) & 0xFFFF;
                ++i;
            }
            out += byteChar(code);
        } else if (c == u'^') {
            ++i;
            if (i >= n)
                invalid(text);
            QChar letter = text.at(i++);
            // ^a and ^A give the same character; for example 'M' is byte 77, and 77 ^ 64 is 13, a
            // carriage return.
            if (letter >= u'a' && letter <= u'z')
                letter = QChar(char16_t(letter.unicode() - 32));
            const QByteArray b = CodePage::toCp1251(QString(letter));
            out += byteChar((b.isEmpty() ? 0 : static_cast<unsigned char>(b.at(0))) ^ 64);
        } else {
            invalid(text);
        }
    }
    // A #0 anywhere cuts the result there, together with everything after it.
    const qsizetype zero = out.indexOf(QChar(0));
    if (zero >= 0)
        out.truncate(zero);
    return out;
}
