#pragma once
#include "db/DbError.h"
#include "structure/CatalogReader.h"

#include <QHash>
#include <QSet>

// A catalog reader that answers recorded result rows by the exact text of
// the statement and keeps every text it was sent, with its bound values:
// the catalog statements of a server that does not run here are checked
// word for word, and what is built from their rows.
class RecordedReader : public CatalogReader {
public:
    QStringList sent;
    QList<QVariantList> binds;
    QHash<QString, CatalogRows> answers; // texts not found give no rows
    QSet<QString> failing;               // texts that raise a DbError

    void answer(const QString& sql, const QStringList& columns, const QList<QVariantList>& rows)
    {
        answers.insert(sql, CatalogRows{columns, rows});
    }
    CatalogRows rows(const QString& sql, const QVariantList& values = {}) override
    {
        sent << sql;
        binds << values;
        if (failing.contains(sql))
            throw DbError(QStringLiteral("recorded failure"));
        return answers.value(sql);
    }
    void execute(const QString& sql) override
    {
        sent << sql;
        binds << QVariantList();
        if (failing.contains(sql))
            throw DbError(QStringLiteral("recorded failure"));
    }
};
