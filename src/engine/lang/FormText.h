#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

// The textual component description of form-text files:
//
//   object btOk: QPushButton
//     text = 'Go'#13#10'on'
//     geometry = (10 20 75 25)
//     styleSheet = 'color: red'
//     object lbInner: QLabel
//       ...
//     end
//   end
//
// Values: strings ('...' with '' for a quote, #n for the character with code
// n, pieces joined directly or by '+'), integers (decimal or $hex), floating
// numbers, identifiers (True, False, enumeration keys), sets [a, b], lists
// ( v1 v2 ... ), binary data { hex } and collections < item ... end ... >.
// This unit only reads and writes the text; the window side turns it into
// live components.
namespace FormText {

struct Property;

struct Value {
    enum Kind { String, Integer, Float, Ident, Set, List, Binary, Collection };
    Kind kind = String;
    QString text;                 // String: the characters; Ident: the name
    qint64 integer = 0;           // Integer
    double number = 0;            // Float
    QStringList names;            // Set
    std::vector<Value> items;     // List
    QByteArray bytes;             // Binary
    std::vector<std::vector<Property>> collection; // Collection: the items

    static Value string(const QString& s);
    static Value integerValue(qint64 v);
    static Value floatValue(double v);
    static Value ident(const QString& name);
    static Value set(const QStringList& names);
    static Value list(std::vector<Value> items);
};

struct Property {
    QString name;   // may be dotted (Font.Name)
    Value value;
};

struct Object {
    QString keyword = QStringLiteral("object"); // object, inherited or inline
    QString name;
    QString className;
    std::vector<Property> properties;
    std::vector<Object> children;
};

// Reads a description; raises DbError with the line number on bad text.
Object Parse(const QString& text);
// Writes a description, two blanks of indent per level, lines ending in LF.
QString Write(const Object& object);
// A value in the notation above (lists and collections on several lines).
QString WriteValue(const Value& value, int indent = 0);

// The header line "object " + name + ": " + class name.
QString HeaderLine(const QString& name, const QString& className);
// The description lines with the first (non-blank) one replaced by the
// header of the given object; a last line beginning with the signature
// marker is dropped first. No lines: nothing to apply.
QStringList WithHeader(QStringList lines, const QString& name, const QString& className);

}
