#pragma once
#include <QString>

class QMenu;
class QWidget;

// Options > Language: one item per language file of the program folder, the
// language in use checked. Choosing one switches the running program to it.
// The submenu is named "mnLanguage".
QMenu* InstallLanguageMenu(QMenu* options, QWidget* mainWindow);

// Switches the running program to the language: reads its file, remembers
// the choice in the configuration folder and retranslates every open window
// at once. A language without a file, or a choice that cannot be stored, is
// reported in a box and changes nothing. Returns whether it switched.
bool ChooseLanguage(const QString& languageName);
