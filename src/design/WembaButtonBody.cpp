/*
 * Paints a button's rounded shape, hover light and outline, and works out the sizes, colours and
 * scale that the surrounding control binds to. Setters ignore an unchanged value, then store the
 * new one, request a repaint where the drawing depends on it, and emit the matching signals. Sizes
 * and colours are computed from the current state on each read, so painting and bindings share the
 * same rules.
 */
#include "WembaButtonBody.h"

#include "WembaAppearance.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

WembaButtonBody::WembaButtonBody(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    // Enabled state and appearance change outside the setters; without these connections the
    // painted colours and bindings would go stale.
    connect(this, &QQuickItem::enabledChanged, this, &WembaButtonBody::restyle);
    connect(&WembaAppearance::instance(), &WembaAppearance::appearanceChanged, this,
            &WembaButtonBody::restyle);
}

void WembaButtonBody::restyle() {
    update();
    emit lookChanged();
}

void WembaButtonBody::setKind(Wemba::ButtonKind kind) {
    if (kind == m_kind)
        return;
    m_kind = kind;
    restyle();
    emit kindChanged();
}

void WembaButtonBody::setSmall(bool small) {
    if (small == m_small)
        return;
    m_small = small;
    update();
    emit smallChanged();
    emit metricsChanged();
}

void WembaButtonBody::setSquare(qreal side) {
    side = qMax<qreal>(0, side);
    // qFuzzyCompare is relative and unreliable near 0, the value for a label-sized button, so both
    // sides are shifted by 1.
    if (qFuzzyCompare(side + 1, m_square + 1))
        return;
    m_square = side;
    update();
    emit squareChanged();
    emit metricsChanged();
}

void WembaButtonBody::setHovering(bool hovering) {
    if (hovering == m_hovering)
        return;
    m_hovering = hovering;
    restyle();
    emit hoveringChanged();
}

void WembaButtonBody::setPressed(bool pressed) {
    if (pressed == m_pressed)
        return;
    m_pressed = pressed;
    emit pressedChanged();
    // No repaint here: pressing changes only the zoom, which paint() does not read.
    emit lookChanged();
}

void WembaButtonBody::setPoint(const QPointF& point) {
    if (point == m_point)
        return;
    m_point = point;
    // Only the hover light depends on the point. It is stored even when unlit, so a later hover
    // starts from the latest position.
    if (lit())
        update();
    emit pointChanged();
}

qreal WembaButtonBody::radius() const {
    return (m_small || m_square > 0) ? 8 : 12;
}

qreal WembaButtonBody::horizontalPadding() const {
    if (m_square > 0)
        return 0;
    return m_small ? 12 : 16;
}

qreal WembaButtonBody::preferredHeight() const {
    if (m_square > 0)
        return m_square;
    return m_small ? 32 : 38;
}

// Disabled wins over pressed, and pressed over hovering: an enabled button both pressed and
// hovered gives 0.97.
qreal WembaButtonBody::zoom() const {
    if (!isEnabled())
        return 1;
    if (m_pressed)
        return 0.97;
    return m_hovering ? 1.03 : 1;
}

QColor WembaButtonBody::labelColor() const {
    switch (m_kind) {
    case Wemba::ButtonKind::Primary:
        // Faded white on faded accent still reads as a button to press.
        return isEnabled() ? QColor(Qt::white) : Wemba::ink().current();
    case Wemba::ButtonKind::Ghost:
        return Wemba::ink().current();
    case Wemba::ButtonKind::Danger:
        return Wemba::danger().current();
    }
    return {};
}

QColor WembaButtonBody::fillColor() const {
    if (m_kind != Wemba::ButtonKind::Primary)
        return Qt::transparent;
    // Disabled, the accent goes: a neutral fill says there is nothing to press.
    if (!isEnabled())
        return Wemba::apfelDD().current();
    return (lit() ? Wemba::styloD() : Wemba::stylo()).current();
}

QColor WembaButtonBody::outlineColor() const {
    switch (m_kind) {
    case Wemba::ButtonKind::Primary:
        return Qt::transparent;
    case Wemba::ButtonKind::Ghost:
        return Wemba::line2().current();
    case Wemba::ButtonKind::Danger: {
        QColor c = Wemba::danger().current();
        // Scales the colour's own alpha instead of replacing it: 0.8 would become 0.28.
        c.setAlphaF(c.alphaF() * 0.35f);
        return c;
    }
    }
    return {};
}

QColor WembaButtonBody::lightColor() const {
    QColor c;
    qreal alpha = 0;
    switch (m_kind) {
    case Wemba::ButtonKind::Primary:
        c = Qt::white;
        alpha = 0.26;
        break;
    case Wemba::ButtonKind::Ghost:
        c = Wemba::ink().current();
        alpha = 0.12;
        break;
    case Wemba::ButtonKind::Danger:
        c = Wemba::danger().current();
        alpha = 0.16;
        break;
    }
    c.setAlphaF(float(c.alphaF() * alpha));
    return c;
}

void WembaButtonBody::paint(QPainter* painter) {
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF box(0, 0, width(), height());
    QPainterPath shape;
    shape.addRoundedRect(box, radius(), radius());

    painter->fillPath(shape, fillColor());
    if (lit()) {
        QRadialGradient light(m_point, lightRadius);
        const QColor centre = lightColor();
        // The rim keeps the centre's colour at zero alpha, so the light fades out by 36 units and
        // leaves the rest of the shape unchanged.
        QColor rim = centre;
        rim.setAlpha(0);
        light.setColorAt(0, centre);
        light.setColorAt(1, rim);
        painter->fillPath(shape, light);
    }
    const QColor outline = outlineColor();
    if (outline.alpha() > 0) {
        // One point inside the edge.
        const QRectF inner = box.adjusted(0.5, 0.5, -0.5, -0.5);
        painter->setPen(QPen(outline, 1));
        painter->setBrush(Qt::NoBrush);
        // The pen straddles its path, so the half-unit inset keeps the stroke within the box; a
        // radius of 12 becomes 11.5 to stay concentric.
        painter->drawRoundedRect(inner, radius() - 0.5, radius() - 0.5);
    }
}
