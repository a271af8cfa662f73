#include "menubar/ClosureMenuItem.h"

#include <QApplication>
#include <QKeySequence>

ClosureMenuItem::ClosureMenuItem(const QString& title, const QString& shortcut, bool enabled,
                                 Handler handler, QObject* parent)
    : QAction(title, parent), m_handler(std::move(handler)) {
    if (!shortcut.isEmpty())
        setShortcut(QKeySequence(shortcut, QKeySequence::PortableText));
    setEnabled(enabled);
    connect(this, &QAction::triggered, this, [this] {
        // A handler may rebuild the menu and with it delete this item: run a copy.
        if (Handler run = m_handler)
            run();
    });
}

void ClosureMenuItem::setEmphasised(bool emphasised) {
    if (m_emphasised == emphasised)
        return;
    m_emphasised = emphasised;
    if (!emphasised) {
        setFont(QFont());
        return;
    }
    // Menus draw every item in the style's text colour, so the weight is what
    // stands out.
    setFont(itemFont(Wemba::Weight::Bold));
}

QFont ClosureMenuItem::itemFont(Wemba::Weight weight) {
    // The desktop's menu font (its general font where it names none).
    const QFont system = QApplication::font("QMenu");
    const qreal pixels =
        system.pointSizeF() > 0 ? system.pointSizeF() * 96.0 / 72.0 : qreal(system.pixelSize());
    return Wemba::nsFont(weight, pixels);
}
