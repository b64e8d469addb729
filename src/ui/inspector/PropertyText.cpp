/*
 * Turns the properties of a live QObject into text for the object inspector and back again.
 * PublishedProperties lists the readable Q_PROPERTYs by meta-object index and, for widgets, adds
 * two palette colours with index -1. PropertyText and SetPropertyText branch on that index:
 * palette entries go through the widget's palette, and the rest go through QMetaProperty read and
 * write, with valueText and textValue converting per meta-type. Colours travel as a 0x00BBGGRR
 * number in both directions, so a shown colour reads back with the same red, green and blue.
 * Enumerations and flags go out as key names and come back as names or as a plain number.
 */
#include "PropertyText.h"

#include <QColor>
#include <QFont>
#include <QKeySequence>
#include <QLocale>
#include <QMetaEnum>
#include <QMetaProperty>
#include <QPalette>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>

namespace {

// The two palette entries are told apart only by comparing the name with ColourName, so any other
// index -1 entry is handled as the text colour.
const char* const ColourName = "Color";
const char* const FontColourName = "Font.Color";

// Whole numbers separated by commas, exactly count of them.
bool parseInts(const QString& text, int count, int* out)
{
    // For example, "1, 2,3" with count 3 gives 1, 2 and 3, because each part is trimmed. "1,2"
    // fails for count 4, and "1,,3" fails because an empty part does not convert.
    const QStringList parts = text.split(',');
    if (parts.size() != count)
        return false;
    for (int i = 0; i < count; ++i) {
        bool ok = false;
        out[i] = parts.at(i).trimmed().toInt(&ok);
        if (!ok)
            return false;
    }
    return true;
}

// Windows colour numbers are 0x00BBGGRR; "#rrggbb" and colour names are
// taken too.
bool parseColour(const QString& text, QColor& colour)
{
    // A '#' text or a colour name goes to QColor in RGB order; every other text is a number in BGR
    // order. For example, "255" gives pure red, while "$FF0000" and "0xFF0000" give pure blue.
    const QString s = text.trimmed();
    if (s.isEmpty())
        return false;
    if (s.startsWith('#') || QColor::isValidColorName(s)) {
        colour = QColor::fromString(s);
        return colour.isValid();
    }
    bool ok = false;
    qlonglong v = 0;
    if (s.startsWith('$'))
        v = s.mid(1).toLongLong(&ok, 16);
    else if (s.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        v = s.mid(2).toLongLong(&ok, 16);
    else
        v = s.toLongLong(&ok, 10);
    // The range 0..0xFFFFFF rejects negative numbers and any fourth byte, so a number never
    // carries alpha.
    if (!ok || v < 0 || v > 0xFFFFFF)
        return false;
    colour = QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
    return true;
}

QString colourText(const QColor& c)
{
    // Red is the low byte, so QColor(255, 128, 0) gives 255 + 128*256 = 33023; alpha is dropped.
    return QString::number(c.red() | (c.green() << 8) | (c.blue() << 16));
}

QString valueText(const QVariant& value, const QMetaProperty& p)
{
    // Flags are joined by '|'. A value without a matching key falls back to its number, so the
    // text can still be parsed back.
    if (p.isEnumType()) {
        const QMetaEnum e = p.enumerator();
        const int v = value.toInt();
        const QByteArray keys = e.isFlag() ? e.valueToKeys(v) : QByteArray(e.valueToKey(v));
        return keys.isEmpty() ? QString::number(v) : QString::fromLatin1(keys);
    }
    const QMetaType type = p.metaType();
    if (type.flags().testFlag(QMetaType::PointerToQObject)) {
        QObject* o = value.value<QObject*>();
        // Only the class name is shown; textValue refuses pointer properties, so they cannot be
        // edited as text.
        return o ? '(' + QString::fromLatin1(o->metaObject()->className()) + ')' : QStringLiteral("(nil)");
    }
    switch (type.id()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float:
        // The C locale with 15 significant digits always uses a dot, whatever the user's locale,
        // and this matches the C-locale parse in textValue.
        return QLocale::c().toString(value.toDouble(), 'g', 15);
    case QMetaType::QRect: {
        const QRect r = value.toRect();
        return QStringLiteral("%1,%2,%3,%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    }
    case QMetaType::QSize: {
        const QSize s = value.toSize();
        return QStringLiteral("%1,%2").arg(s.width()).arg(s.height());
    }
    case QMetaType::QPoint: {
        const QPoint pt = value.toPoint();
        return QStringLiteral("%1,%2").arg(pt.x()).arg(pt.y());
    }
    case QMetaType::QColor:
        return colourText(value.value<QColor>());
    case QMetaType::QFont:
        return value.value<QFont>().toString();
    case QMetaType::QKeySequence:
        return value.value<QKeySequence>().toString(QKeySequence::PortableText);
    default:
        break;
    }
    // Any other type uses Qt's own string conversion; when there is none, the type name appears in
    // parentheses.
    if (value.canConvert<QString>())
        return value.toString();
    return '(' + QString::fromLatin1(type.name()) + ')';
}

bool textValue(const QString& text, const QMetaProperty& p, QVariant& out)
{
    // The trimmed copy is used for parsing everything except QString, which keeps the text exactly
    // as typed, spaces included.
    const QString s = text.trimmed();
    if (p.isEnumType()) {
        const QMetaEnum e = p.enumerator();
        bool ok = false;
        // A plain number is tried first and stored without checking it against the keys. Only
        // non-numeric text is looked up as key names, for example "AlignLeft|AlignVCenter" for a
        // flag.
        int v = s.toInt(&ok);
        if (!ok) {
            v = e.isFlag() ? e.keysToValue(s.toLatin1().constData(), &ok) : e.keyToValue(s.toLatin1().constData(), &ok);
            if (!ok)
                return false;
        }
        // The property takes the number for its enumeration.
        out = QVariant(v);
        return true;
    }
    const QMetaType type = p.metaType();
    if (type.flags().testFlag(QMetaType::PointerToQObject))
        return false;
    bool ok = false;
    switch (type.id()) {
    case QMetaType::QString:
        out = text;
        return true;
    case QMetaType::Bool:
        // "True" and "False" are matched ignoring case, and "1" and "0" are accepted too; anything
        // else fails.
        if (s.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || s == QLatin1String("1"))
            out = true;
        else if (s.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 || s == QLatin1String("0"))
            out = false;
        else
            return false;
        return true;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long: {
        const qlonglong v = s.toLongLong(&ok);
        // Values outside the int range are refused before the variant is narrowed to the
        // property's exact type.
        if (!ok || v < INT_MIN || v > INT_MAX)
            return false;
        out = QVariant(v);
        return out.convert(type);
    }
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULong: {
        const qulonglong v = s.toULongLong(&ok);
        if (!ok || v > UINT_MAX)
            return false;
        out = QVariant(v);
        return out.convert(type);
    }
    case QMetaType::LongLong:
        out = s.toLongLong(&ok);
        return ok;
    case QMetaType::ULongLong:
        out = s.toULongLong(&ok);
        return ok;
    case QMetaType::Double:
        out = QLocale::c().toDouble(s, &ok);
        return ok;
    case QMetaType::Float:
        out = QLocale::c().toFloat(s, &ok);
        return ok;
    case QMetaType::QRect: {
        int v[4];
        if (!parseInts(s, 4, v))
            return false;
        out = QRect(v[0], v[1], v[2], v[3]);
        return true;
    }
    case QMetaType::QSize: {
        int v[2];
        if (!parseInts(s, 2, v))
            return false;
        out = QSize(v[0], v[1]);
        return true;
    }
    case QMetaType::QPoint: {
        int v[2];
        if (!parseInts(s, 2, v))
            return false;
        out = QPoint(v[0], v[1]);
        return true;
    }
    case QMetaType::QColor: {
        QColor c;
        if (!parseColour(s, c))
            return false;
        out = c;
        return true;
    }
    case QMetaType::QFont: {
        QFont f;
        // An empty text is refused outright rather than handed to QFont::fromString.
        if (s.isEmpty() || !f.fromString(s))
            return false;
        out = f;
        return true;
    }
    case QMetaType::QKeySequence: {
        const QKeySequence k = QKeySequence::fromString(s, QKeySequence::PortableText);
        // An empty text gives an empty sequence, which clears the shortcut. Non-empty text that
        // parses to nothing fails.
        if (k.isEmpty() && !s.isEmpty())
            return false;
        out = k;
        return true;
    }
    default:
        break;
    }
    // Other kinds: what Qt itself converts from text, nothing else.
    QVariant v(text);
    // Both checks must pass, and out is left untouched on failure.
    if (!v.canConvert(type) || !v.convert(type))
        return false;
    out = v;
    return true;
}

QPalette::ColorRole backgroundOf(const QWidget* w)
{
    return w->backgroundRole();
}

}

// An object with no value gives an empty list.
QList<TPropInfo> PublishedProperties(const QObject* object)
{
    QList<TPropInfo> out;
    if (!object)
        return out;
    const QMetaObject* mo = object->metaObject();
    // propertyCount includes inherited properties, so Index is an absolute meta-object index,
    // valid only for an object of this class.
    for (int i = 0; i < mo->propertyCount(); ++i) {
        const QMetaProperty p = mo->property(i);
        if (!p.isReadable())
            continue;
        TPropInfo info;
        info.Name = QString::fromLatin1(p.name());
        info.TypeName = QString::fromLatin1(p.isEnumType() ? p.enumerator().enumName() : p.typeName());
        info.Index = i;
        info.Writable = p.isWritable();
        info.Colour = p.metaType().id() == QMetaType::QColor;
        info.Font = p.metaType().id() == QMetaType::QFont;
        info.ObjectType = p.metaType().flags().testFlag(QMetaType::PointerToQObject);
        out << info;
    }
    // The palette entries are added only for widgets and keep Index -1, which PropertyText and
    // SetPropertyText use to route them to the palette.
    if (object->isWidgetType()) {
        for (const char* name : {ColourName, FontColourName}) {
            TPropInfo info;
            info.Name = QString::fromLatin1(name);
            info.TypeName = QStringLiteral("QColor");
            info.Writable = true;
            info.Colour = true;
            out << info;
        }
    }
    return out;
}

QList<QMetaMethod> PublishedEvents(const QObject* object)
{
    QList<QMetaMethod> out;
    if (!object)
        return out;
    const QMetaObject* mo = object->metaObject();
    // methodCount includes inherited methods, so the base classes' signals come before the class's
    // own. Private signals are left out.
    for (int i = 0; i < mo->methodCount(); ++i) {
        const QMetaMethod m = mo->method(i);
        if (m.methodType() == QMetaMethod::Signal && m.access() != QMetaMethod::Private)
            out << m;
    }
    return out;
}

QString PropertyText(const QObject* object, const TPropInfo& property)
{
    if (!object)
        return QString();
    // A palette entry read from a non-widget gives empty text.
    if (property.Index < 0) {
        const auto* w = qobject_cast<const QWidget*>(object);
        if (!w)
            return QString();
        // The colour is read from the widget's background or foreground role, so it reflects
        // whichever of the roles set by SetPropertyText that role names.
        const QPalette::ColorRole role = property.Name == QLatin1String(ColourName) ? backgroundOf(w)
                                                                                   : w->foregroundRole();
        return colourText(w->palette().color(role));
    }
    const QMetaProperty p = object->metaObject()->property(property.Index);
    return valueText(p.read(object), p);
}

bool SetPropertyText(QObject* object, const TPropInfo& property, const QString& text)
{
    // A read-only property fails before any parsing.
    if (!object || !property.Writable)
        return false;
    if (property.Index < 0) {
        auto* w = qobject_cast<QWidget*>(object);
        QColor colour;
        if (!w || !parseColour(text, colour))
            return false;
        QPalette p = w->palette();
        // The roles the translation's colour fields set, so both agree.
        if (property.Name == QLatin1String(ColourName)) {
            // The background colour sets three roles together. autoFillBackground is turned on so
            // that a plain widget actually paints the colour.
            for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button})
                p.setColor(role, colour);
            w->setAutoFillBackground(true);
        } else {
            for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
                p.setColor(role, colour);
        }
        w->setPalette(p);
        return true;
    }
    const QMetaProperty p = object->metaObject()->property(property.Index);
    QVariant value;
    // A failed conversion returns before writing, so the object stays unchanged. The write itself
    // can still refuse the value.
    if (!textValue(text, p, value))
        return false;
    return p.write(object, value);
}
