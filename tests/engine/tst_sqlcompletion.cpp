/*
 * Tests what SQL completion offers, using a small SQLite database made per test. init gives each
 * test a fresh TestEnv and installs the scripted prompter, and cleanup removes both in reverse
 * order. shop() opens the SHOP alias and commits two tables. at() cuts the caret marker out of a
 * text and asks Completions for the list at that offset. The parsing cases work on plain strings
 * with no connection. offers, typedPart and readOncePerConnection go through CompletionCatalog::of
 * for the connection and check the items offered, their order and how often the catalog was read.
 */
#include "ScriptedPrompter.h"
#include "TestEnv.h"
#include "db/Connection.h"
#include "query/SqlCompletion.h"
#include "session/SessionState.h"

#include <QtTest>
#include <memory>

// What completion offers: the tables a statement names (with aliases), the
// columns of those tables, table names and keywords, read from the catalog
// once per connection.
class TestSqlCompletion : public QObject {
    Q_OBJECT
private:
    // Made anew in init and dropped in cleanup, so every test function starts with its own
    // environment.
    std::unique_ptr<TestEnv> env;
    // Installed for each test and uninstalled in cleanup before env is reset.
    ScriptedPrompter prompter;

    // Creates Customer and Orders on the SHOP alias and commits them before any catalog is asked.
    // Orders has "Sale Date", a column whose name holds a blank, which the quoting cases use.
    std::unique_ptr<Connection> shop()
    {
        auto c = env->connectAlias("sqlite", "SHOP");
        c->execute("CREATE TABLE Customer (CustNo INTEGER PRIMARY KEY, Company VARCHAR(30), City VARCHAR(20))");
        c->execute("CREATE TABLE Orders (OrderNo INTEGER PRIMARY KEY, CustNo INTEGER, \"Sale Date\" DATE)");
        c->execute("COMMIT WORK");
        return c;
    }

    // Completions at the "|" of the text.
    static CompletionList at(const QString& marked, CompletionCatalog* catalog)
    {
        // The caret is the offset of the first "|". For "SELECT c.| FROM Customer c" it is 9, and
        // once the marker is removed the caret stands right after the dot.
        const int caret = int(marked.indexOf('|'));
        QString text = marked;
        text.remove(caret, 1);
        return Completions(text, caret, catalog);
    }

private slots:
    // Runs before every test function, so no catalog or prompter state carries over between rows.
    void init()
    {
        env = std::make_unique<TestEnv>();
        InstallPrompter(&prompter);
    }
    void cleanup()
    {
        // The prompter goes before the environment, the reverse of init.
        InstallPrompter(nullptr);
        env.reset();
    }

    // Each row gives a statement and its table:alias pairs in the order they appear. A table with
    // no alias ends in a bare colon, as in "Customer:". Schema prefixes stay in the name, quotes
    // are dropped, names inside literals and comments are ignored, and a subquery's own alias q is
    // not a table.
    void tablesNamed_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("expected"); // table:alias, ...
        QTest::newRow("from with alias") << "SELECT * FROM Customer c WHERE c.City = 'x'" << "Customer:c";
        QTest::newRow("as alias, join") << "select * from Orders AS o join Customer cu on cu.CustNo = o.CustNo"
                                        << "Orders:o,Customer:cu";
        QTest::newRow("list of tables") << "SELECT 1 FROM Customer, Orders o, sales.Item WHERE 1=1"
                                        << "Customer:,Orders:o,sales.Item:";
        QTest::newRow("quoted names") << "SELECT * FROM \"Order Lines\" \"ol\"" << "Order Lines:ol";
        QTest::newRow("update, insert, delete") << "UPDATE Customer SET City = 'a'; INSERT INTO Orders (x) VALUES (1); "
                                                   "DELETE FROM Item"
                                                << "Customer:,Orders:,Item:";
        QTest::newRow("inside literal and comment") << "SELECT 'FROM Fake f' FROM Real r -- JOIN Other o\n/* from x */"
                                                    << "Real:r";
        QTest::newRow("left join, group by") << "SELECT * FROM A LEFT JOIN B ON A.x = B.x GROUP BY 1" << "A:,B:";
        QTest::newRow("subquery") << "SELECT * FROM (SELECT * FROM Inner1 i) q" << "Inner1:i";
    }
    void tablesNamed()
    {
        QFETCH(QString, statement);
        QFETCH(QString, expected);
        QStringList got;
        // Each reference is flattened to table:alias so the whole result compares as one string,
        // order included.
        for (const TableRef& r : TablesNamedIn(statement))
            got << r.table + ':' + r.alias;
        QCOMPARE(got.join(','), expected);
    }

    void statementAt()
    {
        // Statements end at a ";" or at a line holding only "go". The ";" in the comment and in
        // the literal do not split. Offset 3 lies in the first statement, the offset of "T2" in
        // the second, which runs over two lines up to "go", and the end of the text in the last.
        const QString text = "SELECT a FROM T1;\nSELECT b FROM T2 -- ; not here\nWHERE x = ';'\ngo\nSELECT c FROM T3";
        QCOMPARE(StatementAt(text, 3).trimmed(), QString("SELECT a FROM T1"));
        QCOMPARE(StatementAt(text, int(text.indexOf("T2"))).trimmed(),
                 QString("SELECT b FROM T2 -- ; not here\nWHERE x = ';'"));
        QCOMPARE(StatementAt(text, int(text.size())).trimmed(), QString("SELECT c FROM T3"));
    }

    // present must be offered and absent must not. "Ord" must bring the column OrderNo, the table
    // Orders and the keyword ORDER together. A qualifier that is neither an alias nor a table, or
    // a number before the dot, offers nothing.
    void offers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        QTest::newRow("alias dot") << "SELECT c.| FROM Customer c" << QStringList{"City", "Company", "CustNo"}
                                   << QStringList{"OrderNo", "SELECT", "Customer"};
        QTest::newRow("alias dot, typed part") << "SELECT c.Ci| FROM Customer c" << QStringList{"City"}
                                               << QStringList{"Company"};
        QTest::newRow("table dot, other case") << "SELECT customer.| FROM Customer" << QStringList{"CustNo"}
                                               << QStringList{"OrderNo"};
        QTest::newRow("name with blank") << "SELECT o.Sa| FROM Orders o" << QStringList{"Sale Date"} << QStringList{};
        QTest::newRow("columns of the statement's tables")
            << "SELECT Ord| FROM Orders o JOIN Customer c ON c.CustNo = o.CustNo"
            << QStringList{"OrderNo", "Orders", "ORDER"} << QStringList{"City"};
        QTest::newRow("other statement's tables not") << "SELECT * FROM Orders;\nSELECT Ci| FROM Item"
                                                      << QStringList{} << QStringList{"City"};
        QTest::newRow("keywords and tables") << "SEL|" << QStringList{"SELECT"} << QStringList{"Customer"};
        QTest::newRow("tables after FROM") << "SELECT * FROM cu|" << QStringList{"Customer"}
                                           << QStringList{"CustNo"};
        QTest::newRow("unknown qualifier") << "SELECT x.| FROM Customer c" << QStringList{} << QStringList{"City"};
        QTest::newRow("number") << "SELECT 3.| FROM Customer" << QStringList{} << QStringList{"City"};
    }
    void offers()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        auto c = shop();
        // The catalog belongs to the shop() connection, so the columns offered are those of its
        // two tables.
        const CompletionList list = at(text, CompletionCatalog::of(c.get()));
        for (const QString& p : present)
            QVERIFY2(list.items.contains(p), qPrintable(p + " missing from " + list.items.join(',')));
        for (const QString& a : absent)
            QVERIFY2(!list.items.contains(a), qPrintable(a + " offered in " + list.items.join(',')));
        // Rows that expect nothing and list City as absent must get a wholly empty list. The row
        // holding a ";" is exempt, since its text has two statements.
        if (present.isEmpty() && absent.contains("City"))
            QVERIFY2(list.items.isEmpty() || text.contains(';'), qPrintable(list.items.join(',')));
        // Sorted without regard to case, each name once.
        QStringList sorted = list.items;
        // A copy sorted case-insensitively must equal the list as returned.
        std::sort(sorted.begin(), sorted.end(),
                  [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        QCOMPARE(list.items, sorted);
    }

    // typed is the part written between the dot and the caret, "Ci" here. quoted wraps only names
    // that cannot stand bare.
    void typedPart()
    {
        auto c = shop();
        const CompletionList list = at("SELECT c.Ci| FROM Customer c", CompletionCatalog::of(c.get()));
        QCOMPARE(list.typed, QString("Ci"));
        // A name that needs quotes is written quoted when chosen.
        QCOMPARE(CompletionCatalog::of(c.get())->quoted("Sale Date"), QString("\"Sale Date\""));
        QCOMPARE(CompletionCatalog::of(c.get())->quoted("City"), QString("City"));
        // Without a connection only keywords are offered.
        QCOMPARE(at("SELECT c.| FROM Customer c", nullptr).items, QStringList());
        // Keywords match regardless of case: lower-case "upd" still offers UPDATE.
        QVERIFY(at("upd|", nullptr).items.contains("UPDATE"));
    }

    // The catalog is read once per connection: tables once, each table's
    // columns once; a re-connect reads it afresh and sees what changed.
    void readOncePerConnection()
    {
        auto c = shop();
        // of() returns the same catalog for the same connection, and forDatabase finds it by the
        // alias SHOP.
        CompletionCatalog* catalog = CompletionCatalog::of(c.get());
        QCOMPARE(CompletionCatalog::of(c.get()), catalog);
        QCOMPARE(CompletionCatalog::forDatabase("SHOP"), catalog);
        at("SELECT c.| FROM Customer c", catalog);
        at("SELECT c.Ci| FROM Customer c", catalog);
        at("SELECT | FROM Customer c", catalog);
        // All three calls name only Customer, so the table list and Customer's columns are each
        // read once, and the count stays at 2.
        QCOMPARE(catalog->catalogReads(), 2);

        // Changes made while the connection stays open are not seen, because the catalog already
        // holds its lists.
        c->execute("CREATE TABLE Supplier (SupNo INTEGER)");
        c->execute("ALTER TABLE Customer ADD COLUMN Phone VARCHAR(20)");
        c->execute("COMMIT WORK");
        QVERIFY(!at("SELECT * FROM Sup|", catalog).items.contains("Supplier"));
        // While closed, the connection gives no tables, so nothing is offered after FROM.
        c->close();
        QCOMPARE(at("SELECT * FROM Sup|", catalog).items, QStringList());
        // Reopening makes the catalog read afresh: the new table Supplier and Customer's new
        // column Phone both appear.
        c->open();
        QCOMPARE(at("SELECT * FROM Sup|", catalog).items, QStringList{"Supplier"});
        QVERIFY(at("SELECT c.| FROM Customer c", catalog).items.contains("Phone"));
    }
};

// Runs under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestSqlCompletion)
#include "tst_sqlcompletion.moc"
