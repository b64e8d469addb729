/*
 * Converts between live widget trees and FormText descriptions made of Objects with properties and
 * children. DescribeComponent walks a component and its named children. It writes the stored,
 * designable, writable properties that differ from a fresh instance of the nearest class in the
 * makers table, plus the dynamic properties. ApplyDescription goes the other way. It matches each
 * described child to an existing descendant by name, ignoring case, or creates it from makers. It
 * then converts each value to the property's meta-type and writes it, collecting one error text
 * per failure instead of stopping.
 */
#include "FormTextUnit.h"

#include "TranslateUnit.h"
#include "lang/LangUnit.h"
#include "lang/Messages.h"
#include "session/SessionState.h"

#include <QAction>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QFont>
#include <QFrame>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRect>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>

#include <functional>
#include <map>
#include <memory>
#include <optional>

using FormText::Object;
using FormText::Property;
using FormText::Value;

namespace {

using Maker = std::function<QObject*(QWidget* parent)>;

// The classes a description may add to a window, and the fresh instances
// a description is compared against.
const std::map<QString, Maker>& makers()
{
    // Keys are exact class names. describe looks them up along the superclass chain, and apply
    // uses them to create missing children, so a class not listed here can never be created from a
    // description.
    static const std::map<QString, Maker> m = {
        {"QWidget", [](QWidget* p) { return new QWidget(p); }},
        {"QFrame", [](QWidget* p) { return new QFrame(p); }},
        {"QLabel", [](QWidget* p) { return new QLabel(p); }},
        {"QPushButton", [](QWidget* p) { return new QPushButton(p); }},
        {"QToolButton", [](QWidget* p) { return new QToolButton(p); }},
        {"QCheckBox", [](QWidget* p) { return new QCheckBox(p); }},
        {"QRadioButton", [](QWidget* p) { return new QRadioButton(p); }},
        {"QGroupBox", [](QWidget* p) { return new QGroupBox(p); }},
        {"QLineEdit", [](QWidget* p) { return new QLineEdit(p); }},
        {"QTextEdit", [](QWidget* p) { return new QTextEdit(p); }},
        {"QPlainTextEdit", [](QWidget* p) { return new QPlainTextEdit(p); }},
        {"QComboBox", [](QWidget* p) { return new QComboBox(p); }},
        {"QSpinBox", [](QWidget* p) { return new QSpinBox(p); }},
        {"QListWidget", [](QWidget* p) { return new QListWidget(p); }},
        {"QTableWidget", [](QWidget* p) { return new QTableWidget(p); }},
        {"QTableView", [](QWidget* p) { return new QTableView(p); }},
        {"QTreeWidget", [](QWidget* p) { return new QTreeWidget(p); }},
        {"QProgressBar", [](QWidget* p) { return new QProgressBar(p); }},
        {"QTabWidget", [](QWidget* p) { return new QTabWidget(p); }},
        {"QSplitter", [](QWidget* p) { return new QSplitter(p); }},
        {"QScrollArea", [](QWidget* p) { return new QScrollArea(p); }},
        {"QStatusBar", [](QWidget* p) { return new QStatusBar(p); }},
        {"QToolBar", [](QWidget* p) { return new QToolBar(p); }},
        {"QMenu", [](QWidget* p) { return new QMenu(p); }},
        {"QMenuBar", [](QWidget* p) { return new QMenuBar(p); }},
        {"QMdiArea", [](QWidget* p) { return new QMdiArea(p); }},
        {"QDialog", [](QWidget* p) { return new QDialog(p); }},
        {"QMainWindow", [](QWidget* p) { return new QMainWindow(p); }},
        {"QAction", [](QWidget* p) { return new QAction(p); }},
    };
    return m;
}

// ------------------------------------------------------ live to text

std::optional<Value> toValue(const QVariant& v, const QMetaProperty* prop)
{
    // A flag value becomes a set of key names, and an empty set when no key matches. A plain enum
    // value becomes its key, or an integer when no key matches.
    if (prop && prop->isEnumType()) {
        const QMetaEnum e = prop->enumerator();
        const int i = v.toInt();
        if (e.isFlag()) {
            const QByteArray keys = e.valueToKeys(i);
            return Value::set(keys.isEmpty() ? QStringList() : QString::fromLatin1(keys).split('|'));
        }
        if (const char* key = e.valueToKey(i))
            return Value::ident(QString::fromLatin1(key));
        return Value::integerValue(i);
    }
    // whole rounds each number with qRound64, so QRect(10,20,30,40) becomes an integer list of 10,
    // 20, 30 and 40, while the F variants keep floats.
    auto numbers = [](std::initializer_list<qreal> xs, bool whole) {
        std::vector<Value> items;
        for (qreal x : xs)
            items.push_back(whole ? Value::integerValue(qRound64(x)) : Value::floatValue(x));
        return Value::list(std::move(items));
    };
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        return Value::ident(v.toBool() ? QStringLiteral("True") : QStringLiteral("False"));
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Long: case QMetaType::ULong:
    case QMetaType::SChar: case QMetaType::UChar:
        return Value::integerValue(v.toLongLong());
    case QMetaType::Double: case QMetaType::Float:
        return Value::floatValue(v.toDouble());
    case QMetaType::QString:
    case QMetaType::QChar:
    case QMetaType::QUrl:
        return Value::string(v.toString());
    case QMetaType::QStringList: {
        std::vector<Value> items;
        for (const QString& s : v.toStringList())
            items.push_back(Value::string(s));
        return Value::list(std::move(items));
    }
    case QMetaType::QByteArray: {
        Value b;
        b.kind = Value::Binary;
        b.bytes = v.toByteArray();
        return b;
    }
    case QMetaType::QRect: {
        const QRect r = v.toRect();
        return numbers({qreal(r.x()), qreal(r.y()), qreal(r.width()), qreal(r.height())}, true);
    }
    case QMetaType::QRectF: {
        const QRectF r = v.toRectF();
        return numbers({r.x(), r.y(), r.width(), r.height()}, false);
    }
    case QMetaType::QPoint: return numbers({qreal(v.toPoint().x()), qreal(v.toPoint().y())}, true);
    case QMetaType::QPointF: return numbers({v.toPointF().x(), v.toPointF().y()}, false);
    case QMetaType::QSize: return numbers({qreal(v.toSize().width()), qreal(v.toSize().height())}, true);
    case QMetaType::QSizeF: return numbers({v.toSizeF().width(), v.toSizeF().height()}, false);
    case QMetaType::QColor: {
        const QColor c = v.value<QColor>();
        if (!c.isValid())
            return std::nullopt;
        // Opaque colours are written as "#rrggbb" and others as "#aarrggbb". An invalid colour
        // gives nullopt, so the property is not written at all.
        return Value::string(c.alpha() == 255 ? c.name() : c.name(QColor::HexArgb));
    }
    case QMetaType::QFont:
        return Value::string(v.value<QFont>().toString());
    case QMetaType::QKeySequence:
        return Value::string(v.value<QKeySequence>().toString(QKeySequence::PortableText));
    case QMetaType::QDate: return Value::string(v.toDate().toString(Qt::ISODate));
    case QMetaType::QTime: return Value::string(v.toTime().toString(Qt::ISODate));
    case QMetaType::QDateTime: return Value::string(v.toDateTime().toString(Qt::ISODate));
    default:
        return std::nullopt; // palettes, icons, cursors, ...: not written
    }
}

bool sameValue(const QVariant& a, const QVariant& b)
{
    // Fonts are compared by their description string; every other type uses QVariant equality.
    if (a.metaType() == QMetaType::fromType<QFont>() && b.metaType() == a.metaType())
        return a.value<QFont>().toString() == b.value<QFont>().toString();
    return a == b;
}

bool isOtherWindow(const QObject* o)
{
    auto* w = qobject_cast<const QWidget*>(o);
    // A top-level widget that is not a QMenu, or any MDI subwindow, counts as a separate window.
    // Describe and apply skip these, so a popup menu stays part of its owner.
    return w && ((w->isWindow() && !qobject_cast<const QMenu*>(w)) || qobject_cast<const QMdiSubWindow*>(w));
}

void namedChildren(QObject* parent, QList<QObject*>& out)
{
    // Only widgets and actions count. A named child is collected without descending, because
    // describe recurses into it later. An unnamed child is looked through for its named
    // descendants. A child named "qt_..." is dropped together with everything under it.
    for (QObject* child : parent->children()) {
        if (isOtherWindow(child))
            continue;
        if (!qobject_cast<QWidget*>(child) && !qobject_cast<QAction*>(child))
            continue;
        const QString name = child->objectName();
        if (!name.isEmpty() && !name.startsWith(QLatin1String("qt_")))
            out << child;
        else if (name.isEmpty())
            namedChildren(child, out);
    }
}

Object describe(QObject* o)
{
    Object d;
    d.name = o->objectName();
    d.className = QString::fromLatin1(o->metaObject()->className());

    // A fresh component of the nearest standard class: only what differs
    // from it is written.
    std::unique_ptr<QObject> fresh;
    // The search walks from the object's own class up through its base classes, and the first
    // class found in makers is built without a parent. unique_ptr deletes it on return. When no
    // class matches, fresh stays null and every eligible property is written.
    for (const QMetaObject* mo = o->metaObject(); mo && !fresh; mo = mo->superClass()) {
        const auto it = makers().find(QString::fromLatin1(mo->className()));
        if (it != makers().end())
            fresh.reset(it->second(nullptr));
    }

    const QMetaObject* mo = o->metaObject();
    for (int i = 0; i < mo->propertyCount(); ++i) {
        const QMetaProperty p = mo->property(i);
        // Only properties that can be read back and written again, and that are marked designable
        // and stored, are considered.
        if (!p.isReadable() || !p.isWritable() || !p.isDesignable() || !p.isStored())
            continue;
        // The name is already carried in d.name.
        if (qstrcmp(p.name(), "objectName") == 0)
            continue;
        const QVariant value = p.read(o);
        // The comparison is skipped when the fresh instance lacks the property, for example one
        // declared by a subclass, so such a property is always written.
        if (fresh && fresh->metaObject()->indexOfProperty(p.name()) >= 0
            && sameValue(fresh->property(p.name()), value))
            continue;
        // Types that toValue cannot express, such as palettes or icons, are silently left out.
        if (std::optional<Value> v = toValue(value, &p))
            d.properties.push_back({QString::fromLatin1(p.name()), *v});
    }
    // Names starting with "_q_" are skipped. With no QMetaProperty, enum values here are written
    // as integers.
    for (const QByteArray& name : o->dynamicPropertyNames()) {
        if (name.startsWith("_q_"))
            continue;
        if (std::optional<Value> v = toValue(o->property(name), nullptr))
            d.properties.push_back({QString::fromLatin1(name), *v});
    }
    QList<QObject*> children;
    namedChildren(o, children);
    for (QObject* child : children)
        d.children.push_back(describe(child));
    return d;
}

// ------------------------------------------------------ text to live

QString kindName(Value::Kind k)
{
    // The translated name of a value kind, used in error texts.
    switch (k) {
    case Value::String: return Msg(Msgs::KindString);
    case Value::Integer: return Msg(Msgs::KindInteger);
    case Value::Float: return Msg(Msgs::KindNumber);
    case Value::Ident: return Msg(Msgs::KindIdentifier);
    case Value::Set: return Msg(Msgs::KindSet);
    case Value::List: return Msg(Msgs::KindList);
    case Value::Binary: return Msg(Msgs::KindBinary);
    case Value::Collection: return Msg(Msgs::KindCollection);
    }
    return {};
}

bool numbersOf(const Value& v, int count, QList<qreal>& out)
{
    // The list must have exactly count items, each an integer or a float. For example, [1, 2.5]
    // with count 2 gives 1.0 and 2.5.
    if (v.kind != Value::List || int(v.items.size()) != count)
        return false;
    for (const Value& item : v.items) {
        if (item.kind == Value::Integer)
            out << qreal(item.integer);
        else if (item.kind == Value::Float)
            out << item.number;
        else
            return false;
    }
    return true;
}

// The value for a property of the given type, or an error text.
QVariant fromValue(const Value& v, QMetaType type, const QMetaProperty* prop, QString& error)
{
    auto wrong = [&]() {
        error = FormatMsg(Msg(Msgs::PropertyWrongKind), {kindName(v.kind), QString::fromLatin1(type.name())});
        return QVariant();
    };
    if (prop && prop->isEnumType()) {
        const QMetaEnum e = prop->enumerator();
        bool ok = true;
        int value = 0;
        // An integer is taken as it is, without checking it against the enum's keys. An empty set
        // gives 0. A name that is not a key sets ok to false.
        if (v.kind == Value::Integer)
            value = int(v.integer);
        else if (v.kind == Value::Ident)
            value = e.keyToValue(v.text.toLatin1().constData(), &ok);
        else if (v.kind == Value::Set)
            value = v.names.isEmpty() ? 0 : e.keysToValue(v.names.join('|').toLatin1().constData(), &ok);
        else
            return wrong();
        if (!ok) {
            error = FormatMsg(Msg(Msgs::PropertyNotInEnum),
                              {v.kind == Value::Set ? v.names.join(", ") : v.text, QString::fromLatin1(e.name())});
            return {};
        }
        // Written as int: QObject::setProperty turns it into the enum.
        return value;
    }
    QList<qreal> n;
    switch (type.id()) {
    case QMetaType::Bool:
        if (v.kind == Value::Ident && v.text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return true;
        if (v.kind == Value::Ident && v.text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return false;
        if (v.kind == Value::Integer)
            return v.integer != 0;
        return wrong();
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Long: case QMetaType::ULong:
    case QMetaType::SChar: case QMetaType::UChar: {
        // Only integer values are accepted. The qlonglong is converted to the property's own
        // integer type.
        if (v.kind != Value::Integer)
            return wrong();
        QVariant r(v.integer);
        r.convert(type);
        return r;
    }
    case QMetaType::Double: case QMetaType::Float:
        // An integer is accepted where a floating-point value is expected.
        if (v.kind == Value::Integer)
            return double(v.integer);
        if (v.kind == Value::Float)
            return v.number;
        return wrong();
    case QMetaType::QString:
        if (v.kind != Value::String)
            return wrong();
        return v.text;
    case QMetaType::QChar:
        // Only a string of exactly one character is accepted.
        if (v.kind != Value::String || v.text.size() != 1)
            return wrong();
        return v.text.at(0);
    case QMetaType::QUrl:
        if (v.kind != Value::String)
            return wrong();
        return QUrl(v.text);
    case QMetaType::QStringList: {
        // A single string becomes a one-item list.
        if (v.kind == Value::String)
            return QStringList{v.text};
        if (v.kind != Value::List)
            return wrong();
        QStringList list;
        for (const Value& item : v.items) {
            if (item.kind != Value::String)
                return wrong();
            list << item.text;
        }
        return list;
    }
    case QMetaType::QByteArray:
        if (v.kind == Value::Binary)
            return v.bytes;
        // A string is stored as its UTF-8 bytes.
        if (v.kind == Value::String)
            return v.text.toUtf8();
        return wrong();
    case QMetaType::QRect:
        if (!numbersOf(v, 4, n))
            return wrong();
        // Numbers are rounded with qRound, so [1.6, 2, 3, 4] gives QRect(2,2,3,4); the same
        // applies to QPoint and QSize.
        return QRect(qRound(n[0]), qRound(n[1]), qRound(n[2]), qRound(n[3]));
    case QMetaType::QRectF:
        if (!numbersOf(v, 4, n))
            return wrong();
        return QRectF(n[0], n[1], n[2], n[3]);
    case QMetaType::QPoint:
        if (!numbersOf(v, 2, n))
            return wrong();
        return QPoint(qRound(n[0]), qRound(n[1]));
    case QMetaType::QPointF:
        if (!numbersOf(v, 2, n))
            return wrong();
        return QPointF(n[0], n[1]);
    case QMetaType::QSize:
        if (!numbersOf(v, 2, n))
            return wrong();
        return QSize(qRound(n[0]), qRound(n[1]));
    case QMetaType::QSizeF:
        if (!numbersOf(v, 2, n))
            return wrong();
        return QSizeF(n[0], n[1]);
    case QMetaType::QColor: {
        QColor c;
        // A string goes to QColor, for example a name or "#rrggbb". An integer is read in BGR
        // order, so 255 is red. Masked bytes always make a valid colour, so only a string reaches
        // the error below.
        if (v.kind == Value::String)
            c = QColor(v.text);
        else if (v.kind == Value::Integer) // the Windows order 0x00BBGGRR
            c = QColor(int(v.integer & 0xFF), int((v.integer >> 8) & 0xFF), int((v.integer >> 16) & 0xFF));
        else
            return wrong();
        if (!c.isValid()) {
            error = FormatMsg(Msg(Msgs::PropertyNoColour), {v.text});
            return {};
        }
        return c;
    }
    case QMetaType::QFont: {
        QFont f;
        if (v.kind != Value::String || !f.fromString(v.text))
            return wrong();
        return f;
    }
    case QMetaType::QKeySequence:
        if (v.kind != Value::String)
            return wrong();
        // The sequence is not checked, so text that does not parse produces no error.
        return QKeySequence(v.text, QKeySequence::PortableText);
    default: {
        // Any other type is accepted only as a string that QVariant can convert.
        if (v.kind != Value::String)
            return wrong();
        QVariant r(v.text);
        if (!r.convert(type))
            return wrong();
        return r;
    }
    }
}

// A dynamic property keeps the value as the text gave it.
QVariant naturalValue(const Value& v)
{
    switch (v.kind) {
    case Value::Integer:
        // An integer that fits in int is stored as int, and a larger one as qlonglong.
        return v.integer >= INT_MIN && v.integer <= INT_MAX ? QVariant(int(v.integer)) : QVariant(v.integer);
    case Value::Float: return v.number;
    case Value::Ident:
        // "True" and "False", matched ignoring case, become booleans; other identifiers stay text.
        if (v.text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return true;
        if (v.text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return false;
        return v.text;
    case Value::Binary: return v.bytes;
    case Value::List: {
        QStringList list;
        // Non-string items are written back as their FormText text, so the list always holds
        // strings.
        for (const Value& item : v.items)
            list << (item.kind == Value::String ? item.text : FormText::WriteValue(item));
        return list;
    }
    default: return v.text;
    }
}

void apply(QObject* o, const Object& d, const QString& path, QStringList& errors)
{
    const QMetaObject* mo = o->metaObject();
    for (const Property& p : d.properties) {
        const QString where = path + '.' + p.name;
        const QByteArray name = p.name.toLatin1();
        const int index = mo->indexOfProperty(name.constData());
        // Apart from "tag", a name the class does not declare is set only when the object already
        // has it as a dynamic property. Every other unknown name is reported as missing.
        if (index < 0) {
            if (p.name == QLatin1String("tag") || o->dynamicPropertyNames().contains(name))
                o->setProperty(name.constData(), naturalValue(p.value));
            else
                errors << FormatMsg(Msg(Msgs::PropertyMissing), {where});
            continue;
        }
        const QMetaProperty prop = mo->property(index);
        if (!prop.isWritable()) {
            errors << FormatMsg(Msg(Msgs::PropertyReadOnly), {where});
            continue;
        }
        QString error;
        const QVariant value = fromValue(p.value, prop.metaType(), &prop, error);
        // The error text decides the outcome, because fromValue can return an empty variant on
        // failure.
        if (!error.isEmpty()) {
            errors << where + QStringLiteral(": ") + error;
            continue;
        }
        // A value that converted but was refused by the object is reported separately.
        if (!prop.write(o, value))
            errors << where + QStringLiteral(": ") + Msg(Msgs::FormTextInvalidValue);
    }
    for (const Object& child : d.children) {
        const QString childPath = path + '.' + child.name;
        QObject* target = nullptr;
        if (!child.name.isEmpty()) {
            // findChildren searches all descendants, not just direct children. The first one whose
            // name matches, ignoring case, and which is not another window is used.
            for (QObject* c : o->findChildren<QObject*>()) {
                if (c->objectName().compare(child.name, Qt::CaseInsensitive) == 0 && !isOtherWindow(c)) {
                    target = c;
                    break;
                }
            }
        }
        if (!target) {
            const auto it = makers().find(child.className);
            auto* parentWidget = qobject_cast<QWidget*>(o);
            // A nameless child, an unknown class or a parent that is not a widget cannot be
            // created, and each is reported as a missing class.
            if (it == makers().end() || !parentWidget || child.name.isEmpty()) {
                errors << FormatMsg(Msg(Msgs::ClassNotFound), {childPath, child.className});
                continue;
            }
            target = it->second(parentWidget);
            target->setObjectName(child.name);
            // The new child is shown unless it is a window, because a child widget added to a
            // parent that is already visible stays hidden until shown.
            if (auto* w = qobject_cast<QWidget*>(target); w && !w->isWindow())
                w->show();
        }
        // Paths grow one name per level, for example "Form.Panel.btOk", so errors name the exact
        // property.
        apply(target, child, childPath, errors);
    }
}

}

QStringList ApplyDescription(QObject* target, const Object& description)
{
    // "tag" holds TagHidden only while the description is applied and is then restored. If there
    // was no tag before, restoring the invalid QVariant removes the dynamic property again.
    const QVariant oldTag = target->property("tag");
    target->setProperty("tag", TagHidden);
    QStringList errors;
    // The path starts at the target's own objectName.
    apply(target, description, target->objectName(), errors);
    target->setProperty("tag", oldTag);
    return errors;
}

Object DescribeComponent(QObject* component)
{
    return describe(component);
}

QString DescribeComponentText(QObject* component)
{
    // The same description as DescribeComponent, written out as FormText text.
    return FormText::Write(describe(component));
}
