/*
 * Tests the text and number layer: the lenient number reader in its double and exact-text forms,
 * the mask formatter for doubles and for decimal text, the Decimal helpers, and the date and time
 * readers. Most tests pair a _data slot, which fills a table of named rows, with a slot of the
 * same name that QFETCHes one row and compares, and QtTest runs that slot once per row. Rows that
 * must fail expect a DbError whose message quotes the input text. One slot cross-checks the double
 * formatter against the decimal-text formatter over fixed and seeded random values.
 */
#include "db/DbError.h"
#include "text/Decimal.h"
#include "text/Numbers.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cmath>
#include <limits>

// QtTest finds the private slots through moc and runs each in declaration order; a slot named
// X_data supplies the rows for slot X.
class TestNumbers : public QObject {
    Q_OBJECT
private slots:
    // The rows fix the reader's rules. Blanks, tabs, no-break spaces, currency marks, brackets and
    // plus are dropped. Only the rightmost comma or point is the decimal point, and the others are
    // group marks. A minus anywhere outside an exponent makes the value negative.
    void parseNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("expected");
        QTest::newRow("comma decimal, dot groups") << "1.234,56" << 1234.56;
        QTest::newRow("dot decimal, comma groups") << "1,234.56" << 1234.56;
        QTest::newRow("trailing minus") << "12-" << -12.0;
        QTest::newRow("leading minus") << "-3.5" << -3.5;
        // The minus is taken out of the digits wherever it stands, so "1-2" reads as the digits 12
        // with a sign.
        QTest::newRow("minus inside") << "1-2" << -12.0;
        QTest::newRow("second minus dropped") << "-1-2" << -12.0;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("lone minus") << "-" << 0.0;
        QTest::newRow("only punctuation") << " $ " << 0.0;
        QTest::newRow("blank groups") << "1 234 567" << 1234567.0;
        QTest::newRow("tab and no-break space") << "1\t234\u00a0567,5" << 1234567.5;
        QTest::newRow("currency marks") << "$ 1,234.50" << 1234.5;
        QTest::newRow("brackets and plus") << "+[12]" << 12.0;
        // The rightmost point splits the text: "1.2" becomes the integer 12 and "3" the fraction,
        // giving 12.3.
        QTest::newRow("only the rightmost point counts") << "1.2.3" << 12.3;
        QTest::newRow("point first") << ",5" << 0.5;
        QTest::newRow("point last") << "7." << 7.0;
        QTest::newRow("exponent") << "1.5e3" << 1500.0;
        // A minus right after the e belongs to the exponent, so the value stays positive.
        QTest::newRow("negative exponent is no sign") << "1e-05" << 1e-05;
        QTest::newRow("both signs") << "-2.5E-3" << -0.0025;
        QTest::newRow("big but finite") << "1e300" << 1e300;
    }
    void parseNumber()
    {
        QFETCH(QString, text);
        QFETCH(double, expected);
        // QCOMPARE on doubles uses a fuzzy comparison, so a row passes on a relative difference
        // near rounding noise.
        QCOMPARE(ParseNumber(text), expected);
    }

    // Any character outside the dropped set makes the text invalid, as do spelled infinities and
    // NaN and values that overflow a double.
    void parseNumberRejects_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("letters") << "12a";
        QTest::newRow("word") << "abc";
        QTest::newRow("currency word") << "12 EUR";
        QTest::newRow("at sign stays") << "1@2";
        QTest::newRow("underscore stays") << "1_000";
        QTest::newRow("no digits, only the point") << ".";
        QTest::newRow("exponent without digits") << "1e";
        QTest::newRow("infinity spelled") << "inf";
        QTest::newRow("nan spelled") << "nan";
        QTest::newRow("overflowing exponent") << "1e400";
        QTest::newRow("overflowing digits") << QString(400, u'9');
    }
    // If ParseNumber returns, QFAIL ends the test; an exception of another type escapes the catch
    // and fails the test too.
    void parseNumberRejects()
    {
        QFETCH(QString, text);
        try {
            ParseNumber(text);
            QFAIL("no DbError raised");
        } catch (const DbError& e) {
            // The message embeds the input exactly as given, not a cleaned form.
            QCOMPARE(e.message(), QStringLiteral("'%1' is not a valid floating point value.").arg(text));
        }
    }

    // In a mask, 0 is a required digit, # is an optional digit, the point starts the decimals, and
    // any other character is a literal. Literals are set once, counted from the right of the
    // integer part, and are not repeated.
    void formatNumber_data()
    {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        // One literal in the mask, so one separator in the digits.
        QTest::newRow("group mask, long value") << "#,##0.00" << 1234567.891 << "1234,567.89";
        QTest::newRow("group mask, short value") << "#,##0.00" << 5.0 << "5.00";
        QTest::newRow("group mask, exact fit") << "#,##0.00" << 1234.0 << "1,234.00";
        QTest::newRow("group mask, negative") << "#,##0.00" << -1234.5 << "-1,234.50";
        QTest::newRow("optional decimal kept") << "0.##" << 2.5 << "2.5";
        // Optional decimals that come out as zero are dropped, and the point goes with them when
        // no decimal is left.
        QTest::newRow("optional decimals dropped with point") << "0.##" << 2.0 << "2";
        QTest::newRow("required then optional") << "0.00##" << 1.1 << "1.10";
        QTest::newRow("zero padding") << "000" << 7.0 << "007";
        // Required zeros pad 34 to 034 and then reach the leading 0 beyond the comma, so the
        // literal is written between them.
        QTest::newRow("zero padding with literal") << "0,000" << 34.0 << "0,034";
        QTest::newRow("optional digits vanish") << "###" << 7.0 << "7";
        QTest::newRow("blank groups") << "### ### ##0.00##" << 1234567.891 << "1 234 567.891";
        // A literal lands only where digits reach it; in the surplus it goes.
        QTest::newRow("leading literal vanishes") << "$#,##0" << 1234.0 << "1,234";
        // Read from the right, the mask gives 0##, then the comma, then # for the 2, then $. The $
        // is written because a digit, the 1, is still left, and that digit goes in front as
        // surplus.
        QTest::newRow("leading literal reached") << "$#,##0" << 12345.0 << "1$2,345";
        QTest::newRow("zero below one") << "#.##" << 0.5 << "0.5";
        QTest::newRow("zero") << "#,##0.00" << 0.0 << "0.00";
        // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
        QTest::newRow("no decimals rounds") << "0" << 2.5 << "3";
        // The double nearest 1.005 lies slightly below it, so this row passes only because
        // rounding works on the decimal text "1.005".
        QTest::newRow("half up at two decimals") << "0.00" << 1.005 << "1.01";
        QTest::newRow("below half") << "0.00" << 1.004 << "1.00";
        QTest::newRow("negative half away from zero") << "0.00" << -2.345 << "-2.35";
        QTest::newRow("negative integer half") << "0" << -2.5 << "-3";
        QTest::newRow("negative below half") << "0" << -2.4 << "-2";
        // A negative value that rounds to all zeros loses its minus sign.
        QTest::newRow("negative rounds to zero, no sign") << "0.00" << -0.001 << "0.00";
        QTest::newRow("negative zero") << "0.0" << -0.0 << "0.0";
        // An empty mask acts like "0": the value is rounded to a whole number and written without
        // groups.
        QTest::newRow("empty mask") << "" << 2.5 << "3";
        QTest::newRow("empty mask, negative") << "" << -1234.4 << "-1234";
        // A point with no digit places after it writes neither decimals nor the point.
        QTest::newRow("mask of a point only") << "." << 12.0 << "12";
        // Whole numbers from 2^52 on must not step to the next one.
        QTest::newRow("large whole cents") << "0.00" << 45035996273704.96 << "45035996273704.96";
        QTest::newRow("2^53") << "0" << 9007199254740992.0 << "9007199254740992";
        // The shortest decimal text of the value is rounded, not the
        // binary value scaled up with a fudge.
        QTest::newRow("just below a half") << "0.00####" << 1.0000004999995 << "1.00";
        QTest::newRow("half at the sixth decimal") << "0.00####" << 1.0000005 << "1.000001";
        // The carry runs through every nine and adds an integer digit: 9.995 becomes 10.00.
        QTest::newRow("nines carry") << "0.00" << 9.995 << "10.00";
        // The sum is stored as 0.30000000000000004. Six places give 0.300000, and the four
        // optional zeros drop to leave 0.30.
        QTest::newRow("0.1 + 0.2") << "0.00####" << 0.1 + 0.2 << "0.30";
    }
    void formatNumber()
    {
        QFETCH(QString, mask);
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(FormatNumber(mask, value), expected);
    }

    // Masks and values at the ends of what a double carries: no crash, and
    // the digits a double really holds, padded with zeros.
    void formatNumberLimits_data()
    {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        // The expected text has exactly 31 decimals, a 1 followed by 30 zeros, so required places
        // beyond 31 are not written.
        QTest::newRow("40 required decimals cut at 31")
            << "0." + QString(40, u'0') << 0.1 << "0.1" + QString(30, u'0');
        QTest::newRow("40 optional decimals")
            << "0." + QString(40, u'#') << 0.1 << "0.1";
        QTest::newRow("31 decimals of one")
            << "0." + QString(31, u'0') << 1.0 << "1." + QString(31, u'0');
        QTest::newRow("1e300, two decimals") << "0.00" << 1e300 << "1" + QString(300, u'0') + ".00";
        QTest::newRow("-1e300 with groups")
            << "#,##0" << -1e300 << "-1" + QString(297, u'0') + ",000";
        // With all 31 decimals optional and zero, the result has integer digits only and no point.
        QTest::newRow("1e300, 31 decimals overflow the scale")
            << "0." + QString(31, u'#') << 1e300 << "1" + QString(300, u'0');
        // The digits come from the shortest decimal form of the largest double, 17 significant
        // digits padded with 292 zeros, not from its full binary expansion.
        QTest::newRow("largest double")
            << "0" << std::numeric_limits<double>::max()
            << "17976931348623157" + QString(292, u'0');
        // The smallest positive denormal rounds to zero at two places.
        QTest::newRow("smallest denormal") << "0.00" << 5e-324 << "0.00";
    }
    void formatNumberLimits()
    {
        QFETCH(QString, mask);
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(FormatNumber(mask, value), expected);
    }

    // Exact decimals are formatted on their own digits, however many.
    void formatDecimalText_data()
    {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("expected");
        QTest::newRow("more digits than a double") << "0.00####" << "1234567890123456.78" << "1234567890123456.78";
        // As with doubles, the one comma in the mask is set once; the surplus digits 99999999999
        // go in front without separators.
        QTest::newRow("with a group literal") << "#,##0.00" << "99999999999999.99" << "99999999999,999.99";
        QTest::newRow("rounds on the digits") << "0.00" << "2.345" << "2.35";
        QTest::newRow("negative half away from zero") << "0.00" << "-0.005" << "-0.01";
        // The carry turns 18 nines into a 1 followed by 18 zeros, which is past what a double
        // holds exactly.
        QTest::newRow("carry into a new digit") << "0" << "999999999999999999.5" << "1000000000000000000";
        QTest::newRow("server padding") << "0.##" << "12.50" << "12.5";
        QTest::newRow("negative zero") << "0.00" << "-0.001" << "0.00";
        QTest::newRow("no digits before the point") << "0.00" << ".5" << "0.50";
        // Exponent text is accepted: 1.5e-3 is 0.0015, and at three places the tie rounds up to
        // 0.002.
        QTest::newRow("exponent text") << "0.000" << "1.5e-3" << "0.002";
    }
    void formatDecimalText()
    {
        QFETCH(QString, mask);
        QFETCH(QString, number);
        QFETCH(QString, expected);
        QCOMPARE(FormatNumber(mask, number), expected);
    }

    void formatDecimalTextRejects()
    {
        // QVERIFY_THROWS_EXCEPTION passes only if the expression throws a DbError; NaN text and
        // trailing letters must both be refused.
        QVERIFY_THROWS_EXCEPTION(DbError, FormatNumber("0.00", QString("NaN")));
        QVERIFY_THROWS_EXCEPTION(DbError, FormatNumber("0.00", QString("12abc")));
    }

    // The number reader's text keeps every digit; the double reader rejects
    // what a double cannot hold.
    void parseNumberText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("groups and decimal comma") << "1 234 567 890 123 456,78" << "1234567890123456.78";
        QTest::newRow("trailing minus") << "12-" << "-12";
        QTest::newRow("empty") << "" << "0";
        QTest::newRow("400 digits") << QString(400, u'9') << QString(400, u'9');
        QTest::newRow("exponent kept") << "1,5e-3" << "1.5e-3";
    }
    void parseNumberText()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(ParseNumberText(text), expected);
    }

    // The rows expect Sum::text() in normalized form, with no leading zeros, no trailing fraction
    // zeros and zero written as "0". An empty Sum also gives "0".
    void decimalSum_data()
    {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("sum");
        QTest::newRow("nothing") << QStringList{} << "0";
        // 99999999999999.99 + 1234567890123456.78 = 1334567890123456.77. That is 18 significant
        // digits, more than a double can keep.
        QTest::newRow("beyond a double") << QStringList{"99999999999999.99", "1234567890123456.78"}
                                         << "1334567890123456.77";
        QTest::newRow("signs cancel") << QStringList{"5.25", "-5.25"} << "0";
        QTest::newRow("negative result") << QStringList{"1.5", "-3.75", "0.25"} << "-2";
        // A leading plus is accepted. The carry makes 999.999 + 0.001 = 1000, and adding 1 gives
        // 1001.
        QTest::newRow("carries") << QStringList{"999.999", "0.001", "+1"} << "1001";
        QTest::newRow("long fractions") << QStringList{"0.1", "0.2", ".000000000000000000001"}
                                        << "0.300000000000000000001";
        QTest::newRow("leading zeros") << QStringList{"007.50", "-0002.5"} << "5";
    }
    void decimalSum()
    {
        QFETCH(QStringList, values);
        QFETCH(QString, sum);
        Decimal::Sum s;
        for (const QString& v : values)
            s.add(v);
        QCOMPARE(s.text(), sum);
    }

    void decimalTexts()
    {
        // fromDouble writes the shortest round-trip digits without an exponent: 1e20 gives 21
        // digits, and -2.5e-7 gives a plain fraction. Negative zero becomes "0".
        QCOMPARE(Decimal::fromDouble(0.1), QString("0.1"));
        QCOMPARE(Decimal::fromDouble(1e20), QString("100000000000000000000"));
        QCOMPARE(Decimal::fromDouble(-2.5e-7), QString("-0.00000025"));
        QCOMPARE(Decimal::fromDouble(-0.0), QString("0"));
        QCOMPARE(Decimal::normalized(u"-007.50"), QString("-7.5"));
        QCOMPARE(Decimal::normalized(u"-0.00"), QString("0"));
        // isPlain accepts an optional sign, digits and at most one point. It rejects an exponent,
        // a lone sign and a second point.
        QVERIFY(Decimal::isPlain(u"-.5"));
        QVERIFY(!Decimal::isPlain(u"1e5"));
        QVERIFY(!Decimal::isPlain(u"-"));
        QVERIFY(!Decimal::isPlain(u"1.2.3"));
    }

    void formatNumberRejectsNonFinite_data()
    {
        QTest::addColumn<double>("value");
        // NaN and both infinities must raise a DbError, not produce text.
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("+inf") << std::numeric_limits<double>::infinity();
        QTest::newRow("-inf") << -std::numeric_limits<double>::infinity();
    }
    void formatNumberRejectsNonFinite()
    {
        QFETCH(double, value);
        QVERIFY_THROWS_EXCEPTION(DbError, FormatNumber("#,##0.00", value));
    }

    // A real under a plain mask ("0.00####") is formatted from its shortest
    // digits in a buffer; it must give what the general formatter gives on
    // the same digits, for every magnitude, sign, tie and carry.
    void plainMasksAgreeWithTheGeneralFormatter()
    {
        // The last mask has 12 required and 9 optional places, 21 decimals in all.
        const QStringList masks{"0.00####", "0.00", "0.0000", "0.####", "0.", "0.000000000000#########"};
        QList<double> values{0.0, -0.0, 0.5, -0.5, 0.125, 1.005, 2.675, 1.0000005, 1.0000004999995, 0.9999995,
                             -0.9999995, 9.999999, 99.995, 0.1 + 0.2, 1e-7, -1e-7, 5e-324, 1e300, -1.7976931348623157e308,
                             123456789012345678.0, 4503599627370497.5, 79.19, 158.38, 0.045, 4503599627.370496,
                             4503599627.370497, -4503599627.3704967, 9007199254.740991, 0.000001, -0.000001,
                             1e-6 + 1e-22, 2.5e-6, 1234567.0000005};
        // A fixed seed gives the same random values on every run, so a failure can be reproduced.
        QRandomGenerator random(20261213);
        for (int i = 0; i < 20000; ++i) {
            // bounded(-12, 19) returns an exponent from -12 to 18, because the upper bound is
            // excluded. Shifting generateDouble() by -0.5 gives both signs.
            const double scale = std::pow(10.0, random.bounded(-12, 19));
            values << (random.generateDouble() - 0.5) * scale;
            values << std::round(random.generateDouble() * 1e6) / 1e4; // ties at the fifth place
            // Exactly six places, up to and past the size where two such
            // decimals may read as one double (about 4.5e9).
            values << std::round((random.generateDouble() - 0.5) * std::pow(10.0, random.bounded(0, 17))) / 1e6;
        }
        for (const QString& mask : masks)
            for (double v : values)
                QCOMPARE(FormatNumber(mask, v), FormatNumber(mask, Decimal::fromDouble(v)));
    }

    // What the mask formatter writes with a plain mask the lenient reader
    // reads back.
    void formatThenParse_data()
    {
        QTest::addColumn<double>("value");
        QTest::newRow("positive") << 1234567.25;
        QTest::newRow("negative") << -0.75;
        QTest::newRow("zero") << 0.0;
    }
    void formatThenParse()
    {
        QFETCH(double, value);
        // 1234567.25 is written as "1 234 567.25", and the reader drops the blanks to get the same
        // double back. Zero is written as "0.00" and reads back as 0.
        QCOMPARE(ParseNumber(FormatNumber("### ### ##0.00", value)), value);
    }

    // Dates are read as day, month, year, separated by points or commas. Text after the year is
    // ignored. Two-digit years map to 2024 for 24 and 1990 for 90, four digits are taken as
    // written, and a missing year means the current year.
    void textToDate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("expected");
        QTest::newRow("full") << "24.12.2023" << QDate(2023, 12, 24);
        QTest::newRow("single digits") << "1.2.2024" << QDate(2024, 2, 1);
        QTest::newRow("commas") << "1,2,2024" << QDate(2024, 2, 1);
        QTest::newRow("trailing point") << "01.02.2024." << QDate(2024, 2, 1);
        QTest::newRow("trailing word") << "01.02.2024 r." << QDate(2024, 2, 1);
        QTest::newRow("blanks around") << "  01.02.2024  " << QDate(2024, 2, 1);
        QTest::newRow("leap day") << "29.02.2024" << QDate(2024, 2, 29);
        QTest::newRow("two-digit year, recent") << "1.2.24" << QDate(2024, 2, 1);
        QTest::newRow("two-digit year, last century") << "1.2.90" << QDate(1990, 2, 1);
        QTest::newRow("four digits kept") << "1.2.0024" << QDate(24, 2, 1);
        // The expected date is built at run time, so the row follows the clock of the machine
        // running it.
        QTest::newRow("no year") << "5.6" << QDate(QDate::currentDate().year(), 6, 5);
    }
    void textToDate()
    {
        QFETCH(QString, text);
        QFETCH(QDate, expected);
        QCOMPARE(TextToDate(text), expected);
    }

    // Other field orders, slash separators, impossible calendar dates, empty or extra parts,
    // letters and five-digit years all raise a DbError.
    void textToDateRejects_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("only junk") << "abc";
        QTest::newRow("day only") << "12";
        QTest::newRow("ISO order") << "2024-02-01";
        QTest::newRow("slashes") << "01/02/2024";
        QTest::newRow("no leap day") << "29.02.2023";
        QTest::newRow("month 13") << "01.13.2024";
        QTest::newRow("day 0") << "0.1.2024";
        QTest::newRow("empty part") << "1..2024";
        QTest::newRow("four parts") << "1.2.3.4";
        QTest::newRow("letters inside") << "1.feb.2024";
        QTest::newRow("five-digit year") << "1.2.20245";
    }
    void textToDateRejects()
    {
        QFETCH(QString, text);
        try {
            TextToDate(text);
            QFAIL("no DbError raised");
        } catch (const DbError& e) {
            QCOMPARE(e.message(), QStringLiteral("'%1' is not a valid date.").arg(text));
        }
    }

    // Times take colon separators and optional seconds, and a fraction of a second is reduced to
    // milliseconds. An AM or PM marker, in either case, may come before or after the time: 12 AM
    // maps to hour 0, and 12 PM stays 12.
    void textToTime_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QTime>("expected");
        QTest::newRow("HH:MM") << "14:05" << QTime(14, 5);
        QTest::newRow("H:M") << "9:5" << QTime(9, 5);
        QTest::newRow("HH:MM:SS") << "23:59:58" << QTime(23, 59, 58);
        QTest::newRow("fraction of a second") << "12:34:56.789123" << QTime(12, 34, 56, 789);
        QTest::newRow("trailing junk") << "14:05 h." << QTime(14, 5);
        QTest::newRow("trailing separator") << "14:05:" << QTime(14, 5);
        QTest::newRow("midnight") << "0:00" << QTime(0, 0);
        QTest::newRow("PM") << "1:30 PM" << QTime(13, 30);
        QTest::newRow("pm lower case") << "11:15:20pm" << QTime(23, 15, 20);
        QTest::newRow("12 AM is midnight") << "12:00 AM" << QTime(0, 0);
        QTest::newRow("12 PM is noon") << "12:10 PM" << QTime(12, 10);
        QTest::newRow("marker in front") << "AM 9:45" << QTime(9, 45);
    }
    void textToTime()
    {
        QFETCH(QString, text);
        QFETCH(QTime, expected);
        QCOMPARE(TextToTime(text), expected);
    }

    // An hour of 24, a minute or second of 60, an hour above 12 with PM, a point separator and a
    // marker between the fields are refused.
    void textToTimeRejects_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("hour only") << "14";
        QTest::newRow("hour 24") << "24:00";
        QTest::newRow("minute 60") << "12:60";
        QTest::newRow("second 60") << "12:00:60";
        QTest::newRow("hour 13 with PM") << "13:00 PM";
        QTest::newRow("letters") << "ab:cd";
        QTest::newRow("point as separator") << "12.30";
        QTest::newRow("marker in the middle") << "10 AM:30";
        QTest::newRow("marker alone") << "PM";
    }
    void textToTimeRejects()
    {
        QFETCH(QString, text);
        try {
            TextToTime(text);
            QFAIL("no DbError raised");
        } catch (const DbError& e) {
            QCOMPARE(e.message(), QStringLiteral("'%1' is not a valid time.").arg(text));
        }
    }
};

// QTEST_GUILESS_MAIN creates a QCoreApplication and runs the slots. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestNumbers)
#include "tst_numbers.moc"
