#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

class QQmlEngine;
class QQuickItem;
class QQuickWindow;
class SettingsModel;
class WembaScreenArea;

// The settings window: 520 wide and as tall as its content, frameless with its own
// close button, moved by its background. Where its screen's available area is
// less tall, it is as tall as that area and the content scrolls; it follows the
// screen it is on (moved to another one, the area changing), moving up where it
// would stick out below. It is made on first opening, centred on the screen under
// the pointer, and kept (hidden) when closed, so it comes back where it was left.
class SettingsWindow : public QObject {
    Q_OBJECT
public:
    static constexpr int width = 520;

    SettingsWindow(SettingsModel& model, QQmlEngine& engine, QObject* parent = nullptr);
    ~SettingsWindow() override;

    // Shows the window in front with the keyboard focus. `activationToken` is the
    // launcher's token for raising a window, when one came.
    void show(const QString& activationToken = {});
    void close();
    bool isVisible() const;
    // Made on first opening.
    QQuickWindow* window() const { return m_window.get(); }
    QQuickItem* view() const { return m_view; }

private:
    void create();
    // As tall as the content where the screen has room; a visible window that now
    // sticks out comes inside, across only with `wholly`.
    void fit(bool wholly = false);

    SettingsModel& m_model;
    QQmlEngine& m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<WembaScreenArea> m_area;
    QPointer<QQuickItem> m_view;
};
