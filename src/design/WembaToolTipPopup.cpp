/*
 * Creates, places and removes a tool tip's window as its conditions change. Setters and owner
 * signals feed update(), which shows the tip only if all conditions hold, while an event filter on
 * the owner's window reports when that window hides, closes or loses the pointer. A loss clears
 * m_armed, and the tip then stays away until `wanted` has been false once.
 */
#include "WembaToolTipPopup.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>

WembaToolTipPopup::WembaToolTipPopup(QObject* parent) : QObject(parent) {}

WembaToolTipPopup::~WembaToolTipPopup() {
    // Goes with its owner (it is the owner's child), at once.
    delete m_tip.data();
    if (m_ownerWindow)
        m_ownerWindow->removeEventFilter(this);
}

void WembaToolTipPopup::setOwner(QQuickItem* owner) {
    if (owner == m_owner)
        return;
    for (const QMetaObject::Connection& connection : std::as_const(m_ownerConnections))
        disconnect(connection);
    m_ownerConnections.clear();
    m_owner = owner;
    if (owner) {
        m_ownerConnections = {
            connect(owner, &QQuickItem::windowChanged, this, &WembaToolTipPopup::watch),
            connect(owner, &QQuickItem::visibleChanged, this,
                    [this] {
                        if (m_owner && !m_owner->isVisible())
                            lost();
                    }),
            connect(owner, &QObject::destroyed, this, &WembaToolTipPopup::lost),
        };
    }
    // watch() returns early when the old and new owner share a window, so the hide() after it is
    // what removes a tip placed for the old owner.
    watch(owner ? owner->window() : nullptr);
    hide();
    emit ownerChanged();
}

void WembaToolTipPopup::setWanted(bool wanted) {
    if (wanted == m_wanted)
        return;
    m_wanted = wanted;
    // After a loss, `wanted` staying true shows nothing; going false arms the tip, and the next
    // true shows it.
    if (!wanted)
        m_armed = true;
    update();
    emit wantedChanged();
}

void WembaToolTipPopup::setWindow(QQmlComponent* component) {
    if (component == m_component)
        return;
    hide();
    m_component = component;
    update();
    emit windowChanged();
}

void WembaToolTipPopup::watch(QQuickWindow* window) {
    if (window == m_ownerWindow)
        return;
    // The owner moving to another window is a loss; getting its first one is not.
    const bool moved = m_ownerWindow != nullptr;
    if (m_ownerWindow)
        m_ownerWindow->removeEventFilter(this);
    m_ownerWindow = window;
    if (window)
        window->installEventFilter(this);
    if (moved)
        lost();
    else
        update();
}

bool WembaToolTipPopup::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_ownerWindow)
        return false;
    switch (event->type()) {
    case QEvent::Hide: {
        lost();
        // A hidden window sees no pointer leave: Qt Quick would keep its items
        // hovered, and the tip would be wanted again as soon as the window shows.
        QEvent leave(QEvent::Leave);
        // Delivered at once, so a `wanted` bound to the hover can already be false at the check
        // below. The event also passes through this filter, whose Leave case then finds no tip.
        QCoreApplication::sendEvent(m_ownerWindow, &leave);
        // Nothing hovered is left over now: the next hover counts.
        if (!m_wanted)
            m_armed = true;
        break;
    }
    case QEvent::Close:
        lost();
        break;
    // Not a loss: m_armed stays as it is.
    case QEvent::Leave:
        // Qt Quick ends the hover itself.
        hide();
        break;
    default:
        break;
    }
    // The events are only observed; the window still gets them.
    return false;
}

void WembaToolTipPopup::lost() {
    m_armed = false;
    hide();
}

// Can be called after any change, since show() and hide() return when there is nothing to do.
void WembaToolTipPopup::update() {
    const bool show = m_wanted && m_armed && m_component && m_owner && m_owner->isVisible() &&
                      m_ownerWindow && m_ownerWindow->isVisible();
    if (show)
        this->show();
    else
        hide();
}

void WembaToolTipPopup::show() {
    if (m_tip)
        return;
    // The creation context lets the component see the ids and properties of the place where it was
    // declared.
    QObject* made = m_component->create(m_component->creationContext());
    auto* tip = qobject_cast<QQuickWindow*>(made);
    if (!tip) {
        qWarning().noquote() << "WembaToolTip:" << m_component->errorString();
        delete made;
        return;
    }
    // Set before place(), which does nothing without it.
    m_tip = tip;
    tip->setTransientParent(m_ownerWindow);
    // Placed again when the label changes its size (a new text).
    connect(tip, &QWindow::widthChanged, this, &WembaToolTipPopup::place);
    connect(tip, &QWindow::heightChanged, this, &WembaToolTipPopup::place);
    place();
    tip->show();
    emit shownChanged();
}

void WembaToolTipPopup::hide() {
    if (!m_tip)
        return;
    QQuickWindow* tip = m_tip;
    // Cleared first, so a nested hide() or a late size change of the old window finds no tip, and
    // `shown` is already false when its signal goes out.
    m_tip = nullptr;
    tip->hide();
    // It may be in the middle of drawing.
    tip->deleteLater();
    emit shownChanged();
}

void WembaToolTipPopup::place() {
    if (!m_tip || !m_owner)
        return;
    const QRectF owner(m_owner->mapToGlobal(QPointF(0, 0)),
                       m_owner->mapToGlobal(QPointF(m_owner->width(), m_owner->height())));
    QScreen* screen = QGuiApplication::screenAt(owner.center().toPoint());
    // The owner's centre may lie off every screen. With no screen at all the area is empty, and
    // placement() then skips its limits.
    if (!screen && m_ownerWindow)
        screen = m_ownerWindow->screen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    m_tip->setPosition(placement(owner, m_tip->size(), area));
}

QPoint WembaToolTipPopup::placement(const QRectF& owner, const QSize& size, const QRect& area) {
    constexpr qreal gap = 6;
    const qreal centre = owner.center().x();
    qreal x = centre - size.width() / 2.0;
    qreal y = owner.bottom() + gap;
    if (!area.isEmpty()) {
        // Added up by hand because QRect::right() is one less than x plus width.
        const qreal right = area.x() + area.width();
        const qreal bottom = area.y() + area.height();
        // The left edge wins if the tip is wider than the area.
        x = qMax<qreal>(area.x(), qMin(x, right - size.width()));
        // With an area 1080 high, an owner from 1050 to 1070 and a tip 24 high, y is 1076 and
        // would end at 1100, so it becomes 1050 - 6 - 24 = 1020.
        if (y + size.height() > bottom)
            y = qMax<qreal>(area.y(), owner.top() - gap - size.height());
    }
    return QPointF(x, y).toPoint();
}
