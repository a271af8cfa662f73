#pragma once

#include "platform/wayland/LayerPlacement.h"

#include <QObject>
#include <QPointer>
#include <QSize>
#include <memory>

class QQuickRenderControl;
class QQuickWindow;
class QScreen;

// A small window above all others on Wayland compositors that offer
// zwlr_layer_shell_v1 (KWin, sway, Hyprland, niri): a layer surface on the overlay
// layer, anchored to the top and the nearer side, that never takes the keyboard and
// is no window of the task list. Qt gives each of its windows the xdg_toplevel role
// itself and a role can't change, so this is a wl_surface of our own on Qt's
// display: the content is a QQuickWindow that is never mapped, rendered by
// QQuickRenderControl (software scene graph) into wl_shm buffers when its scene
// changes, and our own wl_pointer turns into Qt mouse events for it. That window's
// geometry is the panel's frame in Qt's screen coordinates: moving or resizing it
// moves or resizes the surface.
class LayerPanel : public QObject {
    Q_OBJECT
public:
    // Null off Wayland or where the compositor offers no layer shell.
    static std::unique_ptr<LayerPanel> create(QObject* parent = nullptr);
    ~LayerPanel() override;

    QQuickWindow* window() const { return m_window.get(); }

    void show();
    void hide();
    bool isVisible() const { return m_visible; }

    // What the compositor last configured (empty before the first configure).
    QSize configuredSize() const { return m_configuredSize; }
    LayerPlacement placement() const { return m_placement; }
    QScreen* screen() const { return m_screen; }
    int bufferScale() const { return m_scale; }
    // Frames committed since the panel was made.
    int frames() const { return m_frames; }

    struct Wayland;

signals:
    void visibleChanged();
    void configured();
    void frameCommitted();

private:
    explicit LayerPanel(std::unique_ptr<Wayland> wayland, QObject* parent);
    void createSurface();
    void destroySurface();
    void place(bool commit);
    void scheduleRender();
    void render();
    friend struct Wayland;

    std::unique_ptr<Wayland> d;
    std::unique_ptr<QQuickRenderControl> m_control;
    std::unique_ptr<QQuickWindow> m_window;
    QPointer<QScreen> m_screen;
    LayerPlacement m_placement;
    QSize m_configuredSize;
    int m_scale = 1;
    int m_frames = 0;
    bool m_visible = false;
    bool m_renderQueued = false;
    bool m_dirty = false;
};
