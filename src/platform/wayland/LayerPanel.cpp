#include "platform/wayland/LayerPanel.h"

#include "platform/wayland/ShmBuffers.h"

#include <wayland-client.h>
// The protocol names an argument "namespace", a keyword of C++.
#define namespace name_space
#include "wayland/wlr-layer-shell-unstable-v1-client-protocol.h"
#undef namespace

#include <QGuiApplication>
#include <QMouseEvent>
#include <QQuickRenderControl>
#include <QQuickRenderTarget>
#include <QQuickWindow>
#include <QScreen>
#include <QTimer>
#include <cmath>
#include <cstring>
#include <linux/input-event-codes.h>
#include <optional>
#include <qpa/qplatformnativeinterface.h>
#include <wayland-cursor.h>

struct LayerPanel::Wayland {
    LayerPanel* owner = nullptr;
    wl_display* display = nullptr; // Qt's
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    zwlr_layer_shell_v1* shell = nullptr;
    wl_seat* seat = nullptr;
    wl_pointer* pointer = nullptr;
    wl_cursor_theme* cursorTheme = nullptr;
    int cursorScale = 0;
    wl_surface* cursorSurface = nullptr;

    // The panel while shown.
    wl_surface* surface = nullptr;
    zwlr_layer_surface_v1* layer = nullptr;
    wl_callback* frame = nullptr; // of the last buffer committed
    // The one move on its way: the answer to a sync sent after its commit.
    wl_callback* move = nullptr;
    QPoint moveOrigin;
    bool placeWaiting = false; // the frame changed again meanwhile
    std::optional<LayerPlacement> committedPlacement;
    QSize committedSize;
    std::unique_ptr<ShmBuffers> buffers;
    QImage image; // what the scene graph draws into, kept between frames
    QImage shown; // the last frame committed, to find what changed
    bool hasBuffer = false;

    // Where the compositor has put the surface: pointer events are relative to it.
    // Nothing in the protocol says when a new place applies (KWin arranges the
    // layer in a later turn of its loop than the commit's); it counts from the
    // answer to a sync after the commit. One move at a time keeps an event read
    // against the wrong place at one step of the drag, corrected by the next.
    QPoint appliedOrigin;

    // The pointer over the panel.
    bool pointerInside = false;
    QPointF pointerAt;
    Qt::MouseButtons buttons;

    ~Wayland() {
        dropSurface();
        if (cursorSurface)
            wl_surface_destroy(cursorSurface);
        if (cursorTheme)
            wl_cursor_theme_destroy(cursorTheme);
        if (pointer)
            releasePointer();
        if (seat) {
            if (wl_seat_get_version(seat) >= WL_SEAT_RELEASE_SINCE_VERSION)
                wl_seat_release(seat);
            else
                wl_seat_destroy(seat);
        }
        if (shell) {
            if (zwlr_layer_shell_v1_get_version(shell) >= ZWLR_LAYER_SHELL_V1_DESTROY_SINCE_VERSION)
                zwlr_layer_shell_v1_destroy(shell);
            else
                wl_proxy_destroy(reinterpret_cast<wl_proxy*>(shell));
        }
        if (shm)
            wl_shm_destroy(shm);
        if (compositor)
            wl_compositor_destroy(compositor);
        if (display)
            wl_display_flush(display);
    }

    void releasePointer() {
        if (wl_pointer_get_version(pointer) >= WL_POINTER_RELEASE_SINCE_VERSION)
            wl_pointer_release(pointer);
        else
            wl_pointer_destroy(pointer);
        pointer = nullptr;
    }

    void dropSurface() {
        if (move)
            wl_callback_destroy(move);
        move = nullptr;
        placeWaiting = false;
        if (frame)
            wl_callback_destroy(frame);
        frame = nullptr;
        committedPlacement.reset();
        committedSize = QSize();
        if (layer)
            zwlr_layer_surface_v1_destroy(layer);
        layer = nullptr;
        if (surface)
            wl_surface_destroy(surface);
        surface = nullptr;
        buffers.reset();
        shown = QImage();
        hasBuffer = false;
        pointerInside = false;
        buttons = {};
    }

    // Registry.
    static void global(void* data, wl_registry* registry, uint32_t name, const char* interface,
                       uint32_t version) {
        auto* d = static_cast<Wayland*>(data);
        const auto bind = [&](const wl_interface* iface, uint32_t highest) {
            return wl_registry_bind(registry, name, iface, std::min(version, highest));
        };
        if (!d->compositor && std::strcmp(interface, wl_compositor_interface.name) == 0)
            d->compositor = static_cast<wl_compositor*>(bind(&wl_compositor_interface, 4));
        else if (!d->shm && std::strcmp(interface, wl_shm_interface.name) == 0)
            d->shm = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
        else if (!d->shell && std::strcmp(interface, zwlr_layer_shell_v1_interface.name) == 0)
            d->shell = static_cast<zwlr_layer_shell_v1*>(bind(&zwlr_layer_shell_v1_interface, 4));
        else if (!d->seat && std::strcmp(interface, wl_seat_interface.name) == 0) {
            d->seat = static_cast<wl_seat*>(bind(&wl_seat_interface, 5));
            // At once: the seat tells its capabilities as soon as it is bound.
            wl_seat_add_listener(d->seat, &seatListener, d);
        }
    }
    static void globalRemove(void*, wl_registry*, uint32_t) {}
    static constexpr wl_registry_listener registryListener{&global, &globalRemove};

    // Seat.
    static void capabilities(void* data, wl_seat* seat, uint32_t caps) {
        auto* d = static_cast<Wayland*>(data);
        const bool hasPointer = caps & WL_SEAT_CAPABILITY_POINTER;
        if (hasPointer && !d->pointer) {
            d->pointer = wl_seat_get_pointer(seat);
            wl_pointer_add_listener(d->pointer, &pointerListener, d);
        } else if (!hasPointer && d->pointer) {
            d->releasePointer();
        }
    }
    static void seatName(void*, wl_seat*, const char*) {}
    static constexpr wl_seat_listener seatListener{&capabilities, &seatName};

    // Layer surface.
    static void configure(void* data, zwlr_layer_surface_v1* layer, uint32_t serial, uint32_t width,
                          uint32_t height) {
        auto* d = static_cast<Wayland*>(data);
        zwlr_layer_surface_v1_ack_configure(layer, serial);
        d->owner->m_configuredSize = QSize(int(width), int(height));
        emit d->owner->configured();
        d->owner->m_dirty = true;
        d->owner->render();
    }
    static void closed(void* data, zwlr_layer_surface_v1*) {
        // The compositor took it away (its output went): a new one where the
        // frame is now, if it is still wanted.
        auto* d = static_cast<Wayland*>(data);
        d->dropSurface();
        LayerPanel* panel = d->owner;
        QMetaObject::invokeMethod(
            panel,
            [panel] {
                if (panel->m_visible && !panel->d->surface)
                    panel->createSurface();
            },
            Qt::QueuedConnection);
    }
    static constexpr zwlr_layer_surface_v1_listener layerListener{&configure, &closed};

    static void frameDone(void* data, wl_callback* callback, uint32_t) {
        auto* d = static_cast<Wayland*>(data);
        wl_callback_destroy(callback);
        d->frame = nullptr;
        if (d->owner->m_dirty)
            d->owner->scheduleRender();
    }
    static constexpr wl_callback_listener frameListener{&frameDone};

    void moveTo(QPoint origin) {
        move = wl_display_sync(display);
        wl_callback_add_listener(move, &syncListener, this);
        moveOrigin = origin;
    }
    static void synced(void* data, wl_callback* callback, uint32_t) {
        auto* d = static_cast<Wayland*>(data);
        wl_callback_destroy(callback);
        d->move = nullptr;
        d->appliedOrigin = d->moveOrigin;
        // The places asked for meanwhile, as one move.
        if (d->placeWaiting) {
            d->placeWaiting = false;
            d->owner->place(true);
        }
    }
    static constexpr wl_callback_listener syncListener{&synced};

    // Pointer.
    QPointF global() const { return QPointF(appliedOrigin) + pointerAt; }

    void send(QEvent::Type type, Qt::MouseButton button, uint32_t time) {
        QMouseEvent event(type, pointerAt, pointerAt, global(), button, buttons,
                          QGuiApplication::keyboardModifiers());
        event.setTimestamp(time);
        QCoreApplication::sendEvent(owner->m_window.get(), &event);
    }

    void setCursor(uint32_t serial) {
        const int scale = owner->m_scale;
        if (!cursorTheme || cursorScale != scale) {
            if (cursorTheme)
                wl_cursor_theme_destroy(cursorTheme);
            bool ok = false;
            int size = qEnvironmentVariableIntValue("XCURSOR_SIZE", &ok);
            if (!ok || size <= 0)
                size = 24;
            const QByteArray theme = qgetenv("XCURSOR_THEME");
            cursorTheme = wl_cursor_theme_load(theme.isEmpty() ? nullptr : theme.constData(),
                                               size * scale, shm);
            cursorScale = scale;
        }
        wl_cursor* cursor = nullptr;
        if (cursorTheme) {
            for (const char* name : {"default", "left_ptr"}) {
                if ((cursor = wl_cursor_theme_get_cursor(cursorTheme, name)))
                    break;
            }
        }
        if (!cursor || cursor->image_count == 0) {
            wl_pointer_set_cursor(pointer, serial, nullptr, 0, 0);
            return;
        }
        wl_cursor_image* image = cursor->images[0];
        if (!cursorSurface)
            cursorSurface = wl_compositor_create_surface(compositor);
        wl_surface_set_buffer_scale(cursorSurface, scale);
        wl_surface_attach(cursorSurface, wl_cursor_image_get_buffer(image), 0, 0);
        wl_surface_damage(cursorSurface, 0, 0, INT32_MAX, INT32_MAX);
        wl_surface_commit(cursorSurface);
        wl_pointer_set_cursor(pointer, serial, cursorSurface, int32_t(image->hotspot_x) / scale,
                              int32_t(image->hotspot_y) / scale);
    }

    static void enter(void* data, wl_pointer*, uint32_t serial, wl_surface* surface, wl_fixed_t x,
                      wl_fixed_t y) {
        auto* d = static_cast<Wayland*>(data);
        // The seat's pointer hears of Qt's windows too.
        if (!surface || surface != d->surface)
            return;
        d->pointerInside = true;
        d->pointerAt = QPointF(wl_fixed_to_double(x), wl_fixed_to_double(y));
        d->setCursor(serial);
        QEnterEvent event(d->pointerAt, d->pointerAt, d->global());
        QCoreApplication::sendEvent(d->owner->m_window.get(), &event);
        d->send(QEvent::MouseMove, Qt::NoButton, 0);
    }
    static void leave(void* data, wl_pointer*, uint32_t, wl_surface* surface) {
        auto* d = static_cast<Wayland*>(data);
        if (!d->pointerInside || (surface && surface != d->surface))
            return;
        d->pointerInside = false;
        // A button still held has no release coming for this surface.
        for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
            if (d->buttons & b) {
                d->buttons &= ~b;
                d->send(QEvent::MouseButtonRelease, b, 0);
            }
        }
        QEvent event(QEvent::Leave);
        QCoreApplication::sendEvent(d->owner->m_window.get(), &event);
    }
    static void motion(void* data, wl_pointer*, uint32_t time, wl_fixed_t x, wl_fixed_t y) {
        auto* d = static_cast<Wayland*>(data);
        if (!d->pointerInside)
            return;
        d->pointerAt = QPointF(wl_fixed_to_double(x), wl_fixed_to_double(y));
        d->send(QEvent::MouseMove, Qt::NoButton, time);
    }
    static void button(void* data, wl_pointer*, uint32_t, uint32_t time, uint32_t code,
                       uint32_t state) {
        auto* d = static_cast<Wayland*>(data);
        if (!d->pointerInside)
            return;
        Qt::MouseButton b = Qt::NoButton;
        switch (code) {
        case BTN_LEFT:
            b = Qt::LeftButton;
            break;
        case BTN_RIGHT:
            b = Qt::RightButton;
            break;
        case BTN_MIDDLE:
            b = Qt::MiddleButton;
            break;
        default:
            return;
        }
        const bool pressed = state == WL_POINTER_BUTTON_STATE_PRESSED;
        if (pressed == bool(d->buttons & b))
            return;
        d->buttons.setFlag(b, pressed);
        d->send(pressed ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease, b, time);
    }
    static void axis(void* data, wl_pointer*, uint32_t time, uint32_t axis, wl_fixed_t value) {
        auto* d = static_cast<Wayland*>(data);
        if (!d->pointerInside)
            return;
        // Ten units a notch, as libinput reports a wheel; Qt counts 120 a notch.
        const int delta = int(std::lround(-wl_fixed_to_double(value) * 12));
        const QPoint angle =
            axis == WL_POINTER_AXIS_HORIZONTAL_SCROLL ? QPoint(delta, 0) : QPoint(0, delta);
        QWheelEvent event(d->pointerAt, d->global(), QPoint(), angle, d->buttons,
                          QGuiApplication::keyboardModifiers(), Qt::NoScrollPhase, false);
        event.setTimestamp(time);
        QCoreApplication::sendEvent(d->owner->m_window.get(), &event);
    }
    static void frameEvent(void*, wl_pointer*) {}
    static void axisSource(void*, wl_pointer*, uint32_t) {}
    static void axisStop(void*, wl_pointer*, uint32_t, uint32_t) {}
    static void axisDiscrete(void*, wl_pointer*, uint32_t, int32_t) {}
    static void axisValue120(void*, wl_pointer*, uint32_t, int32_t) {}
    static constexpr wl_pointer_listener pointerListener{
        &enter,      &leave,      &motion,   &button,       &axis,
        &frameEvent, &axisSource, &axisStop, &axisDiscrete, &axisValue120};
};

namespace {

bool onWayland() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) &&
           QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace

std::unique_ptr<LayerPanel> LayerPanel::create(QObject* parent) {
    if (!onWayland())
        return nullptr;
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    auto* display = static_cast<wl_display*>(
        native ? native->nativeResourceForIntegration(QByteArrayLiteral("wl_display")) : nullptr);
    if (!display)
        return nullptr;

    // The globals are read on a queue of our own, so none of Qt's events is
    // dispatched from here; what is bound then moves to the default queue, which
    // Qt dispatches on the main thread.
    auto d = std::make_unique<Wayland>();
    wl_event_queue* queue = wl_display_create_queue(display);
    auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), queue);
    wl_registry* registry = wl_display_get_registry(wrapper);
    wl_proxy_wrapper_destroy(wrapper);
    wl_registry_add_listener(registry, &Wayland::registryListener, d.get());
    // One round for the globals, one for what binding them sends (the seat's
    // capabilities, hence its pointer): read later, on a queue gone by then, the
    // pointer would never be made and the panel never hear a click.
    const bool answered = wl_display_roundtrip_queue(display, queue) >= 0 &&
                          wl_display_roundtrip_queue(display, queue) >= 0;
    wl_registry_destroy(registry);
    for (void* bound : {static_cast<void*>(d->compositor), static_cast<void*>(d->shm),
                        static_cast<void*>(d->shell), static_cast<void*>(d->seat),
                        static_cast<void*>(d->pointer)}) {
        if (bound)
            wl_proxy_set_queue(static_cast<wl_proxy*>(bound), nullptr);
    }
    wl_event_queue_destroy(queue);
    d->display = display;
    if (!answered || !d->compositor || !d->shm || !d->shell)
        return nullptr;
    std::unique_ptr<LayerPanel> panel(new LayerPanel(std::move(d), parent));
    // The frames are drawn in shared memory by the software scene graph, which
    // the app uses unless the user chose another.
    QSGRendererInterface* renderer = panel->m_window->rendererInterface();
    if (!renderer || renderer->graphicsApi() != QSGRendererInterface::Software)
        return nullptr;
    return panel;
}

LayerPanel::LayerPanel(std::unique_ptr<Wayland> wayland, QObject* parent)
    : QObject(parent), d(std::move(wayland)), m_control(std::make_unique<QQuickRenderControl>()),
      m_window(std::make_unique<QQuickWindow>(m_control.get())) {
    d->owner = this;
    if (d->seat)
        wl_display_flush(d->display);
    m_window->setColor(Qt::transparent);
    // The software scene graph needs no initialize(): that sets up a graphics API.
    connect(m_control.get(), &QQuickRenderControl::renderRequested, this,
            &LayerPanel::scheduleRender);
    connect(m_control.get(), &QQuickRenderControl::sceneChanged, this, &LayerPanel::scheduleRender);
    for (auto changed :
         {&QWindow::xChanged, &QWindow::yChanged, &QWindow::widthChanged, &QWindow::heightChanged})
        connect(m_window.get(), changed, this, [this] { place(true); });
    // A screen's place or size decides the margins, its scale the buffers.
    const auto watch = [this](QScreen* screen) {
        connect(screen, &QScreen::geometryChanged, this, [this] { place(true); });
        connect(screen, &QScreen::physicalDotsPerInchChanged, this, [this] { place(true); });
    };
    for (QScreen* screen : QGuiApplication::screens())
        watch(screen);
    connect(qGuiApp, &QGuiApplication::screenAdded, this, watch);
    // The output of a screen that goes takes the surface along (closed, then made
    // again); one that comes may hold more of the frame.
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, [this] {
        QMetaObject::invokeMethod(
            this, [this] { place(true); }, Qt::QueuedConnection);
    });
}

LayerPanel::~LayerPanel() {
    d->dropSurface();
    // The window goes before the render control it was made with.
    m_window.reset();
    m_control.reset();
    d.reset();
}

void LayerPanel::show() {
    if (m_visible)
        return;
    m_visible = true;
    createSurface();
    emit visibleChanged();
}

void LayerPanel::hide() {
    if (!m_visible)
        return;
    m_visible = false;
    destroySurface();
    emit visibleChanged();
}

void LayerPanel::createSurface() {
    place(false);
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    auto* output = static_cast<wl_output*>(
        m_screen ? native->nativeResourceForScreen(QByteArrayLiteral("output"), m_screen)
                 : nullptr);
    d->surface = wl_compositor_create_surface(d->compositor);
    // KWin makes a window type of the namespace: a dock is in no task list, and a
    // click does not activate it (other types it activates, keyboard or not).
    d->layer = zwlr_layer_shell_v1_get_layer_surface(d->shell, d->surface, output,
                                                     ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "dock");
    zwlr_layer_surface_v1_add_listener(d->layer, &Wayland::layerListener, d.get());
    zwlr_layer_surface_v1_set_keyboard_interactivity(
        d->layer, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
    d->buffers = std::make_unique<ShmBuffers>(d->shm);
    d->buffers->onRelease = [this] {
        if (m_dirty)
            scheduleRender();
    };
    m_configuredSize = QSize();
    // The first commit carries no buffer: the compositor answers with a configure.
    place(true);
}

void LayerPanel::destroySurface() {
    d->dropSurface();
    m_configuredSize = QSize();
    wl_display_flush(d->display);
}

void LayerPanel::place(bool commit) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    QList<QRect> areas;
    for (QScreen* s : screens)
        areas.append(s->geometry());
    const QRect frame = m_window->geometry();
    const LayerPlacement p = LayerPlacement::forFrame(frame, areas);
    QScreen* screen = p.screen >= 0 ? screens[p.screen] : nullptr;
    const int scale = screen ? std::max(1, int(std::ceil(screen->devicePixelRatio()))) : 1;

    if (d->layer && screen != m_screen) {
        // A surface stays on the output it was made for.
        m_screen = screen;
        destroySurface();
        createSurface();
        return;
    }
    m_screen = screen;
    if (screen && m_window->screen() != screen)
        m_window->setScreen(screen);
    const bool rescaled = scale != m_scale;
    m_scale = scale;
    m_placement = p;
    if (!d->layer || !commit)
        return;

    // x and y change one after the other; the second sees the same frame.
    const QPoint origin = screen ? p.origin(frame.width(), screen->geometry()) : frame.topLeft();
    if (d->move && (d->committedPlacement != p || d->committedSize != frame.size())) {
        d->placeWaiting = true;
    } else if (d->committedPlacement != p || d->committedSize != frame.size()) {
        const uint32_t anchor =
            ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP |
            (p.right ? ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT : ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT);
        zwlr_layer_surface_v1_set_anchor(d->layer, anchor);
        zwlr_layer_surface_v1_set_margin(d->layer, p.top, p.right ? p.side : 0, 0,
                                         p.right ? 0 : p.side);
        zwlr_layer_surface_v1_set_size(d->layer, uint32_t(frame.width()), uint32_t(frame.height()));
        d->committedPlacement = p;
        d->committedSize = frame.size();
        if (!d->hasBuffer) {
            // Not shown yet: it comes up there.
            d->appliedOrigin = origin;
            wl_surface_commit(d->surface);
            wl_display_flush(d->display);
        } else {
            wl_surface_commit(d->surface);
            d->moveTo(origin);
            wl_display_flush(d->display);
        }
    }
    if (rescaled || frame.size() * scale != d->image.size()) {
        m_dirty = true;
        scheduleRender();
    }
}

void LayerPanel::scheduleRender() {
    m_dirty = true;
    if (m_renderQueued)
        return;
    m_renderQueued = true;
    // Many changes in one turn of the event loop make one frame.
    QTimer::singleShot(0, this, [this] {
        m_renderQueued = false;
        render();
    });
}

void LayerPanel::render() {
    if (!d->layer || m_configuredSize.isEmpty() || !m_dirty)
        return;
    // At most one frame for each the compositor shows.
    if (d->frame)
        return;
    const QSize size = m_window->size();
    if (size.isEmpty())
        return;
    // Qt says of no scale change: it is read again at every frame.
    if (m_screen && std::max(1, int(std::ceil(m_screen->devicePixelRatio()))) != m_scale) {
        place(true);
        m_dirty = true;
    }
    const QSize pixels = size * m_scale;
    ShmBuffers::Buffer* buffer = d->buffers->take(pixels);
    if (!buffer) {
        // Both are still held; the next frame callback draws.
        return;
    }
    m_dirty = false;

    if (d->image.size() != pixels) {
        d->image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        d->image.fill(Qt::transparent);
        d->image.setDevicePixelRatio(m_scale);
        d->shown = QImage();
        QQuickRenderTarget target = QQuickRenderTarget::fromPaintDevice(&d->image);
        target.setDevicePixelRatio(m_scale);
        m_window->setRenderTarget(target);
    }
    m_control->polishItems();
    m_control->beginFrame();
    m_control->sync();
    m_control->render();
    m_control->endFrame();

    // Only the rows and columns that changed are damaged.
    QRect damage(QPoint(0, 0), pixels);
    if (!d->shown.isNull() && d->shown.size() == pixels) {
        int top = pixels.height(), bottom = -1, left = pixels.width(), right = -1;
        for (int y = 0; y < pixels.height(); ++y) {
            const auto* a = reinterpret_cast<const quint32*>(d->image.constScanLine(y));
            const auto* b = reinterpret_cast<const quint32*>(d->shown.constScanLine(y));
            if (std::memcmp(a, b, size_t(pixels.width()) * 4) == 0)
                continue;
            top = std::min(top, y);
            bottom = y;
            for (int x = 0; x < pixels.width(); ++x) {
                if (a[x] != b[x]) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        }
        if (bottom < 0 && d->hasBuffer)
            return; // nothing to show that is not shown
        damage = bottom < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
    }
    std::memcpy(buffer->data, d->image.constBits(), buffer->bytes);
    d->shown = d->image.copy();
    d->shown.setDevicePixelRatio(1);

    wl_surface_set_buffer_scale(d->surface, m_scale);
    wl_surface_attach(d->surface, buffer->buffer, 0, 0);
    d->buffers->attached(buffer);
    if (damage.isEmpty()) {
    } else if (wl_surface_get_version(d->surface) >= WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION) {
        wl_surface_damage_buffer(d->surface, damage.x(), damage.y(), damage.width(),
                                 damage.height());
    } else {
        // In surface coordinates, rounded out to whole points.
        const QRect logical(QPoint(damage.left() / m_scale, damage.top() / m_scale),
                            QPoint(damage.right() / m_scale, damage.bottom() / m_scale));
        wl_surface_damage(d->surface, logical.x(), logical.y(), logical.width(), logical.height());
    }
    d->frame = wl_surface_frame(d->surface);
    wl_callback_add_listener(d->frame, &Wayland::frameListener, d.get());
    wl_surface_commit(d->surface);
    wl_display_flush(d->display);
    d->hasBuffer = true;
    ++m_frames;
    emit frameCommitted();
}
