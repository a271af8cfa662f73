#include "WembaModal.h"

#include "WembaQml.h"
#include "WembaScreenArea.h"

#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QTimer>
#include <coroutine>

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
QVariantMap infoProperties(const QString& title, const QString& text) {
    return {{QStringLiteral("title"), title}, {QStringLiteral("text"), text}};
}

// The sessions between open and their end, for closing them all at once.
QList<WembaModalSession*>& openSessions() {
    static QList<WembaModalSession*> sessions;
    return sessions;
}

// Resumes the caller from `ended` itself: an aborted session has resumed it before
// abort() returns, with no later turn of the event loop needed.
struct SessionEnd {
    WembaModalSession* session;
    QMetaObject::Connection connection;

    // Sessions end (and say so) only after the caller awaits them.
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> awaiting) {
        connection =
            QObject::connect(session, &WembaModalSession::ended, session, [this, awaiting] {
                QObject::disconnect(connection);
                awaiting.resume();
            });
    }
    void await_resume() const noexcept {}
};

bool isNoValue(const QVariant& value) {
    return !value.isValid() || value.isNull() ||
           value.metaType() == QMetaType::fromType<std::nullptr_t>();
}

} // namespace

WembaPanelWindow::WembaPanelWindow(QWindow* parent)
    : QQuickWindow(parent), m_area(std::make_unique<WembaScreenArea>(*this)) {
    setFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    setModality(Qt::ApplicationModal);
    setColor(Qt::transparent);
    connect(m_area.get(), &WembaScreenArea::changed, this, &WembaPanelWindow::areaChanged);
}

WembaPanelWindow::~WembaPanelWindow() = default;

int WembaPanelWindow::availableHeight() const {
    // Without a screen, nothing bounds it (Qt's own largest window height).
    constexpr int unbounded = (1 << 24) - 1;
    const QRect area = m_area->available();
    return area.isEmpty() ? unbounded : area.height();
}

void WembaPanelWindow::refreshArea() {
    m_area->refresh();
}

void WembaPanelWindow::areaChanged(const QRect& available, bool otherScreen) {
    // The card's height follows at once (a binding); then the panel is moved into
    // the area if it now sticks out.
    emit availableHeightChanged();
    if (isVisible())
        setPosition(WembaScreenArea::keepInside(geometry(), available, otherScreen));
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
    openSessions().removeOne(this);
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
    m_engine = &engine;
    connect(panel, &WembaPanelWindow::cancelled, this, &WembaModalSession::cancel);
    openSessions().append(this);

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

const QQmlEngine* WembaModalSession::engine() const {
    return m_engine;
}

void WembaModalSession::place() {
    if (!m_panel)
        return;
    QScreen* screen = screenUnderPointer();
    m_panel->setScreen(screen);
    // Its height follows the screen's area before it is placed.
    if (auto* panel = qobject_cast<WembaPanelWindow*>(m_panel))
        panel->refreshArea();
    m_panel->setPosition(WembaModal::placement(screen->availableGeometry(), m_panel->size()));
}

void WembaModalSession::finish(const QVariant& value) {
    end(isNoValue(value) ? std::nullopt : std::optional<QVariant>(value));
}

void WembaModalSession::cancel() {
    end(std::nullopt);
}

void WembaModalSession::abort() {
    if (!close(std::nullopt))
        return;
    // No event is under way in the panel now, and no loop may turn to delete it later.
    delete m_panel.data();
    emit ended();
}

void WembaModalSession::end(std::optional<QVariant> result) {
    if (close(std::move(result)))
        QTimer::singleShot(0, this, &WembaModalSession::ended);
}

bool WembaModalSession::close(std::optional<QVariant> result) {
    if (m_done)
        return false;
    m_done = true;
    m_result = std::move(result);
    openSessions().removeOne(this);
    if (m_panel)
        m_panel->hide();
    return true;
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
    co_await SessionEnd{session.get(), {}};
    co_return session->result();
}

QCoro::Task<> info(QQmlEngine& engine, QString title, QString text) {
    co_await runValue(engine, infoUrl(), defaultWidth, infoProperties(title, text));
}

void closeAll(const QQmlEngine& engine) {
    // Aborting resumes each session's caller, which may open or end others.
    const QList<WembaModalSession*> sessions = openSessions();
    for (WembaModalSession* session : sessions)
        if (openSessions().contains(session) && session->engine() == &engine)
            session->abort();
}

QUrl panelUrl() {
    return QUrl(QStringLiteral("qrc:/qt/qml/Wemba/WembaModalPanel.qml"));
}

QUrl infoUrl() {
    return QUrl(QStringLiteral("qrc:/qt/qml/Wemba/WembaInfo.qml"));
}

} // namespace WembaModal
