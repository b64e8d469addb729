// Exact decimals: NUMERIC and DECIMAL values keep every digit from the
// driver to the display, the display format, the column sum, the exports,
// the command line and back into the database.
#include "CliRunner.h"
#include "ScriptedPrompter.h"
#include "TestEnv.h"
#include "db/Connection.h"
#include "db/Query.h"
#include "db/Table.h"
#include "export/SqlExport.h"
#include "export/TextExport.h"
#include "session/SessionState.h"
#include "table/ColumnSum.h"

#include <QtTest>
#include <memory>

class TestExactDecimals : public QObject {
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    ScriptedPrompter prompter;

    // Values the server stores exactly (PostgreSQL NUMERIC), in id order.
    static QStringList digits()
    {
        return {"99999999999999.99", "1234567890123456.78", "-0.01", "0.00", "12345678901234567890.12"};
    }

    static void fillNumbers(Connection* c)
    {
        c->execute("DROP TABLE IF EXISTS Num");
        c->execute("CREATE TABLE Num (Id INTEGER PRIMARY KEY, V NUMERIC(22,2))");
        const QStringList values = digits();
        for (int i = 0; i < values.size(); ++i)
            c->execute(QString("INSERT INTO Num VALUES (%1, %2)").arg(i + 1).arg(values.at(i)));
        c->execute("INSERT INTO Num VALUES (99, NULL)");
        c->execute("COMMIT");
    }

    static QByteArray fileBytes(const QString& name)
    {
        QFile f(name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    void initTestCase() { InstallPrompter(&prompter); }
    void init()
    {
        env = std::make_unique<TestEnv>();
        prompter.clear();
    }
    void cleanup() { env.reset(); }

    // PostgreSQL: the digits as stored, in the field, through the
    // "0.00####" format, in the sum and in both exports.
    void postgresNumeric()
    {
        QUARLO_CONNECT_OR_SKIP(c, *env, "postgres", "N");
        fillNumbers(c.get());
        Query q;
        q.setConnection(c.get());
        q.setSql("SELECT V FROM Num ORDER BY Id");
        q.open();
        Field* v = q.field(0);
        QVERIFY(v->isDecimal());
        const QStringList expected = digits();
        QStringList shown, formatted;
        v->setDisplayFormat("0.00####");
        for (q.first(); !q.eof(); q.next()) {
            shown << v->asString();
            formatted << v->displayText();
        }
        QCOMPARE(shown, expected + QStringList{""});
        QCOMPARE(formatted, QStringList({"99999999999999.99", "1234567890123456.78", "-0.01", "0.00",
                                         "12345678901234567890.12", ""}));

        const ColumnSumResult sum = WalkColumnSum(q, "V");
        QCOMPARE(sum.sumText, QString("12347013469124691346.88"));
        QCOMPARE(sum.blanks, 1);

        QString message;
        const QString sql = env->root() + "num.sql";
        ExportSql(ExportSource(q), "Export to SQL", sql, message, "Num", ExportFileChoice::UseGivenName);
        const QByteArray script = fileBytes(sql);
        for (const QString& d : expected)
            QVERIFY2(script.contains("values(" + d.toLatin1() + ");"), script.constData());
        QVERIFY(script.contains("values(null);"));

        const QString txt = env->root() + "num.txt";
        ExportText(ExportSource(q), {}, message, txt, "Num");
        const QByteArray text = fileBytes(txt);
        for (const QString& d : expected)
            QVERIFY2(text.contains("\r\n" + d.toLatin1() + "\r\n"), text.constData());
    }

    // What the table window posts: the typed number read leniently, written
    // with all its digits.
    void typedDecimalIsStoredExactly_data() { addDriverRows(); }
    void typedDecimalIsStoredExactly()
    {
        QFETCH(QString, driver);
        QUARLO_CONNECT_OR_SKIP(c, *env, driver, "N");
        fillNumbers(c.get());
        Table t;
        t.setConnection(c.get());
        t.setTableName("Num");
        t.open();
        t.edit();
        t.fieldByName("V")->setAsString(driver == "postgres" ? "1 234 567 890 123 456,78" : "1 234,56");
        QVERIFY_THROWS_EXCEPTION(DbError, t.fieldByName("V")->setAsString("12abc"));
        t.post();
        QSqlQuery back = c->openQuery("SELECT CAST(V AS VARCHAR(40)) FROM Num WHERE Id = 1");
        QVERIFY(back.next());
        QCOMPARE(back.value(0).toString(), QString(driver == "postgres" ? "1234567890123456.78" : "1234.56"));
    }

    // SQLite keeps a DECIMAL value as a real: it shows (and exports) the
    // digits that read back as that real, not fifteen of them; a decimal
    // held as text keeps its digits through the display format.
    void sqliteDecimals()
    {
        QUARLO_CONNECT_OR_SKIP(c, *env, "sqlite", "N");
        fillNumbers(c.get());
        Query q;
        q.setConnection(c.get());
        q.setSql("SELECT V FROM Num WHERE Id = 1");
        q.open();
        QVERIFY(q.field(0)->isDecimal());
        QCOMPARE(q.field(0)->asString(), QString("99999999999999.98"));
        q.close();

        q.setSql("SELECT '1234567890123456.78' AS V");
        q.setDeclaredTypes({"DECIMAL(20,2)"});
        q.open();
        q.field(0)->setDisplayFormat("#,##0.00");
        QCOMPARE(q.field(0)->displayText(), QString("1234567890123,456.78"));
    }

    void cliPrintsDigits()
    {
        QUARLO_REQUIRE_POSTGRES(*env, "PG");
        const CliResult r = RunCli(*env, {"sql", "PG", "SELECT CAST(1234567890123456.78 AS NUMERIC(20,2))"});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, QString("1234567890123456.78\n"));
    }
};

QTEST_GUILESS_MAIN(TestExactDecimals)
#include "tst_exactdecimals.moc"
