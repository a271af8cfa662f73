/*
 * Runs the floating timer's window: picks a host for it, fills it with a QML view and keeps it
 * reachable as screens come and go. Whichever host is chosen, m_panel points at its window, so
 * placing, sizing and saving share one path, while showing and hiding go to the host itself. The
 * constructor restores the position before it builds the first view through apply(), which later
 * swaps views on demand. Moves lead through a delayed save to the store's defaults, and screen
 * changes lead to ensureOnScreen().
 */
#include "floating/FloatingPanelController.h"

#include "clock/ClockStore.h"
#include "floating/FloatingActions.h"
#include "floating/FloatingPlacement.h"
#include "platform/UserDefaults.h"
#include "platform/X11.h"
#include "platform/wayland/LayerPanel.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>

namespace {

QUrl view(const char* file) {
    return QUrl(QStringLiteral("qrc:/qt/qml/Tiklo/") + QString::fromLatin1(file));
}

} // namespace

FloatingPanelController::FloatingPanelController(ClockStore& store, TimerActions actions,
                                                 QQmlEngine& engine, QObject* parent)
    : QObject(parent), m_store(store), m_engine(engine),
      m_actions(new FloatingActions(std::move(actions), this)), m_layer(LayerPanel::create()) {
    // A plain Wayland window can be neither above the others, nor placed, nor kept
    // out of the task list: a layer surface can.
    if (!m_layer)
        m_window = std::make_unique<QQuickWindow>();
    // A plain pointer for either case: m_layer or m_window keeps the window alive, and exactly one
    // of the two is set.
    m_panel = m_layer ? m_layer->window() : m_window.get();
    m_panel->setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                      Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint);
    m_panel->setTitle(QStringLiteral("Tiklo"));
    // An alpha channel for the rounded corners where a compositor blends them.
    QSurfaceFormat format = m_panel->format();
    // The format counts only when the native window is created, so it has to be set before the
    // first show.
    format.setAlphaBufferSize(8);
    m_panel->setFormat(format);
    m_panel->resize(standardSize);
    const auto follow = [this](bool on) {
        // m_visible holds the state last announced, so a host that signals the same state twice
        // causes one visibleChanged.
        if (on == m_visible)
            return;
        m_visible = on;
        emit visibleChanged();
    };
    if (m_layer)
        connect(m_layer.get(), &LayerPanel::visibleChanged, this,
                [this, follow] { follow(m_layer->isVisible()); });
    else
        connect(m_panel, &QWindow::visibleChanged, this, follow);

    // Back where it was left, else at the top right.
    const auto saved = FloatingPlacement::parseFrame(store.defaults().stringValue(frameKey));
    // Only the corner is taken from the saved frame; apply() sets the size from the style. "100 50
    // 220 68" puts the panel at 100, 50.
    if (saved)
        m_panel->setPosition(saved->topLeft());
    else
        placeTopRight();
    ensureOnScreen();

    // Connected after the placement above, so restoring the position does not itself schedule a
    // save.
    connect(m_panel, &QWindow::xChanged, this, &FloatingPanelController::scheduleSave);
    connect(m_panel, &QWindow::yChanged, this, &FloatingPanelController::scheduleSave);
    watchScreens();
    apply(FloatingStyle::current(store.defaults()), KD7Colour::current(store.defaults()));
}

FloatingPanelController::~FloatingPanelController() {
    // The views go before the window that shows them and the components they came from.
    delete m_content.data();
    m_window.reset();
    m_layer.reset();
}

QQuickWindow* FloatingPanelController::panel() const {
    return m_panel;
}

void FloatingPanelController::apply(FloatingStyle style, KD7Colour colour) {
    // The colour counts for KD-7 alone, so a new colour under the standard style rebuilds nothing.
    // On the first call m_style is empty and a view is always built.
    if (m_style && *m_style == style &&
        (style == FloatingStyle::standard || (m_colour && *m_colour == colour)))
        return;
    m_style = style;
    m_colour = colour;

    const QPoint topLeft = m_panel->position();
    // deleteLater() leaves the old view alive until the event loop runs, so it is hidden and
    // detached now; otherwise it would share the window with its successor.
    if (m_content) {
        m_content->setVisible(false);
        m_content->setParentItem(nullptr);
        // It may be delivering the event that led here.
        m_content->deleteLater();
    }
    // Without a compositor, corners the view leaves out would show black.
    const bool rounded = X11::hasCompositor();
    m_panel->setColor(rounded ? QColor(Qt::transparent) : QColor(0x1c, 0x1c, 0x1e));
    m_content = createContent(style, colour, rounded);

    const QSize size = style == FloatingStyle::kd7 ? kd7Size : standardSize;
    // Equal minimum and maximum sizes keep the window from being resized by the user.
    m_panel->setMinimumSize(size);
    m_panel->setMaximumSize(size);
    m_panel->resize(size);
    if (m_content)
        m_content->setSize(size);
    m_panel->setPosition(topLeft);
    // A narrower view can leave too little on screen. At x = -230 the standard panel ends at 26,
    // which less keepX is 6 and still meets an area starting at 0; KD-7 ends at -10 and goes to
    // the top right.
    ensureOnScreen();
    emit contentChanged();
}

// Each view's component is loaded on first use and kept, so later switches only create a new item
// from it. Returns null when that fails, and apply() then leaves the panel empty.
QQuickItem* FloatingPanelController::createContent(FloatingStyle style, KD7Colour colour,
                                                   bool rounded) {
    std::unique_ptr<QQmlComponent>& component =
        style == FloatingStyle::kd7 ? m_kd7View : m_standardView;
    if (!component) {
        component = std::make_unique<QQmlComponent>(
            &m_engine,
            view(style == FloatingStyle::kd7 ? "KD7FloatingPanel.qml" : "FloatingTimerView.qml"));
    }
    // Passed as initial properties so that the view's bindings find the store and actions from
    // their first evaluation.
    QVariantMap properties{{QStringLiteral("store"), QVariant::fromValue(&m_store)},
                           {QStringLiteral("actions"), QVariant::fromValue(m_actions)},
                           {QStringLiteral("rounded"), rounded}};
    if (style == FloatingStyle::kd7)
        properties.insert(QStringLiteral("colour"), colour.rawValue());
    QObject* object = component->createWithInitialProperties(properties);
    auto* item = qobject_cast<QQuickItem*>(object);
    // Catches both a component that failed, where object is null and the delete does nothing, and
    // a root object that is not an item.
    if (!item) {
        qWarning("floating timer view: %s", qPrintable(component->errorString()));
        delete object;
        return nullptr;
    }
    // This makes the item show in the window but does not give it a QObject owner, which is why
    // apply() and the destructor delete the view themselves.
    item->setParentItem(m_panel->contentItem());
    return item;
}

bool FloatingPanelController::isVisible() const {
    return m_layer ? m_layer->isVisible() : m_panel->isVisible();
}

void FloatingPanelController::show() {
    if (isVisible())
        return;
    // Screens may have changed since the panel was last placed.
    ensureOnScreen();
    if (m_layer) {
        m_layer->show();
        return;
    }
    // create() makes the native window without showing it, so keepOnAllDesktops() has one to work
    // on before it appears; askForAllDesktops() comes once it is shown.
    m_panel->create();
    X11::keepOnAllDesktops(*m_panel);
    m_panel->show();
    X11::askForAllDesktops(*m_panel);
}

void FloatingPanelController::hide() {
    if (m_layer)
        m_layer->hide();
    else
        m_panel->hide();
}

void FloatingPanelController::ensureOnScreen() {
    QList<QRect> areas;
    for (QScreen* screen : QGuiApplication::screens())
        areas.append(screen->availableGeometry());
    // With no screen at all there is nothing to measure against, so the position is kept until one
    // is added.
    if (areas.isEmpty())
        return;
    if (!FloatingPlacement::isOnScreen(QRect(m_panel->position(), m_panel->size()), areas))
        placeTopRight();
}

void FloatingPanelController::placeTopRight() {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen && !QGuiApplication::screens().isEmpty())
        screen = QGuiApplication::screens().constFirst();
    if (!screen)
        return;
    // A 256 by 76 panel on an area of 1920 by 1040 at 0, 0 goes to x = 1920 - 256 - 20 = 1644, y =
    // 16.
    m_panel->setPosition(FloatingPlacement::topRight(m_panel->size(), screen->availableGeometry()));
}

void FloatingPanelController::watchScreens() {
    const auto watch = [this](QScreen* screen) {
        connect(screen, &QScreen::availableGeometryChanged, this,
                &FloatingPanelController::ensureOnScreen);
        connect(screen, &QScreen::geometryChanged, this, &FloatingPanelController::ensureOnScreen);
    };
    // Screens already present send no screenAdded, so they are hooked up here.
    for (QScreen* screen : QGuiApplication::screens())
        watch(screen);
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this, watch](QScreen* screen) {
        watch(screen);
        ensureOnScreen();
    });
    // Qt moves the window off a screen that goes only after this signal.
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, [this] {
        QMetaObject::invokeMethod(this, &FloatingPanelController::ensureOnScreen,
                                  Qt::QueuedConnection);
    });
}

// Each move replaces the pending timer and the wait starts over: moves at 0, 200 and 400 ms give
// one save at about 900 ms.
void FloatingPanelController::scheduleSave() {
    // A drag moves the window many times; the place it rests at is what counts.
    m_saveTimer = m_store.timeSource().schedule(saveDelay, false, [this] { saveFrame(); });
}

void FloatingPanelController::saveFrame() {
    m_saveTimer.reset();
    m_store.defaults().setValue(
        frameKey, FloatingPlacement::formatFrame(QRect(m_panel->position(), m_panel->size())));
}
