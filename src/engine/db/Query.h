#pragma once
#include "Dataset.h"

#include "RowCursor.h"

#include <QSqlQuery>
#include <memory>

// A forward-only query. The text is held as lines; a colon in it is never a
// parameter: values are bound only through setParam (positional "?").
class Query : public Dataset {
    Q_OBJECT
public:
    explicit Query(QObject* parent = nullptr);
    ~Query() override;

    QStringList& sql() { return sql_; }
    const QStringList& sql() const { return sql_; }
    void setSql(const QString& text);
    QString sqlText() const;
    // A new text starts without parameter values.
    void clearSql() { sql_.clear(); params_.clear(); }
    void addLine(const QString& line) { sql_ << line; }

    // Positional parameter values (index from 0) for "?" placeholders.
    void setParam(int index, const QVariant& value);
    void clearParams() { params_.clear(); }

    void prepare() { prepared_ = true; }
    void unprepare() { prepared_ = false; }
    bool prepared() const { return prepared_; }

    // The declared column types of a table the query reads whole, for the
    // drivers that do not report them in a result (SQLite): its fields then
    // get the kinds a table of those columns has. Kept until changed.
    void setDeclaredTypes(const QStringList& types) { declared_ = types; }

    // Values as the driver hands them over, without reading date texts as
    // dates: a copy to another table then writes them as they were read.
    void setRawValues(bool on) { raw_ = on; }

    // Runs the text without a result set.
    void execSQL();

    // A condition on the result (the filter box of the query window): while
    // it is on, the server runs the statement as a derived table with the
    // condition around it; the text itself stays as the user wrote it. An
    // open result is read again. When the server refuses the condition the
    // change is undone, the result of before is read again and the error
    // raised.
    QString filter() const { return filter_; }
    bool filtered() const { return filtered_; }
    void setFilter(const QString& condition, bool on);

    // Shows a row read earlier as the current row, without moving the
    // cursor: a grid over a forward-only result keeps the rows it has read,
    // and the row the user selects there is what fields and detail tables
    // see. Only in browse state.
    void presentRow(int recNo, const Row& values);
    // The row the cursor itself stands on (the last one read since the
    // statement ran), whatever row is presented; -1 before the first.
    int cursorRow() const { return fetched_ - 1; }

    // For writers that read every value of a row straight from the driver
    // (the exports): the cursor under the rows (null when closed), whether
    // values are read raw (setRawValues), and a step to the next row that
    // leaves its values in the cursor: the fields keep the values of the
    // row last read through first() or next(). False at the end.
    const RowCursor* rowCursor() const { return cursor_.get(); }
    bool rawValues() const { return raw_; }
    bool skipToNext();

protected:
    void doOpen() override;
    void doClose() override;
    bool doFirst() override;
    bool doNext() override;

private:
    bool fetch();
    QString openText() const;
    QStringList sql_;
    QVariantList params_;
    QString filter_;
    bool filtered_ = false;
    QStringList declared_;
    bool prepared_ = false;
    bool raw_ = false;
    std::unique_ptr<RowCursor> cursor_;
    int fetched_ = 0;
};
