#pragma once
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>

class Connection;

// The names completion offers for one connection, read from its catalog at
// most once while it stays connected: the table names at the first need,
// the columns of a table the first time a statement names it. A re-connect
// (or a switch to another alias) forgets them, so they are read afresh.
class CompletionCatalog : public QObject {
    Q_OBJECT
public:
    // The catalog of a connection (made at the first call, owned by it).
    static CompletionCatalog* of(Connection* connection);
    // The catalog of the open connection of that database name; none when
    // there is no such connection.
    static CompletionCatalog* forDatabase(const QString& databaseName);

    // Table and view names as the catalog spells them ("schema.name"
    // outside PostgreSQL's public schema); empty when not connected or the
    // catalog cannot be read.
    QStringList tables();
    // The catalog's spelling of a table name typed in any letter case (and
    // with or without quotes); empty when there is no such table.
    QString tableNamed(const QString& typed);
    // The column names of a table of tables(); empty for an unknown one.
    QStringList columns(const QString& table);
    // Quotes a name that needs it on this connection (blanks and the like).
    QString quoted(const QString& name) const;
    // How often the catalog was read (tables once, each table's columns once).
    int catalogReads() const { return reads_; }

private:
    explicit CompletionCatalog(Connection* connection);
    void forget();

    QPointer<Connection> connection_;
    bool tablesRead_ = false;
    QStringList tables_;
    QHash<QString, QStringList> columns_; // by table name as the catalog spells it
    int reads_ = 0;
};

// The SQL keywords completion offers, upper case.
const QStringList& SqlKeywords();

// A table named by a statement, with the alias it is given there.
struct TableRef {
    QString table; // as written, quotes removed ("sales.Customer")
    QString alias; // empty when none
};
// The tables a statement names after FROM (a list, with joins), JOIN,
// UPDATE, INTO, TABLE and DELETE FROM, with their aliases. Literals and
// comments are skipped.
QList<TableRef> TablesNamedIn(const QString& statement);

// The statement of a text that holds a position: statements end at ";"
// outside quotes and comments, and at lines reading GO or ";;".
QString StatementAt(const QString& text, int position, int* statementStart = nullptr);

// What completion offers at a position of a text.
struct CompletionList {
    QStringList items;  // sorted without regard to case, no duplicates
    QString typed;      // the part of a name already typed before the position
};
// After "x." (x a table, an alias the statement gives a table, or a
// schema): the columns of that table, or the tables of that schema.
// Otherwise: the columns of the tables the statement names, the table
// names and the keywords. Only names beginning with the typed part (in any
// letter case) are offered. Without a catalog only keywords are offered.
CompletionList Completions(const QString& text, int position, CompletionCatalog* catalog);
