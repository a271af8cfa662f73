#pragma once

#include "design/Wemba.h"

#include <QAction>
#include <QFont>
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
    // The design's face at the size the style gives menu items, so plain items
    // and the drawn rows share one family.
    static QFont itemFont(Wemba::Weight weight = Wemba::Weight::Medium);
    bool isEmphasised() const { return m_emphasised; }

private:
    Handler m_handler;
    bool m_emphasised = false;
};
