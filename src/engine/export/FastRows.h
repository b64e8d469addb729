#pragma once
#include "ExportFile.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "session/JobCancel.h"

#include <QByteArray>
#include <QList>

#include <cstring>
#include <memory>

class Dataset;
class Field;
class Query;
class RowCursor;
enum class DriverKind;

// The bytes of one line being made, in a plain buffer: the fast writers
// append a few bytes at a time, many times per row.
class ByteLine {
public:
    ByteLine() { grow(4096); }
    const char* data() const { return data_.get(); }
    qsizetype size() const { return size_; }
    void clear() { size_ = 0; }
    void truncate(qsizetype size) { size_ = size; }
    // Room for n more bytes at end(); commit(p) then keeps those up to p.
    char* room(qsizetype n)
    {
        if (size_ + n > capacity_)
            grow(2 * (size_ + n));
        return data_.get() + size_;
    }
    void commit(const char* end) { size_ = end - data_.get(); }
    void append(const char* bytes, qsizetype n)
    {
        std::memcpy(room(n), bytes, size_t(n));
        size_ += n;
    }
    void append(const QByteArray& bytes) { append(bytes.constData(), bytes.size()); }
    void append(char c) { *room(1) = c, ++size_; }

private:
    void grow(qsizetype capacity)
    {
        auto bigger = std::make_unique<char[]>(size_t(capacity));
        if (size_ > 0)
            std::memcpy(bigger.get(), data_.get(), size_t(size_));
        data_ = std::move(bigger);
        capacity_ = capacity;
    }
    std::unique_ptr<char[]> data_;
    qsizetype size_ = 0;
    qsizetype capacity_ = 0;
};

// Writes the rows of a query from its cursor, one line each: `head`, the
// columns' values (appendValue(line, column, replaced)) separated by ", ",
// then `tail`, and CR LF; `headReplaced` characters of the head were
// written as "?". Stops with DbError when the user stops the job.
template <typename AppendValue>
void WriteFastRows(ExportFile& out, Query& query, const QByteArray& head, qint64 headReplaced, int columns,
                   const char* tail, qint64& rows, RowJobProgress& job, AppendValue appendValue)
{
    const qsizetype tailSize = qsizetype(std::strlen(tail));
    ByteLine line;
    while (!query.eof()) {
        if (job.cancelled(rows))
            throw DbError(ExportStoppedText(rows), DbError::Cancelled);
        line.clear();
        line.append(head);
        qint64 replaced = headReplaced;
        for (int i = 0; i < columns; ++i) {
            if (i > 0)
                line.append(", ", 2);
            appendValue(line, i, replaced);
        }
        line.append(tail, tailSize);
        out.writeEncodedLine(line.data(), line.size(), replaced);
        ++rows;
        query.skipToNext();
    }
}

// A date text in one of the two forms the databases of the system hold,
// "YYYY-MM-DD" and "DD.MM.YYYY" (day first), exactly ten characters, a
// real date of the years 1 to 9999; false for anything else, which a
// field's own reading decides.
bool ReadPlainDate(const char* s, qsizetype size, int& year, int& month, int& day);

// The rows of an export written from the driver's row straight into the
// file's Windows-1251 bytes: no QVariant or QString per value. Each column
// gets a writer chosen once from its field (integer, real under a plain
// mask, date, text); a value such a writer does not know (a text in a
// number column, a date in another form, a character outside the code page,
// a blob) goes the general way: the field's own rendering of the value, as
// the windows show it, encoded as the general export encodes it. The bytes
// are the same either way; the general way is the one truth of them.
class FastRows {
public:
    enum class Target {
        Text, // the text export's cell: escaped, empty for NULL
        Sql,  // the SQL export's value: a number, "null", or a quoted literal
    };

    // The query an export may read this way: a forward-only query in browse
    // state whose cursor gives raw values, read converted (not raw); null
    // for any other dataset, which the export reads the general way.
    static Query* queryOf(Dataset& dataset);

    FastRows(Query& query, Target target, DriverKind driver);
    // Adds the next column; display: the text export writes the field's
    // displayed text (numbers, dates), not its value as text.
    void addColumn(const Field* field, bool display);

    // Appends the value of column `column` (in the order added) of the
    // cursor's current row; characters written as "?" are counted in replaced.
    void appendValue(ByteLine& out, int column, qint64& replaced) const;

private:
    enum class Form { Integer, PlainReal, Date, Text, General };
    struct Column {
        const Field* field = nullptr;
        int index = 0;
        bool display = false;
        Form form = Form::General;
        int required = 0; // PlainReal: places the mask requires
        int places = 0;   // PlainReal: places it shows at most
    };
    void appendGeneral(ByteLine& out, const Column& c, qint64& replaced) const;

    const RowCursor* cursor_;
    Target target_;
    DriverKind driver_;
    QList<Column> columns_;
};
