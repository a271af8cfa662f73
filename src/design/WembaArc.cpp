/*
 * Strokes an arc clockwise from twelve o'clock to nine, leaving the upper left quarter open.
 */
#include "WembaArc.h"

#include <QPainter>

WembaArc::WembaArc(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

void WembaArc::setColor(const QColor& color) {
    if (color == m_color)
        return;
    m_color = color;
    emit colorChanged();
    update();
}

void WembaArc::setLineWidth(qreal width) {
    if (qFuzzyCompare(width, m_lineWidth))
        return;
    m_lineWidth = width;
    emit lineWidthChanged();
    update();
}

void WembaArc::paint(QPainter* painter) {
    // The stroke reaches half its width to either side of the box edge, so a 16 × 16 item with
    // line width 2 gets a box from 1 to 15.
    const qreal inset = m_lineWidth / 2;
    const QRectF box = QRectF(0, 0, width(), height()).adjusted(inset, inset, -inset, -inset);
    if (box.isEmpty())
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    QPen pen(m_color, m_lineWidth);
    pen.setCapStyle(Qt::RoundCap);
    painter->setPen(pen);
    // Angles in sixteenths of a degree, counter-clockwise from three o'clock.
    painter->drawArc(box, 90 * 16, -270 * 16);
}
