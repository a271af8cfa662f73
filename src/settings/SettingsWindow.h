#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

class QQmlEngine;
class QQuickItem;
class QQuickWindow;
class SettingsModel;

// The settings window: 520 wide and as tall as its content, frameless with its own
// close button, moved by its background. It is made on first opening, centred on
// the screen under the pointer, and kept (hidden) when closed, so it comes back
// where it was left.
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
    void fitHeight();

    SettingsModel& m_model;
    QQmlEngine& m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    QPointer<QQuickItem> m_view;
};
