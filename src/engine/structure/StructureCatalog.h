#pragma once
#include <QString>

class Connection;
struct CatalogRows;

// The servers whose stored procedures, views and triggers the structure
// export and import know.
enum class StructureServer { None, Sybase, SQLite, PostgreSQL };

// The kinds of object a definition file carries, in file order.
enum class StructureKind { Function = 0, View = 1, Trigger = 2 };

// What the structure tools read and send on one kind of server.
class StructureCatalog {
public:
    explicit StructureCatalog(StructureServer server) : server_(server) {}
    StructureServer server() const { return server_; }

    // The export query of a kind: the columns Object, Name and Definition,
    // ordered by name.
    QString exportQuery(StructureKind kind) const;
    // The query whose rows are the objects of a kind to drop before an
    // import: Object and Name, and on servers that need more than the name
    // to drop an object, the drop statement itself (column DropSql).
    QString dropQuery(StructureKind kind) const;
    // The statement that drops the object of a row of dropQuery.
    QString dropStatement(const CatalogRows& rows, qsizetype row) const;
    // A statement that fails when an object just created cannot be used
    // (SQLite keeps a view on a missing table without complaint until it is
    // read); empty when the server checks definitions itself.
    QString checkStatement(const QString& object, const QString& name) const;

private:
    StructureServer server_;
};

// Which structure catalog the current database has: SQLite and PostgreSQL
// by their driver; any other server is taken for Sybase SQL Anywhere when
// "SELECT @@servername" runs (asked quietly), else None.
StructureServer StructureServerOf(Connection* connection);

// "Function", "View", "Trigger".
QString StructureWord(StructureKind kind);

// A name in double quotes, inner double quotes doubled.
QString DoubleQuoted(const QString& name);
