#pragma once

#include <QColor>
#include <QObject>
#include <memory>

// The foreground colour the XEmbed tray manager publishes for its icons
// (X11::trayForeground), followed while Tiklo runs: a tray that starts, quits or is
// replaced, and a manager that changes its colours (a new panel theme), each read
// again at once. Read on a connection of its own, so the masks Qt selects on the
// manager's window stay as Qt set them. Nothing off X11.
class TrayColours : public QObject {
    Q_OBJECT
    // Invalid while no manager publishes a colour.
    Q_PROPERTY(QColor foreground READ foreground NOTIFY foregroundChanged)
public:
    explicit TrayColours(QObject* parent = nullptr);
    ~TrayColours() override;

    QColor foreground() const { return m_foreground; }

signals:
    void foregroundChanged();

private:
    // Finds the manager, listens to it, and reads its colour.
    void refresh();
    void readEvents();

    struct Connection;
    std::unique_ptr<Connection> d;
    QColor m_foreground;
};
