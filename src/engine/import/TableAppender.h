#pragma once
#include "db/Dataset.h"
#include "db/Field.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>

class Connection;

// One column of the destination table as an append sees it.
struct AppendColumn {
    QString name;     // the table's own spelling
    FieldKind kind = FieldKind::Other;
    QMetaType type;   // as the driver reports it
    QString declared; // declared type (upper case), where the driver keeps it
    bool required = false;  // takes no NULL
    bool generated = false; // numbered by the server when the row leaves it out
    bool decimal = false;   // an exact decimal (NUMERIC, DECIMAL): carried as its digits

    enum Temporal { NotTemporal, Date, Time, DateTime };
    Temporal temporal() const;
};

// Appends rows to one table of a connection: one prepared INSERT with bound
// values for every row (never SQL text made of values), inside the
// connection's open transaction. Moves between databases and the text
// import write through it.
//
// A row the server refuses goes to the failure handler with the server's
// message; the handler decides whether the append goes on. Rows appended
// before a stop stay written (pending in the transaction).
class TableAppender {
public:
    // Returns false to stop the append at this row.
    using FailureHandler =
        std::function<bool(const QVariantList& values, const Row& context, const QString& error)>;

    // Reads the table's columns; raises DbError when the table cannot be opened.
    TableAppender(Connection& connection, const QString& table);
    ~TableAppender();
    TableAppender(const TableAppender&) = delete;
    TableAppender& operator=(const TableAppender&) = delete;

    // The table name as the SQL writes it (catalog spelling, quoted as needed).
    QString quotedTable() const { return quotedTable_; }
    const QList<AppendColumn>& columns() const { return columns_; }

    // The columns every row gives a value for (indexes into columns()), in
    // the order of the values; the rest are left to the server. Prepares
    // the statement; raises DbError.
    void setAssigned(const QList<int>& assigned);
    void setFailureHandler(FailureHandler handler) { onFailure_ = std::move(handler); }

    // Appends one row: the values of the assigned columns, in order. The
    // context travels with the row to the failure handler (a caller's own
    // view of the row, for its report). False once the append was stopped.
    bool append(const QVariantList& values, const Row& context = {});
    // Writes whatever is still held back (a writer may hold rows to write
    // them as a batch: call this at the end); false when the append was stopped.
    bool finish();

    bool stopped() const { return stopped_; }
    qint64 appended() const { return appended_; }
    qint64 failed() const { return failed_; }

    // How rows reach the server (one kind per driver); it reports back here.
    struct Writer;
    bool rowWritten();
    void rowsWritten(int count);
    // Hands a failed row to the handler; false when it stops the append.
    bool rowFailed(const QVariantList& values, const Row& context, const QString& error);

private:
    Connection& connection_;
    QString quotedTable_;
    QList<AppendColumn> columns_;
    QList<int> assigned_;
    // Assigned positions whose date texts are read here first.
    QList<int> dateTexts_;
    std::unique_ptr<Writer> writer_;
    FailureHandler onFailure_;
    bool stopped_ = false;
    qint64 appended_ = 0;
    qint64 failed_ = 0;
};
