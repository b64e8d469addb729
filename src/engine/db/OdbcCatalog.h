#pragma once
#include <QString>
#include <QStringList>

class QSqlDatabase;

// What an ODBC driver says of its data source through the catalog calls
// themselves (Qt's driver drops the schema of a table and changes the case
// of names it is given): names keep their case and schema.
namespace OdbcCatalog {

struct TableEntry {
    QString schema;
    QString name;
    QString type; // "TABLE", "VIEW", "SYSTEM TABLE", ...
};

// The driver's connection handle (SQLHDBC); nullptr when closed or not ODBC.
void* connectionHandle(QSqlDatabase& db);
// The name of the server behind the connection ("PostgreSQL", "SQLite").
QString dbmsName(QSqlDatabase& db);
// The driver's identifier quote; a blank when it has none.
QChar identifierQuote(QSqlDatabase& db);
// Every table and view the driver lists.
QList<TableEntry> tables(QSqlDatabase& db);
// The primary key's columns of the table, in key order.
QStringList primaryKey(QSqlDatabase& db, const QString& schema, const QString& table);
// The columns that best identify a row when the table has no primary
// key (the driver's row identity, such as ctid), as the driver names them.
QStringList bestRowId(QSqlDatabase& db, const QString& schema, const QString& table);

}
