#include "WembaScreenArea.h"

#include <QScreen>
#include <QWindow>
#include <utility>

WembaScreenArea::WembaScreenArea(QWindow& window, QObject* parent)
    : QObject(parent), m_window(window) {
    // Qt says the screen changed before the window has its new place: a window
    // resized then would be put back on the screen it left.
    // (Queued without the screen itself, which may be gone by then.)
    connect(
        &window, &QWindow::screenChanged, this, [this] { refresh(); }, Qt::QueuedConnection);
    follow();
}

void WembaScreenArea::follow() {
    disconnect(m_areaChanged);
    QScreen* screen = m_window.screen();
    m_otherScreen = m_screen != nullptr && screen != m_screen;
    m_screen = screen;
    if (screen)
        m_areaChanged =
            connect(screen, &QScreen::availableGeometryChanged, this, &WembaScreenArea::refresh);
    refresh();
}

void WembaScreenArea::refresh() {
    if (m_screen != m_window.screen()) {
        follow();
        return;
    }
    // Between a screen going and Qt moving the window to another one, the window
    // may have none for a moment: the last area stands until then.
    if (!m_screen)
        return;
    const QRect area = m_screen->availableGeometry();
    const bool otherScreen = std::exchange(m_otherScreen, false);
    if (area == m_available)
        return;
    m_available = area;
    emit changed(area, otherScreen);
}

int WembaScreenArea::fit(int wanted, const QRect& area) {
    return area.isEmpty() ? wanted : qMin(wanted, area.height());
}

QPoint WembaScreenArea::keepInside(const QRect& frame, const QRect& area) {
    if (area.isEmpty())
        return frame.topLeft();
    const int rightmost = area.x() + area.width() - frame.width();
    const int lowest = area.y() + area.height() - frame.height();
    return {qMax(area.x(), qMin(frame.x(), rightmost)), qMax(area.y(), qMin(frame.y(), lowest))};
}

QPoint WembaScreenArea::keepInside(const QRect& frame, const QRect& area, bool keepAcross) {
    const QPoint inside = keepInside(frame, area);
    if (keepAcross && area.contains(frame.center()))
        return {frame.x(), inside.y()};
    return inside;
}
