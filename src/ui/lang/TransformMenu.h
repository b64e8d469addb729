#pragma once
#include <Qt>
#include <functional>

class QMdiSubWindow;
class QMenu;
class QWidget;

// The "&Transform" item that opens the localization tools for a window:
// the translation editor, with Ctrl the form-text tool, with Ctrl and Shift
// the object inspector.
//
// Child windows of the frame carry it at the end of their system menu,
// after a separator. Top-level windows have their system menu drawn by the
// window manager, so the frame's "&Window" menu carries it instead as its
// last item, acting on the window that was active when the menu opened.
void InstallTransformItem(QMdiSubWindow* child);
// target: the window to act on; empty = the active window when the menu
// opens (else the menu's own window). The item stays last even when the
// menu adds items of its own each time it opens.
void AddTransformToWindowMenu(QMenu* windowMenu, std::function<QWidget*()> target = {});

// What the item does for a window with the given keys held.
void TransformWindow(QWidget* form, Qt::KeyboardModifiers modifiers);
