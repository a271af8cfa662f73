#pragma once

#include <QPointF>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>
#include <optional>

// A surface that moves its window when dragged and asks for the context menu on a
// right click. The window manager moves the window where it can
// (QWindow::startSystemMove); elsewhere the handle moves it with the pointer, as it
// does a window that is only the content of a layer surface (LayerPanel), whose
// host follows the window's position.
class DragHandle : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hovered READ hovered NOTIFY hoveredChanged)
    Q_PROPERTY(bool pressed READ pressed NOTIFY pressedChanged)
    // Always move by hand, never through the window manager.
    Q_PROPERTY(bool manualDrag READ manualDrag WRITE setManualDrag NOTIFY manualDragChanged)
public:
    explicit DragHandle(QQuickItem* parent = nullptr);

    bool hovered() const { return m_hovered; }
    bool pressed() const { return m_pressed; }
    bool manualDrag() const { return m_manualDrag; }
    void setManualDrag(bool manual);

signals:
    void hoveredChanged();
    void pressedChanged();
    void manualDragChanged();
    // A right click at `at` (screen coordinates).
    void menuRequested(QPointF at);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseUngrabEvent() override;
    void hoverEnterEvent(QHoverEvent* event) override;
    void hoverLeaveEvent(QHoverEvent* event) override;

private:
    void setHovered(bool on);
    void setPressed(bool on);
    void endDrag();

    bool m_hovered = false;
    bool m_pressed = false;
    bool m_manualDrag = false;
    // Set while the handle moves the window by hand.
    std::optional<QPointF> m_startMouse;
    std::optional<QPoint> m_startOrigin;
};
