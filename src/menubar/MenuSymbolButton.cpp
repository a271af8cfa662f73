#include "menubar/MenuSymbolButton.h"

#include "design/WembaIcons.h"

#include <QEnterEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr qreal radius = 8;
constexpr qreal iconBox = 15;

} // namespace

MenuSymbolButton::MenuSymbolButton(WembaIconKind icon, const QString& help, bool primary,
                                   QWidget* parent)
    : QAbstractButton(parent), m_icon(icon), m_primary(primary) {
    setToolTip(help);
    setAccessibleName(help);
    setFixedHeight(fixedHeight);
    setMinimumWidth(minWidth);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Reached with the keyboard through the menu; a click does not leave a ring.
    setFocusPolicy(Qt::TabFocus);
}

QSize MenuSymbolButton::sizeHint() const {
    return {minWidth, fixedHeight};
}

QSize MenuSymbolButton::minimumSizeHint() const {
    return sizeHint();
}

void MenuSymbolButton::setHovering(bool hovering) {
    if (m_hovering == hovering)
        return;
    m_hovering = hovering;
    update();
}

void MenuSymbolButton::enterEvent(QEnterEvent* event) {
    setHovering(true);
    QAbstractButton::enterEvent(event);
}

void MenuSymbolButton::leaveEvent(QEvent* event) {
    setHovering(false);
    QAbstractButton::leaveEvent(event);
}

void MenuSymbolButton::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Space is the button's own; in a menu Return chooses too.
        if (!event->isAutoRepeat())
            animateClick();
        return;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        // The row moves between its buttons and the menu between its rows.
        event->ignore();
        return;
    default:
        QAbstractButton::keyPressEvent(event);
    }
}

void MenuSymbolButton::focusInEvent(QFocusEvent* event) {
    // The menu hands the focus on with the Tab reason when the keyboard moves
    // onto the row; a window that merely becomes active shows no ring.
    const Qt::FocusReason reason = event->reason();
    m_focusRing = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                  reason == Qt::ShortcutFocusReason;
    QAbstractButton::focusInEvent(event);
}

void MenuSymbolButton::focusOutEvent(QFocusEvent* event) {
    m_focusRing = false;
    QAbstractButton::focusOutEvent(event);
}

void MenuSymbolButton::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange)
        update();
    QAbstractButton::changeEvent(event);
}

void MenuSymbolButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    const qreal alpha = isEnabled() ? 1.0 : disabledAlpha;
    const bool highlighted = isHighlighted();
    // A faded accent fill still looks pressable: disabled, the primary button is
    // drawn as a plain one.
    const bool accent = m_primary && isEnabled();
    const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath box;
    box.addRoundedRect(shape, radius, radius);

    const auto faded = [alpha](QColor colour) {
        colour.setAlphaF(float(colour.alphaF() * alpha));
        return colour;
    };

    if (accent) {
        painter.fillPath(box, faded((highlighted ? Wemba::styloD() : Wemba::stylo()).current()));
    } else {
        if (highlighted)
            painter.fillPath(box, Wemba::hover().current());
        painter.strokePath(box, QPen(faded(Wemba::line2().current()), 1));
    }

    if (showsFocusRing()) {
        // Inside the box, as the menu row leaves no room around it; on the accent
        // fill the ring is white so it still shows.
        const qreal inset = accent ? 2 : 1.5;
        QPainterPath ring;
        ring.addRoundedRect(shape.adjusted(inset, inset, -inset, -inset), radius - inset + 0.5,
                            radius - inset + 0.5);
        painter.strokePath(
            ring, QPen(accent ? QColor(Qt::white) : Wemba::stylo().current(), accent ? 1.5 : 2));
    }

    // The 24-unit icon at 15 px, its 1.7-unit stroke scaled with it.
    const QColor ink = accent ? QColor(Qt::white) : Wemba::ink().current();
    const QPointF centre = shape.center();
    WembaIconShape::paint(painter, m_icon, centre - QPointF(iconBox / 2, iconBox / 2), iconBox,
                          faded(ink));
}
