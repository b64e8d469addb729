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
    int size() const { return length_; } // declared length, 0 when not known
    int displayWidth() const;

    QVariant value() const;
    bool isNull() const;
    QString asString() const;    // NULL gives the empty text
    QString displayText() const; // as the grid shows it
    double asFloat() const;
    qlonglong asInteger() const;

    void setValue(const QVariant& value);
    void setAsString(const QString& text); // the empty text stays an empty text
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
};

// Field kind from what a driver reports: the value type, the driver's own
// type id and, where the driver keeps it, the declared type name.
FieldKind KindOfColumn(QMetaType type, int typeId, const QString& declaredType, int driver);
