// The lenient number reading of imports and filters, the exact decimals
// and the display masks.
#include "FuzzSupport.h"
#include "db/DbError.h"
#include "text/Decimal.h"
#include "text/Numbers.h"

#include <QRegularExpression>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QList<QByteArray> parts = Fuzz::parts(data, size, '\n');
    const QString text = QString::fromUtf8(parts.at(0));
    const QString mask = parts.size() > 1 ? QString::fromUtf8(parts.at(1)) : QStringLiteral("#,##0.00");

    QString clean;
    try {
        clean = ParseNumberText(text);
    } catch (const DbError&) {
        return 0;
    }
    static const QRegularExpression number(QStringLiteral("^-?(?:[0-9]+\\.?[0-9]*|\\.[0-9]+)(?:[eE]-?[0-9]+)?$"));
    FUZZ_CHECK(number.match(clean).hasMatch());
    // The clean text reads as itself.
    FUZZ_CHECK(ParseNumberText(clean) == clean);
    try {
        (void)ParseNumber(text);
    } catch (const DbError&) {
        // a plain decimal too long for a double
    }
    const QString plain = Decimal::plainOf(clean);
    if (plain.isEmpty())
        return 0;
    FUZZ_CHECK(Decimal::isPlain(plain));
    const QString normal = Decimal::normalized(plain);
    FUZZ_CHECK(Decimal::normalized(normal) == normal);
    const int decimals = parts.size() > 2 ? parts.at(2).size() % 40 : 2;
    const QString rounded = Decimal::round(plain, decimals);
    FUZZ_CHECK(Decimal::isPlain(rounded));
    const qsizetype point = rounded.indexOf(u'.');
    FUZZ_CHECK(decimals == 0 ? point < 0 : rounded.size() - point - 1 == decimals);
    // Adding a value and its negation gives zero.
    Decimal::Sum sum;
    sum.add(plain);
    sum.add(plain.startsWith(u'-') ? plain.mid(1) : QLatin1Char('-') + plain);
    FUZZ_CHECK(sum.text() == QLatin1String("0"));
    try {
        (void)FormatNumber(mask, clean);
    } catch (const DbError&) {
    }
    return 0;
}
