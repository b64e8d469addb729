#pragma once
#include <QString>
#include <QStringList>

class QObject;
class QWidget;

// Every window calls this once its controls exist and before its own set-up
// runs: the form-text transformation first, then the translation. A window
// without a name gets its class name less the leading 'T' (TSelectDbForm:
// SelectDbForm), the name its language section goes by.
void PrepareWindow(QWidget* form);

// Translates a window from its section of the language file (the section
// named by the window's name) and the global font settings. Does nothing
// before the language start-up, for a window without a name, or when there
// is neither a section nor a global font name or character set. In capture
// mode the window's own texts are kept first, at the first creation of a
// window of that name.
void TranslateWindow(QWidget* form);

// The window's own texts as key=value lines, in the order of the walk
// (texts encoded with the file escapes, hints listed even when empty,
// "Font.Name=" first when a global font name is set).
QStringList CollectWindowTexts(QWidget* form);

// Replaces components of a window by the signed form-text files named in
// the section "Forms:" + class name. A missing file or one whose signature
// does not verify is fatal: its box is shown and the program ends.
void ApplyFormTexts(QWidget* form);

// The name of a window's language section.
QString WindowName(const QWidget* form);

// A component of a window by name (letter case ignored), searched among
// all its descendants; the window itself when the name is its own.
QObject* FindComponent(QObject* root, const QString& name);

// Sets a component's hint (tooltip and status tip) from a language value,
// with the control prefixes "~~" (disable, tag 1001), "~-" (tag 1000; the
// control is hidden) and "~+" (tag 0; undoes what the other two did).
void ApplyControlHint(QWidget* control, const QString& value);
// The same for a menu item: "~~" disables, "~-" hides, "~+" shows and
// enables.
class QAction;
void ApplyMenuHint(QAction* item, const QString& value);

// The "tag" property the prefixes set (0 when none).
int TagOf(const QObject* component);
void SetTag(QObject* component, int tag);

inline constexpr int TagHidden = 1000;
inline constexpr int TagDisabled = 1001;
