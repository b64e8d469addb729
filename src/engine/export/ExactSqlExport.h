#pragma once
#include "ExportFile.h"

#include <QString>
#include <QVariant>

class Dataset;
class Field;

// The SQL a script is written for: literals that only one kind of server
// reads the same (binary data, true and false) are written its way.
enum class SqlDialect { SQLite, PostgreSQL, Other };

struct ExactSqlOptions {
    SqlDialect dialect = SqlDialect::SQLite;
    bool utf8 = true; // else Windows-1251, with "?" for what it cannot hold
    // The rows may be written from the driver's row (the same bytes, faster);
    // off, every value goes through the dataset's row.
    bool directRows = true;
};

// A lossless INSERT script for moving rows between databases, one
// statement per row, each followed by a GO line:
//   insert into "T" ("A", "B") values (1, 'x');
//   GO
// NULL is null whatever the column; dates and times are ISO text with
// seconds ('2024-02-29', '2024-02-29 13:45:00', '13:45:00.250'), which every
// server reads the same whatever its date order; reals are written with the
// digits that read back the same double; exact decimals as their digits;
// binary data as a hex literal of the dialect (X'00FF', or '\x00ff' for
// PostgreSQL). Text stays as it is, line breaks included: the script runner
// keeps a quoted literal whole, "GO" lines inside it too.
//
// The rows are read forward from the first one; the file (or "-",
// standard output) is written whole or not at all. Failures are raised as
// DbError.
ExportSummary ExportSqlExact(Dataset& rows, const QString& fileName, const QString& tableName,
                             const ExactSqlOptions& options);

// One value as the exact script writes it.
void AppendExactLiteral(QString& out, const QVariant& value, const Field& field, SqlDialect dialect);
