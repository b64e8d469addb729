/*
 * Builds, for each kind of server, the catalog queries that list stored functions, views and
 * triggers for export and for dropping before an import. Each server keeps three query texts
 * indexed by the StructureKind value, so their order must match the enum: Function, View, Trigger.
 * A PostgreSQL query is one SELECT part plus a FROM/WHERE/ORDER part shared by export and drop, so
 * both see the same objects. dropStatement takes a ready DropSql column when the rows carry one
 * and otherwise builds "DROP <Object> <quoted Name>". StructureServerOf picks the server from the
 * connection's driver, or probes for Sybase.
 */
#include "StructureCatalog.h"

#include "CatalogReader.h"

#include "db/Connection.h"
#include "db/DbError.h"
#include "session/Prompter.h"
#include "session/SessionState.h"
#include "session/ZelUtil.h"

namespace {

// Sybase SQL Anywhere: procedures, functions and views of the user DBA,
// triggers of anybody. CR separates the lines of a query.
const char* const kSybase[] = {
    "SELECT 'Function' Object, proc_name Name, proc_defn Definition\r"
    "FROM sys.sysprocedure, sys.sysuserperm\r"
    "WHERE creator=user_id AND user_name='DBA'\r"
    "ORDER BY proc_name",
    "SELECT 'View' Object, viewname Name, viewtext Definition\r"
    "FROM Sys.SysViews\r"
    "WHERE vcreator='DBA'\r"
    "ORDER BY Name",
    "SELECT 'Trigger' Object, trigname Name, trigdefn Definition\r"
    "FROM Sys.SysTriggers\r"
    "ORDER BY Name",
};

// SQLite keeps no stored functions; views and triggers are in the schema
// table with the statement that created them.
const char* const kSqlite[] = {
    "SELECT 'Function' AS Object, name AS Name, sql AS Definition FROM sqlite_master WHERE 0 = 1",
    "SELECT 'View' AS Object, name AS Name, sql AS Definition FROM sqlite_master "
    "WHERE type = 'view' AND sql IS NOT NULL ORDER BY name",
    "SELECT 'Trigger' AS Object, name AS Name, sql AS Definition FROM sqlite_master "
    "WHERE type = 'trigger' AND sql IS NOT NULL ORDER BY name",
};

// PostgreSQL: the objects of every schema but the system ones, leaving out
// what belongs to an extension (the extension brings it back itself).
// Functions and procedures share the word Function; aggregates are left
// out (they have no CREATE FUNCTION text).
#define PG_USER_SCHEMA(ns)                                                              \
    "(" ns ".nspname NOT IN ('pg_catalog', 'information_schema') AND " ns ".nspname NOT LIKE 'pg\\_%') "
// Objects in the public schema keep their bare name; any other schema prefixes it unquoted, so
// view v in schema sales is listed as sales.v.
#define PG_NAME(ns, name)                                                               \
    "CASE WHEN " ns ".nspname = 'public' THEN " name " ELSE " ns ".nspname || '.' || " name " END"
// Leaves out objects that pg_depend records as extension members (deptype 'e'). The catalog
// argument is the system table that holds the object, given as a regclass.
#define PG_NOT_EXTENSION(catalog, oid)                                                  \
    "NOT EXISTS (SELECT 1 FROM pg_depend d WHERE d.classid = '" catalog "'::regclass "  \
    "AND d.objid = " oid " AND d.deptype = 'e') "

// ORDER BY 2, 1 sorts by the second column (Name), then the first (Object), of whichever SELECT
// part is placed in front. Triggers get no extension filter; tgisinternal drops the triggers the
// server creates for itself.
const char* const kPgFrom[] = {
    "FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
    "WHERE p.prokind IN ('f', 'p') AND " PG_USER_SCHEMA("n") "AND " PG_NOT_EXTENSION("pg_proc", "p.oid")
    "ORDER BY 2, 1",
    "FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
    "WHERE c.relkind = 'v' AND " PG_USER_SCHEMA("n") "AND " PG_NOT_EXTENSION("pg_class", "c.oid")
    "ORDER BY 2, 1",
    "FROM pg_trigger t JOIN pg_class c ON c.oid = t.tgrelid JOIN pg_namespace n ON n.oid = c.relnamespace "
    "WHERE NOT t.tgisinternal AND " PG_USER_SCHEMA("n") "ORDER BY 2, 1",
};

// Every part ends in a space so that it can be joined directly to kPgFrom. pg_get_viewdef returns
// only the query body, so the view text is prefixed with CREATE VIEW, the quoted schema and name,
// and an LF.
const char* const kPgExport[] = {
    "SELECT 'Function' AS Object, " PG_NAME("n", "p.proname") " AS Name, "
    "pg_get_functiondef(p.oid) AS Definition ",
    "SELECT 'View' AS Object, " PG_NAME("n", "c.relname") " AS Name, "
    "'CREATE VIEW ' || quote_ident(n.nspname) || '.' || quote_ident(c.relname) || ' AS' || chr(10) "
    "|| pg_get_viewdef(c.oid) AS Definition ",
    "SELECT 'Trigger' AS Object, t.tgname AS Name, pg_get_triggerdef(t.oid) AS Definition ",
};

// A function or procedure is dropped with its identity argument list, because overloads share one
// name; the parameter kind chooses between PROCEDURE and FUNCTION.
const char* const kPgDrop[] = {
    "SELECT 'Function' AS Object, " PG_NAME("n", "p.proname") " AS Name, "
    "'DROP ' || CASE p.prokind WHEN 'p' THEN 'PROCEDURE' ELSE 'FUNCTION' END || ' ' "
    "|| quote_ident(n.nspname) || '.' || quote_ident(p.proname) "
    "|| '(' || pg_get_function_identity_arguments(p.oid) || ')' AS DropSql ",
    "SELECT 'View' AS Object, " PG_NAME("n", "c.relname") " AS Name, "
    "'DROP VIEW ' || quote_ident(n.nspname) || '.' || quote_ident(c.relname) AS DropSql ",
    "SELECT 'Trigger' AS Object, t.tgname AS Name, "
    "'DROP TRIGGER ' || quote_ident(t.tgname) || ' ON ' || quote_ident(n.nspname) || '.' "
    "|| quote_ident(c.relname) AS DropSql ",
};

}

QString StructureWord(StructureKind kind)
{
    // A value outside the three enumerators falls through to the empty string below.
    switch (kind) {
    case StructureKind::Function: return QStringLiteral("Function");
    case StructureKind::View: return QStringLiteral("View");
    case StructureKind::Trigger: return QStringLiteral("Trigger");
    }
    return {};
}

// Example: a"b becomes "a""b".
QString DoubleQuoted(const QString& name)
{
    QString out = name;
    out.replace(u'"', QStringLiteral("\"\""));
    return u'"' + out + u'"';
}

QString StructureCatalog::exportQuery(StructureKind kind) const
{
    // The kind's value (0 to 2) indexes the three-entry arrays directly.
    const int k = int(kind);
    switch (server_) {
    case StructureServer::Sybase: return QString::fromLatin1(kSybase[k]);
    case StructureServer::SQLite: return QString::fromLatin1(kSqlite[k]);
    case StructureServer::PostgreSQL: return QString::fromLatin1(kPgExport[k]) + QString::fromLatin1(kPgFrom[k]);
    // With no known server the query is empty.
    case StructureServer::None: break;
    }
    return {};
}

QString StructureCatalog::dropQuery(StructureKind kind) const
{
    const int k = int(kind);
    // Only PostgreSQL needs separate drop rows. Every other server reuses its export query, which
    // has no DropSql column, so dropStatement builds the statement from Object and Name.
    if (server_ == StructureServer::PostgreSQL)
        return QString::fromLatin1(kPgDrop[k]) + QString::fromLatin1(kPgFrom[k]);
    return exportQuery(kind);
}

QString StructureCatalog::dropStatement(const CatalogRows& rows, qsizetype row) const
{
    // A missing or NULL DropSql value means the statement must be built here.
    const QVariant given = rows.value(row, QStringLiteral("DropSql"));
    if (given.isValid() && !given.isNull())
        return given.toString();
    // Columns 0 and 1 are Object and Name. For example, a row with View and v1 gives DROP View
    // "v1".
    const QString object = rows.rows.at(row).value(0).toString();
    const QString name = rows.rows.at(row).value(1).toString();
    return QStringLiteral("DROP ") + object + u' ' + DoubleQuoted(name);
}

QString StructureCatalog::checkStatement(const QString& object, const QString& name) const
{
    // Only SQLite views are checked. LIMIT 0 makes the server resolve the view's tables without
    // fetching any rows.
    if (server_ == StructureServer::SQLite && object.compare(QLatin1String("View"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("SELECT * FROM ") + DoubleQuoted(name) + QStringLiteral(" LIMIT 0");
    return {};
}

StructureServer StructureServerOf(Connection* connection)
{
    // A known driver decides the server without sending any query.
    if (connection) {
        if (connection->driver() == DriverKind::SQLite)
            return StructureServer::SQLite;
        if (connection->driver() == DriverKind::PostgreSQL)
            return StructureServer::PostgreSQL;
    }
    // The probe runs with messages quieted, so a failure shows no box.
    QuietMessages quiet;
    try {
        ExecuteForValue(QStringLiteral("SELECT @@servername"));
    } catch (const DbError&) {
        return StructureServer::None;
    }
    // A failure can arrive as the LastSqlFailed flag instead of a DbError; either way the result
    // is None.
    return State().LastSqlFailed ? StructureServer::None : StructureServer::Sybase;
}
