/*
 * Tests the database definition file and its export and import on SQLite and PostgreSQL. Each line
 * holds object kind, name and definition separated by TABs. CR, LF, TAB and backslash in the
 * definition are escaped so a line stays one line, and SplitLine, JoinLine and ParseLine are
 * checked on their own. twoDatabases opens SRC and DST and records every statement DST runs in
 * sent, which timesSent counts to see how often the import tried an object. importInto runs
 * ConnectionSetup, then ImportStructure, which returns empty text on success. On failure it
 * returns the error text and leaves the target as it was.
 */
#include "CliRunner.h"
#include "ScriptedPrompter.h"
#include "TestEnv.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "session/ConnectionSetup.h"
#include "session/SessionState.h"
#include "structure/DdfFile.h"
#include "structure/StructureExport.h"
#include "structure/StructureImport.h"
#include "text/CodePage.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

// Database definition files: the line format, the definition warning, the
// export and the import on SQLite and PostgreSQL (round trips, later
// passes, rollback), the Sybase catalog texts, and the command line.
class TestStructureFile : public QObject {
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    // Records message boxes instead of showing them; tests read its boxes and captions.
    ScriptedPrompter prompter;
    // Collects the progress window's calls as strings such as "label:..." and reports whether the
    // window is visible.
    RecordingProgress progress;
    // src is the export side and dst the import side. twoDatabases opens both, and cleanup drops
    // them before env.
    std::unique_ptr<Connection> src;
    std::unique_ptr<Connection> dst;
    // Filled through the statementRun signal connected in twoDatabases and emptied in init.
    QStringList sent; // statements the target was sent

    // Two databases of the driver: SRC and DST, each empty.
    bool twoDatabases(const QString& driver)
    {
        // On PostgreSQL both databases are created on the server, and false comes back if either
        // cannot be. Callers hand this result to QUARLO_PG_OR_SKIP.
        if (driver == "postgres") {
            if (!env->createPostgresDatabase("quarlo_ddf_src") || !env->createPostgresDatabase("quarlo_ddf_dst"))
                return false;
            env->addPostgresAlias("SRC", "quarlo_ddf_src");
            env->addPostgresAlias("DST", "quarlo_ddf_dst");
        } else {
            env->addSqliteAlias("SRC");
            env->addSqliteAlias("DST");
            // On SQLite the files src.db and dst.db are created empty under env->root() by opening
            // them for writing.
            for (const char* name : {"src.db", "dst.db"}) {
                QFile f(env->root() + name);
                f.open(QIODevice::WriteOnly);
            }
        }
        src = open("SRC");
        dst = open("DST");
        // Appends every statement dst runs to sent; the bool argument is ignored.
        connect(dst.get(), &Connection::statementRun, this, [this](const QString& s, bool) { sent << s; });
        return true;
    }
    // Opens a connection on an alias with DirtyRead isolation. commandLine uses it again after the
    // command-line program has run.
    static std::unique_ptr<Connection> open(const QString& alias)
    {
        auto c = std::make_unique<Connection>();
        c->setDatabaseName(alias);
        c->setAliasName(alias);
        c->setIsolation(Connection::DirtyRead);
        c->open();
        return c;
    }
#define TWO_DATABASES_OR_SKIP(driver) QUARLO_PG_OR_SKIP(twoDatabases(driver))

    // Runs the statements, then commits once, so each batch of setup is committed before an export
    // or import sees it.
    static void run(Connection& c, const QStringList& statements)
    {
        for (const QString& s : statements)
            c.execute(s);
        c.execute("COMMIT");
    }
    // Returns the first column of the first row, or a null QVariant when there is no row.
    static QVariant value(Connection& c, const QString& sql)
    {
        QSqlQuery q = c.openQuery(sql);
        return q.next() ? q.value(0) : QVariant();
    }
    static bool exists(Connection& c, const QString& name)
    {
        // Looks the name up in the server's own catalog. PostgreSQL's pg_class is compared with
        // the lower-cased name, since unquoted names are stored in lower case there. SQLite's
        // sqlite_master is lower-cased on both sides.
        const QString sql = c.driver() == DriverKind::PostgreSQL
            ? "SELECT count(*) FROM pg_class WHERE relname = '" + name.toLower() + "'"
            : "SELECT count(*) FROM sqlite_master WHERE lower(name) = '" + name.toLower() + "'";
        return value(c, sql).toInt() > 0;
    }
    QString writeFile(const QString& name, const QString& text)
    {
        const QString path = env->root() + name;
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        // The text is encoded with CodePage::toCp1251 and written under the root; the path is
        // returned for importInto.
        f.write(CodePage::toCp1251(text));
        return path;
    }
    QString importInto(Connection& c, const QString& file)
    {
        // ImportStructure takes no connection, only the file and the server kind, so
        // ConnectionSetup on the target has to come first.
        ConnectionSetup(c);
        return ImportStructure(file, c.driver() == DriverKind::PostgreSQL ? StructureServer::PostgreSQL
                                                                            : StructureServer::SQLite);
    }
    int timesSent(const QString& needle) const
    {
        // Counts the sent statements that contain needle. 2 means an object failed once and was
        // made on a later try.
        int n = 0;
        for (const QString& s : sent)
            n += s.contains(needle) ? 1 : 0;
        return n;
    }

    // The tables both databases have, and the objects the source adds:
    // a dependent object that comes before what it needs, and a trigger
    // whose text holds a backslash and a TAB.
    void fillSource(const QString& driver)
    {
        // Both sides get the same tables, so only the views, functions and triggers differ.
        const QStringList tables{"CREATE TABLE base (id INTEGER, note VARCHAR(20))", "CREATE TABLE log (msg VARCHAR(20))"};
        run(*src, tables);
        run(*dst, tables);
        if (driver == "postgres") {
            // Functions are exported before views, so a_count comes before b_inner, which it
            // reads. a_fn needs c_twice. The trigger's text holds a backslash and a TAB.
            run(*src, {"CREATE VIEW b_inner AS SELECT id, note FROM base",
                       // Exported before the view it reads: made in the second pass.
                       "CREATE FUNCTION a_count() RETURNS bigint LANGUAGE sql AS $$ SELECT count(*) FROM b_inner $$",
                       "CREATE FUNCTION c_twice(x integer) RETURNS integer LANGUAGE sql AS $$ SELECT x * 2 $$",
                       "CREATE VIEW a_fn AS SELECT c_twice(id) AS d FROM base",
                       "CREATE FUNCTION log_it() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                       "INSERT INTO log VALUES ('a\\b\tc'); RETURN NEW; END $$",
                       "CREATE TRIGGER t_log AFTER INSERT ON base FOR EACH ROW EXECUTE FUNCTION log_it()"});
            // old_v exists only on the target; the round trip checks that the import drops it.
            run(*dst, {"CREATE VIEW old_v AS SELECT 1 AS x"});
        } else {
            run(*src, {"CREATE VIEW b_inner AS SELECT id, note FROM base",
                       // Before the view it reads in name order.
                       "CREATE VIEW a_outer AS SELECT id FROM b_inner WHERE id > 1",
                       "CREATE TRIGGER t_log AFTER INSERT ON base BEGIN INSERT INTO log VALUES ('a\\b\tc'); END"});
            run(*dst, {"CREATE VIEW old_v AS SELECT 1 AS x"});
        }
    }

private slots:
    void init()
    {
        // Each test gets a fresh environment, its sinks installed with their records cleared, and
        // sent emptied.
        env = std::make_unique<TestEnv>();
        InstallPrompter(&prompter);
        InstallProgressSink(&progress);
        prompter.clear();
        progress.calls.clear();
        sent.clear();
    }
    void cleanup()
    {
        // The connections are closed before the environment they were opened in.
        dst.reset();
        src.reset();
        env.reset();
    }

    void splitLine_data()
    {
        // A lone backslash before a TAB is dropped and the TAB stays in the field. A doubled
        // backslash stays as written, and the TAB after it splits. A blank line gives one empty
        // field, and lines of two or four fields split as they come.
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("three fields") << "View\tV\tcreate view V" << QStringList{"View", "V", "create view V"};
        QTest::newRow("name ending in an escaped backslash")
            << "View\tV\\\\\tx" << QStringList{"View", "V\\\\", "x"};
        QTest::newRow("a TAB after a lone backslash is kept") << "View\tV\\\tW\tx" << QStringList{"View", "V\tW", "x"};
        QTest::newRow("blank line") << "" << QStringList{""};
        QTest::newRow("two fields") << "View\tV" << QStringList{"View", "V"};
        QTest::newRow("four fields") << "a\tb\tc\td" << QStringList{"a", "b", "c", "d"};
    }
    void splitLine()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, fields);
        QCOMPARE(Ddf::SplitLine(line), fields);
    }

    void lineRoundTrip()
    {
        // JoinLine escapes the definition so the line has no CR or LF and only the two separating
        // TABs: CR becomes \., LF \_, TAB \- and a backslash \\. ParseLine gives back the name
        // "p\" and the definition unchanged, including its trailing backslash.
        const QString definition = "create procedure p()\r\nbegin\r\n\tselect 'a\\b', '\\-' ; -- \\\\\r\nend\\";
        const QString line = Ddf::JoinLine("Function", "p\\", definition);
        QVERIFY(!line.contains('\r') && !line.contains('\n'));
        QCOMPARE(line.count('\t'), 2);
        QVERIFY(line.contains("p()\\.\\_begin\\.\\_\\-select 'a\\\\b'"));
        Ddf::Line parsed;
        QVERIFY(Ddf::ParseLine(line, parsed));
        QCOMPARE(parsed.object, QString("Function"));
        QCOMPARE(parsed.name, QString("p\\"));
        QCOMPARE(parsed.definition, definition);
    }

    void warning_data()
    {
        QTest::addColumn<QString>("definition");
        // The expected lines each end in CR and keep a fixed order. First comes an odd count of
        // single quotes, then any question mark, then an odd count of double quotes. "it''s" has
        // three single quotes, so it warns.
        QTest::addColumn<QString>("lines"); // between the head and the tail; empty: no warning
        const QString single = ">> Odd number of  '  (single quote) characters\r";
        const QString question = ">> one or more  ?  (question mark) characters\r";
        const QString dbl = ">> Odd number of  \"  (double quote) characters\r";
        QTest::newRow("balanced") << "select 'a', \"b\" from t" << QString();
        QTest::newRow("question mark only") << "select 'a' from t where x = ?" << question;
        QTest::newRow("odd single quote") << "select 'it''s" << single;
        QTest::newRow("all three, in order") << "select \"a, 'b ?" << single + question + dbl;
    }
    void warning()
    {
        QFETCH(QString, definition);
        QFETCH(QString, lines);
        const QString text = DefinitionWarningText("View", "V_A", definition);
        if (lines.isEmpty()) {
            QVERIFY(text.isEmpty());
            return;
        }
        // Head, lines and tail are joined by CR alone, with an empty line after the head and none
        // before the tail.
        QCOMPARE(text, "The definition of View \"V_A\" contains:\r\r" + lines
                           + "\rwhich may cause problems when importing to database through BDE. You should check if "
                             "the import is OK !!!\rIt is recomended to alter the definition to avoid this!");
    }

    void roundTrip_data() { addDriverRows(); }
    void roundTrip()
    {
        QFETCH(QString, driver);
        TWO_DATABASES_OR_SKIP(driver);
        fillSource(driver);
        // SRC is exported into out.ddf and then imported into DST. The export's temporary file
        // must be gone once it returns.
        const QString file = env->root() + "out.ddf";
        ConnectionSetup(*src);
        QVERIFY(ExportStructure(file, driver == "postgres" ? StructureServer::PostgreSQL : StructureServer::SQLite));
        QVERIFY(!QFile::exists(StructureTempFile()));

        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // The file ends in CR LF. The first two fields of each line show functions before views
        // and views before triggers, each group in name order.
        QVERIFY(bytes.endsWith("\r\n"));
        const QStringList lines = QString::fromLatin1(bytes).split("\r\n", Qt::SkipEmptyParts);
        QStringList words;
        for (const QString& l : lines)
            words << l.section('\t', 0, 1);
        if (driver == "postgres") {
            QCOMPARE(words, (QStringList{"Function\ta_count", "Function\tc_twice", "Function\tlog_it", "View\ta_fn",
                                         "View\tb_inner", "Trigger\tt_log"}));
            // The trigger's text is written escaped: the backslash doubled and the TAB as \-.
            QVERIFY(bytes.contains("INSERT INTO log VALUES ('a\\\\b\\-c')"));
        } else {
            QCOMPARE(words, (QStringList{"View\ta_outer", "View\tb_inner", "Trigger\tt_log"}));
            QCOMPARE(lines.last(), QString("Trigger\tt_log\tCREATE TRIGGER t_log AFTER INSERT ON base BEGIN "
                                           "INSERT INTO log VALUES ('a\\\\b\\-c'); END"));
        }

        // Empty text means success. old_v, which only the target had, is gone, so the target's
        // views were dropped before the new ones were made.
        QCOMPARE(importInto(*dst, file), QString());
        QVERIFY(!exists(*dst, "old_v"));
        // The object that needs a later one failed once, then was made.
        QCOMPARE(timesSent(driver == "postgres" ? "FUNCTION public.a_count()" : "CREATE VIEW a_outer"), 2);
        // Each insert fires the imported trigger, whose logged text has its backslash and TAB
        // restored. With ids 1 and 2, a_count gives 2 and a_fn sums 2 + 4 = 6. On SQLite a_outer
        // keeps only id 2, giving 1 row.
        run(*dst, {"INSERT INTO base VALUES (1, 'x')", "INSERT INTO base VALUES (2, 'y')"});
        QCOMPARE(value(*dst, "SELECT msg FROM log").toString(), QString("a\\b\tc"));
        if (driver == "postgres") {
            QCOMPARE(value(*dst, "SELECT a_count()").toInt(), 2);
            QCOMPARE(value(*dst, "SELECT sum(d) FROM a_fn").toInt(), 6);
        } else {
            QCOMPARE(value(*dst, "SELECT count(*) FROM a_outer").toInt(), 1);
        }
        // The progress window showed its caption and the view-dropping step, and was hidden at the
        // end. TransactionDepth 0 means no transaction was left open.
        QVERIFY(progress.calls.contains("caption:" + Msg(53)));
        QVERIFY(progress.calls.contains("label:Dropping Views..."));
        QVERIFY(!progress.calls.contains("label:Dropping Triggers...")); // the target had none
        QVERIFY(!progress.visible);
        QCOMPARE(State().TransactionDepth, 0);
    }

    // A file written by hand: what it uses comes after it, and a blank line
    // and a line of two fields are passed over without a word.
    void laterPassesAndSkippedLines_data() { addDriverRows(); }
    void laterPassesAndSkippedLines()
    {
        QFETCH(QString, driver);
        TWO_DATABASES_OR_SKIP(driver);
        // DST has only base. v_fn is sent first, fails because what it reads is made later in the
        // file, and succeeds on the second try. v_broken has just two fields and is skipped with
        // no box.
        run(*dst, {"CREATE TABLE base (id INTEGER)"});
        QString text = driver == "postgres"
            ? "View\tv_fn\tCREATE VIEW v_fn AS SELECT f_two() AS x\r\n\r\nView\tv_broken\r\n"
              "Function\tf_two\tCREATE FUNCTION f_two() RETURNS integer LANGUAGE sql AS 'SELECT 2'\r\n"
            : "View\tv_fn\tCREATE VIEW v_fn AS SELECT x FROM v_two\r\n\r\nView\tv_broken\r\n"
              "View\tv_two\tCREATE VIEW v_two AS SELECT 2 AS x\r\n";
        const QString result = importInto(*dst, writeFile("hand.ddf", text));
        QCOMPARE(result, QString());
        QCOMPARE(timesSent("CREATE VIEW v_fn"), 2);
        QCOMPARE(value(*dst, "SELECT x FROM v_fn").toInt(), 2);
        QVERIFY(prompter.boxes.isEmpty());
        QVERIFY(!exists(*dst, "v_broken"));
    }

    void failingDefinitionRollsBack_data() { addDriverRows(); }
    void failingDefinitionRollsBack()
    {
        QFETCH(QString, driver);
        TWO_DATABASES_OR_SKIP(driver);
        // good_v can be made and bad_v reads a table that does not exist. bad_v is tried once in
        // each of the kStructurePasses passes and good_v only once. Then everything is rolled
        // back: old_v stays and neither new view exists.
        run(*dst, {"CREATE TABLE base (id INTEGER)", "CREATE VIEW old_v AS SELECT id FROM base"});
        const QString result = importInto(
            *dst, writeFile("bad.ddf", "View\tgood_v\tCREATE VIEW good_v AS SELECT id FROM base\r\n"
                                       "View\tbad_v\tCREATE VIEW bad_v AS SELECT * FROM nosuch\r\n"));
        // The error text holds one ">> " block that names the object, carries the server's message
        // containing "nosuch" and ends in CR.
        QVERIFY2(result.startsWith(">> View bad_v:\r"), qPrintable(result));
        QVERIFY2(result.contains("nosuch"), qPrintable(result));
        QVERIFY(result.endsWith('\r'));
        QCOMPARE(result.count(">> "), 1);
        QCOMPARE(timesSent("CREATE VIEW bad_v"), kStructurePasses);
        QCOMPARE(timesSent("CREATE VIEW good_v"), 1);
        QVERIFY(exists(*dst, "old_v"));
        QVERIFY(!exists(*dst, "good_v"));
        QVERIFY(!exists(*dst, "bad_v"));
        // The import leaves no open transaction, ContinueOnSqlError off and MessageQuietCount at
        // 0.
        QCOMPARE(State().TransactionDepth, 0);
        QVERIFY(!State().ContinueOnSqlError);
        QCOMPARE(State().MessageQuietCount, qint16(0));
    }

    void unreadableFileRollsBack()
    {
        QVERIFY(twoDatabases("sqlite"));
        run(*dst, {"CREATE VIEW old_v AS SELECT 1 AS x"});
        const QString missing = env->root() + "missing.ddf";
        // The file does not exist: the text names its path, old_v is not dropped and the progress
        // window is not left showing.
        const QString result = importInto(*dst, missing);
        QVERIFY2(result.contains(missing), qPrintable(result));
        QVERIFY(exists(*dst, "old_v"));
        QVERIFY(!progress.visible);
    }

    // A failed part leaves no file: a file without its functions would
    // import as if they had been dropped on purpose.
    void failedExportLeavesNoFile()
    {
        QVERIFY(twoDatabases("sqlite"));
        ConnectionSetup(*src);
        const QString file = env->root() + "out.ddf";
        // Only one Error box is shown. A folder that does not exist also makes the export fail
        // without creating the file.
        QVERIFY(!ExportStructure(file, StructureServer::Sybase)); // no Sybase catalog here
        QVERIFY(!QFile::exists(file));
        QCOMPARE(prompter.captions(), QStringList{"Error"});
        QVERIFY(!ExportStructure(env->root() + "no/such/folder/out.ddf", StructureServer::SQLite));
        QVERIFY(!QFile::exists(env->root() + "no/such/folder/out.ddf"));
    }

    // The Sybase catalog statements, run on a SQLite database that has
    // catalog tables of those names: the texts sent, the file written, and
    // the warning about a definition with a question mark.
    void sybaseCatalogTexts()
    {
        QVERIFY(twoDatabases("sqlite"));
        QSqlQuery q(src->db());
        // The catalog tables live in an in-memory database attached as sys, so both the sys. and
        // Sys. prefixes of the Sybase statements resolve in SQLite.
        QVERIFY(q.exec("ATTACH DATABASE ':memory:' AS sys"));
        // Only rows owned by DBA are exported. p_other (creator 2, OTHER) and v_x (vcreator OTHER)
        // are left out, and triggers have no owner condition.
        for (const char* s :
             {"CREATE TABLE sys.sysprocedure (proc_name TEXT, proc_defn TEXT, creator INTEGER)",
              "CREATE TABLE sys.sysuserperm (user_id INTEGER, user_name TEXT)",
              "CREATE TABLE sys.SysViews (viewname TEXT, viewtext TEXT, vcreator TEXT)",
              "CREATE TABLE sys.SysTriggers (trigname TEXT, trigdefn TEXT)",
              "INSERT INTO sys.sysuserperm VALUES (1, 'DBA'), (2, 'OTHER')",
              "INSERT INTO sys.sysprocedure VALUES ('p_b', 'create procedure p_b()', 1), "
              "('p_a', 'create procedure p_a(x = ?)', 1), ('p_other', 'x', 2)",
              "INSERT INTO sys.SysViews VALUES ('v_a', 'create view v_a', 'DBA'), ('v_x', 'x', 'OTHER')",
              "INSERT INTO sys.SysTriggers VALUES ('t_a', 'create trigger t_a')"})
            QVERIFY2(q.exec(s), qPrintable(q.lastError().text()));
        QStringList texts;
        connect(src.get(), &Connection::statementRun, this, [&](const QString& s, bool) { texts << s; });
        ConnectionSetup(*src);
        // texts is emptied after ConnectionSetup so only the export's statements count. Repeats
        // are dropped, keeping the order of first use.
        texts.clear();
        const QString file = env->root() + "syb.ddf";
        QVERIFY(ExportStructure(file, StructureServer::Sybase));
        // The catalog statements use CR line breaks and join the procedure and user tables on
        // creator=user_id.
        const QStringList expected{
            "SELECT 'Function' Object, proc_name Name, proc_defn Definition\rFROM sys.sysprocedure, "
            "sys.sysuserperm\rWHERE creator=user_id AND user_name='DBA'\rORDER BY proc_name",
            "SELECT 'View' Object, viewname Name, viewtext Definition\rFROM Sys.SysViews\rWHERE vcreator='DBA'\r"
            "ORDER BY Name",
            "SELECT 'Trigger' Object, trigname Name, trigdefn Definition\rFROM Sys.SysTriggers\rORDER BY Name"};
        QStringList distinct;
        for (const QString& t : texts)
            if (!distinct.contains(t))
                distinct << t;
        QCOMPARE(distinct, expected);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Functions come sorted by proc_name, so p_a precedes p_b, and definitions are written as
        // stored.
        QCOMPARE(f.readAll(), QByteArray("Function\tp_a\tcreate procedure p_a(x = ?)\r\n"
                                         "Function\tp_b\tcreate procedure p_b()\r\n"
                                         "View\tv_a\tcreate view v_a\r\n"
                                         "Trigger\tt_a\tcreate trigger t_a\r\n"));
        // Only p_a's question mark warns, in a single box with flags 48.
        QCOMPARE(prompter.boxes.size(), 1);
        QCOMPARE(prompter.boxes.first().caption, QString("Warning !!!"));
        QCOMPARE(prompter.boxes.first().flags, 48);
        QVERIFY(prompter.boxes.first().text.startsWith("The definition of Function \"p_a\" contains:\r\r"
                                                       ">> one or more  ?  (question mark) characters\r\r"));
    }

    void commandLine()
    {
        QVERIFY(twoDatabases("sqlite"));
        fillSource("sqlite");
        // The connections are closed before the command-line program works on the same aliases.
        // The export and the import must both exit with 0, and the import prints Success.
        src.reset();
        dst.reset();
        const QString file = env->root() + "cli.ddf";
        CliResult r = RunCli(*env, {"export-structure", "SRC", file});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QVERIFY(QFile::exists(file));
        r = RunCli(*env, {"import-structure", "DST", file});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QVERIFY(r.out.contains("Success."));

        const QString bad = writeFile("bad.ddf", "View\tbad_v\tCREATE VIEW bad_v AS SELECT * FROM nosuch\r\n");
        r = RunCli(*env, {"import-structure", "DST", bad});
        // The bad file exits with 1, and its error text uses LF line breaks where
        // ImportStructure's text used CR.
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains("Error(s):\n>> View bad_v:\n"), qPrintable(r.err));
        // Reopened after the failed run: a_outer from the first import is still there.
        dst = open("DST");
        QVERIFY(exists(*dst, "a_outer")); // the failed import changed nothing
    }
};

// Runs under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestStructureFile)
#include "tst_structurefile.moc"
