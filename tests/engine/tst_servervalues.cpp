// Values typed into a table and read back through every driver, with the
// desktop in another time zone than the server (Europe/Sofia; the test
// server runs on UTC): a time without zone is stored as typed, a time with
// zone is shown and written in the desktop's zone.
#include "DriverCases.h"
#include "ScriptedPrompter.h"
#include "TestEnv.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Field.h"
#include "db/Query.h"
#include "db/Table.h"
#include "session/SessionState.h"
#include "table/FilterRules.h"
#include "table/GridDisplay.h"

#include <QtTest>
#include <ctime>
#include <memory>

class TestServerValues : public QObject {
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    ScriptedPrompter prompter;

    static QStringList texts(Connection& c, const QString& sql)
    {
        QStringList out;
        QSqlQuery q = c.openQuery(sql);
        while (q.next())
            for (int i = 0; i < q.record().count(); ++i)
                out << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
        return out;
    }

private slots:
    void init()
    {
        env = std::make_unique<TestEnv>();
        prompter.clear();
        InstallPrompter(&prompter);
    }
    void cleanup()
    {
        env.reset();
        qunsetenv("ODBCINI");
    }

    void timestampsAreStoredAsTyped_data() { addAllDriverRows(); }
    void timestampsAreStoredAsTyped()
    {
        QFETCH(QString, driver);
        QUARLO_CONNECT_CASE_OR_SKIP(c, *env, prompter, driver, "T");
        const bool pg = driver.contains("postgres");
        if (pg)
            QCOMPARE(texts(*c, "SELECT current_setting('TimeZone')"), QStringList{"Europe/Sofia"});
        c->execute("DROP TABLE IF EXISTS stamps");
        // No key: an edit finds its row by every value, the times included.
        c->execute(QString("CREATE TABLE stamps (id INTEGER, ts TIMESTAMP, tz %1, fine TIMESTAMP)")
                       .arg(pg ? "TIMESTAMP WITH TIME ZONE" : "TIMESTAMP"));
        c->execute("COMMIT WORK");

        const QStringList typed{"01.01.2024 20:00", "15.07.2024 08:30", "31.12.2023 23:59"};
        Table t;
        t.setDatabaseName("T");
        t.setTableName("stamps");
        t.setIndexFieldNames("id");
        t.open();
        for (int i = 0; i < typed.size(); ++i) {
            t.append();
            t.fieldByName("id")->setAsString(QString::number(i + 1));
            t.fieldByName("ts")->setAsString(typed.at(i));
            t.fieldByName("tz")->setAsString(typed.at(i));
            t.post();
        }
        c->commit();
        if (pg) {
            // What the server holds, read as text by the server itself.
            QCOMPARE(texts(*c, "SELECT ts::text, (tz AT TIME ZONE 'Europe/Sofia')::text FROM stamps ORDER BY id"),
                     (QStringList{"2024-01-01 20:00:00", "2024-01-01 20:00:00", "2024-07-15 08:30:00",
                                  "2024-07-15 08:30:00", "2023-12-31 23:59:00", "2023-12-31 23:59:00"}));
        }
        t.refresh();
        for (int i = 0; i < typed.size(); ++i) {
            QVERIFY(t.moveTo(i));
            QCOMPARE(t.fieldByName("ts")->displayText(), typed.at(i));
            QCOMPARE(t.fieldByName("tz")->displayText(), typed.at(i));
        }
        // An edit of a keyless row finds it by its times.
        QVERIFY(t.moveTo(1));
        t.edit();
        t.fieldByName("fine")->setAsString("2024-07-15 08:30:45.125");
        t.post();
        c->commit();
        Query q;
        q.setDatabaseName("T");
        q.setSql("SELECT ts, tz, fine FROM stamps WHERE id = 2");
        q.open();
        QCOMPARE(q.field(0)->displayText(), typed.at(1));
        QCOMPARE(q.field(1)->displayText(), typed.at(1));
        QCOMPARE(q.field(2)->value().toDateTime(), QDateTime(QDate(2024, 7, 15), QTime(8, 30, 45, 125)));
        q.close();
        t.close();
        c->execute("DROP TABLE stamps");
        c->execute("COMMIT WORK");
    }

    // A value shows the same on every driver as the windows show it: a
    // boolean as true/false (natively, as 0/1 from SQLite, as a bit or a
    // character over ODBC), an exact decimal with every declared place, a
    // real with the float mask. A boolean typed as a word goes back as one.
    void oneDisplayPerType_data() { addAllDriverRows(); }
    void oneDisplayPerType()
    {
        QFETCH(QString, driver);
        QUARLO_CONNECT_CASE_OR_SKIP(c, *env, prompter, driver, "T");
        c->execute("DROP TABLE IF EXISTS kinds");
        c->execute("CREATE TABLE kinds (id INTEGER PRIMARY KEY, flag BOOLEAN, amount NUMERIC(10,3), "
                   "whole NUMERIC(10,0), r REAL)");
        c->execute("INSERT INTO kinds VALUES (1, true, 1.5, 7, 2.5)");
        c->execute("INSERT INTO kinds VALUES (2, false, -0.25, NULL, NULL)");
        c->execute("COMMIT WORK");
        // The SQLite ODBC driver reports no places for a decimal: its values
        // show the digits they hold.
        const bool places = driver != "odbc-sqlite";
        const QList<QStringList> expected{{"true", places ? "1.500" : "1.5", "7", "2.50"},
                                          {"false", places ? "-0.250" : "-0.25", "", ""}};
        const auto shown = [](Dataset& d) {
            QStringList out;
            for (int i = 0; i < d.fieldCount(); ++i)
                out << d.field(i)->displayText();
            return out;
        };
        Query q;
        q.setDatabaseName("T");
        q.setSql("SELECT flag, amount, whole, r FROM kinds ORDER BY id");
        q.open();
        GridDisplay::ApplyDefaults(q);
        QCOMPARE(shown(q), expected.at(0));
        q.next();
        QCOMPARE(shown(q), expected.at(1));
        q.close();

        Table t;
        t.setDatabaseName("T");
        t.setTableName("kinds");
        t.open();
        GridDisplay::ApplyDefaults(t);
        QCOMPARE(shown(t).mid(1), expected.at(0));
        t.edit();
        t.fieldByName("flag")->setAsString("false");
        t.post();
        QVERIFY(t.moveTo(1));
        t.edit();
        t.fieldByName("flag")->setAsString("True");
        t.post();
        c->commit();
        t.refresh();
        QVERIFY(t.moveTo(0));
        QCOMPARE(t.fieldByName("flag")->displayText(), QString("false"));
        QVERIFY(t.moveTo(1));
        QCOMPARE(t.fieldByName("flag")->displayText(), QString("true"));
        t.close();
        // The server holds booleans (SQLite: 0 and 1), not the typed words.
        QCOMPARE(texts(*c, "SELECT CASE WHEN flag THEN 'y' ELSE 'n' END FROM kinds ORDER BY id"),
                 (QStringList{"n", "y"}));
        c->execute("DROP TABLE kinds");
        c->execute("COMMIT WORK");
    }

    // PostgreSQL's text is its everyday string: computed texts and text
    // columns show their values, in a table as in a query result, and are
    // as wide as other strings of unknown length.
    void postgresTextIsAString()
    {
        QUARLO_CONNECT_CASE_OR_SKIP(c, *env, prompter, QString("postgres"), "T");
        c->execute("DROP TABLE IF EXISTS words");
        c->execute("CREATE TABLE words (id INTEGER PRIMARY KEY, \"Name\" TEXT, city VARCHAR, note VARCHAR(5))");
        c->execute("INSERT INTO words VALUES (1, 'Ана', 'sofia', 'x'), (2, NULL, NULL, NULL)");
        c->execute("COMMIT WORK");
        Query q;
        q.setDatabaseName("T");
        q.setSql("SELECT \"Name\" || city AS full, upper(city), \"Name\", city FROM words ORDER BY id");
        q.open();
        for (int i = 0; i < q.fieldCount(); ++i) {
            QCOMPARE(int(q.field(i)->kind()), int(FieldKind::String));
            QCOMPARE(q.field(i)->displayWidth(), 20);
        }
        QCOMPARE(q.field(0)->displayText(), QString("Анаsofia"));
        QCOMPARE(q.field(1)->displayText(), QString("SOFIA"));
        q.next();
        QVERIFY(q.field(0)->isNull());
        QCOMPARE(q.field(0)->displayText(), QString());
        q.close();

        Table t;
        t.setDatabaseName("T");
        t.setTableName("words");
        t.open();
        QCOMPARE(int(t.fieldByName("Name")->kind()), int(FieldKind::String));
        QCOMPARE(t.fieldByName("Name")->displayText(), QString("Ана"));
        t.edit();
        t.fieldByName("Name")->setAsString("Бор");
        t.post();
        QCOMPARE(texts(*c, "SELECT \"Name\" FROM words WHERE id = 1"), QStringList{"Бор"});
        t.close();
        c->rollback();
    }

    // Filter by field on a time with a fraction of a second (milliseconds,
    // or microseconds that PostgreSQL keeps) finds the row it came from.
    void filterByFieldKeepsTheFraction_data() { addAllDriverRows(); }
    void filterByFieldKeepsTheFraction()
    {
        QFETCH(QString, driver);
        QUARLO_CONNECT_CASE_OR_SKIP(c, *env, prompter, driver, "T");
        c->execute("DROP TABLE IF EXISTS fractions");
        c->execute("CREATE TABLE fractions (id INTEGER PRIMARY KEY, at TIMESTAMP)");
        c->execute("INSERT INTO fractions VALUES (1, '2024-03-31 23:59:58'), (2, '2024-03-31 23:59:58.5'), "
                   "(3, '2024-03-31 23:59:58.123'), (4, '2024-03-31 23:59:58.123456')");
        c->execute("COMMIT WORK");
        Table t;
        t.setDatabaseName("T");
        t.setTableName("fractions");
        t.setIndexFieldNames("id");
        t.open();
        // SQLite keeps milliseconds; Qt's ODBC driver reads no finer.
        const int rows = driver == "postgres" ? 4 : 3;
        for (int i = 0; i < rows; ++i) {
            t.setFiltered(false);
            QVERIFY(t.moveTo(i));
            const Field* f = t.fieldByName("at");
            const QString term = FilterTerm(*f, c->dialect().quoteIdentifier(f->name()));
            t.setFilter(term);
            t.setFiltered(true);
            QVERIFY2(t.recordCount() == 1, qPrintable(term));
            QCOMPARE(t.fieldByName("id")->asInteger(), qlonglong(i + 1));
            t.setFilter(QString());
        }
        t.close();
        c->execute("DROP TABLE fractions");
        c->execute("COMMIT WORK");
    }

    // A posted new row whose key the server numbers is read back and is the
    // current row afterwards, wherever the order puts it.
    void aPostedRowIsTheCurrentOne_data() { addDriverRows(); }
    void aPostedRowIsTheCurrentOne()
    {
        QFETCH(QString, driver);
        QUARLO_CONNECT_CASE_OR_SKIP(c, *env, prompter, driver, "T");
        const bool pg = driver == "postgres";
        c->execute("DROP TABLE IF EXISTS numbered");
        c->execute(QString("CREATE TABLE numbered (id %1, name VARCHAR(10))")
                       .arg(pg ? "SERIAL PRIMARY KEY" : "INTEGER PRIMARY KEY"));
        c->execute("INSERT INTO numbered (name) VALUES ('b'), ('d'), ('f')");
        c->execute("COMMIT WORK");
        Table t;
        t.setDatabaseName("T");
        t.setTableName("numbered");
        t.setIndexFieldNames("name");
        t.open();
        QVERIFY(t.moveTo(2));
        t.append();
        t.fieldByName("name")->setAsString("c");
        t.post();
        QCOMPARE(t.recNo(), 1);
        QCOMPARE(t.fieldByName("name")->asString(), QString("c"));
        QCOMPARE(t.fieldByName("id")->asInteger(), 4LL);
        t.close();
        c->rollback();
    }
};

int main(int argc, char** argv)
{
    // The desktop's zone is set before Qt reads it.
    qputenv("TZ", "Europe/Sofia");
    tzset();
    QCoreApplication app(argc, argv);
    TestServerValues test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_servervalues.moc"
