#include "WembaModal.h"

#include "WembaQml.h"

#include <QCloseEvent>
#include <QCoro/QCoroSignal>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QTimer>

namespace {

struct DeleteLater {
    void operator()(QObject* object) const {
        if (object)
            object->deleteLater();
    }
};

void warnErrors(const QQmlComponent& component) {
    for (const QQmlError& error : component.errors())
        qWarning().noquote() << "WembaModal:" << error.toString();
}

QScreen* screenUnderPointer() {
    if (QScreen* screen = QGuiApplication::screenAt(QCursor::pos()))
        return screen;
    return QGuiApplication::primaryScreen();
}

// Outside the coroutine: GCC 12 cannot compile QStringLiteral inside one.
QVariantMap infoProperties(const QString& lead, const QString& em, const QString& text) {
    return {
        {QStringLiteral("lead"), lead}, {QStringLiteral("em"), em}, {QStringLiteral("text"), text}};
}

bool isNoValue(const QVariant& value) {
    return !value.isValid() || value.isNull() ||
           value.metaType() == QMetaType::fromType<std::nullptr_t>();
}

} // namespace

WembaPanelWindow::WembaPanelWindow(QWindow* parent) : QQuickWindow(parent) {
    setFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    setModality(Qt::ApplicationModal);
    setColor(Qt::transparent);
}

void WembaPanelWindow::closeEvent(QCloseEvent* event) {
    QQuickWindow::closeEvent(event);
    if (event->isAccepted())
        emit cancelled();
}

void WembaPanelWindow::keyPressEvent(QKeyEvent* event) {
    // Shortcuts (a cancel button's Escape) have had their turn; then the focused
    // control. What is left over cancels.
    QQuickWindow::keyPressEvent(event);
    if (!event->isAccepted() && event->matches(QKeySequence::Cancel)) {
        event->accept();
        emit cancelled();
    }
}

WembaModalSession::WembaModalSession(QObject* parent) : QObject(parent) {}

WembaModalSession::~WembaModalSession() {
    // The panel may still be delivering the event that ended the session.
    if (m_panel)
        m_panel->deleteLater();
}

bool WembaModalSession::open(QQmlEngine& engine, const QUrl& content, int width,
                             const QVariantMap& properties, const Present& present) {
    Wemba::registerQmlModule(engine);

    QQmlComponent panelComponent(&engine, WembaModal::panelUrl());
    QObject* panelObject =
        panelComponent.createWithInitialProperties({{QStringLiteral("cardWidth"), width}});
    auto* panel = qobject_cast<WembaPanelWindow*>(panelObject);
    if (!panel) {
        warnErrors(panelComponent);
        delete panelObject;
        return false;
    }
    m_panel = panel;
    connect(panel, &WembaPanelWindow::cancelled, this, &WembaModalSession::cancel);

    QQmlComponent contentComponent(&engine, content);
    QObject* contentObject = contentComponent.beginCreate(engine.rootContext());
    if (contentObject) {
        QVariantMap initial = properties;
        if (contentObject->metaObject()->indexOfProperty("modal") >= 0)
            initial.insert(QStringLiteral("modal"), QVariant::fromValue(this));
        contentComponent.setInitialProperties(contentObject, initial);
        contentComponent.completeCreate();
    }
    m_content = qobject_cast<QQuickItem*>(contentObject);
    if (!m_content) {
        warnErrors(contentComponent);
        delete contentObject;
        return false;
    }
    m_content->setParent(m_panel);
    m_panel->setProperty("content", QVariant::fromValue(m_content.data()));

    if (present) {
        present(*this);
    } else {
        place();
        m_panel->show();
        m_panel->raise();
        m_panel->requestActivate();
    }
    return true;
}

void WembaModalSession::place() {
    if (!m_panel)
        return;
    QScreen* screen = screenUnderPointer();
    m_panel->setScreen(screen);
    m_panel->setPosition(WembaModal::placement(screen->availableGeometry(), m_panel->size()));
}

void WembaModalSession::finish(const QVariant& value) {
    end(isNoValue(value) ? std::nullopt : std::optional<QVariant>(value));
}

void WembaModalSession::cancel() {
    end(std::nullopt);
}

void WembaModalSession::end(std::optional<QVariant> result) {
    if (m_done)
        return;
    m_done = true;
    m_result = std::move(result);
    if (m_panel)
        m_panel->hide();
    QTimer::singleShot(0, this, &WembaModalSession::ended);
}

namespace WembaModal {

QPoint placement(const QRect& visible, const QSize& panel) {
    const int x = visible.x() + (visible.width() - panel.width()) / 2;
    const int centred = visible.y() + (visible.height() - panel.height()) / 2;
    const int raised = centred - qRound(0.08 * visible.height());
    return {x, qMax(visible.y(), raised)};
}

QCoro::Task<std::optional<QVariant>> runValue(QQmlEngine& engine, QUrl content, int width,
                                              QVariantMap properties) {
    return runValue(engine, std::move(content), Options{width, std::move(properties), {}});
}

QCoro::Task<std::optional<QVariant>> runValue(QQmlEngine& engine, QUrl content, Options options) {
    std::unique_ptr<WembaModalSession, DeleteLater> session(new WembaModalSession);
    if (!session->open(engine, content, options.width, options.properties, options.present))
        co_return std::nullopt;
    co_await qCoro(session.get(), &WembaModalSession::ended);
    co_return session->result();
}

QCoro::Task<> info(QQmlEngine& engine, QString lead, QString em, QString text) {
    co_await runValue(engine, infoUrl(), defaultWidth, infoProperties(lead, em, text));
}

QUrl panelUrl() {
    return QUrl(QStringLiteral("qrc:/qt/qml/Wemba/WembaModalPanel.qml"));
}

QUrl infoUrl() {
    return QUrl(QStringLiteral("qrc:/qt/qml/Wemba/WembaInfo.qml"));
}

} // namespace WembaModal
