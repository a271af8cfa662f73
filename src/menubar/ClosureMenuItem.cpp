#include "menubar/ClosureMenuItem.h"

#include "design/Wemba.h"

#include <QFontDatabase>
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
    // The design's bold face at the size of the menu's other items. Menus draw
    // every item in the style's text colour, so the weight is what stands out.
    const QFont system = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    const qreal pixels =
        system.pointSizeF() > 0 ? system.pointSizeF() * 96.0 / 72.0 : qreal(system.pixelSize());
    setFont(Wemba::nsFont(Wemba::Weight::Bold, pixels));
}
