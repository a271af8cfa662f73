#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRect>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

class QQmlEngine;
class WembaScreenArea;

// The window of a modal panel: frameless, application-modal, transparent (the
// card draws its own shadow). Escape that no control takes, and a close by the
// window manager, say `cancelled`. It follows the available area of its screen:
// `availableHeight` is the most it may be tall, and when the area changes or the
// panel moves to another screen, a panel sticking out moves into it.
class WembaPanelWindow : public QQuickWindow {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int availableHeight READ availableHeight NOTIFY availableHeightChanged)
public:
    explicit WembaPanelWindow(QWindow* parent = nullptr);
    ~WembaPanelWindow() override;

    int availableHeight() const;
    // Reads the screen's area now, for a panel just put on a screen.
    void refreshArea();

signals:
    void cancelled();
    void availableHeightChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void areaChanged(const QRect& available, bool otherScreen);

    std::unique_ptr<WembaScreenArea> m_area;
};

// One modal dialog from opening to its answer. The content finds it in its
// `modal` property (if it declares one) and ends it with `finish(value)`;
// `cancel()`, Escape and a close by the window manager end it without a value.
// Only the first ending counts.
class WembaModalSession : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by WembaModal::run")
    Q_PROPERTY(bool done READ isDone NOTIFY ended)
public:
    explicit WembaModalSession(QObject* parent = nullptr);
    ~WembaModalSession() override;

    // Brings a built panel up; the default shows it on the screen under the pointer,
    // raises it and asks for activation.
    using Present = std::function<void(WembaModalSession&)>;

    // Builds the panel around `content` and presents it; false (after a warning with
    // the QML errors) when either does not load.
    bool open(QQmlEngine& engine, const QUrl& content, int width, const QVariantMap& properties,
              const Present& present = {});
    // Places the panel on the screen under the pointer (before it shows).
    void place();

    // Ends with `value`; undefined or null from QML count as no value.
    Q_INVOKABLE void finish(const QVariant& value = QVariant());
    Q_INVOKABLE void cancel();
    // Ends without a value and says `ended` before returning, for shutting down when
    // no event loop may turn again to deliver it.
    void abort();

    bool isDone() const { return m_done; }
    std::optional<QVariant> result() const { return m_result; }
    QQuickWindow* panel() const { return m_panel; }
    // The engine the panel was built in; none before `open`.
    const QQmlEngine* engine() const;
    QQuickItem* content() const { return m_content; }

signals:
    // Sent from the event loop after the panel has gone, never from inside the
    // key or close event that ended the session.
    void ended();

private:
    void end(std::optional<QVariant> result);
    bool close(std::optional<QVariant> result);

    QPointer<QQmlEngine> m_engine;
    QPointer<QQuickWindow> m_panel;
    QPointer<QQuickItem> m_content;
    std::optional<QVariant> m_result;
    bool m_done = false;
};

namespace WembaModal {

constexpr int defaultWidth = 440;

// Top-left of a panel of `panel` size centred in `visible`, raised by 8 % of
// its height, never above its top.
QPoint placement(const QRect& visible, const QSize& panel);

// Shows `content` (a QML file whose root is an Item) in an application-modal
// panel on the screen under the pointer and resumes the caller with the value
// the content finished with, or nothing when cancelled. `properties` are set on
// the content before it completes. No nested event loop runs.
QCoro::Task<std::optional<QVariant>>
runValue(QQmlEngine& engine, QUrl content, int width = defaultWidth, QVariantMap properties = {});

// How a modal is shown, for callers that need more than the defaults.
struct Options {
    int width = defaultWidth;
    QVariantMap properties;
    // Called instead of the default presentation; it must show the panel.
    WembaModalSession::Present present;
};

QCoro::Task<std::optional<QVariant>> runValue(QQmlEngine& engine, QUrl content, Options options);

// The same with the value converted to T; a value that does not convert is none.
template <typename T>
QCoro::Task<std::optional<T>> run(QQmlEngine& engine, QUrl content, Options options) {
    std::optional<QVariant> value =
        co_await runValue(engine, std::move(content), std::move(options));
    if constexpr (std::is_same_v<T, QVariant>)
        co_return value;
    if (!value || !value->convert(QMetaType::fromType<T>()))
        co_return std::nullopt;
    co_return value->value<T>();
}

template <typename T>
QCoro::Task<std::optional<T>> run(QQmlEngine& engine, QUrl content, int width = defaultWidth,
                                  QVariantMap properties = {}) {
    return run<T>(engine, std::move(content), Options{width, std::move(properties), {}});
}

// A title (its emphasis between asterisks, as WembaTitle takes it), the text, and an
// "OK" button (the default action).
QCoro::Task<> info(QQmlEngine& engine, QString title, QString text);

// Ends every session open on `engine` at once, each without a value (abort). Owners
// of an engine call it before the engine goes: a session left open then would wait
// for an answer forever.
void closeAll(const QQmlEngine& engine);

// The panel and content files of the module.
QUrl panelUrl();
QUrl infoUrl();

} // namespace WembaModal
