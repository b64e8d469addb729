// The filter of a query's result: the query window's filter box acts on it.
#include "ScriptedPrompter.h"
#include "TestEnv.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "session/SessionState.h"

#include <QFile>
#include <QtTest>
#include <memory>

class TestQueryFilter : public QObject {
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    ScriptedPrompter prompter;

    std::unique_ptr<Connection> connect(const QString& driver)
    {
        if (driver == "postgres") {
            if (env->addPostgresAlias("T").isEmpty())
                return nullptr;
        } else {
            QFile f(env->addSqliteAlias("T"));
            f.open(QIODevice::WriteOnly);
        }
        auto c = std::make_unique<Connection>();
        c->setDatabaseName("T");
        c->setAliasName("T");
        c->open();
        c->execute("DROP TABLE IF EXISTS QF");
        c->execute("CREATE TABLE QF (Id INTEGER, Name VARCHAR(10))");
        c->execute("INSERT INTO QF VALUES (1, 'a')");
        c->execute("INSERT INTO QF VALUES (2, 'b')");
        c->execute("INSERT INTO QF VALUES (3, 'c')");
        return c;
    }
    static QStringList ids(Query& q)
    {
        QStringList out;
        for (q.first(); !q.eof(); q.next())
            out << q.fieldByName("Id")->asString();
        return out;
    }

private slots:
    void init()
    {
        env = std::make_unique<TestEnv>();
        InstallPrompter(&prompter);
    }
    void cleanup() { env.reset(); }

    void filterOnTheResult_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::newRow("sqlite") << "sqlite";
        QTest::newRow("postgres") << "postgres";
    }
    void filterOnTheResult()
    {
        QFETCH(QString, driver);
        std::unique_ptr<Connection> c;
        try {
            c = connect(driver);
        } catch (const DbError& e) {
            QFAIL(qPrintable(e.message()));
        }
        QUARLO_PG_OR_SKIP(c);
        Query q;
        q.setConnection(c.get());
        q.addLine("select Id, Name from QF");
        q.addLine("order by Id ; ");
        q.open();
        QCOMPARE(ids(q), QStringList({"1", "2", "3"}));

        q.setFilter("Id >= 2", true);
        QVERIFY(q.active());
        QCOMPARE(ids(q), QStringList({"2", "3"}));
        // The text stays as the user wrote it.
        QCOMPARE(q.sql(), QStringList({"select Id, Name from QF", "order by Id ; "}));

        // A condition the server refuses: the error comes through, the
        // condition of before stays and its rows are read again.
        try {
            q.setFilter("NoSuchColumn = 1", true);
            QFAIL("no DbError raised");
        } catch (const DbError& e) {
            QVERIFY(!e.message().isEmpty());
        }
        QCOMPARE(q.filter(), QStringLiteral("Id >= 2"));
        QVERIFY(q.active());
        QCOMPARE(ids(q), QStringList({"2", "3"}));

        q.setFilter(QString(), false);
        QCOMPARE(ids(q), QStringList({"1", "2", "3"}));

        // A filter is one condition: one that would end the statement and
        // run others is refused, and nothing of it runs (now or on a later
        // reading of the result).
        for (const QString& injected : {QString("1=1); CREATE TABLE QF_X(x); SELECT (1"), QString("1=1;")}) {
            QVERIFY_THROWS_EXCEPTION(DbError, q.setFilter(injected, true));
            QVERIFY(!q.filtered());
            QCOMPARE(ids(q), QStringList({"1", "2", "3"}));
        }
        QVERIFY(!c->db().tables().contains("qf_x", Qt::CaseInsensitive));
        // A ";" inside a quoted text or a comment ends nothing.
        q.setFilter("Name <> 'x;y' /* ; */", true);
        QCOMPARE(ids(q), QStringList({"1", "2", "3"}));
        q.setFilter(QString(), false);

        // A closed query only keeps the condition for its next opening.
        q.close();
        q.setFilter("Name = 'c'", true);
        QVERIFY(!q.active());
        q.open();
        QCOMPARE(ids(q), QStringList({"3"}));
    }
};

QTEST_GUILESS_MAIN(TestQueryFilter)
#include "tst_queryfilter.moc"
