#pragma once
#include "ExportFile.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <QVariant>

class Connection;

// A whole result set as text for the shell and for other programs to read:
//   Tsv:   tab between values, LF row ends; a tab, line feed, carriage
//          return and backslash inside a value written as \t \n \r \\.
//   Csv:   RFC 4180: comma, CR LF row ends, a value holding a comma, quote
//          or line break in double quotes with inner quotes doubled; the
//          empty text is "" and NULL an unquoted empty field.
//   Json:  one array of objects, numbers as numbers (exact decimals as
//          their digits), NULL as null.
//   Table: aligned columns for a terminal, numbers to the right, and the
//          row count under them.
// NULL is written as the null text (empty unless given) in every format
// but Json. Rows go out as they are read; only the table keeps its first
// rows to measure the columns, so memory does not grow with the row count.
enum class ResultFormat { Tsv, Csv, Json, Table };

struct ResultWriterOptions {
    ResultFormat format = ResultFormat::Tsv;
    bool header = true; // column names first (not for Json)
    QString nullText;
};

struct ResultColumn {
    QString name;
    bool numeric = false; // a number column: Json numbers, right-aligned
    bool decimal = false; // exact decimals: their digits, never a double's
};

class ResultWriter {
public:
    // Rows a table measures before its columns' widths are fixed; a longer
    // value in a later row just makes its line longer.
    static constexpr int kTableMeasureRows = 1000;

    ResultWriter(ExportFile& out, QList<ResultColumn> columns, ResultWriterOptions options);

    void writeRow(const QVariantList& values);
    // Writes what is kept and the end of the result (Json's "]", the
    // table's row count). Does not commit the file.
    void finish();
    qint64 rows() const { return rows_; }

private:
    QString cellText(const QVariant& value, const ResultColumn& column) const;
    void writeTableLines(const QList<QStringList>& lines);
    void startTable();

    ExportFile& out_;
    QList<ResultColumn> columns_;
    ResultWriterOptions options_;
    QStringList jsonKeys_;
    QString line_;
    qint64 rows_ = 0;
    bool started_ = false;
    // Table: rows kept until the widths are known, and the widths.
    QList<QStringList> pending_;
    QList<int> widths_;
};

namespace ResultText {
// A value as plain text: numbers with "." and the digits that read back the
// same double, dates and times in ISO order, binary data as \x and hex
// digits; NULL gives the empty text.
QString plain(const QVariant& value, bool decimal = false);
// Whether the text is a number as Json writes one.
bool isJsonNumber(QStringView text);
void appendTsv(QString& out, QStringView text);
void appendCsv(QString& out, QStringView text);
void appendJsonString(QString& out, QStringView text);
}

// Runs one statement on the connection and writes its whole result set to
// out; a statement without a result set runs and writes nothing. Returns
// the number of rows written. Failures are raised as DbError.
qint64 WriteQueryResult(Connection& connection, const QString& sql, ExportFile& out,
                        const ResultWriterOptions& options);
