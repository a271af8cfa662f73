#include "settings/SettingsWindow.h"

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

SettingsWindow::~SettingsWindow() {
    // The view goes before its window.
    delete m_view.data();
}

void SettingsWindow::create() {
    m_window = std::make_unique<QQuickWindow>();
    m_window->setFlags(Qt::Window | Qt::FramelessWindowHint);
    m_window->setTitle(QStringLiteral("Tiklo Settings"));
    QQmlComponent component(&m_engine, QUrl(QStringLiteral("qrc:/qt/qml/Tiklo/SettingsView.qml")));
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
    connect(m_view, &QQuickItem::implicitHeightChanged, this, &SettingsWindow::fitHeight);
    fitHeight();

    // Centred on the screen under the pointer.
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        m_window->setPosition(area.center() - QPoint(width / 2, m_window->height() / 2));
    }
}

void SettingsWindow::fitHeight() {
    if (!m_view || !m_window)
        return;
    const int height = qCeil(m_view->implicitHeight());
    m_view->setHeight(height);
    m_window->setMinimumSize({width, height});
    m_window->setMaximumSize({width, height});
    m_window->resize(width, height);
}

void SettingsWindow::show(const QString& activationToken) {
    if (!m_window)
        create();
    if (!m_view)
        return;
    if (!m_window->isVisible())
        m_window->show();
    WindowActivation::bringToFront(*m_window, activationToken);
}

void SettingsWindow::close() {
    if (m_window)
        m_window->close();
}

bool SettingsWindow::isVisible() const {
    return m_window && m_window->isVisible();
}
