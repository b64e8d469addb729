/*
 * Fits a window's frame into its screen's free area: first shrinks the window, then moves it, so
 * the bounds for the move never cross.
 */
#include "ScreenPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

void KeepOnScreen(QWidget* window)
{
    if (!window)
        return;
    // A centre that is on no screen falls back to the window's own screen, then to the primary
    // one.
    QScreen* screen = QGuiApplication::screenAt(window->geometry().center());
    if (!screen)
        screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // The frame (title bar, borders) counts: it is what must be seen.
    const QRect frame = window->frameGeometry();
    // Gap from each frame edge to the client edge; client size plus these gives the frame size.
    const QMargins decoration(window->geometry().left() - frame.left(), window->geometry().top() - frame.top(),
                              frame.right() - window->geometry().right(),
                              frame.bottom() - window->geometry().bottom());
    QSize size = window->size();
    size.setWidth(qMin(size.width(), area.width() - decoration.left() - decoration.right()));
    size.setHeight(qMin(size.height(), area.height() - decoration.top() - decoration.bottom()));
    if (size != window->size())
        window->resize(size);
    QPoint at = window->pos(); // the frame's top left corner
    const int frameWidth = size.width() + decoration.left() + decoration.right();
    const int frameHeight = size.height() + decoration.top() + decoration.bottom();
    // right() is left()+width()-1, hence the +1; e.g. area 0..1919 and a frame 800 wide give x in
    // 0..1120, so 1500 becomes 1120.
    at.setX(qBound(area.left(), at.x(), area.right() + 1 - frameWidth));
    at.setY(qBound(area.top(), at.y(), area.bottom() + 1 - frameHeight));
    if (at != window->pos())
        window->move(at);
}
