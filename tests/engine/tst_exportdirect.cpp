/*
 * Checks that the export writers give the same output whether they read a forward-only query's
 * rows straight from the driver or through the dataset's fields. Values draws seeded pseudo-random
 * cells with edge cases mixed in. fillSqlite and fillPostgres insert them through insertRow into a
 * table P, bound where a parameter can carry the value and as inline SQL expressions otherwise.
 * sameBytesBothWays exports P once each way for every configuration, then compares the files byte
 * for byte and the counts of replaced characters. utf8Encoder compares the fast UTF-8 to
 * Windows-1251 appender with QString::fromUtf8 followed by appendCp1251.
 */
#include "ScriptedPrompter.h"
#include "TestEnv.h"
#include "db/Connection.h"
#include "db/Field.h"
#include "db/Query.h"
#include "export/ExactSqlExport.h"
#include "export/ExportSource.h"
#include "export/SqlExport.h"
#include "export/TextExport.h"
#include "session/Prompter.h"
#include "session/SessionState.h"
#include "table/GridDisplay.h"
#include "text/CodePage.h"

#include <QFile>
#include <QRandomGenerator>
#include <QtTest>

#include <cmath>
#include <limits>

// The exports write the rows of a forward-only query straight from the
// driver's row (FastRows). Whatever a value is, the bytes must be those of
// the general way, where every value goes through the dataset's fields:
// these tests export many generated awkward values both ways and compare.
namespace {

// An unreadable file gives the marker "<missing>" instead of empty bytes, so a file that was never
// written shows up plainly in a comparison failure.
QByteArray readBytes(const QString& fileName)
{
    QFile f(fileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// One value of a generated row: bound, or (for what a bound value cannot
// give, such as text bytes that are not UTF-8) an SQL expression.
struct Cell {
    // The value bound as a parameter; insertRow uses it only when sql is empty.
    QVariant bind;
    QString sql; // empty: bound
};

// bound carries a value with an empty sql; expression leaves bind null and carries the SQL text.
Cell bound(const QVariant& v) { return {v, {}}; }
Cell expression(const QString& sql) { return {{}, sql}; }

// One row of P: bound cells as parameters, the others as SQL expressions.
void insertRow(Connection& c, const QList<Cell>& cells)
{
    // Builds one placeholder per cell in cell order, so the binds line up with the "?" marks. For
    // example, cells {bound(1), expression("X'00'"), bound("a")} give "INSERT INTO P VALUES (?,
    // X'00', ?)" with binds [1, "a"].
    QStringList marks;
    QVariantList binds;
    for (const Cell& cell : cells) {
        if (cell.sql.isEmpty()) {
            marks << "?";
            binds << cell.bind;
        } else {
            marks << cell.sql;
        }
    }
    // The INSERT names no columns, so each cell list must hold exactly as many cells as P has
    // columns, in table order.
    c.openQuery("INSERT INTO P VALUES (" + marks.join(", ") + ")", binds);
}

// Draws every generated value from one QRandomGenerator with a fixed seed, so a given seed yields
// the same rows on every run and a failing value can be generated again.
class Values {
public:
    explicit Values(quint32 seed) : rng_(seed) {}

    // Returns a value from 0 up to n - 1; n must be positive.
    int below(int n) { return int(rng_.bounded(n)); }

    Cell integer()
    {
        static const qint64 edges[] = {0, 1, -1, 7, std::numeric_limits<qint64>::max(),
                                       std::numeric_limits<qint64>::min(), 9007199254740993LL, -100000};
        // One draw in three takes an edge value. Otherwise a random 64-bit integer is shifted
        // right by 0 to 62 bits, which spreads magnitudes from the full width down to tiny. A
        // shift of 62 leaves only -2, -1, 0 or 1.
        if (below(3) == 0)
            return bound(QVariant::fromValue(edges[below(std::size(edges))]));
        return bound(QVariant::fromValue(qint64(rng_.generate64()) >> below(63)));
    }

    // Five equally likely branches: an edge value, a non-finite value, any finite bit pattern, or
    // (the default branch, two draws in five) a short decimal amount.
    Cell real(bool sqlite)
    {
        static const double edges[] = {0.0, -0.0, 0.1, 1.005, 2.5, -2.5, 0.125, 1e-7, 123456789.125,
                                       5e-324, 1.7976931348623157e308, -1.7976931348623157e308, 1e21,
                                       1e-300, 999999.995, 0.0049999999, 0.005, -0.004, 79.19, 1e15 + 0.3,
                                       9.999999999999999e22};
        switch (below(5)) {
        case 0:
            return bound(edges[below(std::size(edges))]);
        case 1:
            if (sqlite) // SQLite keeps infinities; a bound one would do too
                return expression(below(2) ? "1e999" : "-1e999");
            return bound(below(2) ? std::numeric_limits<double>::infinity() : std::nan(""));
        case 2: {
            // Any finite bit pattern.
            double d;
            // Draws again until the value is finite, so infinities and NaN never come from this
            // branch; subnormals and negative zero can still appear.
            do {
                const quint64 bits = rng_.generate64();
                std::memcpy(&d, &bits, sizeof d);
            } while (!std::isfinite(d));
            return bound(d);
        }
        default:
            // Prices and amounts: a few places, a few digits.
            return bound(double(qint64(rng_.generate64() % 100000000) - 50000000) / std::pow(10.0, below(7)));
        }
    }

    QString someDate()
    {
        // Four branches: a day from a wide range written as yyyy-MM-dd or as dd.MM.yyyy, a fixed
        // string from odd (some of which are not valid dates in either format), or a day in the
        // ten years from 2015 in one of the two formats.
        const QDate d = QDate::fromJulianDay(QDate(1, 1, 1).toJulianDay() + below(3652058));
        switch (below(4)) {
        case 0: return d.toString("yyyy-MM-dd");
        case 1: return d.toString("dd.MM.yyyy");
        case 2: {
            static const char* odd[] = {"2020-02-30", "0000-01-01", "2020-13-01", "31.12.9999", "01.01.0001",
                                        " 2020-01-01", "2020-01-01 ", "2020-01-01 10:20", "2020-1-01",
                                        "2020-01-01 10:20:30", "2020-01-01 10:20:30.123456", "10:20",
                                        "1.2.2020", "29.02.2021", "29.02.2024", "2020/01/01", "99999-01-01",
                                        "00.00.0000", "2020-01-01T10:20:30", ""};
            return QString::fromUtf8(odd[below(std::size(odd))]);
        }
        default: return QDate(2015, 1, 1).addDays(below(3650)).toString(below(2) ? "yyyy-MM-dd" : "dd.MM.yyyy");
        }
    }

    // Joins 0 to 5 pieces, so the empty string is one possible result.
    QString someText()
    {
        static const char* pieces[] = {"a", "Customer 17", "'", "''", "\t", "\r\n", "\n", "\r", "\\", "\\-",
                                       "Жя", "ёЁ", "Поръчка № 5", "€", "„“", "中", "😀", "\xEF\xBB\xBF",
                                       "\"", ";", ",", "|", " ", "GO", "\nGO\n", "2020-01-01", "31.12.1999",
                                       "12.50", "-0", "NULL", "null", "é", "ß", "\xC2\xA0", "Ω"};
        QString t;
        for (int n = below(6); n > 0; --n)
            t += QString::fromUtf8(pieces[below(std::size(pieces))]);
        // One text in twenty ends with a NUL character. fillPostgres removes it before binding;
        // the SQLite table keeps it.
        if (below(20) == 0)
            t += QChar(u'\0');
        return t;
    }

    // Text bytes a bound string cannot hold: not UTF-8, or UTF-8 with
    // forms a decoder must refuse.
    Cell badText()
    {
        static const char* hex[] = {"C3", "EDA080", "C0AF", "F09F9880", "41FF42", "E282", "D0B0D0", "F4908080",
                                    "EFBFBE", "C2A0", "E282AC"};
        // Casts the raw bytes of the hex literal to TEXT on the server, so they reach the column
        // without passing through a QString. It is reached only through any(true), which is the
        // SQLite path.
        return expression(QStringLiteral("CAST(X'%1' AS TEXT)").arg(QLatin1String(hex[below(std::size(hex))])));
    }

    Cell any(bool sqlite)
    {
        // With sqlite false only the first four kinds (integer, real, date, text) can be drawn;
        // the raw text bytes, blobs and boolean-like strings need SQLite's loose typing.
        switch (below(sqlite ? 7 : 4)) {
        case 0: return integer();
        case 1: return real(sqlite);
        case 2: return bound(someDate());
        case 3: return bound(someText());
        case 4: return badText();
        // Either a three-byte blob or an empty one.
        case 5: return bound(QByteArray::fromHex(below(2) ? "00FF41" : ""));
        default: return bound(below(2) ? QStringLiteral("t") : QStringLiteral("1"));
        }
    }

private:
    QRandomGenerator rng_;
};

// A SQLite table of every kind of column, each holding mostly values of
// its own kind, and also (SQLite keeps what it is given) any other value.
void fillSqlite(Connection& c, int rows, quint32 seed)
{
    // Twelve columns: ID, then eleven generated ones whose positions 1 to 11 match the col values
    // in the switch below (I, R, N, NU, D, DT, S, M, B, BO, X). X has no declared type.
    c.execute("CREATE TABLE P (ID INTEGER, I INTEGER, R REAL, N NUMERIC(12,2), NU NUMERIC, D DATE, "
              "DT DATETIME, S VARCHAR(40), M TEXT, B BLOB, BO BOOLEAN, X)");
    Values v(seed);
    for (int row = 0; row < rows; ++row) {
        QList<Cell> cells;
        cells << bound(QVariant::fromValue(qint64(row)));
        for (int col = 1; col < 12; ++col) {
            // pick runs from 0 to 19: 0 to 2 give NULL (3 in 20), 3 to 6 give a value of any kind
            // (4 in 20), and the rest give the column's own kind (13 in 20).
            const int pick = v.below(20);
            if (pick < 3) {
                cells << bound(QVariant());
                continue;
            }
            if (pick < 7) {
                cells << v.any(true);
                continue;
            }
            switch (col) {
            case 1: cells << v.integer(); break;
            case 2: case 3: case 4: cells << v.real(true); break;
            case 5: case 6: cells << bound(v.someDate()); break;
            case 7: case 8: case 11: {
                // Now and then bytes that are no well-formed UTF-8 (SQLite
                // keeps them), a byte-order mark, a character of four bytes.
                static const char* odd[] = {"CAST(X'EFBBBF41' AS TEXT)", "CAST(X'41C0AF27' AS TEXT)",
                                            "CAST(X'EDA080' AS TEXT)", "CAST(X'F09F9880272727' AS TEXT)",
                                            "CAST(X'D0' AS TEXT)", "CAST(X'F4908080' AS TEXT)",
                                            "CAST(X'41EFBBBF' AS TEXT)"};
                // One text cell in ten becomes one of the raw-byte expressions above instead of a
                // bound string.
                cells << (v.below(10) == 0 ? expression(odd[v.below(std::size(odd))]) : bound(v.someText()));
                break;
            }
            case 9: cells << bound(QByteArray::fromHex("DEADBEEF")); break;
            // BO gets either the integer 1 or the string "false".
            default: cells << bound(v.below(2) ? QVariant(1) : QVariant(QStringLiteral("false"))); break;
            }
        }
        insertRow(c, cells);
    }
    c.commit();
}

// The same on PostgreSQL, where every column holds values of its own
// type: integers of each width, reals with their infinities and NaN, exact
// decimals of many digits, dates of every year (and before Christ),
// timestamps, texts, booleans and bytes.
void fillPostgres(Connection& c, int rows, quint32 seed)
{
    // Thirteen columns: ID, then twelve whose positions 1 to 12 match col below (I, SI, R, F, N,
    // NU, D, TS, S, M, BO, B).
    c.execute("CREATE TABLE P (ID integer, I bigint, SI smallint, R double precision, F real, "
              "N numeric(30,10), NU numeric, D date, TS timestamp, S varchar(40), M text, BO boolean, B bytea)");
    Values v(seed);
    // Returns from 1 to most random digits; leading zeros are allowed.
    auto digits = [&v](int most) {
        QString t;
        for (int n = 1 + v.below(most); n > 0; --n)
            t += QChar(u'0' + v.below(10));
        return t;
    };
    // Builds a decimal literal: a minus sign one time in three, whole digits, and (three times in
    // four, when places > 0) a fraction of 1 to places digits. For example, sign "-" and digits
    // "000123" give "123", then "9" is added for "-1239", and the fraction ".05" gives "-1239.05".
    auto decimal = [&](int whole, int places) {
        QString t = v.below(3) == 0 ? QStringLiteral("-") : QString();
        t += QString::number(digits(whole).toULongLong() % 1000000000000ULL) + digits(4);
        t = t.left(whole + 1);
        if (places > 0 && v.below(4) != 0)
            t += '.' + digits(places);
        return t;
    };
    for (int row = 0; row < rows; ++row) {
        QList<Cell> cells;
        // The ID column holds the row number, which the exports order by.
        cells << bound(row);
        for (int col = 1; col < 13; ++col) {
            // One cell in eight is NULL, in any column.
            if (v.below(8) == 0) {
                cells << bound(QVariant());
                continue;
            }
            switch (col) {
            case 1: cells << v.integer(); break;
            // Ranges from -32768 to 32767, the full smallint range.
            case 2: cells << bound(v.below(65536) - 32768); break;
            case 3: {
                // Reuses real(true). Finite values are bound as they are, while its SQLite
                // infinity expressions are rewritten as PostgreSQL float8 literals: "1e999"
                // becomes Infinity or NaN, and "-1e999" becomes -Infinity.
                const Cell r = v.real(true);
                if (r.sql == "1e999")
                    cells << expression(v.below(2) ? "'Infinity'::float8" : "'NaN'::float8");
                else if (!r.sql.isEmpty())
                    cells << expression("'-Infinity'::float8");
                else
                    cells << r;
                break;
            }
            case 4: {
                static const double edges[] = {0.1, 1.5, -2.5, 3.4e38, 1e-30, 0, 123.456, 79.19, -0.0};
                if (v.below(2) == 0) {
                    cells << bound(edges[v.below(std::size(edges))]);
                    break;
                }
                // Any finite single-precision value: the server writes
                // its own shortest digits of it.
                float f;
                do {
                    // Joins two 16-bit draws into one 32-bit pattern. The float is bound as a
                    // double, so the column receives exactly that single-precision value.
                    const quint32 bits = quint32(v.below(65536)) << 16 | quint32(v.below(65536));
                    std::memcpy(&f, &bits, sizeof f);
                } while (!std::isfinite(f));
                cells << bound(double(f));
                break;
            }
            case 5: {
                static const char* edges[] = {"0.0000000005", "-0.0000000001", "99999999999999999999.9999999999",
                                              "0", "2.5", "-2.5", "0.005", "1.9999999999"};
                // One cell in four takes an edge string; the rest come from decimal(20, 10). Both
                // are bound as strings, so the digits reach the server as text and not through a
                // double.
                cells << bound(v.below(4) == 0 ? QString::fromLatin1(edges[v.below(std::size(edges))])
                                               : decimal(20, 10));
                break;
            }
            case 6:
                // One cell in ten is a numeric NaN; the rest have up to 40 whole digits and 25
                // places, in a column with no declared precision.
                if (v.below(10) == 0)
                    cells << expression("'NaN'::numeric");
                else
                    cells << bound(decimal(40, 25));
                break;
            case 7: {
                const int pick = v.below(10);
                // One date in ten is an expression the bound yyyy-MM-dd text does not produce: a
                // BC date or infinity.
                if (pick == 0)
                    cells << expression(v.below(2) ? "'4713-01-01 BC'::date" : "'infinity'::date");
                else
                    cells << bound(QDate::fromJulianDay(QDate(1, 1, 1).toJulianDay() + v.below(3652058))
                                       .toString("yyyy-MM-dd"));
                break;
            }
            case 8:
                // A day within 20000 days of 2000-01-01 and a random millisecond of that day,
                // written with milliseconds half the time.
                cells << bound(QDateTime(QDate(2000, 1, 1).addDays(v.below(20000)),
                                         QTime::fromMSecsSinceStartOfDay(v.below(86400000)))
                                   .toString(v.below(2) ? "yyyy-MM-dd hh:mm:ss.zzz" : "yyyy-MM-dd hh:mm:ss"));
                break;
            // NUL characters are removed and the text is cut to 40 UTF-16 units, which keeps it
            // within varchar(40).
            case 9: cells << bound(v.someText().remove(QChar(u'\0')).left(40)); break;
            case 10: cells << bound(v.someText().remove(QChar(u'\0'))); break;
            case 11: cells << bound(v.below(2) == 0); break;
            default: cells << bound(QByteArray::fromHex("00DEAD")); break;
            }
        }
        insertRow(c, cells);
    }
    c.commit();
}

}

class TestExportDirect : public QObject {
    Q_OBJECT
private slots:
    // Each test gets a fresh environment and an emptied prompter, installed again before anything
    // can prompt.
    void init()
    {
        env = std::make_unique<TestEnv>();
        prompter.clear();
        InstallPrompter(&prompter);
    }
    void cleanup() { env.reset(); }

    // The UTF-8 reader of the fast writers either refuses a text or gives
    // the bytes of the general way (QString::fromUtf8, then Windows-1251).
    void utf8Encoder_data()
    {
        QTest::addColumn<int>("escape");
        QTest::newRow("as it is") << int(CodePage::Utf8Escape::None);
        QTest::newRow("backslash escapes") << int(CodePage::Utf8Escape::Backslash);
        QTest::newRow("quotes doubled") << int(CodePage::Utf8Escape::DoubledQuote);
    }
    void utf8Encoder()
    {
        QFETCH(int, escape);
        const auto mode = CodePage::Utf8Escape(escape);
        // The fixed seed makes the 3000 generated texts the same on every run.
        QRandomGenerator rng(1234);
        static const char* pieces[] = {"a", "'", "\t", "\r", "\n", "\\", "Жя", "ё", "€", "中", "😀", "\xC3",
                                       "\xED\xA0\x80", "\xC0\xAF", "\xFF", "\x80", "\xE2\x82", "\0", "№"};
        int accepted = 0;
        for (int n = 0; n < 3000; ++n) {
            QByteArray utf8;
            for (int k = int(rng.bounded(6)); k > 0; --k) {
                const char* p = pieces[rng.bounded(int(std::size(pieces)))];
                // The "\0" piece has strlen 0, so an empty piece is taken to be one byte long;
                // this puts an actual NUL byte into the text.
                utf8.append(p, *p ? qsizetype(strlen(p)) : 1);
            }
            QByteArray fast("prefix");
            // When the fast writer refuses a text, it must leave the buffer exactly as it was.
            if (!CodePage::appendUtf8AsCp1251(fast, utf8.constData(), utf8.size(), mode)) {
                QCOMPARE(fast, QByteArray("prefix"));
                continue;
            }
            ++accepted;
            // The general route: decode with fromUtf8, apply the same escaping that mode asks for,
            // then encode. A replaced count of 0 means every text the fast writer accepts can be
            // fully written in Windows-1251.
            const QString text = QString::fromUtf8(utf8);
            QString escaped;
            if (mode == CodePage::Utf8Escape::Backslash)
                AppendTextCell(escaped, text, ExportColumn(), true, TExportTxtOpts());
            else if (mode == CodePage::Utf8Escape::DoubledQuote)
                escaped = QString(text).replace(u'\'', QStringLiteral("''"));
            else
                escaped = text;
            QByteArray general("prefix");
            qint64 replaced = 0;
            CodePage::appendCp1251(general, escaped, replaced);
            QCOMPARE(replaced, 0);
            QCOMPARE(fast, general);
        }
        QVERIFY(accepted > 500); // the fast way does take most texts
    }

    // Every export, written from the driver's row and through the fields,
    // gives the same bytes and the same count of characters written as "?".
    void sameBytesBothWays_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("kind");      // text or sql
        QTest::addColumn<QString>("fields");    // grid: as the windows show them; bare: no formats
        QTest::addColumn<QString>("hidden");    // columns of a grid left out
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<QString>("quote");
        QTest::addColumn<int>("cyrillic");
        for (const char* driver : {"sqlite", "postgres"}) {
            // Each row's name starts with its driver, and the driver fills the first data column.
            auto row = [driver](const char* name) -> QTestData& { return QTest::addRow("%s: %s", driver, name) << QString(driver); };
            row("text, fields as the grid shows them") << "text" << "grid" << "" << "\t" << "" << 0;
            row("text, bare fields, ';' and quotes") << "text" << "bare" << "" << ";" << "\"" << 0;
            row("text, no delimiter, DOS Russian letters") << "text" << "grid" << "" << "" << "" << 2;
            row("text, DOS (BG) letters, quoted values") << "text" << "grid" << "" << "|" << "'" << 1;
            // On SQLite the hidden list includes X, the last column. PostgreSQL's P has no X, so
            // there B, its last column, is the one that covers this case.
            row("text, grid with hidden columns, the last one too") << "text" << "grid" << "R,D,B,X" << "\t" << ""
                                                                    << 0;
            row("sql, fields as the grid shows them") << "sql" << "grid" << "" << "" << "" << 0;
            row("sql, bare fields") << "sql" << "bare" << "" << "" << "" << 0;
            row("sql, grid with hidden columns") << "sql" << "grid" << "I,M,B,X" << "" << "" << 0;
            row("exact sql, UTF-8") << "exact" << "bare" << "" << "" << "" << 0;
            row("exact sql, Windows-1251") << "exact-1251" << "bare" << "" << "" << "" << 0;
        }
    }
    void sameBytesBothWays()
    {
        QFETCH(QString, driver);
        QFETCH(QString, kind);
        QFETCH(QString, fields);
        QFETCH(QString, hidden);
        QFETCH(QString, delimiter);
        QFETCH(QString, quote);
        QFETCH(int, cyrillic);

        QUARLO_CONNECT_OR_SKIP(c, *env, driver, "PROP");
        // Dropping P first means each data row exports a freshly generated table: 600 rows from
        // the same seed on both drivers.
        dropTables(*c, {"P"});
        if (driver == "sqlite")
            fillSqlite(*c, 600, 20261213);
        else
            fillPostgres(*c, 600, 20261213);

        // The text options live in the shared session state and are set once before both exports,
        // so both ways run with the same settings.
        TExportTxtOpts& o = State().ExportTxtOpts;
        o.delimiter = delimiter;
        o.valueQuote = quote;
        o.cyrillicSet = quint8(cyrillic);

        QStringList messages;
        // Each call opens its own query ordered by ID, so both ways see the rows in the same
        // order. The exact SQL export takes the direct choice through its options, while the other
        // exports take it through setDirectRows on the source.
        auto exportOnce = [&](bool direct, ExportSummary& summary) {
            Query q;
            q.setDatabaseName("PROP");
            q.setSql("SELECT * FROM P ORDER BY ID");
            q.open();
            if (fields == "grid")
                GridDisplay::ApplyDefaults(q);
            QList<ExportColumn> columns;
            for (int i = 0; i < q.fieldCount(); ++i) {
                ExportColumn col = ExportSource::columnOf(*q.field(i));
                // An empty hidden string splits into a single empty name that matches no field, so
                // every column stays visible.
                col.visible = !hidden.split(u',').contains(q.field(i)->name(), Qt::CaseInsensitive);
                columns << col;
            }
            // The column list is passed only when something is hidden; otherwise the source builds
            // its own columns from the query.
            ExportSource source = hidden.isEmpty() ? ExportSource(q) : ExportSource(q, columns);
            source.setDirectRows(direct);
            const QString file = env->root() + (direct ? "direct." : "general.") + kind;
            QString message;
            if (kind.startsWith("exact")) {
                ExactSqlOptions options;
                options.dialect = driver == "sqlite" ? SqlDialect::SQLite : SqlDialect::PostgreSQL;
                options.utf8 = kind == "exact";
                options.directRows = direct;
                summary = ExportSqlExact(q, file, "P", options);
            } else if (kind == "text") {
                summary = ExportText(source, {"SELECT * FROM P"}, message, file, "Values");
            } else {
                summary = ExportSql(source, "Export to SQL", file, message, "P", ExportFileChoice::UseGivenName);
            }
            messages << message;
            return readBytes(file);
        };
        ExportSummary direct, general;
        const QByteArray directBytes = exportOnce(true, direct);
        const QByteArray generalBytes = exportOnce(false, general);
        QCOMPARE(messages, QStringList({QString(), QString()}));
        // The summaries confirm that each export really took the path it was asked for; otherwise
        // equal bytes would prove nothing.
        QVERIFY(direct.directRows);
        QVERIFY(!general.directRows);
        QCOMPARE(direct.rows, 600);
        QCOMPARE(general.rows, 600);
        // More than 12 bytes per row on average rules out two empty or "<missing>" files matching
        // each other.
        QVERIFY(generalBytes.size() > 600 * 12);
        if (directBytes != generalBytes) {
            // The first line that differs says which value went wrong.
            const QList<QByteArray> a = directBytes.split('\n'), b = generalBytes.split('\n');
            // Lines are compared as spaced hex, which shows bytes such as the carriage returns
            // that split leaves in each line. The size check that follows catches extra lines
            // after a shared prefix.
            for (qsizetype i = 0; i < qMin(a.size(), b.size()); ++i)
                QCOMPARE(a.at(i).toHex(' '), b.at(i).toHex(' '));
            QCOMPARE(a.size(), b.size());
        }
        // Characters written as "?" must be counted the same way on both paths.
        QCOMPARE(direct.replacedChars, general.replacedChars);
    }

private:
    // Recreated in each init and released in each cleanup.
    std::unique_ptr<TestEnv> env;
    ScriptedPrompter prompter;
};

QTEST_GUILESS_MAIN(TestExportDirect)
#include "tst_exportdirect.moc"
