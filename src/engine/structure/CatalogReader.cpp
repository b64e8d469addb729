/*
 * Holds a whole catalog result in memory and reads it through a Connection. ConnectionReader::rows
 * opens a cursor and copies the field names once from its record. It then copies every row's
 * values in that column order, so CatalogRows::value can find a column's index by name and return
 * that cell of the row. execute passes the statement straight to the connection.
 */
#include "CatalogReader.h"

#include "db/Connection.h"
#include "db/RowCursor.h"

#include <QSqlRecord>

QVariant CatalogRows::value(qsizetype row, const QString& column) const
{
    // Rows outside the range give an invalid QVariant instead of failing, as an unknown column
    // does below. When two columns share a name, the first one in column order wins.
    if (row < 0 || row >= rows.size())
        return {};
    for (qsizetype i = 0; i < columns.size(); ++i)
        if (columns.at(i).compare(column, Qt::CaseInsensitive) == 0)
            return rows.at(row).value(i);
    return {};
}

QStringList CatalogRows::firstColumn() const
{
    QStringList out;
    out.reserve(rows.size());
    for (const QVariantList& r : rows)
        out << (r.isEmpty() || r.first().isNull() ? QString() : r.first().toString());
    return out;
}

CatalogRows ConnectionReader::rows(const QString& sql, const QVariantList& binds)
{
    CatalogRows out;
    const std::unique_ptr<RowCursor> cursor = connection_.openCursor(sql, binds);
    // The record is taken once, before stepping. It gives the column names, and its field count
    // sizes every row read below.
    const QSqlRecord record = cursor->record();
    for (int i = 0; i < record.count(); ++i)
        out.columns << record.fieldName(i);
    while (cursor->next()) {
        QVariantList row;
        row.reserve(record.count());
        for (int i = 0; i < record.count(); ++i)
            row << cursor->value(i);
        out.rows << row;
    }
    return out;
}

void ConnectionReader::execute(const QString& sql) { connection_.execute(sql); }
