/*
 * Scrolls a Flickable by writing its contentY, driven by wheel events filtered from the view and
 * by focus changes in the view's window. Focus goes through ensureVisible, which has revealing
 * work out the target; wheel steps go through scrollBy, and both end in setPosition, which bounds
 * them. The last revealed control and the position it left are remembered, so later layout changes
 * can repeat the reveal until something else scrolls.
 */
#include "WembaScroller.h"

#include <QQuickWindow>
#include <QWheelEvent>

namespace {

// Room kept between a control scrolled into view and the view's edge.
constexpr qreal room = 12;

// One notch of a wheel, in angleDelta units.
constexpr qreal notch = 120;

} // namespace

WembaScroller::WembaScroller(QObject* parent) : QObject(parent) {}

void WembaScroller::setView(QQuickItem* view) {
    if (view == m_view)
        return;
    if (m_view)
        m_view->removeEventFilter(this);
    disconnect(m_windowChanged);
    disconnect(m_heightChanged);
    m_view = view;
    if (view) {
        view->installEventFilter(this);
        m_windowChanged =
            connect(view, &QQuickItem::windowChanged, this, &WembaScroller::watchWindow);
        m_heightChanged =
            connect(view, &QQuickItem::heightChanged, this, &WembaScroller::keepFocusInView);
    }
    // windowChanged tells only of later changes, so the present window is taken up here; a null
    // view drops the focus connection.
    watchWindow(view ? view->window() : nullptr);
    emit viewChanged();
}

void WembaScroller::setContentHeight(qreal height) {
    // The + 1 is there because qFuzzyCompare is relative and matches nothing but zero itself
    // against zero.
    if (qFuzzyCompare(height + 1, m_contentHeight + 1))
        return;
    m_contentHeight = height;
    emit contentHeightChanged();
    // A reveal may have been cut short by the old height: wanting 300 but bounded to 200, it gets
    // there once the content has grown.
    keepFocusInView();
}

void WembaScroller::setStep(qreal step) {
    if (qFuzzyCompare(step, m_step))
        return;
    m_step = step;
    emit stepChanged();
}

void WembaScroller::setCoveredTop(qreal covered) {
    if (qFuzzyCompare(covered + 1, m_coveredTop + 1))
        return;
    m_coveredTop = covered;
    emit coveredTopChanged();
}

void WembaScroller::watchWindow(QQuickWindow* window) {
    disconnect(m_focusChanged);
    if (window)
        m_focusChanged = connect(window, &QQuickWindow::activeFocusItemChanged, this,
                                 &WembaScroller::focusMoved);
}

void WembaScroller::focusMoved() {
    if (m_view && m_view->window())
        ensureVisible(m_view->window()->activeFocusItem());
}

void WembaScroller::keepFocusInView() {
    // Not once the focus has gone, nor once the view was scrolled elsewhere (the
    // Flickable keeps its position to whole pixels).
    if (m_focused && m_focused->hasActiveFocus() && qAbs(position() - m_focusedAt) < 1)
        ensureVisible(m_focused);
}

qreal WembaScroller::position() const {
    return m_view ? m_view->property("contentY").toReal() : 0;
}

void WembaScroller::setPosition(qreal y) {
    if (!m_view)
        return;
    const qreal last = qMax<qreal>(0, m_contentHeight - m_view->height());
    const qreal bounded = qBound<qreal>(0, y, last);
    if (!qFuzzyCompare(bounded + 1, position() + 1))
        m_view->setProperty("contentY", bounded);
}

// With height 300, position 100 and nothing covered, a control at 380 to 420 needs 368 to 432, so
// the result is 432 - 300 = 132. With 40 covered, one at 120 to 150 gives 108 - 40 = 68.
qreal WembaScroller::revealing(qreal top, qreal bottom, qreal position, qreal height,
                               qreal contentHeight, qreal coveredTop) {
    const qreal last = qMax<qreal>(0, contentHeight - height);
    const qreal from = top - room;
    const qreal to = bottom + room;
    qreal y = position;
    // Above what shows (or under the covered top), or taller than the view: its top.
    if (from < position + coveredTop || to - from > height - coveredTop)
        y = from - coveredTop;
    else if (to > position + height)
        y = to - height;
    return qBound<qreal>(0, y, last);
}

void WembaScroller::ensureVisible(QQuickItem* item) {
    if (!m_view || !item)
        return;
    auto* content = m_view->property("contentItem").value<QQuickItem*>();
    if (!content || !content->isAncestorOf(item))
        return;
    // Content coordinates don't change with scrolling, so they compare directly with contentY.
    const QRectF area = item->mapRectToItem(content, QRectF(0, 0, item->width(), item->height()));
    setPosition(revealing(area.top(), area.bottom(), position(), m_view->height(), m_contentHeight,
                          m_coveredTop));
    if (item != m_focused)
        track(item, content);
    // Read back rather than computed, since the Flickable may have adjusted what was written.
    m_focusedAt = position();
}

void WembaScroller::track(QQuickItem* item, QQuickItem* content) {
    for (const QMetaObject::Connection& connection : std::as_const(m_focusedMoves))
        disconnect(connection);
    m_focusedMoves.clear();
    m_focused = item;
    m_focusedMoves << connect(item, &QQuickItem::heightChanged, this,
                              &WembaScroller::keepFocusInView);
    // A move of any item between the control and the content shifts the control. The content item
    // is left out: its own y changes with every scroll.
    for (QQuickItem* moving = item; moving && moving != content; moving = moving->parentItem())
        m_focusedMoves << connect(moving, &QQuickItem::yChanged, this,
                                  &WembaScroller::keepFocusInView);
}

void WembaScroller::scrollBy(qreal dy) {
    setPosition(position() + dy);
}

bool WembaScroller::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_view || event->type() != QEvent::Wheel)
        return false;
    auto* wheel = static_cast<QWheelEvent*>(event);
    // Content that fits leaves the wheel to whoever else wants it.
    if (m_contentHeight <= m_view->height())
        return false;
    // Touchpads say how far in pixels; wheels in notches.
    const qreal dy = !wheel->pixelDelta().isNull() ? wheel->pixelDelta().y()
                                                   : wheel->angleDelta().y() / notch * m_step;
    if (dy == 0)
        return false;
    // Deltas are positive when scrolling up, hence the sign: -120 with a step of 48 moves the
    // position by +48. At either end the event is still taken, though nothing moves.
    scrollBy(-dy);
    wheel->accept();
    return true;
}
