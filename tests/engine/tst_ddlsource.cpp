/*
 * Tests the DDL source behind the DDL window against three kinds of back end, and its batch
 * splitter. Sybase cases give a RecordedReader canned rows for exact statement texts, then compare
 * the statements it recorded as sent and the values bound, so the catalog texts themselves are
 * pinned. Generic cases build a fixed schema with makeSchema on each driver, open it through
 * Browser, walk the Tree to a node with find, Generate its text, and runBack that text to prove it
 * recreates working objects. QtTest calls init before each test and cleanup after it, so every
 * test gets a fresh TestEnv.
 */
#include "RecordedReader.h"
#include "ScriptedPrompter.h"
#include "TestEnv.h"
#include "db/Connection.h"
#include "session/SessionState.h"
#include "structure/CatalogReader.h"
#include "structure/DdlSource.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

// The DDL window's tree and texts: Sybase SQL Anywhere from recorded
// catalog rows (no such server runs here), SQLite and PostgreSQL from
// their own catalogs, the engine layer's listing, and the "go" batches.
class TestDdlSource : public QObject {
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    // Installed and cleared in init, so nothing left in it by one test reaches the next.
    ScriptedPrompter prompter;

    // The Sybase texts, written out as the catalog statements read.
    static QString triggersQuery()
    {
        return "select trigger_id, trigger_name, trigger_order from sys.systrigger where table_id = :table_id\n"
               "and foreign_key_id is null\n"
               "and trigger_order > 0";
    }
    // The id is appended as literal text, not bound, so a test must pass the same id string the
    // table lookup answered ("7" in sybaseTable); each result row is one ready column line.
    static QString columnQuery(const QString& id)
    {
        return "select colname = cast(('  \"'||sc.column_name||'\" '||sd.domain_name||if sd.domain_id in (3,7,8,9) "
               "then '('||sc.width||if sd.domain_id = 3 then ','||sc.scale else '' endif||')' else '' endif"
               "||if sc.nulls='N' then ' not null' else '' endif|| if sc.\"default\" is not null then ' default '|| "
               "if sc.\"default\" = 'N' then 'null' else sc.\"default\" endif else '' endif) as varchar(200)) "
               "from sys.syscolumn as sc, sys.sysdomain as sd, sys.systable as st  where sc.domain_id = "
               "sd.domain_id and sc.table_id = st.table_id and st.table_id="
            + id;
    }

    // Builds the shared fixture on a connection under alias "D" and returns a null connection
    // unchanged when connecting fails.
    std::unique_ptr<Connection> makeSchema(const QString& driver)
    {
        auto db = env->connectAlias(driver, "D");
        if (!db)
            return db;
        const bool pg = driver == "postgres";
        // V1 reads P2 and CHILD's foreign key points at P2, so both go before P2 and a rerun on a
        // used database starts clean.
        for (const char* s : {"DROP VIEW IF EXISTS V1", "DROP TABLE IF EXISTS CHILD", "DROP TABLE IF EXISTS P2",
                              "DROP TABLE IF EXISTS NOPK"})
            db->execute(s);
        // Dropping CHILD removes its PostgreSQL trigger, but the trigger function is a separate
        // object and needs its own drop.
        if (pg)
            db->execute("DROP FUNCTION IF EXISTS touch_child()");
        // A two-column key and a numeric default, so generated texts must reproduce a composite
        // PRIMARY KEY and DEFAULT 0.
        db->execute("CREATE TABLE P2 (A INTEGER NOT NULL, B VARCHAR(10) NOT NULL, N NUMERIC(12,2) DEFAULT 0, "
                    "PRIMARY KEY (A, B))");
        // No key but one index: the case where an index text must follow the table after a GO
        // separator.
        db->execute("CREATE TABLE NOPK (X INTEGER, Y VARCHAR(5))");
        db->execute("CREATE INDEX NOPK_Y ON NOPK (Y)");
        db->execute("CREATE TABLE CHILD (ID INTEGER PRIMARY KEY, A INTEGER, B VARCHAR(10), "
                    "FOREIGN KEY (A, B) REFERENCES P2 (A, B))");
        db->execute("CREATE VIEW V1 AS SELECT A, B FROM P2 WHERE N > 0");
        // PostgreSQL triggers call a function, so it is created first; both versions upper-case B,
        // which definitionsRunBack relies on when it inserts 'x' and reads 'X'.
        if (pg) {
            db->execute("CREATE FUNCTION touch_child() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                        "NEW.B := upper(NEW.B); RETURN NEW; END $$");
            db->execute("CREATE TRIGGER TR_CHILD BEFORE INSERT ON CHILD FOR EACH ROW EXECUTE FUNCTION touch_child()");
        } else {
            db->execute("CREATE TRIGGER TR_CHILD AFTER INSERT ON CHILD BEGIN UPDATE CHILD SET B = upper(NEW.B) "
                        "WHERE ID = NEW.ID; END");
        }
        // Committed so the ROLLBACK that ends later tests undoes only their inserts, never the
        // schema.
        db->execute("COMMIT");
        return db;
    }

    // Depth-first and case-insensitive, returning the first match in preorder. The pointer points
    // into the list passed in, so callers keep the tree in a named local while they use it.
    static const DdlNode* find(const QList<DdlNode>& nodes, const QString& text)
    {
        for (const DdlNode& n : nodes) {
            if (n.text.compare(text, Qt::CaseInsensitive) == 0)
                return &n;
            if (const DdlNode* c = find(n.children, text))
                return c;
        }
        return nullptr;
    }

    // The fixture's database opened as the DDL window opens it.
    struct Browser {
        explicit Browser(std::unique_ptr<Connection> c)
            : db(std::move(c)), reader(*db), source(DdlSource::Open(*db, reader))
        {
        }
        // Members are built in declaration order, which the initializer list needs: db exists
        // before reader wraps *db and before source opens over both; they are destroyed in
        // reverse, so source goes first.
        std::unique_ptr<Connection> db;
        ConnectionReader reader;
        std::unique_ptr<DdlSource> source;
    };

    // Executes each DdlBatches piece in order, then commits; execute throws DbError on a failing
    // statement (as tableTexts expects), so a failed batch skips the commit.
    static void runBack(Connection& db, const QString& text)
    {
        for (const QString& batch : DdlBatches(text))
            db.execute(batch);
        db.execute("COMMIT");
    }

private slots:
    void init()
    {
        // A new TestEnv per test, so connections and aliases from one test do not outlive it.
        env = std::make_unique<TestEnv>();
        InstallPrompter(&prompter);
        prompter.clear();
    }
    void cleanup() { env.reset(); }

    // Two tables mean two trigger lookups, sent at positions 1 and 2 with binds 10 and 11; both
    // get the same recorded row, and only CUSTOMER's child is checked.
    void sybaseTreeSendsTheCatalogTexts()
    {
        RecordedReader r;
        r.answer("Select table_id, table_name from sys.systable where creator=1 and table_type='BASE' "
                 "order by table_name asc",
                 {"table_id", "table_name"}, {{10, "CUSTOMER"}, {11, "ORDERS"}});
        r.answer(triggersQuery(), {"trigger_id", "trigger_name", "trigger_order"}, {{501, "tr_upd", 1}});
        r.answer("Select table_id, table_name from sys.systable where creator=1 and table_type='VIEW' "
                 "order by table_name asc",
                 {"table_id", "table_name"}, {{20, "V_ORDERS"}});
        r.answer("Select proc_id, proc_name from sys.sysprocedure where creator=1 order by proc_name asc",
                 {"proc_id", "proc_name"}, {{30, "sp_a"}, {31, "sp_b"}});
        auto source = DdlSource::Sybase(r);
        QVERIFY(source->IsSybase());
        const QList<DdlNode> tree = source->Tree();

        // Five statements: tables, one trigger query for each of the two tables, views,
        // procedures.
        QCOMPARE(r.sent.size(), 5);
        QCOMPARE(r.sent.at(1), triggersQuery());
        QCOMPARE(r.sent.at(2), triggersQuery());
        QCOMPARE(r.binds.at(1), QVariantList{10});
        QCOMPARE(r.binds.at(2), QVariantList{11});
        QCOMPARE(tree.size(), 3);
        QCOMPARE(tree.at(0).text, QString("Tables"));
        QCOMPARE(tree.at(1).text, QString("Views"));
        QCOMPARE(tree.at(2).text, QString("Procedures & Functions"));
        QCOMPARE(tree.at(0).children.size(), 2);
        const DdlNode& customer = tree.at(0).children.at(0);
        QCOMPARE(customer.kind, int(DdlTable));
        QCOMPARE(customer.id, 10);
        QCOMPARE(customer.children.size(), 1);
        QCOMPARE(customer.children.first().kind, int(DdlTrigger));
        QCOMPARE(customer.children.first().id, 501);
        QCOMPARE(tree.at(1).children.first().kind, int(DdlView));
        QCOMPARE(tree.at(2).children.size(), 2);
        QCOMPARE(tree.at(2).children.last().kind, int(DdlProcedure));
        QCOMPARE(tree.at(2).children.last().id, 31);
    }

    // Column lines are joined with ",\r\n"; the primary key clause is added only when key rows
    // exist, and each foreign key text follows the table after a GO separator.
    void sybaseTable_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("fkeys");
        QTest::addColumn<QString>("expected");
        // The closing ")" stays open here because each row appends its own ending.
        const QString columns = "create table Orders(\r\n  \"ID\" integer not null,\r\n  \"PRICE\" numeric(12,2) "
                                "default 0";
        QTest::newRow("two-column key") << QStringList{"A", "B"} << QStringList()
                                        << columns + ",\r\n  primary key(\"A\", \"B\")\r\n  )";
        QTest::newRow("no key") << QStringList() << QStringList() << columns + "\r\n  )";
        const QString fk = "ALTER TABLE Orders\r\nADD NOT NULL FOREIGN KEY \"CUST\" (\"CUST_ID\")\r\n"
                           "REFERENCES \"Customer\" (\"ID\")\r\nON DELETE CASCADE";
        QTest::newRow("foreign key") << QStringList{"ID"} << QStringList{fk}
                                     << columns + ",\r\n  primary key(\"ID\")\r\n  )\r\n\r\nGO\r\n\r\n" + fk;
    }
    void sybaseTable()
    {
        QFETCH(QStringList, keys);
        QFETCH(QStringList, fkeys);
        QFETCH(QString, expected);
        RecordedReader r;
        // Leading and trailing spaces belong to the condition; LCase on both sides makes the name
        // match case-insensitive.
        const QString condition = " LCase(table_name) = LCase('Orders') ";
        r.answer("Select table_id from sys.systable where" + condition, {"table_id"}, {{7}});
        r.answer(columnQuery("7"), {"colname"},
                 {{"  \"ID\" integer not null"}, {"  \"PRICE\" numeric(12,2) default 0"}});
        QList<QVariantList> keyRows;
        for (const QString& k : keys)
            keyRows << QVariantList{k};
        const QString pkQuery = "select sc.column_name from sys.syscolumn as sc, sys.systable as st where "
                                "sc.table_id=st.table_id and pkey='Y' and"
            + condition;
        r.answer(pkQuery, {"column_name"}, keyRows);
        QList<QVariantList> fkRows;
        // Eight values for the eight columns answered below; only the last, the ddl text, shows up
        // verbatim in the expected output.
        for (const QString& f : fkeys)
            fkRows << QVariantList{"\r\n", 1, 7, "C", "CASCADE", QVariant(), "Unknown", f};
        const auto source = DdlSource::Sybase(r);
        // The foreign key query is the stored one, with its parameter.
        source->Generate(DdlNode{"Orders", 3, DdlTable, {}});
        const QString fkQuery = r.sent.last();
        QVERIFY(fkQuery.startsWith("select\n  cr = Char(13)||Char(10),\n  fk.foreign_key_id,\n"));
        QVERIFY(fkQuery.contains("  ddl='ALTER TABLE '||sa1.table_name||cr||\n"
                                 "    'ADD'|| if fk.nulls='N' then ' NOT NULL ' else ' ' endif||'FOREIGN KEY \"'||\n"
                                 "    fk.role||'\" (\"'||sc1.column_name||'\")'||cr||'REFERENCES \"'||sa2.table_name||\n"));
        QVERIFY(fkQuery.endsWith("\n  and fk.foreign_table_id = :TableID\n "));
        // 43 line breaks pin the statement's layout line for line, beyond the start, middle and
        // end checked above.
        QCOMPARE(fkQuery.count('\n'), 43);
        r.answer(fkQuery, {"cr", "foreign_key_id", "foreign_table_id", "del_action", "ref_del_action", "upd_action",
                           "ref_upd_action", "ddl"},
                 fkRows);
        // Cleared so the second call's record holds only its own statements and binds.
        r.sent.clear();
        r.binds.clear();

        QCOMPARE(source->Generate(DdlNode{"Orders", 3, DdlTable, {}}), expected);
        // Four statements in order: id lookup, columns with the id inlined, primary key, then
        // foreign keys with the id bound as :TableID, hence binds.last() being {7}.
        QCOMPARE(r.sent, (QStringList{"Select table_id from sys.systable where" + condition, columnQuery("7"),
                                      pkQuery, fkQuery}));
        QCOMPARE(r.binds.last(), QVariantList{7});
    }

    // The name is matched case-insensitively and put into SQL literals with quotes doubled
    // ('O''Proc') but left unchanged in the Drop line. Several definition rows are joined with
    // ",\r\n", and with no rows the guard and separator remain.
    void sybaseDefinitions_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("expected");
        QTest::newRow("view") << int(DdlView) << "V_Orders"
                              << "select view_def from sys.systable where LCase(table_name) = LCase('V_Orders') "
                              << QStringList{"create view V_Orders as select * from Orders"}
                              << "IF (EXISTS(Select * from sys.systable where LCase(table_name) = LCase('V_Orders')))"
                                 "\r\nTHEN Drop view V_Orders\r\nEND IF\r\n\r\nGO\r\n\r\n"
                                 "create view V_Orders as select * from Orders";
        QTest::newRow("procedure, quote in the name")
            << int(DdlProcedure) << "O'Proc"
            << "select proc_defn from sys.sysprocedure where LCase(proc_name) = LCase('O''Proc') "
            << QStringList{"create procedure", "second row"}
            << "IF (EXISTS(Select * from sys.sysprocedure where LCase(proc_name) = LCase('O''Proc')))"
               "\r\nTHEN Drop procedure O'Proc\r\nEND IF\r\n\r\nGO\r\n\r\ncreate procedure,\r\nsecond row";
        QTest::newRow("trigger not found: the guard alone")
            << int(DdlTrigger) << "tr_gone"
            << "select trigger_defn from sys.systrigger where LCase(trigger_name) = LCase('tr_gone') "
            << QStringList()
            << "IF (EXISTS(Select * from sys.systrigger where LCase(trigger_name) = LCase('tr_gone')))"
               "\r\nTHEN Drop trigger tr_gone\r\nEND IF\r\n\r\nGO\r\n\r\n";
    }
    void sybaseDefinitions()
    {
        QFETCH(int, kind);
        QFETCH(QString, name);
        QFETCH(QString, query);
        QFETCH(QStringList, rows);
        QFETCH(QString, expected);
        RecordedReader r;
        QList<QVariantList> values;
        for (const QString& row : rows)
            values << QVariantList{row};
        r.answer(query, {"def"}, values);
        // The lookup is by name alone: the only statement sent is the query with the name in it.
        QCOMPARE(DdlSource::Sybase(r)->Generate(DdlNode{name, 5, kind, {}}), expected);
        QCOMPARE(r.sent, QStringList{query});
    }

    // The probe goes through the connection: it decides the mode, and on a
    // database with the Sybase catalog tables the tree's statements run on
    // the server with their parameters bound.
    void probeDecidesTheMode()
    {
        // On plain SQLite the probe fails (result false) and the source takes the generic mode.
        // Attaching an in-memory database as sys then makes sys.systable resolvable, so the same
        // probe succeeds and the Sybase statements run against real rows.
        auto db = env->connectAlias("sqlite", "D");
        QStringList sent;
        QList<bool> results;
        // Records every statement the connection runs and whether it succeeded; the lambda
        // captures locals by reference, and they outlive db here.
        connect(db.get(), &Connection::statementRun, this, [&](const QString& s, bool ok) {
            sent << s;
            results << ok;
        });
        ConnectionReader reader(*db);
        QVERIFY(!DdlSource::Open(*db, reader)->IsSybase());
        QCOMPARE(sent.value(0), QString("Select count(*) from sys.systable"));
        QCOMPARE(results.value(0), false);

        QSqlQuery q(db->db());
        QVERIFY(q.exec("ATTACH DATABASE ':memory:' AS sys"));
        // Rows chosen for the filters: creator 0 excludes SYS_TABLE and sp_sys, reversed names
        // check ordering by name, and tr_b has a foreign key sibling while tr_a has trigger_order
        // 0.
        for (const char* s :
             {"CREATE TABLE sys.systable (table_id INTEGER, table_name TEXT, creator INTEGER, table_type TEXT)",
              "CREATE TABLE sys.systrigger (trigger_id INTEGER, trigger_name TEXT, trigger_order INTEGER, "
              "table_id INTEGER, foreign_key_id INTEGER)",
              "CREATE TABLE sys.sysprocedure (proc_id INTEGER, proc_name TEXT, creator INTEGER)",
              "INSERT INTO sys.systable VALUES (1, 'B_TABLE', 1, 'BASE'), (2, 'A_TABLE', 1, 'BASE'), "
              "(3, 'SYS_TABLE', 0, 'BASE'), (4, 'A_VIEW', 1, 'VIEW')",
              "INSERT INTO sys.systrigger VALUES (7, 'tr_b', 1, 1, NULL), (8, 'fk_b', 1, 1, 3), (9, 'tr_a', 0, 2, NULL)",
              "INSERT INTO sys.sysprocedure VALUES (5, 'sp_x', 1), (6, 'sp_sys', 0)"})
            QVERIFY2(q.exec(s), qPrintable(q.lastError().text()));
        sent.clear();
        results.clear();
        auto source = DdlSource::Open(*db, reader);
        QVERIFY(source->IsSybase());
        const QList<DdlNode> tree = source->Tree();
        // Position 0 is the probe and 1 the tables query, so 2 is the first trigger lookup, for
        // A_TABLE.
        QCOMPARE(sent.value(2), triggersQuery());
        QCOMPARE(tree.at(0).children.size(), 2);
        QCOMPARE(tree.at(0).children.at(0).text, QString("A_TABLE"));
        QCOMPARE(tree.at(0).children.at(0).children.size(), 0); // trigger_order 0
        QCOMPARE(tree.at(0).children.at(1).children.size(), 1); // the foreign key's trigger left out
        QCOMPARE(tree.at(0).children.at(1).children.first().text, QString("tr_b"));
        QCOMPARE(tree.at(1).children.size(), 1);
        QCOMPARE(tree.at(2).children.size(), 1);
        // No statement failed, so SQLite accepted every text and every bound :table_id.
        QVERIFY(!results.contains(false));
    }

    void genericTree_data() { addDriverRows(); }
    void genericTree()
    {
        QFETCH(QString, driver);
        QUARLO_CONNECT_OR_SKIP(probe, *env, driver, "D");
        // The probe is released before makeSchema opens its own connection under the same alias.
        probe.reset();
        Browser b(makeSchema(driver));
        DdlSource* source = b.source.get();
        QVERIFY(!source->IsSybase());
        const QList<DdlNode> tree = source->Tree();
        QCOMPARE(tree.at(0).text, QString("Tables"));
        QCOMPARE(tree.at(1).text, QString("Views"));
        const DdlNode* child = find(tree.at(0).children, "child");
        QVERIFY(child);
        QCOMPARE(child->children.size(), 1);
        QCOMPARE(child->children.first().text.toLower(), QString("tr_child"));
        QCOMPARE(child->children.first().kind, int(DdlTrigger));
        QVERIFY(find(tree.at(1).children, "v1"));
        // Only PostgreSQL gets a third group, and its functions are named with their argument
        // list.
        if (driver == "postgres") {
            QCOMPARE(tree.size(), 3);
            QVERIFY(find(tree.at(2).children, "touch_child()"));
        }
    }

    void tableTexts_data() { addDriverRows(); }
    void tableTexts()
    {
        QFETCH(QString, driver);
        QUARLO_CONNECT_OR_SKIP(probe, *env, driver, "D");
        probe.reset();
        Browser b(makeSchema(driver));
        Connection* db = b.db.get();
        DdlSource* source = b.source.get();
        const QList<DdlNode> tree = source->Tree();
        const QString p2 = source->Generate(*find(tree, "p2"));
        const QString nopk = source->Generate(*find(tree, "nopk"));
        const QString child = source->Generate(*find(tree, "child"));
        // PostgreSQL texts come back lower-case, schema-qualified and with named constraints; on
        // SQLite they are the CREATE statements as written in makeSchema.
        if (driver == "postgres") {
            QCOMPARE(p2, QString("CREATE TABLE public.p2 (\r\n  a integer NOT NULL,\r\n"
                                 "  b character varying(10) NOT NULL,\r\n  n numeric(12,2) DEFAULT 0,\r\n"
                                 "  CONSTRAINT p2_pkey PRIMARY KEY (a, b)\r\n)"));
            QCOMPARE(nopk, QString("CREATE TABLE public.nopk (\r\n  x integer,\r\n  y character varying(5)\r\n)"
                                   "\r\n\r\nGO\r\n\r\nCREATE INDEX nopk_y ON public.nopk USING btree (y)"));
            QVERIFY2(child.endsWith("\r\n)\r\n\r\nGO\r\n\r\nALTER TABLE public.child ADD CONSTRAINT child_a_b_fkey "
                                    "FOREIGN KEY (a, b) REFERENCES p2(a, b)"),
                     qPrintable(child));
        } else {
            QCOMPARE(p2, QString("CREATE TABLE P2 (A INTEGER NOT NULL, B VARCHAR(10) NOT NULL, N NUMERIC(12,2) "
                                 "DEFAULT 0, PRIMARY KEY (A, B))"));
            QCOMPARE(nopk, QString("CREATE TABLE NOPK (X INTEGER, Y VARCHAR(5))\r\n\r\nGO\r\n\r\n"
                                   "CREATE INDEX NOPK_Y ON NOPK (Y)"));
            QVERIFY(child.contains("FOREIGN KEY (A, B) REFERENCES P2 (A, B)"));
        }

        // Run back, the texts make the same tables: the foreign key holds.
        db->execute("DROP VIEW V1");
        db->execute("DROP TABLE CHILD");
        db->execute("DROP TABLE P2");
        db->execute("COMMIT");
        runBack(*db, p2);
        runBack(*db, child);
        if (driver == "sqlite")
            QSqlQuery(db->db()).exec("PRAGMA foreign_keys = ON");
        db->execute("INSERT INTO P2 (A, B) VALUES (1, 'X')");
        db->execute("INSERT INTO CHILD (ID, A, B) VALUES (1, 1, 'X')");
        // Key (9, 'Y') has no parent row in P2, so the foreign key rejects it; the next insert
        // repeats P2's primary key.
        QVERIFY_THROWS_EXCEPTION(DbError, db->execute("INSERT INTO CHILD (ID, A, B) VALUES (2, 9, 'Y')"));
        QVERIFY_THROWS_EXCEPTION(DbError, db->execute("INSERT INTO P2 (A, B) VALUES (1, 'X')"));
        // Undoes only the inserts: runBack already committed the recreated tables.
        db->execute("ROLLBACK");
    }

    void definitionsRunBack_data() { addDriverRows(); }
    void definitionsRunBack()
    {
        QFETCH(QString, driver);
        QUARLO_CONNECT_OR_SKIP(probe, *env, driver, "D");
        probe.reset();
        Browser b(makeSchema(driver));
        Connection* db = b.db.get();
        DdlSource* source = b.source.get();
        const QList<DdlNode> tree = source->Tree();
        const QString view = source->Generate(*find(tree, "v1"));
        const QString trigger = source->Generate(*find(tree, "tr_child"));
        // Each text starts with a DROP ... IF EXISTS guard and a GO separator, so it runs on a
        // database that already has the object.
        if (driver == "postgres") {
            QVERIFY2(view.startsWith("DROP VIEW IF EXISTS public.v1\r\n\r\nGO\r\n\r\nCREATE VIEW public.v1 AS\n"),
                     qPrintable(view));
            QVERIFY2(trigger.startsWith("DROP TRIGGER IF EXISTS tr_child ON public.child\r\n\r\nGO\r\n\r\n"
                                        "CREATE TRIGGER tr_child BEFORE INSERT ON public.child"),
                     qPrintable(trigger));
            const QString function = source->Generate(*find(tree, "touch_child()"));
            QVERIFY2(function.startsWith("DROP FUNCTION IF EXISTS public.touch_child()\r\n\r\nGO\r\n\r\n"
                                         "CREATE OR REPLACE FUNCTION public.touch_child()"),
                     qPrintable(function));
            // The guard cannot drop a function a trigger still uses.
            db->execute("DROP TRIGGER tr_child ON child");
            runBack(*db, function);
        } else {
            QCOMPARE(view, QString("DROP VIEW IF EXISTS \"V1\"\r\n\r\nGO\r\n\r\n"
                                   "CREATE VIEW V1 AS SELECT A, B FROM P2 WHERE N > 0"));
            QVERIFY(trigger.startsWith("DROP TRIGGER IF EXISTS \"TR_CHILD\"\r\n\r\nGO\r\n\r\nCREATE TRIGGER"));
        }
        // Running a text twice works: the guard drops what the text makes.
        runBack(*db, view);
        runBack(*db, view);
        // On PostgreSQL this also restores the trigger dropped above, now calling the recreated
        // function.
        runBack(*db, trigger);
        // N of 5 passes V1's filter N > 0, so the count below is 1.
        db->execute("INSERT INTO P2 (A, B, N) VALUES (1, 'X', 5)");
        db->execute("INSERT INTO CHILD (ID, A, B) VALUES (1, 1, 'x')");
        QSqlQuery q = db->openQuery("SELECT B FROM CHILD");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QString("X")); // the trigger ran
        QSqlQuery v = db->openQuery("SELECT COUNT(*) FROM V1");
        QVERIFY(v.next());
        QCOMPARE(v.value(0).toInt(), 1);
        db->execute("ROLLBACK");
    }

    // The engine layer's listing: field lines with the type names and the
    // declared length of texts (SQLite's driver reports none: it comes from
    // the declaration); index marks only when the table has more than one
    // index.
    void engineLayerListing()
    {
        // SQLite only and not skipped, since the fixture is built directly through makeSchema.
        auto db = makeSchema("sqlite");
        ConnectionReader reader(*db);
        auto source = DdlSource::EngineLayer(*db, reader);
        const QList<DdlNode> tree = source->Tree();
        // One group only: views such as V1 are listed in it too.
        QCOMPARE(tree.size(), 1);
        const DdlNode* nopk = find(tree, "NOPK");
        QVERIFY(nopk);
        QCOMPARE(source->Generate(*nopk), QString("table NOPK(\r\n  X Integer,\r\n  Y String(5)\r\n  )"));
        // SQLite lists the newest index first: it is the "primary" one.
        db->execute("CREATE INDEX NOPK_X ON NOPK (X)");
        db->execute("COMMIT");
        // With two indexes, X's field carries the primary mark from the newer index NOPK_X and Y
        // the plain mark.
        QCOMPARE(source->Generate(*nopk),
                 QString("table NOPK(\r\n  X Integer, [primary index]\r\n  Y String(5) [index]\r\n  )"));
        // A view is listed in the same table form.
        QVERIFY(source->Generate(*find(tree, "V1")).startsWith("table V1("));
    }

    void batches_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("batches");
        // CRLF becomes LF in batches; a go line counts in any case with surrounding spaces, only
        // as a whole line outside a quoted literal.
        QTest::newRow("no go line") << "create table t (a int)\r\ninsert into t values (1)"
                                    << QStringList{"create table t (a int)\ninsert into t values (1)"};
        // Consecutive go lines and trailing ones yield no empty batch.
        QTest::newRow("two go lines in a row") << "select 1\r\ngo\r\nGO\r\nselect 2\r\n  Go  "
                                               << QStringList{"select 1", "select 2"};
        // Leading whitespace and blank lines before go are kept; only blank text after the last go
        // is dropped.
        QTest::newRow("lines as they stand") << "  select\r\n\tx\r\n\r\ngo\r\n\r\n"
                                             << QStringList{"  select\n\tx\n"};
        QTest::newRow("go inside a word") << "select 1 as go\r\nselect 'go'" << QStringList{"select 1 as go\nselect 'go'"};
        // Empty text gives no batch at all, not one empty batch.
        QTest::newRow("empty") << "" << QStringList();
        QTest::newRow("go inside a literal") << "insert into t values ('a\r\ngo\r\nb')\r\ngo\r\nselect 1"
                                             << QStringList{"insert into t values ('a\ngo\nb')", "select 1"};
    }
    void batches()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, batches);
        QCOMPARE(DdlBatches(text), batches);
    }
};

// Runs without a GUI application; the moc include is needed because the Q_OBJECT class is defined
// in this .cpp file.
QTEST_GUILESS_MAIN(TestDdlSource)
#include "tst_ddlsource.moc"
