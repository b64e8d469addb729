#pragma once
#include <QList>
#include <QMetaMethod>
#include <QString>

class QObject;

// One published property of an object as the object inspector shows it:
// a Q_PROPERTY of the object's class, or one of the two colours every
// widget carries in its palette ("Color" behind the control, "Font.Color"
// of its text), which no Q_PROPERTY of Qt's own widgets shows by itself.
struct TPropInfo {
    QString Name;
    QString TypeName;
    int Index = -1;          // index in the meta-object; -1: a palette colour
    bool Writable = false;
    bool Colour = false;
    bool Font = false;
    bool ObjectType = false; // holds a pointer to another object
};

// The published properties of an object in the class's order, the palette
// colours last.
QList<TPropInfo> PublishedProperties(const QObject* object);
// The events of an object: its class's signals, in the class's order.
QList<QMetaMethod> PublishedEvents(const QObject* object);

// The value of a property as text:
//   numbers in decimal; booleans "True" or "False"; enumerations and sets by
//   their names ("AlignLeft|AlignVCenter"); rectangles "x,y,width,height",
//   sizes "width,height", points "x,y"; colours as the decimal number
//   0x00BBGGRR; fonts in Qt's font description; objects "(Class)", none
//   "(nil)"; other kinds their text when they have one, else "(Type)".
QString PropertyText(const QObject* object, const TPropInfo& property);
// Converts the text to the property's kind and stores it in the object.
// False when the text does not convert or the object refuses the value;
// the object is then left as it was.
bool SetPropertyText(QObject* object, const TPropInfo& property, const QString& text);
