#pragma once
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>
#include <memory>

// A value of the current row as the driver holds it, for writers that make
// their bytes from it without a QVariant (the exports). Text is UTF-8.
struct RawValue {
    // RealText: a real as the decimal text the server wrote for it; its
    // value is the double std::from_chars reads of that text.
    enum Type : unsigned char { Null, Integer, Real, Text, Blob, RealText };
    Type type = Null;
    qint64 integer = 0;
    double real = 0;
    const char* data = nullptr; // Text, Blob, RealText: valid until the cursor moves
    qsizetype size = 0;
};

// A forward-only result being read: what a query dataset steps through.
// Failures raise DbError with the server's message.
class RowCursor {
public:
    virtual ~RowCursor() = default;
    virtual bool isSelect() const = 0;
    virtual QSqlRecord record() const = 0;
    // Declared types (upper case) of the columns, where the driver keeps them.
    virtual QStringList declaredTypes() const = 0;
    virtual bool next() = 0;
    virtual QVariant value(int column) const = 0;
    // Whether rawValue can give values at all.
    virtual bool hasRawValues() const { return false; }
    // The value as the driver holds it; false when it cannot be given so
    // (the caller then reads value()). value() stays the one truth of what
    // a value is: a raw value is the same value, before its conversion.
    virtual bool rawValue(int column, RawValue& out) const
    {
        Q_UNUSED(column);
        Q_UNUSED(out);
        return false;
    }
};

// Any driver, through Qt's query.
class QtRowCursor final : public RowCursor {
public:
    QtRowCursor(QSqlQuery query, QStringList declared);
    ~QtRowCursor() override;
    bool isSelect() const override { return query_.isSelect(); }
    QSqlRecord record() const override { return query_.record(); }
    QStringList declaredTypes() const override { return declared_; }
    bool next() override;
    QVariant value(int column) const override { return query_.value(column); }

private:
    QSqlQuery query_;
    QStringList declared_;
};

struct sqlite3;
struct sqlite3_stmt;

// SQLite read directly: a long result streams at the speed of the library
// itself, without Qt's per-value bookkeeping.
class SqliteRowCursor final : public RowCursor {
public:
    // Prepares and runs the statement; raises DbError with SQLite's message.
    SqliteRowCursor(sqlite3* db, const QString& sql, const QVariantList& binds);
    ~SqliteRowCursor() override;
    bool isSelect() const override { return columns_ > 0; }
    QSqlRecord record() const override;
    QStringList declaredTypes() const override;
    bool next() override;
    QVariant value(int column) const override;
    bool hasRawValues() const override { return true; }
    bool rawValue(int column, RawValue& out) const override;

private:
    [[noreturn]] void fail();
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    int columns_ = 0;
    bool pending_ = false; // the first row was stepped to already
    bool done_ = false;
};
