// Dates and times read from text: the fixed "DD.MM.YYYY" and "HH:MM"
// reading, the text import's forms and the databases' texts. A date
// written by the system reads back as the same day, never month-first.
#include "FuzzSupport.h"
#include "db/DbError.h"
#include "import/TextValues.h"
#include "text/Formats.h"
#include "text/Numbers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(Fuzz::bytes(data, size));
    try {
        (void)TextToDate(text);
    } catch (const DbError&) {
    }
    try {
        (void)TextToTime(text);
    } catch (const DbError&) {
    }
    (void)Formats::parseTemporal(text);
    (void)TextValues::dateOf(text);
    (void)TextValues::timeOf(text);
    (void)TextValues::dateTimeOf(text);

    if (size < 6)
        return 0;
    const int year = 1 + (data[0] | data[1] << 8) % 9999;
    const int month = 1 + data[2] % 12;
    const int day = 1 + data[3] % 31;
    const QDate date(year, month, day);
    if (!date.isValid())
        return 0;
    const QString shown = Formats::date(date);
    FUZZ_CHECK(TextToDate(shown) == date);
    FUZZ_CHECK(Formats::parseTemporal(shown).toDate() == date);
    FUZZ_CHECK(TextValues::dateOf(shown) == date);
    FUZZ_CHECK(TextValues::dateOf(date.toString(Qt::ISODate)) == date);
    const QTime time(data[4] % 24, data[5] % 60);
    const QString t = Formats::time(time);
    FUZZ_CHECK(TextToTime(t) == time);
    FUZZ_CHECK(TextValues::dateTimeOf(shown + QLatin1Char(' ') + t) == QDateTime(date, time));
    return 0;
}
