/*
 * Runs quarlo-cli's query, sql, run-script and export commands as child processes against a SQLite
 * file or, when a server is set up, a PostgreSQL database, which makeAwk fills with the awk, bt
 * and src tables through a plain QSqlDatabase connection. What query prints is parsed back by
 * Python's csv and json modules or by the TSV reader here, and compared with expected(), which is
 * built from the same awkRows() used to fill the table. Round trips through export-sql and
 * run-script are checked with readRows(), which reads both sides through the system's own
 * Connection and Query, so both go through the same conversions. The environment is rebuilt in
 * init for each test function.
 */
#include "CliRunner.h"
#include "TestEnv.h"
#include "db/Connection.h"
#include "db/Query.h"
#include "text/Decimal.h"

#include <QtTest>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

// quarlo-cli in a shell pipeline: query prints whole result sets that other
// programs read back, statements come from standard input and exports go to
// standard output. Outputs are read back by real parsers (Python's csv and
// json modules) and compared with what the database holds.
class TestCliShell : public QObject {
    Q_OBJECT
private:
    using Result = CliResult;
    // Built in init and reset in cleanup, so every test function gets a fresh root, home and set
    // of aliases.
    std::unique_ptr<TestEnv> env;

    // One row of the awkward table. n is written as its SQL text; nOut is
    // what each driver gives back (SQLite keeps a NUMERIC as a real).
    struct AwkRow {
        int id;
        // A null QVariant stands for NULL (row 6) and an empty QString for the empty text (row 7).
        // The formats must tell the two apart.
        QVariant t;
        QString n; // SQL literal, or empty for NULL
        // n as PostgreSQL gives it back: NUMERIC(20,2) keeps two decimals, so "-0.5" reads "-0.50"
        // and "0" reads "0.00".
        QString nPg;
        // n as SQLite gives it back, as a real: 12345678901234567.89 comes back as
        // 12345678901234568.
        QString nLite;
        QVariant d; // ISO text or NULL
        QString r;  // SQL literal or empty for NULL
        // r as every format prints it, so the literal 1e300 reads "1e+300".
        QString rOut;
    };

    // Eight rows covering separators, quotes, CR LF, tabs, literal backslashes, Cyrillic,
    // characters outside Windows-1251, NULL against empty text, leading and trailing spaces, exact
    // decimals, reals and dates.
    static QList<AwkRow> awkRows()
    {
        return {
            {1, QString("say \"hi\", ok"), "12345678901234567.89", "12345678901234567.89", "12345678901234568",
             QString("2024-02-29"), "0.1", "0.1"},
            {2, QString("two\nlines\r\nand CR LF"), "-0.5", "-0.50", "-0.5", QVariant(), "1e300", "1e+300"},
            {3, QString("tab\there \\n not a break \\"), "0", "0.00", "0", QString("1999-12-31"), "-2.5", "-2.5"},
            {4, QString::fromUtf8("Пловдив"), "", "", "", QVariant(), "1.0000000000000002", "1.0000000000000002"},
            {5, QString::fromUtf8("中文 ä 😀"), "", "", "", QVariant(), "", ""},
            {6, QVariant(), "", "", "", QVariant(), "", ""},
            {7, QString(""), "", "", "", QVariant(), "", ""},
            {8, QString(" lead, and trail "), "", "", "", QVariant(), "", ""},
        };
    }

    // The rows an exact script moves: a text holding a "GO" line, quotes,
    // line breaks and characters outside Windows-1251; a day-first date
    // text in a SQLite DATE column; reals that need all their digits;
    // binary data with a quote and a line feed in it.
    struct SrcRow {
        int id;
        QVariant t;
        // d is the date text as SQLite is given it. Row 2's "31.12.1999" is rewritten to ISO for
        // PostgreSQL in makeAwk.
        QString n, d, ts, r;
        // The first row's bytes are built with an explicit length of 5, so the leading zero byte
        // is kept.
        QByteArray b;
    };
    static QList<SrcRow> srcRows()
    {
        return {
            {1, QString("first\nGO\nlast; 'quoted' \"double\""), "1234.56", "2024-02-29", "2024-02-29 13:45:07",
             "0.1", QByteArray("\x00\xff\n'x", 5)},
            {2, QString::fromUtf8("Пловдив\r\n中文 😀"), "-0.5", "31.12.1999", "1999-12-31 23:59:59", "1e300",
             QByteArray()},
            {3, QString(""), "0", "", "", "1.0000000000000002", QByteArray("", 0)},
            {4, QVariant(), "", "", "", "-2.5e-10", QByteArray()},
            {5, QString("GO"), "9999999999.99", "", "", "", QByteArray("GO\r\n", 4)},
        };
    }

    // Each row of the table as the system reads it, one text per value:
    // exact decimals as their normalized digits, reals with all digits.
    static QList<QStringList> readRows(const QString& alias, const QString& table)
    {
        // Opened by alias through the system's Connection, not through QSqlDatabase, so the values
        // carry the system's own types.
        Connection c;
        c.setDatabaseName(alias);
        c.setAliasName(alias);
        c.open();
        Query q;
        q.setConnection(&c);
        q.setSql("SELECT * FROM " + table + " ORDER BY id");
        q.open();
        QList<QStringList> rows;
        // The Query is positioned on its first row after open(), and eof() is tested before each
        // row is read.
        for (; !q.eof(); q.next()) {
            QStringList cells;
            for (int i = 0; i < q.fieldCount(); ++i) {
                const Field* f = q.field(i);
                const QVariant v = f->value();
                // Each value gets a prefix naming its type, so the two databases compare equal
                // only when the types match too. For example, the real 0.1 reads
                // "real:0.10000000000000001" with 17 digits, and never matches the text "0.1".
                if (v.isNull())
                    cells << "<NULL>";
                else if (f->isDecimal())
                    cells << "dec:" + Decimal::normalized(f->asDecimalText());
                else if (v.typeId() == QMetaType::Double)
                    cells << "real:" + QString::number(v.toDouble(), 'g', 17);
                else if (v.typeId() == QMetaType::QByteArray)
                    cells << "hex:" + v.toByteArray().toHex();
                else if (v.typeId() == QMetaType::QDate)
                    cells << "date:" + v.toDate().toString(Qt::ISODate);
                else if (v.typeId() == QMetaType::QDateTime)
                    cells << "ts:" + v.toDateTime().toString("yyyy-MM-dd HH:mm:ss.zzz");
                else
                    cells << v.toString();
            }
            rows << cells;
        }
        return rows;
    }

    // The alias of the driver's awkward table; empty when skipped.
    QString makeAwk(const QString& driver)
    {
        // Returns the alias on success, an empty string when the PostgreSQL database cannot be
        // created (the caller then skips), and "!" when any statement fails.
        QString alias = "LITE";
        QSqlDatabase db;
        const QString connName = "tst_cli_query_fixture";
        if (driver == "postgres") {
            alias = "PGQ";
            if (!env->createPostgresDatabase("quarlo_cliq"))
                return {};
            env->addPostgresAlias(alias, "quarlo_cliq");
            // QUARLO_TEST_PG holds "host:port", split with section(): the part before the colon is
            // the host, the part after it the port.
            const QString server = qEnvironmentVariable("QUARLO_TEST_PG");
            db = QSqlDatabase::addDatabase("QPSQL", connName);
            db.setHostName(server.section(':', 0, 0));
            db.setPort(server.section(':', 1, 1).toInt());
            db.setDatabaseName("quarlo_cliq");
            db.setUserName(qEnvironmentVariable("QUARLO_TEST_PG_USER", "postgres"));
        } else {
            const QString file = env->addSqliteAlias(alias);
            db = QSqlDatabase::addDatabase("QSQLITE", connName);
            db.setDatabaseName(file);
        }
        bool ok = db.open();
        if (ok) {
            {
                QSqlQuery q(db);
                ok = q.exec("CREATE TABLE awk (id INTEGER PRIMARY KEY, t VARCHAR(100), n NUMERIC(20,2), d DATE, "
                            "r DOUBLE PRECISION)")
                    && q.exec("CREATE TABLE bt (id INTEGER PRIMARY KEY)")
                    && q.exec(QString("CREATE TABLE src (id INTEGER PRIMARY KEY, t VARCHAR(200), n NUMERIC(12,2), "
                                      "d DATE, ts TIMESTAMP, r DOUBLE PRECISION, b %1)")
                                  .arg(driver == "postgres" ? "BYTEA" : "BLOB"));
                // The loops stop at the first failed statement, so ok stays false and the warning
                // shows the driver's reason.
                for (const SrcRow& row : srcRows()) {
                    if (!ok)
                        break;
                    QString d = row.d;
                    // Only a date text containing a dot is converted, from dd.MM.yyyy to ISO.
                    // SQLite is given the day-first text as it stands.
                    if (driver == "postgres" && d.contains('.'))
                        d = QDate::fromString(d, "dd.MM.yyyy").toString(Qt::ISODate);
                    // Numbers, dates and timestamps go into the SQL as literals, or NULL when
                    // empty. Only the text t and the binary b are bound, so quotes, line breaks
                    // and zero bytes reach the database untouched.
                    ok = q.prepare(QString("INSERT INTO src VALUES (%1, ?, %2, %3, %4, %5, ?)")
                                       .arg(row.id)
                                       .arg(row.n.isEmpty() ? "NULL" : row.n)
                                       .arg(d.isEmpty() ? "NULL" : "'" + d + "'")
                                       .arg(row.ts.isEmpty() ? "NULL" : "'" + row.ts + "'")
                                       .arg(row.r.isEmpty() ? "NULL" : row.r));
                    // A null value is bound as a typed null QVariant, so the driver writes a NULL
                    // of the column's kind.
                    q.addBindValue(row.t.isNull() ? QVariant(QMetaType::fromType<QString>()) : row.t);
                    q.addBindValue(row.b.isNull() ? QVariant(QMetaType::fromType<QByteArray>()) : row.b);
                    ok = ok && q.exec();
                    if (!ok)
                        qWarning() << q.lastError().text();
                }
                for (const AwkRow& row : awkRows()) {
                    if (!ok)
                        break;
                    const QString sql = QString("INSERT INTO awk VALUES (%1, ?, %2, %3, %4)")
                                            .arg(row.id)
                                            .arg(row.n.isEmpty() ? "NULL" : row.n)
                                            .arg(row.d.isNull() ? "NULL" : "'" + row.d.toString() + "'")
                                            .arg(row.r.isEmpty() ? "NULL" : row.r);
                    ok = q.prepare(sql);
                    q.addBindValue(row.t.isNull() ? QVariant(QMetaType::fromType<QString>()) : row.t);
                    ok = ok && q.exec();
                    if (!ok)
                        qWarning() << q.lastError().text();
                }
            }
            db.close();
        }
        // The handle is released before removeDatabase, since Qt's removeDatabase expects no
        // QSqlDatabase copy to be in use.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connName);
        return ok ? alias : QString("!");
    }

    // What the table holds, one list per row: a NULL as "<NULL>", a number
    // (for Json) as "num:" and its digits.
    static QList<QStringList> expected(const QString& driver, bool typed)
    {
        QList<QStringList> rows;
        // For JSON, numbers carry a "num:" prefix, matching how parseJson marks values that Python
        // parsed as numbers.
        auto num = [typed](const QString& digits) { return typed ? "num:" + digits : digits; };
        for (const AwkRow& r : awkRows()) {
            // The decimal differs between drivers; the real and the date are the same text for
            // both.
            const QString n = driver == "postgres" ? r.nPg : r.nLite;
            rows << QStringList{num(QString::number(r.id)), r.t.isNull() ? "<NULL>" : r.t.toString(),
                                n.isEmpty() ? "<NULL>" : num(n), r.d.isNull() ? "<NULL>" : r.d.toString(),
                                r.rOut.isEmpty() ? "<NULL>" : num(r.rOut)};
        }
        return rows;
    }

    // Runs a Python script on the bytes and gives what it prints.
    static QByteArray python(const QString& script, const QByteArray& input)
    {
        QProcess p;
        p.start("python3", {"-c", script});
        // Failures come back as text instead of Python's output. The caller's JSON parse then
        // fails and its warning prints that text.
        if (!p.waitForStarted(10000))
            return "python3 does not start";
        p.write(input);
        p.closeWriteChannel();
        p.waitForFinished(30000);
        if (p.exitCode() != 0)
            return "python3 failed: " + p.readAllStandardError();
        return p.readAllStandardOutput();
    }

    static QList<QStringList> parseCsv(const QByteArray& bytes)
    {
        // newline='' keeps CR LF inside quoted fields as data, and strict=True makes malformed
        // quoting raise. Either way the script's exit code decides what python() returns.
        const QByteArray json = python(
            "import csv,io,json,sys\n"
            "rows = csv.reader(io.TextIOWrapper(sys.stdin.buffer, encoding='utf-8', newline=''), strict=True)\n"
            "print(json.dumps(list(rows)))\n",
            bytes);
        QList<QStringList> rows;
        const QJsonDocument doc = QJsonDocument::fromJson(json);
        // On output that is not a JSON array the result stays empty, so the comparison fails after
        // the warning shows the raw text.
        if (!doc.isArray())
            qWarning() << json;
        for (const QJsonValue& row : doc.array()) {
            QStringList cells;
            for (const QJsonValue& cell : row.toArray())
                cells << cell.toString();
            rows << cells;
        }
        return rows;
    }

    // Json rows; numbers keep their digits through Python's parser.
    static QList<QStringList> parseJson(const QByteArray& bytes, const QStringList& keys)
    {
        // parse_int and parse_float wrap each number's source text in {'num': text}. Digits
        // therefore survive without passing through a double: "12345678901234567.89" stays as
        // written.
        const QByteArray json = python(
            "import json,sys\n"
            "num = lambda s: {'num': s}\n"
            "d = json.loads(sys.stdin.buffer.read().decode('utf-8'), parse_float=num, parse_int=num)\n"
            "print(json.dumps(d))\n",
            bytes);
        const QJsonDocument doc = QJsonDocument::fromJson(json);
        if (!doc.isArray())
            qWarning() << json;
        QList<QStringList> rows;
        for (const QJsonValue& row : doc.array()) {
            const QJsonObject o = row.toObject();
            QStringList cells;
            for (const QString& k : keys) {
                const QJsonValue v = o.value(k);
                // A key that is absent gives an undefined QJsonValue, which is neither null nor a
                // string. It becomes a marker naming the key, so a missing column fails the
                // comparison visibly.
                if (v.isNull())
                    cells << "<NULL>";
                else if (v.isObject())
                    cells << "num:" + v.toObject().value("num").toString();
                else if (v.isString())
                    cells << v.toString();
                else
                    cells << "<missing or not a string: " + k + ">";
            }
            rows << cells;
        }
        return rows;
    }

    // Tsv with a NULL text: the escapes undone.
    static QList<QStringList> parseTsv(const QByteArray& bytes, const QString& nullText)
    {
        QList<QStringList> rows;
        QString text = QString::fromUtf8(bytes);
        // Every line, the last included, must end with a line feed. The final one is chopped
        // before splitting, so no empty row appears at the end.
        if (!text.endsWith('\n'))
            return {{"<no line end at the end>"}};
        text.chop(1);
        // Line breaks inside values arrive escaped as backslash-n, so a raw line feed always ends
        // a row and a raw tab always ends a cell.
        for (const QString& line : text.split('\n')) {
            QStringList cells;
            for (const QString& cell : line.split('\t')) {
                // The NULL text is compared before unescaping, so only a cell that is exactly the
                // NULL text reads as NULL.
                if (cell == nullText) {
                    cells << "<NULL>";
                    continue;
                }
                QString v;
                for (qsizetype i = 0; i < cell.size(); ++i) {
                    // A backslash at the very end of a cell has nothing to escape and is kept as
                    // it is.
                    if (cell[i] != '\\' || i + 1 == cell.size()) {
                        v += cell[i];
                        continue;
                    }
                    const QChar e = cell[++i];
                    // \n, \t and \r become their control characters. Any other escaped character
                    // stands for itself, so a doubled backslash gives one backslash.
                    v += e == 'n' ? QChar('\n') : e == 't' ? QChar('\t') : e == 'r' ? QChar('\r') : e;
                }
                cells << v;
            }
            rows << cells;
        }
        return rows;
    }

private slots:
    void init()
    {
        QVERIFY2(QFileInfo(CliProgram()).isExecutable(), "build quarlo-cli first");
        env = std::make_unique<TestEnv>();
    }
    void cleanup() { env.reset(); }

    // Every format read back by a real parser gives the values the table
    // holds: separators, quotes, line breaks, tabs, backslashes, Cyrillic,
    // characters outside Windows-1251, NULL against the empty text, exact
    // decimals, reals and dates.
    void formatsReadBack_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("format");
        // Two drivers times three formats, six data rows.
        for (const QString driver : {"sqlite", "postgres"})
            for (const QString format : {"csv", "json", "tsv"})
                QTest::newRow(qPrintable(driver + ": " + format)) << driver << format;
    }
    void formatsReadBack()
    {
        QFETCH(QString, driver);
        QFETCH(QString, format);
        const QString alias = makeAwk(driver);
        // An empty alias means the PostgreSQL database could not be made; the macro then decides
        // whether the test is skipped.
        if (alias.isEmpty())
            QUARLO_REQUIRE_POSTGRES(*env, "PG");
        QVERIFY(alias != "!");
        QStringList args{"query", alias, "SELECT id, t, n, d, r FROM awk ORDER BY id", "--format", format};
        // TSV gets the \N NULL text, which parseTsv is told to look for.
        if (format == "tsv")
            args << "--null" << "\\N";
        const Result r = RunCli(*env, args);
        QCOMPARE(r.err, QString());
        QCOMPARE(r.exitCode, 0);
        const QStringList names{"id", "t", "n", "d", "r"};
        if (format == "csv") {
            QList<QStringList> rows = parseCsv(r.outBytes);
            QVERIFY(!rows.isEmpty());
            QCOMPARE(rows.takeFirst(), names);
            QList<QStringList> want = expected(driver, false);
            // In CSV both NULL and the empty text read back as "", so the expected NULLs are
            // emptied before comparing. The raw bytes check below tells the two apart.
            for (QStringList& row : want)
                row.replaceInStrings("<NULL>", "");
            QCOMPARE(rows, want);
            // NULL is an unquoted empty field, the empty text a quoted one;
            // every row ends in CR LF.
            QVERIFY2(r.outBytes.contains("\r\n6,,,,\r\n7,\"\",,,\r\n"), r.outBytes.constData());
            QVERIFY(r.outBytes.endsWith("\r\n"));
        } else if (format == "json") {
            // No header line is taken off here: JSON rows are objects keyed by the column names.
            QCOMPARE(parseJson(r.outBytes, names), expected(driver, true));
        } else {
            // For TSV, unlike CSV, the header must be the first line, and NULLs stay distinct
            // through the \N text.
            QList<QStringList> rows = parseTsv(r.outBytes, "\\N");
            QVERIFY(!rows.isEmpty());
            QCOMPARE(rows.takeFirst(), names);
            QCOMPARE(rows, expected(driver, false));
        }
    }

    // The header switch, an empty result, a statement without a result set,
    // and the table for a terminal.
    void shapes_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("out");
        const QString two = "SELECT id, t FROM awk WHERE id IN (1, 4) ORDER BY id";
        const QString none = "SELECT id, t FROM awk WHERE id < 0";
        // No --format option is given, so TSV is the default here, and the second row's text is
        // printed unquoted.
        QTest::newRow("tsv without header") << QStringList{two, "--no-header"}
                                            << QByteArray("1\tsay \"hi\", ok\n4\tПловдив\n");
        // The format name is accepted in upper case. The quotes in "say \"hi\", ok" are doubled
        // and the whole field is quoted because of the comma.
        QTest::newRow("csv with header") << QStringList{two, "--format", "CSV", "--header"}
                                         << QByteArray("id,t\r\n1,\"say \"\"hi\"\", ok\"\r\n4,Пловдив\r\n");
        // With no rows, TSV still prints the header line of column names.
        QTest::newRow("tsv, no rows: the names") << QStringList{none} << QByteArray("id\tt\n");
        QTest::newRow("csv, no rows, no header") << QStringList{none, "--format", "csv", "--no-header"}
                                                 << QByteArray();
        QTest::newRow("json, no rows") << QStringList{none, "--format", "json"} << QByteArray("[]\n");
        // The second of two columns named "a" is written as "a_2", so the JSON object keeps both
        // values.
        QTest::newRow("json, repeated names told apart")
            << QStringList{"SELECT 1 AS a, 'x' AS a", "--format", "json"} << QByteArray("[\n{\"a\":1,\"a_2\":\"x\"}\n]\n");
        // A statement without a result set prints nothing and still exits 0.
        QTest::newRow("no result set") << QStringList{"UPDATE awk SET t = t WHERE id = 1"} << QByteArray();
        // In the table format, control characters show as backslash escapes, numbers are
        // right-aligned, NULL prints as the --null text, and each column is as wide as its longest
        // value or name. A row count closes the output.
        QTest::newRow("table")
            << QStringList{"SELECT id, t, n FROM awk WHERE id IN (1, 2, 6) ORDER BY id", "--format", "table",
                           "--null", "NULL"}
            << QByteArray("id | t                       | n\n"
                          "---+-------------------------+------------------\n"
                          " 1 | say \"hi\", ok            | 12345678901234568\n"
                          " 2 | two\\nlines\\r\\nand CR LF |              -0.5\n"
                          " 6 | NULL                    |              NULL\n"
                          "(3 rows)\n");
    }
    void shapes()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, out);
        const QString alias = makeAwk("sqlite");
        const Result r = RunCli(*env, QStringList{"query", alias} + args);
        QCOMPARE(r.err, QString());
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.outBytes, out);
    }

    // The statement from standard input, for query (as "-" and when none is
    // given) and for sql; empty input is a usage error.
    void statementFromInput_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("out");
        // "-" reads the statement from standard input, and the trailing ';' of the input is
        // accepted.
        QTest::newRow("query -") << QStringList{"query", "LITE", "-"} << QByteArray("SELECT COUNT(*) AS c FROM awk;\n")
                                 << 0 << QByteArray("c\n8\n");
        // With no statement argument at all, query reads the statement from standard input too.
        QTest::newRow("query, no statement")
            << QStringList{"query", "LITE", "--no-header"} << QByteArray("SELECT t FROM awk WHERE id = 4") << 0
            << QString::fromUtf8("Пловдив\n").toUtf8();
        // The input bytes, in Windows-1251 as the row's name says, must still select row 4.
        QTest::newRow("query, Windows-1251 input")
            << QStringList{"query", "LITE", "-", "--no-header"}
            << QByteArray("SELECT id FROM awk WHERE t = '\xCF\xEB\xEE\xE2\xE4\xE8\xE2'") << 0 << QByteArray("4\n");
        QTest::newRow("sql -") << QStringList{"sql", "LITE", "-"} << QByteArray("SELECT 'a' || 'b'\n") << 0
                               << QByteArray("ab\n");
        QTest::newRow("sql -, a comment first")
            << QStringList{"sql", "LITE", "-"} << QByteArray("-- the count\nSELECT COUNT(*) FROM awk") << 0
            << QByteArray("\n");
        // Input of only blanks counts as empty: a usage error, with exit 2.
        QTest::newRow("query, empty input") << QStringList{"query", "LITE", "-"} << QByteArray(" \n") << 2
                                            << QByteArray();
        QTest::newRow("sql, empty input") << QStringList{"sql", "LITE", "-"} << QByteArray() << 2 << QByteArray();
    }
    void statementFromInput()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, input);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, out);
        // The returned alias is not needed, since every data row names LITE itself.
        makeAwk("sqlite");
        const Result r = RunCliWithInput(*env, args, input);
        QCOMPARE(r.exitCode, exitCode);
        QCOMPARE(r.outBytes, out);
        // Standard error is only required to be empty on success; failing rows may report there.
        if (exitCode == 0)
            QCOMPARE(r.err, QString());
    }

    // A failing statement prints nothing, exits 1 with the server's reason
    // and leaves no file; --out FILE writes the file and nothing else.
    void failuresAndFiles()
    {
        const QString alias = makeAwk("sqlite");
        const QString file = env->root() + "out.csv";
        // The failing query must not create the --out file at all.
        Result r = RunCli(*env, {"query", alias, "SELECT x FROM nowhere", "--out", file});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains("nowhere"), qPrintable(r.err));
        QVERIFY(r.outBytes.isEmpty());
        QVERIFY(!QFile::exists(file));

        // The relative name "out.csv" ends up in env->root(), which is passed as the call's last
        // argument, so it is the same file as file.
        r = RunCli(*env, {"query", alias, "SELECT id FROM awk WHERE id < 3 ORDER BY id", "--format", "csv", "--out",
                          "out.csv"},
                   {}, env->root());
        QCOMPARE(r.exitCode, 0);
        QVERIFY(r.outBytes.isEmpty());
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("id\r\n1\r\n2\r\n"));

        // A later failure leaves the earlier file as it was.
        r = RunCli(*env, {"query", alias, "SELECT id FROM nowhere", "--out", file});
        QCOMPARE(r.exitCode, 1);
        // The same open handle is rewound and read again, to show that the second failure left the
        // bytes as they were.
        f.seek(0);
        QCOMPARE(f.readAll(), QByteArray("id\r\n1\r\n2\r\n"));
    }

    // Windows-1251 on request: what the code page cannot hold is "?" and
    // reported on standard error; the run still succeeds.
    void cp1251Output()
    {
        const QString alias = makeAwk("sqlite");
        const Result r = RunCli(*env, {"query", alias, "SELECT t FROM awk WHERE id IN (4, 5) ORDER BY id",
                                       "--no-header", "--encoding", "cp1251"});
        QCOMPARE(r.exitCode, 0);
        // Row 4 converts fully. In row 5, 中, 文, ä and the emoji each become one "?", while the
        // spaces stay, which gives the 4 characters reported on standard error.
        QCOMPARE(r.outBytes, QByteArray("\xCF\xEB\xEE\xE2\xE4\xE8\xE2\n?? ? ?\n"));
        QVERIFY2(r.err.contains("4 character(s)") && r.err.contains("standard output"), qPrintable(r.err));
    }

    void usageErrors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::newRow("format") << QStringList{"query", "LITE", "SELECT 1", "--format", "xml"}
                                << "option '--format' takes tsv, csv, json or table";
        QTest::newRow("encoding") << QStringList{"query", "LITE", "SELECT 1", "--encoding", "latin1"}
                                  << "option '--encoding' takes utf8 or cp1251";
        QTest::newRow("both header switches") << QStringList{"query", "LITE", "SELECT 1", "--header", "--no-header"}
                                              << "give either --header or --no-header";
    }
    void usageErrors()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        makeAwk("sqlite");
        const Result r = RunCli(*env, args);
        QCOMPARE(r.exitCode, 2);
        // The message must match exactly, including the prefix and the help hint and the final
        // line feed.
        QCOMPARE(r.err, "quarlo-cli: " + message + " (try --help)\n");
    }

    // "--out -" on the exports writes to standard output the bytes the
    // export writes to a file, and leaves no file named "-".
    void exportsToStandardOutput_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("export-text") << "export-text";
        QTest::newRow("export-sql") << "export-sql";
    }
    void exportsToStandardOutput()
    {
        QFETCH(QString, command);
        const QString alias = makeAwk("sqlite");
        const QStringList common{command, alias, "--table", "awk"};
        // The first run writes the file the usual way, relative to env->root(). Its bytes are the
        // reference for the run with "--out -".
        Result r = RunCli(*env, common + QStringList{"--out", "file.out"}, {}, env->root());
        QCOMPARE(r.exitCode, 0);
        QFile f(env->root() + "file.out");
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray inFile = f.readAll();
        QVERIFY(!inFile.isEmpty());
        r = RunCli(*env, common + QStringList{"--out", "-"}, {}, env->root());
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.outBytes, inFile);
        // "-" must mean standard output, not a file name in the working directory.
        QVERIFY(!QFile::exists(env->root() + "-"));
    }

    // A script whose middle statement fails: by default what succeeded is
    // kept; --bail stops at the failure (the next file does not run);
    // --single-transaction keeps nothing of a run that had a failure.
    void runScriptFailing_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<bool>("failing");
        QTest::addColumn<QByteArray>("kept");
        QTest::addColumn<QString>("summary");
        for (const QString driver : {"sqlite", "postgres"}) {
            // Row names start with the driver, e.g. "sqlite: --bail".
            const QByteArray d = driver.toLatin1() + ": ";
            // Statements 1 and 3 of the script and second.sql all succeed around the failing
            // INSERT, so the ids read back are 1, 2 and 3. The summary counts the script's 3
            // statements.
            QTest::newRow(d + "default") << driver << QStringList{} << true << QByteArray("1\n2\n3\n")
                                         << "3 statement(s), 1 error(s):";
            // --bail stops after the failure: 2 statements are counted, second.sql never runs, and
            // only id 1 stays.
            QTest::newRow(d + "--bail") << driver << QStringList{"--bail"} << true << QByteArray("1\n")
                                        << "2 statement(s), 1 error(s):";
            // --single-transaction runs everything, but the failure rolls it all back, so bt stays
            // empty.
            QTest::newRow(d + "--single-transaction") << driver << QStringList{"--single-transaction"} << true
                                                      << QByteArray() << "3 statement(s), 1 error(s):";
            // With both options the run stops at the second statement and still keeps nothing.
            QTest::newRow(d + "both") << driver << QStringList{"--single-transaction", "--bail"} << true
                                      << QByteArray() << "2 statement(s), 1 error(s):";
            QTest::newRow(d + "--single-transaction, no failure")
                << driver << QStringList{"--single-transaction"} << false << QByteArray("1\n2\n3\n") << QString();
        }
    }
    void runScriptFailing()
    {
        QFETCH(QString, driver);
        QFETCH(QStringList, options);
        QFETCH(bool, failing);
        QFETCH(QByteArray, kept);
        QFETCH(QString, summary);
        const QString alias = makeAwk(driver);
        if (alias.isEmpty())
            QUARLO_REQUIRE_POSTGRES(*env, "PG");
        QVERIFY(alias != "!");
        // GO lines part the statements. The middle one fails only when the row asks for a failure;
        // otherwise it is a harmless SELECT.
        const QByteArray script = "INSERT INTO bt VALUES (1)\nGO\n"
            + QByteArray(failing ? "INSERT INTO nowhere VALUES (1)" : "SELECT 1") + "\nGO\nINSERT INTO bt VALUES (2)\n";
        QFile second(env->root() + "second.sql");
        QVERIFY(second.open(QIODevice::WriteOnly));
        second.write("INSERT INTO bt VALUES (3)\n");
        second.close();
        // Standard input comes first as "-", then second.sql. The output names each source, which
        // is why the failure line starts with "- ...".
        const Result r = RunCliWithInput(*env, QStringList{"run-script", alias, "-", second.fileName()} + options,
                                         script);
        QCOMPARE(r.exitCode, failing ? 1 : 0);
        if (failing) {
            QVERIFY2(r.out.startsWith("- ... failed\n" + summary), qPrintable(r.out));
            QVERIFY2(r.out.contains("nowhere"), qPrintable(r.out));
            // The second file shows up in the output exactly when --bail is absent.
            QCOMPARE(r.out.contains("second.sql"), !options.contains("--bail"));
            // Only a single-transaction run reports a roll back on standard error.
            QCOMPARE(r.err.contains("rolled back"), options.contains("--single-transaction"));
        }
        // The rows are read through quarlo-cli itself, in a separate process, so only committed
        // rows count.
        const Result rows = RunCli(*env, {"query", alias, "SELECT id FROM bt ORDER BY id", "--no-header"});
        QCOMPARE(rows.err, QString());
        QCOMPARE(rows.outBytes, kept);
    }

    // An exact script read back by run-script into another database gives
    // the same values, from SQLite and from PostgreSQL into SQLite.
    void exactRoundTrip_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QStringList>("options");
        QTest::newRow("sqlite") << "sqlite" << QStringList{};
        QTest::newRow("postgres") << "postgres" << QStringList{"--to", "sqlite"};
    }
    void exactRoundTrip()
    {
        QFETCH(QString, driver);
        QFETCH(QStringList, options);
        const QString alias = makeAwk(driver);
        if (alias.isEmpty())
            QUARLO_REQUIRE_POSTGRES(*env, "PG");
        QVERIFY(alias != "!");
        // DEST is a new SQLite file with a dst table of the same columns as src, with BLOB for the
        // binary column.
        const QString destFile = env->addSqliteAlias("DEST");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "dest");
            db.setDatabaseName(destFile);
            QVERIFY(db.open());
            QVERIFY(QSqlQuery(db).exec("CREATE TABLE dst (id INTEGER PRIMARY KEY, t VARCHAR(200), n NUMERIC(12,2), "
                                       "d DATE, ts TIMESTAMP, r DOUBLE PRECISION, b BLOB)"));
            db.close();
        }
        QSqlDatabase::removeDatabase("dest");
        const QString script = env->root() + "move.sql";
        // --into names the target table in the script. For PostgreSQL the --to option makes the
        // script use SQLite's dialect.
        Result r = RunCli(*env, QStringList{"export-sql", alias, "--exact", "--table", "src", "--into", "dst", "--out",
                                            script} + options);
        QCOMPARE(r.err, QString());
        QCOMPARE(r.exitCode, 0);
        r = RunCli(*env, {"run-script", "DEST", script});
        QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
        const QList<QStringList> from = readRows(alias, "src");
        // Checking the size first ensures that two empty reads cannot pass as equal.
        QCOMPARE(from.size(), srcRows().size());
        // Both sides go through readRows, so decimals, reals, dates and blobs must survive with
        // the same type and value.
        QCOMPARE(readRows("DEST", "dst"), from);
    }

    // The exact literals, byte for byte: null for every type, ISO dates,
    // shortest reals, hex blobs in each dialect; without --exact the script
    // is the one of before.
    void exactLiterals_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QByteArray>("script");
        // The SQLite dialect: row 2's day-first date becomes '1999-12-31', 1e300 becomes 1e+300,
        // and row 5's blob becomes an X'..' hex literal. The 'GO' text stays inside its quotes,
        // and every statement ends in CR LF and a GO line.
        QTest::newRow("sqlite") << QStringList{}
                                << QByteArray("insert into \"src\" (\"id\", \"t\", \"n\", \"d\", \"ts\", \"r\", \"b\") "
                                              "values (2, 'Пловдив\r\n中文 😀', -0.5, '1999-12-31', "
                                              "'1999-12-31 23:59:59', 1e+300, null);\r\nGO\r\n"
                                              "insert into \"src\" (\"id\", \"t\", \"n\", \"d\", \"ts\", \"r\", \"b\") "
                                              "values (5, 'GO', 9999999999.99, null, null, null, X'474F0D0A');\r\nGO\r\n");
        // The PostgreSQL dialect with Windows-1251 output: characters the code page lacks become
        // "?", and the blob becomes a '\x..' bytea text in lower-case hex.
        QTest::newRow("to postgresql, cp1251")
            << QStringList{"--to", "PostgreSQL", "--encoding", "cp1251"}
            << QByteArray("insert into \"src\" (\"id\", \"t\", \"n\", \"d\", \"ts\", \"r\", \"b\") "
                          "values (2, '\xCF\xEB\xEE\xE2\xE4\xE8\xE2\r\n?? ?', -0.5, '1999-12-31', "
                          "'1999-12-31 23:59:59', 1e+300, null);\r\nGO\r\n"
                          "insert into \"src\" (\"id\", \"t\", \"n\", \"d\", \"ts\", \"r\", \"b\") "
                          "values (5, 'GO', 9999999999.99, null, null, null, '\\x474f0d0a');\r\nGO\r\n");
    }
    void exactLiterals()
    {
        QFETCH(QStringList, options);
        QFETCH(QByteArray, script);
        const QString alias = makeAwk("sqlite");
        const Result r = RunCli(*env, QStringList{"export-sql", alias, "--exact", "--query",
                                                  "SELECT * FROM src WHERE id IN (2, 5) ORDER BY id", "--into", "src",
                                                  "--out", "-"} + options);
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.outBytes, script);
        // --encoding without --exact is refused as a usage error, with exit 2.
        const Result plain = RunCli(*env, {"export-sql", alias, "--query", "SELECT 1", "--out", "-", "--encoding", "utf8"});
        QCOMPARE(plain.exitCode, 2);
    }

    // Help fits a terminal of 80 columns, for the program and for every
    // command; required options are shown as required.
    void helpIn80Columns_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("fragments");
        QTest::newRow("program") << QStringList{"--help"}
                                 << QStringList{"Usage: quarlo-cli", "  query ALIAS [SQL]", "  export-sql ALIAS"};
        // Every command's own help must start with its usage line, and fit 80 columns like the
        // rest.
        const QStringList commands{"aliases", "tables", "sql", "query", "run-script", "export-text", "export-sql",
                                   "move", "export-structure", "import-structure"};
        for (const QString& c : commands)
            QTest::newRow(qPrintable(c)) << QStringList{c, "--help"}
                                         << QStringList{"Usage: quarlo-cli [OPTIONS] " + c};
        QTest::newRow("required options in the list")
            << QStringList{"--help"} << QStringList{"  export-text ALIAS (--table T | --query SQL) --out FILE [--no"};
        // A long usage line wraps before --out with a six-space indent, and required options are
        // marked "(required)".
        QTest::newRow("export-text: required")
            << QStringList{"export-text", "--help"}
            << QStringList{"(--table T | --query SQL)\n      --out FILE [--no-header]", "(required)"};
        QTest::newRow("query: options")
            << QStringList{"query", "--help"} << QStringList{"--format <tsv|csv|json|table>", "--null <TEXT>"};
    }
    void helpIn80Columns()
    {
        QFETCH(QStringList, args);
        QFETCH(QStringList, fragments);
        const Result r = RunCli(*env, args);
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.err, QString());
        // Every line of the help is checked, not just the ones holding the fragments.
        for (const QString& line : r.out.split('\n'))
            QVERIFY2(line.size() <= 80, qPrintable("longer than 80: " + line));
        for (const QString& f : fragments)
            QVERIFY2(r.out.contains(f), qPrintable(f + " missing in:\n" + r.out));
    }
};

QTEST_GUILESS_MAIN(TestCliShell)
#include "tst_cli_shell.moc"
