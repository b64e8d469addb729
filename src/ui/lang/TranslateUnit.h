#pragma once
#include <QList>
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

// Places a child window's frame as the ".View" of the window asked, once
// the window is in its frame (the frame would otherwise keep the place and
// size the frame area gives it). Only the fields the value gave change.
void ApplyViewToFrame(const QWidget* form, QWidget* frame);

// Translates a window again from the language file now in memory, after a
// change of language: each text and hint that is still as the last
// translation left it takes the new file's value, or the window's own text
// when the new file has none; texts the program has changed since stay.
// Placement and look (".View") are not applied again.
void RetranslateWindow(QWidget* form);
// The open windows that were translated at their creation (top-level
// windows and the child windows of the main frame).
QList<QWidget*> TranslatedWindows();
// RetranslateWindow for every one of them.
void RetranslateAllWindows();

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
