// PostgreSQL spoken through libpq directly: statements guarded by a
// savepoint in one message, results read in chunks from a cursor, bulk
// appends in COPY batches narrowed down to the refused rows.
#include "ScriptedPrompter.h"
#include "TestEnv.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "db/RowCursor.h"
#include "import/TableAppender.h"
#include "session/SessionState.h"

#include <QDate>
#include <QDateTime>
#include <QtTest>
#include <charconv>
#include <cmath>
#include <memory>

#define CONNECT_OR_SKIP()                                                            \
    db = env->connectAlias("postgres", "PG");                                        \
    QUARLO_PG_OR_SKIP(db);                                                           \
    db->execute("DROP TABLE IF EXISTS pgd_t");                                       \
    db->execute("COMMIT WORK")

namespace {
}

class TestPgDirect : public QObject {
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    ScriptedPrompter prompter;
    std::unique_ptr<Connection> db;

private slots:
    void initTestCase() { InstallPrompter(&prompter); }
    void init() { env = std::make_unique<TestEnv>(); }
    void cleanup()
    {
        db.reset();
        env.reset();
    }

    // A refused statement undoes only itself: the work before and after it
    // stays pending and is committed; so with bound values, and with a
    // statement that ends in a comment.
    void failingStatementKeepsThePendingWork()
    {
        CONNECT_OR_SKIP();
        db->execute("CREATE TABLE pgd_t (id INTEGER PRIMARY KEY, name VARCHAR(10))");
        db->execute("INSERT INTO pgd_t VALUES (1, 'a') -- the first");
        QVERIFY_THROWS_EXCEPTION(DbError, db->execute("INSERT INTO pgd_t VALUES (1, 'again')"));
        // A text the server cannot even parse.
        QVERIFY_THROWS_EXCEPTION(DbError, db->execute("SET @x = 1"));
        db->execute("INSERT INTO pgd_t VALUES (2, 'b')");
        Query q;
        q.setConnection(db.get());
        q.setSql("INSERT INTO pgd_t VALUES (?, ?)");
        q.setParam(0, 2);
        q.setParam(1, "dup");
        QVERIFY_THROWS_EXCEPTION(DbError, q.execSQL());
        q.setParam(0, 3);
        q.setParam(1, "Пловдив");
        q.execSQL();
        QVERIFY(db->hasPendingChanges());
        db->execute("COMMIT WORK");
        QCOMPARE(rowsOf(*db, "SELECT id, name FROM pgd_t ORDER BY id"),
                 (QList<QVariantList>{{1, "a"}, {2, "b"}, {3, "Пловдив"}}));
        // The failure's message is the server's.
        try {
            db->execute("INSERT INTO pgd_t VALUES (1, 'again')");
            QFAIL("no failure");
        } catch (const DbError& e) {
            QVERIFY2(e.message().contains("duplicate key"), qPrintable(e.message()));
            QCOMPARE(e.kind(), DbError::Statement);
        }
    }

    // Values read through the direct path are what the server holds: exact
    // decimals as their digits, dates, times and timestamps as written,
    // NULLs, Cyrillic, bytes and the special reals.
    void readValuesEqualWhatTheServerHolds()
    {
        CONNECT_OR_SKIP();
        db->execute("CREATE TABLE pgd_t (id INTEGER, amount NUMERIC(30,10), born DATE, stamp TIMESTAMP, "
                    "fine TIMESTAMP, at TIME, name VARCHAR(20), note TEXT, data BYTEA, ok BOOLEAN, "
                    "ratio DOUBLE PRECISION, big BIGINT)");
        db->execute("INSERT INTO pgd_t VALUES (1, 12345678901234567890.1234567890, '2024-02-29', "
                    "'2024-03-31 23:59:58.5', '2024-03-31 23:59:58.123456', '07:08:09', 'Пловдив', "
                    "E'ред 1\\nред 2', '\\x00ff10', true, 'NaN', 9223372036854775807)");
        db->execute("INSERT INTO pgd_t VALUES (2, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)");
        db->execute("INSERT INTO pgd_t VALUES (3, -0.0000000001, '0099-01-01', '1999-12-31 00:00:00', NULL, "
                    "'00:00:00', '', '', '', false, -1.5e300, -9223372036854775808)");
        const QList<QVariantList> rows = rowsOf(*db, "SELECT * FROM pgd_t ORDER BY id");
        QCOMPARE(rows.size(), 3);
        const QVariantList& r1 = rows.at(0);
        QCOMPARE(r1.at(1), QVariant("12345678901234567890.1234567890"));
        QCOMPARE(r1.at(2), QVariant(QDate(2024, 2, 29)));
        QCOMPARE(r1.at(3), QVariant(QDateTime(QDate(2024, 3, 31), QTime(23, 59, 58, 500))));
        // Finer than Qt's milliseconds: the server's text, not a rounded time.
        QCOMPARE(r1.at(4), QVariant("2024-03-31 23:59:58.123456"));
        QCOMPARE(r1.at(5), QVariant(QTime(7, 8, 9)));
        QCOMPARE(r1.at(6), QVariant("Пловдив"));
        QCOMPARE(r1.at(7), QVariant("ред 1\nред 2"));
        QCOMPARE(r1.at(8), QVariant(QByteArray::fromHex("00ff10")));
        QCOMPARE(r1.at(9), QVariant(true));
        QVERIFY(std::isnan(r1.at(10).toDouble()));
        QCOMPARE(r1.at(11), QVariant(qlonglong(9223372036854775807LL)));
        for (int c = 1; c < 12; ++c)
            QVERIFY2(rows.at(1).at(c).isNull(), qPrintable(QString("column %1").arg(c)));
        const QVariantList& r3 = rows.at(2);
        QCOMPARE(r3.at(1), QVariant("-0.0000000001"));
        QCOMPARE(r3.at(2), QVariant(QDate(99, 1, 1)));
        QCOMPARE(r3.at(3), QVariant(QDateTime(QDate(1999, 12, 31), QTime(0, 0))));
        QCOMPARE(r3.at(5), QVariant(QTime(0, 0)));
        QCOMPARE(r3.at(6), QVariant(""));
        QVERIFY(!r3.at(6).isNull());
        QCOMPARE(r3.at(8), QVariant(QByteArray()));
        QVERIFY(!r3.at(8).isNull());
        QCOMPARE(r3.at(9), QVariant(false));
        QCOMPARE(r3.at(10).toDouble(), -1.5e300);
        QCOMPARE(r3.at(11), QVariant(qlonglong(-9223372036854775807LL - 1)));
    }

    // The first chunk of a cursor comes as the server's text, the later
    // ones in binary form: each value reads the same from either, also at
    // the edges of its type (exact decimals of every scale, the special
    // numbers, dates before the year 1 and after 9999, the infinities, a
    // day's last microsecond, 24:00, the smallest reals, padded chars).
    void valuesReadTheSameInEveryChunk()
    {
        CONNECT_OR_SKIP();
        const QList<QStringList> columns = {
            {"NUMERIC", "0", "0.00", "-0.0000000001", "12345678901234567890.1234567890", "1e-100", "9999.9999",
             "10000", "-1", "'NaN'", "'Infinity'", "'-Infinity'", "123456789012345678901234567890", "0.1",
             "100000000", "0.00010000", "-99990000.00001", "1e131071"},
            {"NUMERIC(30,10)", "0", "-0.0000000001", "12345678901234567890.1234567890", "0.5", "-7"},
            {"DATE", "'2024-02-29'", "'0001-01-01'", "'0044-03-15 BC'", "'0001-12-31 BC'", "'9999-12-31'",
             "'10000-01-01'", "'infinity'", "'-infinity'", "'1999-12-31'", "'2000-01-01'", "'1900-02-28'",
             "'4713-11-24 BC'", "'5874897-12-31'"},
            {"TIME", "'00:00:00'", "'23:59:59.999999'", "'24:00:00'", "'07:08:09.5'", "'12:00:00.123'",
             "'12:00:00.000001'", "'12:00:00.12'"},
            {"TIMESTAMP", "'2024-03-31 23:59:58.5'", "'2024-03-31 23:59:58.123456'", "'1999-12-31 23:59:59.999999'",
             "'2000-01-01 00:00:00'", "'0044-03-15 12:00:00 BC'", "'infinity'", "'-infinity'",
             "'1970-01-01 00:00:00.001'", "'294276-12-31 23:59:59.999999'", "'4713-11-24 00:00:00 BC'",
             "'1899-12-31 23:59:59.9'"},
            {"REAL", "0.1", "-1.5", "3.4028235e38", "1e-45", "'NaN'", "'Infinity'", "16777217", "0", "-0",
             "123456.79"},
            {"DOUBLE PRECISION", "0.1", "0.30000000000000004", "-1.5e300", "5e-324", "'NaN'", "'-Infinity'",
             "1e15", "123456789012345678", "-0", "1e-7", "0.000123456789012345"},
            {"SMALLINT", "-32768", "32767", "0"},
            {"INTEGER", "-2147483648", "2147483647", "-1"},
            {"BIGINT", "9223372036854775807", "-9223372036854775808", "0"},
            {"OID", "4294967295", "0"},
            {"BOOLEAN", "true", "false"},
            {"BYTEA", "'\\x00ff10'", "''"},
            {"VARCHAR(20)", "'Пловдив'", "''", "E'ред 1\\nред 2'", "'''q'''"},
            {"CHAR(5)", "'ab'", "''", "'Ёж'"},
            {"TEXT", "'tab\there'", "E'back\\\\slash'"},
        };
        QStringList defs;
        int height = 0;
        for (int c = 0; c < columns.size(); ++c) {
            defs << QString("c%1 %2").arg(c).arg(columns.at(c).first());
            height = std::max(height, int(columns.at(c).size()) - 1);
        }
        db->execute("CREATE TABLE pgd_t (id INTEGER, " + defs.join(", ") + ")");
        // Each row twice: among the first rows of the cursor and far behind
        // them, with NULL rows between the two.
        for (int r = 0; r < height; ++r) {
            QStringList values;
            for (const QStringList& column : columns)
                values << (r + 1 < column.size() ? "CAST(" + column.at(r + 1) + " AS " + column.first() + ")" : QString("NULL"));
            for (int id : {r + 1, r + 5001})
                db->execute(QString("INSERT INTO pgd_t VALUES (%1, %2)").arg(id).arg(values.join(", ")));
        }
        db->execute("INSERT INTO pgd_t (id) SELECT i FROM generate_series(1000, 4000) i");
        auto cursor = db->openCursor("SELECT * FROM pgd_t ORDER BY id");
        // Per row: the values, the raw values and the raw values' bytes.
        struct Read {
            QVariantList values;
            QList<RawValue> raws;
            QList<QByteArray> bytes;
        };
        QList<Read> first, later;
        while (cursor->next()) {
            const int id = cursor->value(0).toInt();
            if (id >= 1000 && id <= 4000)
                continue;
            Read read;
            for (int c = 1; c <= columns.size(); ++c) {
                read.values << cursor->value(c);
                RawValue raw;
                if (!cursor->rawValue(c, raw))
                    raw.type = RawValue::Blob; // stands for "no raw value"
                read.raws << raw;
                const bool text = raw.type == RawValue::Text || raw.type == RawValue::RealText;
                read.bytes << (text ? QByteArray(raw.data, raw.size) : QByteArray());
            }
            (id < 1000 ? first : later) << read;
        }
        QCOMPARE(first.size(), height);
        QCOMPARE(later.size(), height);
        const auto realOf = [](const RawValue& v, const QByteArray& text) {
            double d = v.real;
            if (v.type == RawValue::RealText)
                std::from_chars(text.constData(), text.constData() + text.size(), d);
            return d;
        };
        const auto sameReal = [](double x, double y) {
            return (std::isnan(x) && std::isnan(y)) || (x == y && std::signbit(x) == std::signbit(y));
        };
        for (int r = 0; r < height; ++r) {
            for (int c = 0; c < columns.size(); ++c) {
                const QStringList& column = columns.at(c);
                const QString where = column.first() + ' ' + (r + 1 < column.size() ? column.at(r + 1) : "NULL");
                const QVariant a = first.at(r).values.at(c), b = later.at(r).values.at(c);
                QVERIFY2(a.typeId() == b.typeId() && a.isNull() == b.isNull(), qPrintable(where));
                const bool same = a.typeId() == QMetaType::Double ? sameReal(a.toDouble(), b.toDouble()) : a == b;
                QVERIFY2(same, qPrintable(where + ": " + a.toString() + " / " + b.toString()));
                const RawValue &x = first.at(r).raws.at(c), &y = later.at(r).raws.at(c);
                const QByteArray &xBytes = first.at(r).bytes.at(c), &yBytes = later.at(r).bytes.at(c);
                const bool xReal = x.type == RawValue::Real || x.type == RawValue::RealText;
                const bool yReal = y.type == RawValue::Real || y.type == RawValue::RealText;
                if (xReal || yReal) {
                    QVERIFY2(xReal && yReal && sameReal(realOf(x, xBytes), realOf(y, yBytes)), qPrintable(where));
                    continue;
                }
                QVERIFY2(x.type == y.type, qPrintable(where));
                QVERIFY2(x.type != RawValue::Integer || x.integer == y.integer, qPrintable(where));
                QVERIFY2(xBytes == yBytes, qPrintable(where + ": " + xBytes + " / " + yBytes));
            }
        }
        // The exact decimals are the server's digits.
        QCOMPARE(first.at(4).values.at(0).toString(), "0." + QString(99, '0') + "1");
        QCOMPARE(first.at(16).values.at(0).toString().size(), 131072);
    }

    // A cursor read in chunks survives statements run between two chunks;
    // one that a commit ended says so instead of ending its rows early.
    // Other statements (one refused among them) run between two chunks,
    // with and without the next chunk asked for ahead; a commit ends the
    // cursor and its reader sees a failure, not a short result.
    void chunkedReadsAndTheirEnd_data()
    {
        QTest::addColumn<bool>("readAhead");
        QTest::newRow("chunk by chunk") << false;
        QTest::newRow("read ahead") << true;
    }
    void chunkedReadsAndTheirEnd()
    {
        QFETCH(bool, readAhead);
        CONNECT_OR_SKIP();
        db->setReadAhead(readAhead);
        db->execute("CREATE TABLE pgd_t (id INTEGER)");
        db->execute("INSERT INTO pgd_t SELECT i FROM generate_series(1, 10000) i");
        auto cursor = db->openCursor("SELECT id FROM pgd_t ORDER BY id");
        qlonglong sum = 0;
        int n = 0;
        while (cursor->next()) {
            sum += cursor->value(0).toLongLong();
            if (++n % 1000 == 0)
                db->execute(QString("INSERT INTO pgd_t VALUES (-%1)").arg(n));
            if (n == 5000)
                QVERIFY_THROWS_EXCEPTION(DbError, db->execute("SELECT 1/0"));
        }
        QCOMPARE(n, 10000);
        QCOMPARE(sum, 50005000LL);
        cursor.reset();

        cursor = db->openCursor("SELECT id FROM pgd_t");
        QVERIFY(cursor->next());
        db->execute("COMMIT WORK");
        QVERIFY_THROWS_EXCEPTION(DbError, [&] {
            while (cursor->next()) {
            }
        }());
        cursor.reset();
        // The transaction is usable afterwards.
        QCOMPARE(rowsOf(*db, "SELECT COUNT(*) FROM pgd_t"), (QList<QVariantList>{{10010}}));
    }

    // A row the server cannot make (a division by zero at row 7000) fails
    // the read with the server's message, also when the chunk holding it and
    // the one after it were asked for ahead, and when a statement took the
    // chunks on their way in early (the good one before the failing one is
    // still read); the rows before it were read, the work done before the
    // cursor stays, the transaction stays usable.
    void failureInAChunk_data()
    {
        QTest::addColumn<bool>("readAhead");
        QTest::addColumn<bool>("statementBetween");
        QTest::newRow("chunk by chunk") << false << false;
        QTest::newRow("read ahead") << true << false;
        QTest::newRow("read ahead, a statement between") << true << true;
    }
    void failureInAChunk()
    {
        QFETCH(bool, readAhead);
        QFETCH(bool, statementBetween);
        CONNECT_OR_SKIP();
        db->setReadAhead(readAhead);
        db->execute("CREATE TABLE pgd_f (id INTEGER)");
        db->execute("INSERT INTO pgd_f SELECT i FROM generate_series(1, 12000) i");
        // No ORDER BY: a sort would make every value before the first row.
        auto cursor = db->openCursor("SELECT id, 1 / (id - 7000) FROM pgd_f");
        int n = 0;
        QString error;
        try {
            while (cursor->next()) {
                QCOMPARE(cursor->value(0).toInt(), ++n);
                if (statementBetween && n == 3000)
                    QCOMPARE(rowsOf(*db, "SELECT 1"), (QList<QVariantList>{{1}}));
            }
        } catch (const DbError& e) {
            error = e.message();
            QCOMPARE(e.kind(), DbError::Statement);
        }
        QVERIFY2(error.contains("division by zero"), qPrintable(error));
        QVERIFY2(n < 7000 && n >= 7000 - 2048, qPrintable(QString::number(n)));
        cursor.reset();
        db->execute("INSERT INTO pgd_f VALUES (-1)");
        QCOMPARE(rowsOf(*db, "SELECT COUNT(*) FROM pgd_f"), (QList<QVariantList>{{12001}}));
        // And a cursor reads to its end afterwards.
        cursor = db->openCursor("SELECT id FROM pgd_f");
        int rows = 0;
        while (cursor->next())
            ++rows;
        QCOMPARE(rows, 12001);
    }

    void bulkAppendReportsExactlyTheRefusedRows_data()
    {
        QTest::addColumn<QList<int>>("bad");
        QTest::addColumn<int>("stopAt"); // -1: go on after every refused row
        QTest::newRow("first row") << QList<int>{0} << -1;
        QTest::newRow("one in the middle") << QList<int>{5000} << -1;
        QTest::newRow("last of a batch and first of the next") << QList<int>{4095, 4096} << -1;
        QTest::newRow("three in one batch, the last row") << QList<int>{10, 11, 3000, 9999} << -1;
        QTest::newRow("stop at the second") << QList<int>{100, 6000, 7000} << 6000;
        QTest::newRow("stop in the last batch") << QList<int>{9000} << 9000;
        QTest::newRow("stop in the first batch") << QList<int>{5, 4100} << 5;
    }
    // Rows go in batches; a refused row is found, handed over with its
    // values, the caller's own view of it and the server's message, and
    // every other row is written. The server works on one batch while the
    // next is gathered, so a refusal comes a batch late: the handler must
    // still get the row it belongs to, and a stop must keep every row after
    // it out, also those already gathered.
    void bulkAppendReportsExactlyTheRefusedRows()
    {
        QFETCH(QList<int>, bad);
        QFETCH(int, stopAt);
        CONNECT_OR_SKIP();
        db->execute("CREATE TABLE pgd_t (id INTEGER, n INTEGER CHECK (n >= 0), note TEXT)");
        db->execute("COMMIT WORK");
        TableAppender appender(*db, "pgd_t");
        appender.setAssigned({0, 1, 2});
        QList<int> refused;
        QStringList errors;
        appender.setFailureHandler([&](const QVariantList& values, const Row& context, const QString& error) {
            if (context.value(0) != values.at(0))
                errors << "the context of row " + values.at(0).toString() + " is " + context.value(0).toString();
            refused << values.at(0).toInt();
            errors << error;
            return values.at(0).toInt() != stopAt;
        });
        const int rows = 10000;
        for (int i = 0; i < rows; ++i) {
            const QString note = i % 7 == 0 ? QString("tab\there, line\nbreak, back\\slash, 'q'") : QString("ред %1").arg(i);
            if (!appender.append({i, bad.contains(i) ? -1 : i, note}, Row{i}))
                break;
        }
        QCOMPARE(appender.finish(), stopAt < 0);
        const QList<int> expected = stopAt < 0 ? bad : bad.mid(0, bad.indexOf(stopAt) + 1);
        QCOMPARE(refused, expected);
        for (const QString& e : errors)
            QVERIFY2(e.contains("pgd_t_n_check"), qPrintable(e));
        const qlonglong last = stopAt < 0 ? rows - 1 : stopAt - 1;
        QList<QVariantList> written = rowsOf(*db, "SELECT COUNT(*), SUM(id), MAX(id) FROM pgd_t");
        qlonglong sum = last * (last + 1) / 2;
        for (int b : expected)
            if (b <= last)
                sum -= b;
        QCOMPARE(written.at(0).at(0).toLongLong(), last + 1 - qlonglong(expected.size() - (stopAt < 0 ? 0 : 1)));
        QCOMPARE(written.at(0).at(1).toLongLong(), sum);
        QCOMPARE(appender.appended(), written.at(0).at(0).toLongLong());
        QCOMPARE(rowsOf(*db, QString("SELECT note FROM pgd_t WHERE id = %1").arg(last >= 7 ? 7 : 0)),
                 (QList<QVariantList>{{"tab\there, line\nbreak, back\\slash, 'q'"}}));
        QVERIFY(db->hasPendingChanges());
        db->execute("COMMIT WORK");
    }

    // A statement run on the connection while a batch is still on its way
    // takes the batch's answer in first; a row the server refused in it is
    // still reported, and written around, when the append finishes.
    void statementWhileABatchIsOnItsWay()
    {
        CONNECT_OR_SKIP();
        db->execute("CREATE TABLE pgd_t (id INTEGER, n INTEGER CHECK (n >= 0))");
        db->execute("COMMIT WORK");
        TableAppender appender(*db, "pgd_t");
        appender.setAssigned({0, 1});
        QList<int> refused;
        appender.setFailureHandler([&](const QVariantList& values, const Row&, const QString&) {
            refused << values.at(0).toInt();
            return true;
        });
        const int batch = 4096;
        for (int i = 0; i < batch; ++i)
            QVERIFY(appender.append({i, i == 10 ? -1 : i}));
        // The batch is on its way: another statement, a refused one among them.
        db->execute("INSERT INTO pgd_t VALUES (-5, 5)");
        QVERIFY_THROWS_EXCEPTION(DbError, db->execute("INSERT INTO pgd_t VALUES (-6, -6)"));
        for (int i = batch; i < batch + 10; ++i)
            QVERIFY(appender.append({i, i}));
        QVERIFY(appender.finish());
        QCOMPARE(refused, QList<int>{10});
        QCOMPARE(appender.appended(), qint64(batch + 10 - 1));
        QCOMPARE(rowsOf(*db, "SELECT COUNT(*), SUM(id) FROM pgd_t"),
                 (QList<QVariantList>{{batch + 10, qlonglong(batch + 10) * (batch + 9) / 2 - 10 - 5}}));
        db->execute("COMMIT WORK");
        QCOMPARE(rowsOf(*db, "SELECT COUNT(*) FROM pgd_t"), (QList<QVariantList>{{batch + 10}}));
    }
};

QTEST_GUILESS_MAIN(TestPgDirect)
#include "tst_pgdirect.moc"
