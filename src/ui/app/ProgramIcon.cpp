/*
 * Paints the program icon in code as a shaded cylinder with a lighter top ellipse and two arcs
 * across its body. It renders the cylinder at five sizes and keeps them in one cached QIcon.
 */
#include "ProgramIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

QPixmap drum(int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The body is 72% of the size wide and centred, and the lid ellipse is 22% of the size high.
    // For size 32: w = 23.04, x = 4.48, lid = 7.04, top = 3.2, bottom = 28.8 − 7.04 = 21.76.
    const qreal w = size * 0.72, x = (size - w) / 2;
    const qreal lid = size * 0.22, top = size * 0.1, bottom = size * 0.9 - lid;
    QLinearGradient body(x, 0, x + w, 0);
    body.setColorAt(0, QColor(0, 0, 128));
    body.setColorAt(0.45, QColor(70, 110, 220));
    body.setColorAt(1, QColor(0, 0, 110));
    QPainterPath path;
    path.moveTo(x, top + lid / 2);
    path.lineTo(x, bottom + lid / 2);
    path.arcTo(x, bottom, w, lid, 180, 180);
    path.lineTo(x + w, top + lid / 2);
    path.closeSubpath();
    p.setPen(QPen(QColor(0, 0, 80), size / 32.0 + 0.5));
    p.setBrush(body);
    p.drawPath(path);
    p.setBrush(QColor(150, 180, 250));
    p.drawEllipse(QRectF(x, top, w, lid));
    // Two bands, the way database drums are drawn.
    p.setBrush(Qt::NoBrush);
    for (int i = 1; i <= 2; ++i) {
        // The bands sit a third and two thirds of the way from top to bottom, and each is the
        // lower half of a lid-sized ellipse. drawArc takes its angles in sixteenths of a degree,
        // hence 180 * 16.
        const qreal y = top + (bottom - top) * i / 3.0;
        p.drawArc(QRectF(x, y, w, lid), 180 * 16, 180 * 16);
    }
    return pm;
}

}

QIcon ProgramIcon()
{
    // The lambda runs on the first call only, because the result is a function-local static. Every
    // later call returns the same icon without painting again.
    static const QIcon icon = [] {
        QIcon i;
        for (int s : {16, 24, 32, 48, 64})
            i.addPixmap(drum(s));
        return i;
    }();
    return icon;
}
