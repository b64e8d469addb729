#pragma once
#include "lang/FormText.h"

#include <QStringList>

class QObject;

// Form-text descriptions and live components, through the meta-object
// system.
//
// Reading a description into a component sets each property it names with
// QObject::setProperty (converted to the property's type) and reads each
// nested object into the component's descendant of that name; a nested
// object the component does not have is made when its class is one of the
// standard widget classes (and QAction). While the description is read the
// component's tag is 1000; afterwards its old tag returns. Everything that
// can be applied is; the faults are returned, one text each.
QStringList ApplyDescription(QObject* target, const FormText::Object& description);

// The description of a live component: its writable, designable, stored
// properties whose values differ from those of a fresh component of the
// nearest standard class, its dynamic properties, and its named children
// (through unnamed ones; other windows left out).
FormText::Object DescribeComponent(QObject* component);
// The same as text, ready for a memo or a file.
QString DescribeComponentText(QObject* component);
