#include "floating/DragHandle.h"

#include <QQuickWindow>

DragHandle::DragHandle(QQuickItem* parent) : QQuickItem(parent) {
    setAcceptedMouseButtons(Qt::LeftButton | Qt::RightButton);
    setAcceptHoverEvents(true);
}

void DragHandle::setManualDrag(bool manual) {
    if (manual == m_manualDrag)
        return;
    m_manualDrag = manual;
    emit manualDragChanged();
}

void DragHandle::mousePressEvent(QMouseEvent* event) {
    QQuickWindow* win = window();
    if (event->button() == Qt::RightButton) {
        event->accept();
        emit menuRequested(event->globalPosition());
        return;
    }
    if (event->button() != Qt::LeftButton || !win) {
        event->ignore();
        return;
    }
    event->accept();
    setPressed(true);
    // The window manager takes the drag over from here; it answers false where
    // it cannot (no manager, or one without _NET_WM_MOVERESIZE). A window that is
    // not mapped itself (a layer surface's content) is moved by hand, and its
    // host moves the surface with it.
    if (!m_manualDrag && win->isVisible() && win->startSystemMove()) {
        setPressed(false);
        return;
    }
    m_startMouse = event->globalPosition();
    m_startOrigin = win->position();
}

void DragHandle::mouseMoveEvent(QMouseEvent* event) {
    QQuickWindow* win = window();
    if (!win || !m_startMouse || !m_startOrigin)
        return;
    // Global positions are needed because the window moves under the pointer. Measuring from the
    // press avoids adding up rounding: a window at (40, 40) with the pointer moved by (30, 10)
    // goes to (70, 50).
    const QPointF moved = event->globalPosition() - *m_startMouse;
    win->setPosition(*m_startOrigin + moved.toPoint());
}

void DragHandle::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    endDrag();
}

// The grab can be lost without a release, which would otherwise leave the drag running.
void DragHandle::mouseUngrabEvent() {
    endDrag();
}

void DragHandle::hoverEnterEvent(QHoverEvent*) {
    setHovered(true);
}

void DragHandle::hoverLeaveEvent(QHoverEvent*) {
    setHovered(false);
}

void DragHandle::endDrag() {
    m_startMouse.reset();
    m_startOrigin.reset();
    setPressed(false);
}

void DragHandle::setHovered(bool on) {
    if (on == m_hovered)
        return;
    m_hovered = on;
    emit hoveredChanged();
}

void DragHandle::setPressed(bool on) {
    if (on == m_pressed)
        return;
    m_pressed = on;
    emit pressedChanged();
}
