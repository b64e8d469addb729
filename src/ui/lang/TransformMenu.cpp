/*
 * Builds the "&Transform" menu action and decides which localization tool it opens for a window.
 * TransformWindow chooses by the keys held: Ctrl and Shift open a modeless object inspector
 * parented to the window, Ctrl alone runs the form-text tool modally, and no key runs the
 * translation editor modally. InstallTransformItem appends the action to an MDI child's system
 * menu. AddTransformToWindowMenu appends it to a window menu, moves it back to the end on every
 * aboutToShow, and remembers the window that was active at that moment.
 */
#include "TransformMenu.h"

#include "LangFormUnit.h"
#include "inspector/ObjectInspector.h"
#include "LexUnit.h"
#include "TranslateUnit.h"

#include <QAction>
#include <QApplication>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>

namespace {
const char* const TransformText = "&Transform";

QAction* makeItem(QObject* parent)
{
    auto* item = new QAction(QString::fromLatin1(TransformText), parent);
    item->setObjectName(QStringLiteral("mnTransform"));
    return item;
}
}

void TransformWindow(QWidget* form, Qt::KeyboardModifiers modifiers)
{
    if (!form)
        return;
    // The modifiers are passed in, read when the item fires, so the keys held while clicking
    // choose the tool.
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
    const bool shift = modifiers.testFlag(Qt::ShiftModifier);
    if (ctrl && shift) {
        // Each use opens another inspector; it lives with the window it
        // inspects (closing only hides it).
        auto* inspector = new TObjectInspectorForm(form);
        inspector->Open(form);
        inspector->show();
        return;
    }
    if (ctrl) {
        TLexForm tool(form);
        tool.exec();
        return;
    }
    TLangForm editor(form, WindowName(form));
    editor.exec();
}

void InstallTransformItem(QMdiSubWindow* child)
{
    QMenu* menu = child->systemMenu();
    if (!menu)
        return;
    menu->addSeparator();
    QAction* item = makeItem(menu);
    menu->addAction(item);
    QObject::connect(item, &QAction::triggered, child, [child] {
        // Acts on the sub-window's content widget when it has one, else on the sub-window frame
        // itself.
        TransformWindow(child->widget() ? child->widget() : child, QApplication::keyboardModifiers());
    });
}

void AddTransformToWindowMenu(QMenu* windowMenu, std::function<QWidget*()> target)
{
    QAction* separator = windowMenu->addSeparator();
    QAction* item = makeItem(windowMenu);
    windowMenu->addAction(item);
    // Shared by both lambdas so the window recorded on opening is the one acted on; the QPointer
    // becomes null if that window is destroyed before the click.
    auto activeAtOpen = std::make_shared<QPointer<QWidget>>();
    // Connected after the menu's own handlers, so it runs after they added
    // their items.
    QObject::connect(windowMenu, &QMenu::aboutToShow, item, [windowMenu, separator, item, activeAtOpen] {
        // Removing and re-adding puts the separator and item after anything the menu's other
        // handlers added for this opening.
        windowMenu->removeAction(separator);
        windowMenu->removeAction(item);
        windowMenu->addAction(separator);
        windowMenu->addAction(item);
        *activeAtOpen = QApplication::activeWindow();
    });
    QObject::connect(item, &QAction::triggered, windowMenu, [windowMenu, target, activeAtOpen] {
        // A given target wins; else the window active at opening; else the window holding the
        // menu.
        QWidget* form = target ? target() : activeAtOpen->data();
        if (!form && windowMenu->parentWidget())
            form = windowMenu->parentWidget()->window();
        TransformWindow(form, QApplication::keyboardModifiers());
    });
}
