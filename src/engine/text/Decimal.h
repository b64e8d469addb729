#pragma once
#include <QString>
#include <QStringView>

// Exact decimal numbers as text. NUMERIC and DECIMAL values travel from the
// driver to every display, sum and export as their digits: a double cannot
// hold 1234567890123456.78, and a value read through one comes back as
// 1.23456789012346e+15. The texts here are "plain": an optional sign,
// digits, and an optional point with more digits ("-12.50", ".5", "7.").
namespace Decimal {

bool isPlain(QStringView text);

// The shortest plain text that reads back as the same double: 0.1 is "0.1",
// 1e20 is "100000000000000000000". Not for NaN or infinities.
QString fromDouble(double value);

// A plain text of any number: a plain text as it is, another number text
// ("1.5e-3") through the double it reads as; empty when the text is no
// finite number.
QString plainOf(QStringView text);

// Rounds a plain text half away from zero to exactly `decimals` decimals
// ("1.005", 2 -> "1.01"; "-2.5", 0 -> "-3"). A result of zero has no sign.
QString round(QStringView plain, int decimals);

// A plain text without leading zeros in front of the point, trailing
// zeros after it, or a sign on zero ("-007.50" -> "-7.5", "0.0" -> "0").
QString normalized(QStringView plain);

// Adds plain texts exactly, whatever their number of digits.
class Sum {
public:
    void add(QStringView plain);
    QString text() const; // normalized; "0" for nothing added

private:
    // Magnitudes of the positive and of the negative values, each as
    // integer digits and fraction digits, most significant first.
    struct Magnitude {
        QByteArray whole;
        QByteArray fraction;
        void add(QStringView digits, QStringView fractionDigits);
    };
    Magnitude positive_, negative_;
};

}
