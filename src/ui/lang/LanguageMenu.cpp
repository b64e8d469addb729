/*
 * Adds a Language submenu whose items are rebuilt each time it is about to show, one per available
 * language, with the language whose name matches the base name of the file in use checked.
 * Choosing an item calls ChooseLanguage, which finds the file, stores the choice and only then
 * switches and retranslates all windows.
 */
#include "LanguageMenu.h"

#include "TranslateUnit.h"

#include "db/DbError.h"
#include "lang/LangUnit.h"
#include "session/Paths.h"
#include "session/Prompter.h"
#include "session/SessionState.h"
#include "lang/Messages.h"

#include <QActionGroup>
#include <QFileInfo>
#include <QMenu>

namespace {

QString languageInUse()
{
    // With no language file in use the name is empty and no item is checked; "Deutsch.lang" gives
    // "Deutsch".
    const QString file = Lang().FileName;
    return file.isEmpty() ? QString() : QFileInfo(file).completeBaseName();
}

void fillLanguageMenu(QMenu* menu)
{
    // The previous items are deleted, which also removes them from the menu, so each opening
    // starts from an empty list.
    for (QAction* a : menu->actions())
        delete a;
    // The group makes the checkable items exclusive, so only one stays checked.
    auto* group = new QActionGroup(menu);
    const QString current = languageInUse();
    const QStringList languages = AvailableLanguages();
    for (const QString& language : languages) {
        // The names are the files' names: every user finds their own.
        QAction* a = menu->addAction(language);
        a->setCheckable(true);
        a->setChecked(language.compare(current, Qt::CaseInsensitive) == 0);
        a->setActionGroup(group);
        QObject::connect(a, &QAction::triggered, menu, [language] { ChooseLanguage(language); });
    }
    if (languages.isEmpty()) {
        // With no languages the menu holds one disabled item showing the program folder.
        QAction* none = menu->addAction(QStringLiteral("(") + Paths::programFolder() + QStringLiteral(")"));
        none->setEnabled(false);
    }
}

}

QMenu* InstallLanguageMenu(QMenu* options, QWidget* mainWindow)
{
    QMenu* menu = options->addMenu(QStringLiteral("&Language"));
    menu->setObjectName(QStringLiteral("mnLanguage"));
    QObject::connect(menu, &QMenu::aboutToShow, mainWindow, [menu] { fillLanguageMenu(menu); });
    return menu;
}

bool ChooseLanguage(const QString& languageName)
{
    const QString language = FindLanguage(languageName);
    if (language.isEmpty()) {
        MessageBox(FormatMsg(Msg(Msgs::NoLanguageFile), {languageName, Paths::programFolder()}),
                   Msg(2), Mb::IconStop);
        return false;
    }
    try {
        // The choice is stored before switching, so a failed store leaves the running language
        // untouched.
        SaveLanguageChoice(language);
    } catch (const DbError& e) {
        MessageBox(e.message(), Msg(2), Mb::IconStop);
        return false;
    }
    SwitchLanguage(language);
    RetranslateAllWindows();
    return true;
}
