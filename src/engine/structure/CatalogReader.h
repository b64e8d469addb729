#pragma once
#include <QList>
#include <QStringList>
#include <QVariant>

class Connection;

// The rows of one catalog statement, read whole (catalog results are small:
// the objects of one database, the columns of one table).
struct CatalogRows {
    QStringList columns;
    QList<QVariantList> rows;

    bool isEmpty() const { return rows.isEmpty(); }
    qsizetype size() const { return rows.size(); }
    // The value of a column by name (letter case ignored); invalid when the
    // result has no such column.
    QVariant value(qsizetype row, const QString& column) const;
    // The first column of every row, as text (NULL: empty).
    QStringList firstColumn() const;
};

// Where the structure tools read the catalog from. Statements are sent as
// they stand; values for "?" or ":name" placeholders are bound in order.
class CatalogReader {
public:
    virtual ~CatalogReader() = default;
    // Raises DbError with the server's message.
    virtual CatalogRows rows(const QString& sql, const QVariantList& binds = {}) = 0;
    // Runs a statement without a result set; raises DbError.
    virtual void execute(const QString& sql) = 0;
};

// Reads through a connection (every statement passes its statementRun).
class ConnectionReader : public CatalogReader {
public:
    explicit ConnectionReader(Connection& connection) : connection_(connection) {}
    CatalogRows rows(const QString& sql, const QVariantList& binds = {}) override;
    void execute(const QString& sql) override;
    Connection& connection() const { return connection_; }

private:
    Connection& connection_;
};
