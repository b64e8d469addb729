// The generic DDL sources of the two servers this platform ships: SQLite
// and PostgreSQL, read through their own catalogs.
#include "CatalogReader.h"
#include "DdlSource.h"
#include "StructureCatalog.h"

#include "db/DbError.h"
#include "lang/Messages.h"
#include "session/SessionState.h"

#include <QHash>

namespace {

// Built once from kDdlSeparator. It is placed between the statements that a single Generate result
// holds.
const QString kSeparator = QString::fromLatin1(kDdlSeparator);

// ---------------------------------------------------------------- SQLite

class SqliteSource final : public DdlSource {
public:
    // Only a reference to the reader is held, so the reader must outlive this source; every
    // catalog read goes through it.
    explicit SqliteSource(CatalogReader& reader) : reader_(reader) {}

    QList<DdlNode> Tree() override
    {
        // Ids come from one running counter shared by tables, triggers and views, so each item in
        // the tree gets a distinct positive id while groups keep 0. SQLite objects are later
        // looked up by name, not by this id.
        qint64 id = 0;
        DdlNode tables{Msg(Msgs::DdlTables), 0, DdlGroup, {}};
        // Maps each lower-cased table name to its index in tables.children, so triggers attach
        // through tbl_name whatever its letter case.
        QHash<QString, qsizetype> tableAt;
        // The ESCAPE clause makes the underscore literal. Only names that really begin with
        // "sqlite_" are left out; a table named "sqlitea" is still listed.
        const CatalogRows t = reader_.rows(QStringLiteral(
            "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
            "ORDER BY name"));
        for (const QString& name : t.firstColumn()) {
            tableAt.insert(name.toLower(), tables.children.size());
            tables.children << DdlNode{name, ++id, DdlTable, {}};
        }
        const CatalogRows tr = reader_.rows(
            QStringLiteral("SELECT name, tbl_name FROM sqlite_master WHERE type = 'trigger' ORDER BY name"));
        for (const QVariantList& row : tr.rows) {
            // A trigger whose table is not among the listed tables gives -1 and is left out of the
            // tree.
            const qsizetype at = tableAt.value(row.value(1).toString().toLower(), -1);
            if (at >= 0)
                tables.children[at].children << DdlNode{row.value(0).toString(), ++id, DdlTrigger, {}};
        }
        DdlNode views{Msg(Msgs::DdlViews), 0, DdlGroup, {}};
        const CatalogRows v =
            reader_.rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'view' ORDER BY name"));
        for (const QString& name : v.firstColumn())
            views.children << DdlNode{name, ++id, DdlView, {}};
        return {tables, views};
    }

    QString Generate(const DdlNode& node) override
    {
        switch (node.kind) {
        case DdlTable: {
            // The table's CREATE statement is followed by one CREATE INDEX per explicit index.
            // Indexes that SQLite creates itself have NULL sql, and the query filters them out.
            QString text = stored(QStringLiteral("table"), node.text);
            const CatalogRows ix = reader_.rows(
                QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND tbl_name = ? "
                               "AND sql IS NOT NULL ORDER BY name"),
                {node.text});
            for (const QString& sql : ix.firstColumn())
                text += kSeparator + sql;
            return text;
        }
        case DdlView:
            // Views and triggers are prefixed with a conditional drop, so running the text
            // replaces an existing object of that name; tables get no drop.
            return QStringLiteral("DROP VIEW IF EXISTS ") + DoubleQuoted(node.text) + kSeparator
                + stored(QStringLiteral("view"), node.text);
        case DdlTrigger:
            return QStringLiteral("DROP TRIGGER IF EXISTS ") + DoubleQuoted(node.text) + kSeparator
                + stored(QStringLiteral("trigger"), node.text);
        default: return {};
        }
    }

    void Reindex(const DdlNode& node) override
    {
        // Only tables are reindexed; any other kind is ignored here without error, unlike the base
        // Reindex, which raises.
        if (node.kind == DdlTable)
            reader_.execute(QStringLiteral("REINDEX ") + DoubleQuoted(node.text));
    }

private:
    QString stored(const QString& type, const QString& name)
    {
        // Returns the stored sql of one object. When nothing matches, value(0) on the empty list
        // gives an empty string instead of failing.
        return reader_.rows(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = ? AND name = ?"), {type, name})
            .firstColumn()
            .value(0);
    }

    CatalogReader& reader_;
};

// ------------------------------------------------------------ PostgreSQL

// Objects of every schema but the system ones; names outside "public" are
// shown with their schema.
const char* const kUserSchema =
    "n.nspname NOT IN ('pg_catalog', 'information_schema') AND n.nspname NOT LIKE 'pg\\_%' ";
// %1 becomes the column expression. Table t in schema s is shown as "s.t"; in public it is shown
// as just "t".
const char* const kShownName = "CASE WHEN n.nspname = 'public' THEN %1 ELSE n.nspname || '.' || %1 END";

QString shownName(const char* column) { return QString::fromLatin1(kShownName).arg(QLatin1String(column)); }

class PostgresSource final : public DdlSource {
public:
    // Node ids here are object oids, so Generate and Reindex fetch by oid and do not depend on the
    // shown names, which may be schema-qualified text.
    explicit PostgresSource(CatalogReader& reader) : reader_(reader) {}

    QList<DdlNode> Tree() override
    {
        const QString schema = QString::fromLatin1(kUserSchema);
        DdlNode tables{Msg(Msgs::DdlTables), 0, DdlGroup, {}};
        // Keyed by table oid, so triggers attach through tgrelid. Triggers of tables that are not
        // listed, such as those in system schemas, are left out.
        QHash<qint64, qsizetype> tableAt;
        // relkind 'r' and 'p' are ordinary and partitioned tables. ORDER BY 2 sorts by shown name,
        // so tables in public and qualified names from other schemas are sorted together as text.
        const CatalogRows t = reader_.rows(
            QStringLiteral("SELECT c.oid, %1 FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                           "WHERE c.relkind IN ('r', 'p') AND ")
                .arg(shownName("c.relname"))
            + schema + QStringLiteral("ORDER BY 2"));
        for (const QVariantList& row : t.rows) {
            tableAt.insert(row.value(0).toLongLong(), tables.children.size());
            tables.children << DdlNode{row.value(1).toString(), row.value(0).toLongLong(), DdlTable, {}};
        }
        const CatalogRows tr = reader_.rows(QStringLiteral(
            "SELECT t.oid, t.tgname, t.tgrelid FROM pg_trigger t WHERE NOT t.tgisinternal ORDER BY t.tgname"));
        for (const QVariantList& row : tr.rows) {
            const qsizetype at = tableAt.value(row.value(2).toLongLong(), -1);
            if (at >= 0)
                tables.children[at].children << DdlNode{row.value(1).toString(), row.value(0).toLongLong(),
                                                        DdlTrigger, {}};
        }
        DdlNode views{Msg(Msgs::DdlViews), 0, DdlGroup, {}};
        const CatalogRows v = reader_.rows(
            QStringLiteral("SELECT c.oid, %1 FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                           "WHERE c.relkind = 'v' AND ")
                .arg(shownName("c.relname"))
            + schema + QStringLiteral("ORDER BY 2"));
        for (const QVariantList& row : v.rows)
            views.children << DdlNode{row.value(1).toString(), row.value(0).toLongLong(), DdlView, {}};
        DdlNode procs{Msg(Msgs::DdlProcedures), 0, DdlGroup, {}};
        // Each routine is shown with its identity arguments, so overloads get separate entries,
        // e.g. "f(integer)" and "f(text)". Routines that belong to an extension (pg_depend deptype
        // 'e') are left out.
        const CatalogRows p = reader_.rows(
            QStringLiteral("SELECT p.oid, %1 || '(' || pg_get_function_identity_arguments(p.oid) || ')' "
                           "FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
                           "WHERE p.prokind IN ('f', 'p') AND ")
                .arg(shownName("p.proname"))
            + schema
            + QStringLiteral("AND NOT EXISTS (SELECT 1 FROM pg_depend d WHERE d.classid = 'pg_proc'::regclass "
                             "AND d.objid = p.oid AND d.deptype = 'e') ORDER BY 2"));
        for (const QVariantList& row : p.rows)
            procs.children << DdlNode{row.value(1).toString(), row.value(0).toLongLong(), DdlProcedure, {}};
        return {tables, views, procs};
    }

    QString Generate(const DdlNode& node) override
    {
        // The oid is bound as a parameter, and each query casts it to oid on the server side.
        const QVariantList oid{node.id};
        switch (node.kind) {
        case DdlTable: return table(node.id);
        case DdlView: {
            const CatalogRows r = reader_.rows(
                QStringLiteral("SELECT quote_ident(n.nspname) || '.' || quote_ident(c.relname), pg_get_viewdef(c.oid) "
                               "FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                               "WHERE c.oid = CAST(? AS oid)"),
                oid);
            // The object may have been dropped since Tree ran; an empty text is then returned.
            if (r.isEmpty())
                return {};
            const QString name = r.rows.first().value(0).toString();
            // pg_get_viewdef returns only the SELECT body, so the CREATE VIEW header is built here
            // with the quoted, schema-qualified name.
            return QStringLiteral("DROP VIEW IF EXISTS ") + name + kSeparator + QStringLiteral("CREATE VIEW ") + name
                + QStringLiteral(" AS\n") + r.rows.first().value(1).toString();
        }
        case DdlProcedure: {
            const CatalogRows r = reader_.rows(
                QStringLiteral("SELECT CASE p.prokind WHEN 'p' THEN 'PROCEDURE' ELSE 'FUNCTION' END, "
                               "quote_ident(n.nspname) || '.' || quote_ident(p.proname) || '(' "
                               "|| pg_get_function_identity_arguments(p.oid) || ')', pg_get_functiondef(p.oid) "
                               "FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
                               "WHERE p.oid = CAST(? AS oid)"),
                oid);
            if (r.isEmpty())
                return {};
            const QVariantList& row = r.rows.first();
            // The DROP names the identity signature, which PostgreSQL needs to pick one overload.
            // pg_get_functiondef already gives a complete CREATE OR REPLACE statement.
            return QStringLiteral("DROP ") + row.value(0).toString() + QStringLiteral(" IF EXISTS ")
                + row.value(1).toString() + kSeparator + row.value(2).toString();
        }
        case DdlTrigger: {
            const CatalogRows r = reader_.rows(
                QStringLiteral("SELECT quote_ident(t.tgname) || ' ON ' || quote_ident(n.nspname) || '.' "
                               "|| quote_ident(c.relname), pg_get_triggerdef(t.oid) "
                               "FROM pg_trigger t JOIN pg_class c ON c.oid = t.tgrelid "
                               "JOIN pg_namespace n ON n.oid = c.relnamespace WHERE t.oid = CAST(? AS oid)"),
                oid);
            if (r.isEmpty())
                return {};
            // The drop names the trigger ON its qualified table, as PostgreSQL requires.
            // pg_get_triggerdef gives the complete CREATE TRIGGER.
            return QStringLiteral("DROP TRIGGER IF EXISTS ") + r.rows.first().value(0).toString() + kSeparator
                + r.rows.first().value(1).toString();
        }
        default: return {};
        }
    }

    void Reindex(const DdlNode& node) override
    {
        if (node.kind != DdlTable)
            return;
        reader_.execute(QStringLiteral("REINDEX TABLE ") + qualifiedName(node.id));
    }

private:
    QString qualifiedName(qint64 oid)
    {
        const CatalogRows r = reader_.rows(
            QStringLiteral("SELECT quote_ident(n.nspname) || '.' || quote_ident(c.relname) FROM pg_class c "
                           "JOIN pg_namespace n ON n.oid = c.relnamespace WHERE c.oid = CAST(? AS oid)"),
            {oid});
        // Unlike Generate's other kinds, which return empty text for a missing object, a missing
        // table raises DbError here. This stops both table() and Reindex.
        if (r.isEmpty())
            throw DbError(Msg(Msgs::TableNoLongerExists));
        return r.firstColumn().first();
    }

    // CREATE TABLE with its columns, defaults, NOT NULL, primary key, unique
    // and check constraints; then, each as a statement of its own, the
    // foreign keys (the tables they name may come later in a script) and
    // the indexes that no constraint made.
    QString table(qint64 oid)
    {
        // The name is resolved first, so a table that no longer exists fails before any other
        // catalog read.
        const QString name = qualifiedName(oid);
        QStringList items;
        // attnum > 0 skips system columns. Dropped columns stay in pg_attribute and are filtered
        // out by attisdropped.
        const CatalogRows cols = reader_.rows(
            QStringLiteral("SELECT quote_ident(a.attname), format_type(a.atttypid, a.atttypmod), "
                           "pg_get_expr(d.adbin, d.adrelid), a.attnotnull, a.attidentity, a.attgenerated "
                           "FROM pg_attribute a LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid "
                           "AND d.adnum = a.attnum WHERE a.attrelid = CAST(? AS oid) AND a.attnum > 0 "
                           "AND NOT a.attisdropped ORDER BY a.attnum"),
            {oid});
        for (const QVariantList& c : cols.rows) {
            QString line = QStringLiteral("  ") + c.value(0).toString() + u' ' + c.value(1).toString();
            const QString expr = c.value(2).toString();
            const QString identity = c.value(4).toString();
            // At most one clause is chosen per column, in this order: stored generated column (its
            // expression comes from pg_attrdef), identity always, identity by default, then a
            // plain default if one exists. Example: attidentity 'd' on a not-null integer gives
            // "id integer GENERATED BY DEFAULT AS IDENTITY NOT NULL".
            if (c.value(5).toString() == QLatin1String("s"))
                line += QStringLiteral(" GENERATED ALWAYS AS (") + expr + QStringLiteral(") STORED");
            else if (identity == QLatin1String("a"))
                line += QStringLiteral(" GENERATED ALWAYS AS IDENTITY");
            else if (identity == QLatin1String("d"))
                line += QStringLiteral(" GENERATED BY DEFAULT AS IDENTITY");
            else if (!c.value(2).isNull())
                line += QStringLiteral(" DEFAULT ") + expr;
            if (c.value(3).toBool())
                line += QStringLiteral(" NOT NULL");
            items << line;
        }
        const CatalogRows cons = reader_.rows(
            QStringLiteral("SELECT quote_ident(conname), pg_get_constraintdef(oid), contype FROM pg_constraint "
                           "WHERE conrelid = CAST(? AS oid) AND contype IN ('p', 'u', 'c', 'x', 'f') "
                           "ORDER BY CASE contype WHEN 'p' THEN 0 WHEN 'u' THEN 1 WHEN 'c' THEN 2 "
                           "WHEN 'x' THEN 3 ELSE 4 END, conname"),
            {oid});
        QString after;
        // Constraints arrive ordered primary key, unique, check, exclusion, foreign key, and by
        // name within each type. Every type but foreign keys becomes an item inside the table
        // body.
        for (const QVariantList& c : cons.rows) {
            const QString constraint =
                QStringLiteral("CONSTRAINT ") + c.value(0).toString() + u' ' + c.value(1).toString();
            if (c.value(2).toString() == QLatin1String("f"))
                after += kSeparator + QStringLiteral("ALTER TABLE ") + name + QStringLiteral(" ADD ") + constraint;
            else
                items << QStringLiteral("  ") + constraint;
        }
        // Indexes that back a primary key, unique or exclusion constraint are skipped, because
        // those constraint clauses already create them. ORDER BY 1 sorts by definition text.
        const CatalogRows ix = reader_.rows(
            QStringLiteral("SELECT pg_get_indexdef(i.indexrelid) FROM pg_index i WHERE i.indrelid = CAST(? AS oid) "
                           "AND NOT EXISTS (SELECT 1 FROM pg_constraint k WHERE k.conindid = i.indexrelid "
                           "AND k.conrelid = i.indrelid AND k.contype IN ('p', 'u', 'x')) ORDER BY 1"),
            {oid});
        for (const QString& def : ix.firstColumn())
            after += kSeparator + def;
        // The items are joined with a comma and CRLF. For example, two columns and a primary key
        // give three items inside the parentheses, followed by any separated ALTER TABLE and
        // CREATE INDEX statements.
        return QStringLiteral("CREATE TABLE ") + name + QStringLiteral(" (\r\n") + items.join(QStringLiteral(",\r\n"))
            + QStringLiteral("\r\n)") + after;
    }

    CatalogReader& reader_;
};

}

// The factories return owning pointers. The reader is held by reference and must outlive the
// source.
std::unique_ptr<DdlSource> DdlSource::Sqlite(CatalogReader& reader) { return std::make_unique<SqliteSource>(reader); }

std::unique_ptr<DdlSource> DdlSource::Postgres(CatalogReader& reader)
{
    return std::make_unique<PostgresSource>(reader);
}
