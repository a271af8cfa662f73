#pragma once

#include "clock/Prefs.h"
#include "floating/KD7Colour.h"
#include "floating/TimerActions.h"
#include "platform/TimeSource.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QRect>
#include <QSize>
#include <chrono>
#include <memory>
#include <optional>

class ClockStore;
class FloatingActions;
class LayerPanel;
class QQmlComponent;
class QQmlEngine;
class QQuickWindow;

// The floating timer: a small frameless window above all others, on every desktop,
// that never takes the focus. It holds one of the two views (standard or KD-7),
// stays on a screen, and keeps its place across starts under "TikloFloatingTimer".
// Where the compositor offers wlr-layer-shell, the view is hosted in a layer
// surface of our own (LayerPanel) instead of a mapped window; `panel()` is then
// that host's window, whose geometry places the surface.
class FloatingPanelController : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool visible READ isVisible NOTIFY visibleChanged)
public:
    static constexpr QSize standardSize{256, 76};
    static constexpr QSize kd7Size{220, 68};
    // The option that keeps the panel's frame, "x y width height".
    static inline const QString frameKey = QStringLiteral("TikloFloatingTimer");
    // A move is saved once the panel has rested this long.
    static constexpr std::chrono::milliseconds saveDelay{500};

    // Creates the panel hidden, where it was left (or at the top right), with the
    // style and colour the options choose.
    FloatingPanelController(ClockStore& store, TimerActions actions, QQmlEngine& engine,
                            QObject* parent = nullptr);
    ~FloatingPanelController() override;

    // Shows `style` (and for KD-7 `colour`); the same choice again changes nothing.
    // The top-left corner stays where it is.
    void apply(FloatingStyle style, KD7Colour colour);
    // Brings the panel up (back on a screen first) without taking the focus.
    void show();
    // Unmaps the panel.
    void hide();
    bool isVisible() const;

    // Moves the panel to the top right unless a strip of it is left on a screen.
    void ensureOnScreen();
    // Puts the panel at the top right of the main screen.
    void placeTopRight();

    QQuickWindow* panel() const;
    // The layer surface hosting the view, or null where the window is mapped itself.
    LayerPanel* layerPanel() const { return m_layer.get(); }
    // The view inside the panel now.
    QQuickItem* content() const { return m_content; }
    std::optional<FloatingStyle> style() const { return m_style; }
    std::optional<KD7Colour> colour() const { return m_colour; }

signals:
    void visibleChanged();
    // The view was replaced (a new style or colour).
    void contentChanged();

private:
    QQuickItem* createContent(FloatingStyle style, KD7Colour colour, bool rounded);
    void watchScreens();
    void scheduleSave();
    void saveFrame();

    ClockStore& m_store;
    QQmlEngine& m_engine;
    FloatingActions* m_actions;
    std::unique_ptr<LayerPanel> m_layer;
    std::unique_ptr<QQuickWindow> m_window; // without a layer surface
    QQuickWindow* m_panel;                  // the one the view is in
    QPointer<QQuickItem> m_content;
    std::unique_ptr<QQmlComponent> m_standardView;
    std::unique_ptr<QQmlComponent> m_kd7View;
    std::optional<FloatingStyle> m_style;
    std::optional<KD7Colour> m_colour;
    std::unique_ptr<TimeSource::Timer> m_saveTimer;
    bool m_visible = false;
};
