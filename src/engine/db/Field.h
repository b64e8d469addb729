#pragma once
#include <QMetaType>
#include <QString>
#include <QVariant>

class Dataset;

enum class FieldKind { Numeric, DateTime, String, Memo, Blob, Other };

// One column of a dataset, seen through its current row. NULL and the empty
// text are different values: value() is a null QVariant only for NULL.
class Field {
public:
    Field(Dataset* dataset, int index, const QString& name, FieldKind kind, int length,
          QMetaType type);

    int index() const { return index_; }
    QString name() const { return name_; }
    QString displayName() const { return name_; }
    FieldKind kind() const { return kind_; }
    QMetaType type() const { return type_; }
    // A floating-point number (a numeric field whose values are reals).
    bool isFloat() const;
    // An exact decimal (NUMERIC, DECIMAL): its values are carried as their
    // digits (a text) where the driver gives them so, never through a double.
    bool isDecimal() const { return decimal_; }
    void setDecimal(bool on) { decimal_ = on; }
    // Digits after the point an exact decimal is declared with (NUMERIC(12,2)
    // has 2); -1 when the declaration does not say.
    int scale() const { return scale_; }
    void setScale(int digits) { scale_ = digits; }
    int size() const { return length_; } // declared length, 0 when not known
    // Characters the field shows; set by the window that shows it, else
    // derived from the kind and the declared length.
    int displayWidth() const;
    void setDisplayWidth(int chars) { displayWidth_ = chars; }
    // A mask of FormatNumber for numeric fields (empty: none), used for
    // the displayed text only; the field's text stays unformatted.
    QString displayFormat() const { return displayFormat_; }
    void setDisplayFormat(const QString& mask) { displayFormat_ = mask; }

    QVariant value() const;
    bool isNull() const;
    QString asString() const;    // NULL gives the empty text
    QString displayText() const; // as the grid shows it
    // What the grid shows for a value of this field that is not the
    // current row's (rows a grid reads ahead).
    QString displayTextOf(const QVariant& value) const;
    double asFloat() const;
    qlonglong asInteger() const;
    // A numeric value as a plain decimal text, exact ("1234567890123456.78",
    // "0.1" for the double 0.1); empty for NULL or a value that is no
    // finite number.
    QString asDecimalText() const;

    void setValue(const QVariant& value);
    // The empty text stays an empty text in text fields and is NULL in the
    // others; a number or date field refuses a text that is no number or
    // date (DbError) and takes it in the form the server reads.
    void setAsString(const QString& text);
    void clear();                           // sets NULL

    // Renders any value of this field's kind as the grid shows it.
    QString render(const QVariant& value) const;
    // Turns a raw driver value into the value the field holds (dates read
    // from text columns become dates).
    QVariant normalize(const QVariant& raw) const;

private:
    Dataset* dataset_;
    int index_;
    QString name_;
    FieldKind kind_;
    int length_;
    QMetaType type_;
    int displayWidth_ = -1;
    QString displayFormat_;
    bool decimal_ = false;
    int scale_ = -1;
};

// Field kind from what a driver reports: the value type, the driver's own
// type id and, where the driver keeps it, the declared type name.
FieldKind KindOfColumn(QMetaType type, int typeId, const QString& declaredType, int driver);
// Whether such a column holds exact decimals (NUMERIC, DECIMAL, MONEY).
bool IsDecimalColumn(int typeId, const QString& declaredType, int driver);
// The scale of a declared type such as "NUMERIC(12,2)" or "decimal(9, 4)";
// -1 when it gives none.
int DeclaredScale(const QString& declaredType);
// The length of a declared type such as "VARCHAR(40)" or "NUMERIC(12,2)"
// (its first number); 0 when it gives none.
int DeclaredLength(const QString& declaredType);
// The plain decimal text of a numeric value (integer, double, or the text
// an exact decimal is carried as); empty for NULL and what is no number.
QString DecimalTextOf(const QVariant& value);
