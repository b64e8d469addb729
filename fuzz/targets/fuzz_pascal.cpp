// Pascal string notation of the export setup ('text', #13, ^M).
#include "FuzzSupport.h"
#include "db/DbError.h"
#include "export/PascalString.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = Fuzz::text(data, size);
    try {
        const QString s = ParsePascalString(text);
        FUZZ_CHECK(!s.contains(QChar(0)));
    } catch (const DbError&) {
    }
    // A text written in the notation reads back as itself, up to its first
    // NUL: quoted, with each control character as #n.
    QString expected;
    QString notation;
    bool inQuotes = false;
    for (const QChar c : text) {
        if (c.unicode() == 0)
            break;
        expected += c;
        if (c.unicode() < 32) {
            if (inQuotes)
                notation += QLatin1Char('\'');
            inQuotes = false;
            notation += QLatin1Char('#') + QString::number(c.unicode());
        } else {
            if (!inQuotes)
                notation += QLatin1Char('\'');
            inQuotes = true;
            notation += c == QLatin1Char('\'') ? QStringLiteral("''") : QString(c);
        }
    }
    if (inQuotes)
        notation += QLatin1Char('\'');
    if (notation.isEmpty())
        return 0;
    QString back;
    try {
        back = ParsePascalString(notation);
    } catch (const DbError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        std::abort();
    }
    FUZZ_CHECK(back == expected);
    return 0;
}
