/*
 * Builds the settings view from QML on first use and hosts it in a frameless window whose size the
 * code sets. show() calls create() once, then places and raises the window. fit() takes the height
 * from the view's content and the screen's available area, and runs again whenever either changes.
 * The view, the window and the area watcher must all exist before fit() does anything.
 */
#include "settings/SettingsWindow.h"

#include "WembaScreenArea.h"
#include "platform/WindowActivation.h"
#include "settings/SettingsModel.h"

#include <QCursor>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>

SettingsWindow::SettingsWindow(SettingsModel& model, QQmlEngine& engine, QObject* parent)
    : QObject(parent), m_model(model), m_engine(engine) {}

// setParentItem() gives the view a visual parent only, not an owner, so it is deleted by hand;
// deleting null is fine when the view was never made.
SettingsWindow::~SettingsWindow() {
    // The view goes before its window.
    delete m_view.data();
}

void SettingsWindow::create() {
    m_window = std::make_unique<QQuickWindow>();
    m_window->setFlags(Qt::Window | Qt::FramelessWindowHint);
    m_window->setTitle(tr("Tiklo Settings"));
    QQmlComponent component(&m_engine, QUrl(QStringLiteral("qrc:/qt/qml/Tiklo/SettingsView.qml")));
    // On failure m_view and m_area stay null, which is what show() and fit() test for.
    if (!component.isReady()) {
        qWarning("settings view: %s", qPrintable(component.errorString()));
        return;
    }
    QObject* object = component.createWithInitialProperties(
        {{QStringLiteral("model"), QVariant::fromValue(&m_model)}});
    m_view = qobject_cast<QQuickItem*>(object);
    if (!m_view) {
        qWarning("settings view: %s", qPrintable(component.errorString()));
        delete object;
        return;
    }
    m_view->setParentItem(m_window->contentItem());
    m_view->setWidth(width);

    // Centred on the screen under the pointer, as tall as that screen allows.
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen)
        m_window->setScreen(screen);
    m_area = std::make_unique<WembaScreenArea>(*m_window);
    // Sizes the window first, because the centring below uses its height.
    fit();
    const QRect area = m_area->available();
    if (!area.isEmpty())
        m_window->setPosition(WembaScreenArea::keepInside(
            QRect(area.center() - QPoint(width / 2, m_window->height() / 2), m_window->size()),
            area));
    // Content that grows keeps its place across, as does a window dragged onto
    // another screen; an area that changes in place takes the window wholly inside.
    connect(m_view, &QQuickItem::implicitHeightChanged, this, [this] { fit(); });
    // A window that changed screens is only moved vertically, so a drag across the edge isn't
    // undone.
    connect(m_area.get(), &WembaScreenArea::changed, this,
            [this](const QRect&, bool otherScreen) { fit(!otherScreen); });
}

void SettingsWindow::fit(bool wholly) {
    if (!m_view || !m_window || !m_area)
        return;
    const QRect area = m_area->available();
    const int height = WembaScreenArea::fit(qCeil(m_view->implicitHeight()), area);
    m_view->setHeight(height);
    // Equal minimum and maximum keep the user from resizing the window; both are set anew at each
    // fit.
    m_window->setMinimumSize({width, height});
    m_window->setMaximumSize({width, height});
    m_window->resize(width, height);
    // A hidden window isn't moved here; show() puts it back inside before it appears.
    if (m_window->isVisible())
        m_window->setPosition(WembaScreenArea::keepInside(m_window->geometry(), area, !wholly));
}

void SettingsWindow::show(const QString& activationToken) {
    if (!m_window)
        create();
    if (!m_view)
        return;
    if (!m_window->isVisible()) {
        // Where it was left, unless its screen has shrunk below it meanwhile.
        m_window->setPosition(
            WembaScreenArea::keepInside(m_window->geometry(), m_area->available(), true));
        m_window->show();
    }
    WindowActivation::bringToFront(*m_window, activationToken);
}

void SettingsWindow::close() {
    if (m_window)
        m_window->close();
}

bool SettingsWindow::isVisible() const {
    return m_window && m_window->isVisible();
}
