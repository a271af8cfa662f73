#pragma once

#include <QAction>
#include <functional>

// A menu item that carries its own handler, run once each time it is chosen.
class ClosureMenuItem : public QAction {
    Q_OBJECT
public:
    using Handler = std::function<void()>;

    // `shortcut` is a portable key sequence ("Ctrl+,"), empty for none.
    ClosureMenuItem(const QString& title, const QString& shortcut, bool enabled, Handler handler,
                    QObject* parent = nullptr);

    // Bold, for the one item that should stand out (an available update).
    void setEmphasised(bool emphasised);
    bool isEmphasised() const { return m_emphasised; }

private:
    Handler m_handler;
    bool m_emphasised = false;
};
