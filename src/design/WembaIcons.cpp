/*
 * Builds each icon as a path in a 24-unit box, maps it into the target rectangle and strokes it
 * with a pen scaled to match. WembaIconShape::paint does the drawing, and WembaIcon calls it with
 * its own size and colour. The item's colour is optional: while unset it is the palette's ink and
 * follows the appearance, and once set it stays until reset.
 */
#include "WembaIcons.h"

#include "WembaAppearance.h"

#include <QPainter>
#include <QtMath>

namespace {

// Needs at least one point, since the first is read without a check. The path stays open unless
// the caller closes it.
QPainterPath polyline(std::initializer_list<QPointF> points) {
    QPainterPath path;
    auto it = points.begin();
    path.moveTo(*it);
    for (++it; it != points.end(); ++it)
        path.lineTo(*it);
    return path;
}

QPainterPath restoreArrow() {
    // An open circle, three quarters and a bit, drawn as 48 straight pieces so
    // widgets and QML stroke exactly the same polygon.
    constexpr int segments = 48;
    constexpr qreal sweep = 313.5;
    QPainterPath path;
    path.moveTo(4, 12);
    for (int i = 1; i <= segments; ++i) {
        // Steps of 313.5 / 48, about 6.53 degrees, around (12, 12) with radius 8. As y points
        // down, the line runs from nine o'clock through six, three and twelve, and ends near (6.5,
        // 6.2).
        const qreal a = qDegreesToRadians(180.0 - i * sweep / segments);
        path.lineTo(12 + 8 * qCos(a), 12 + 8 * qSin(a));
    }
    // A new subpath, so no line joins the circle's end to the arrowhead.
    path.moveTo(4, 4);
    path.lineTo(4, 8.5);
    path.lineTo(8.5, 8.5);
    return path;
}

} // namespace

namespace WembaIconPath {

QPainterPath make(WembaIconKind kind) {
    using K = WembaIconKind;
    switch (kind) {
    case K::Play: {
        QPainterPath path = polyline({{8, 5.5}, {8, 18.5}, {18.5, 12}});
        // Closing strokes the third side and gives the last corner a join instead of two caps.
        path.closeSubpath();
        return path;
    }
    case K::Pause: {
        QPainterPath path = polyline({{9, 5.5}, {9, 18.5}});
        path.addPath(polyline({{15, 5.5}, {15, 18.5}}));
        return path;
    }
    case K::Stop: {
        QPainterPath path;
        path.addRoundedRect(QRectF(6.5, 6.5, 11, 11), 2, 2);
        return path;
    }
    case K::Close: {
        QPainterPath path = polyline({{6.5, 6.5}, {17.5, 17.5}});
        path.addPath(polyline({{17.5, 6.5}, {6.5, 17.5}}));
        return path;
    }
    case K::Plus: {
        QPainterPath path = polyline({{12, 5}, {12, 19}});
        path.addPath(polyline({{5, 12}, {19, 12}}));
        return path;
    }
    case K::Minus:
        return polyline({{5, 12}, {19, 12}});
    case K::Down:
        return polyline({{6, 9}, {12, 15}, {18, 9}});
    case K::Restore:
        return restoreArrow();
    case K::Check:
        return polyline({{5, 12.5}, {9.5, 17}, {19, 7.5}});
    }
    return {};
}

} // namespace WembaIconPath

namespace WembaIconShape {

QPainterPath path(WembaIconKind kind, const QRectF& rect) {
    const qreal scale = qMin(rect.width(), rect.height()) / 24.0;
    QTransform transform;
    // QTransform applies the later call first, so points are scaled and then moved: in a 16 × 16
    // rectangle at (4, 4), the centre (12, 12) becomes 8 and lands on 12.
    transform.translate(rect.left(), rect.top());
    transform.scale(scale, scale);
    return transform.map(WembaIconPath::make(kind));
}

QPen pen(const QColor& colour, qreal size) {
    // The path is mapped before it is stroked, so the transform does not scale the pen and the
    // width is scaled here: 1.7 at size 24, about 1.13 at 16.
    QPen pen(colour, 1.7 * size / 24.0);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

void paint(QPainter& painter, WembaIconKind kind, const QPointF& topLeft, qreal size,
           const QColor& colour) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(pen(colour, size));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path(kind, QRectF(topLeft, QSizeF(size, size))));
    painter.restore();
}

} // namespace WembaIconShape

WembaIcon::WembaIcon(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    setImplicitSize(m_size, m_size);
    connect(&WembaAppearance::instance(), &WembaAppearance::appearanceChanged, this, [this] {
        if (m_color)
            return;
        update();
        emit colorChanged();
    });
}

QColor WembaIcon::color() const {
    return m_color.value_or(Wemba::ink().current());
}

void WembaIcon::setKind(Wemba::IconKind kind) {
    if (kind == m_kind)
        return;
    m_kind = kind;
    update();
    emit kindChanged();
}

void WembaIcon::setSize(qreal size) {
    if (qFuzzyCompare(size, m_size) || size < 0)
        return;
    m_size = size;
    setImplicitSize(size, size);
    update();
    emit sizeChanged();
}

void WembaIcon::setColor(const QColor& color) {
    // An unset colour equals no value, so setting the very ink shown now still pins it against
    // appearance changes.
    if (m_color == color)
        return;
    m_color = color;
    update();
    emit colorChanged();
}

void WembaIcon::resetColor() {
    if (!m_color)
        return;
    const QColor before = *m_color;
    m_color.reset();
    update();
    // The signal is sent only if falling back to ink changes the visible colour.
    if (color() != before)
        emit colorChanged();
}

void WembaIcon::paint(QPainter* painter) {
    // Drawn at m_size, so giving the item another width or height does not stretch the icon.
    WembaIconShape::paint(*painter, m_kind, QPointF(0, 0), m_size, color());
}
