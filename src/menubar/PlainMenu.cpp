/*
 * Turns the menu's content into a flat list of plain items, and such a list into the actions of a
 * QMenu. flatten() keeps the order of the entries and gives each item a key, a label, its state
 * and its callback; a header or a row of controls may spread over several items. Icons travel as
 * PNG bytes, which iconPng() draws and fill() decodes again. The icon cache is shared by all calls
 * and has no lock, so calls must stay on one thread.
 */
#include "menubar/PlainMenu.h"

#include "design/WembaIcons.h"

#include <QBuffer>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPixmap>

namespace {

// Carries no action and is disabled, so it can be read but not chosen.
DBusMenuItem textLine(const QString& key, const QString& label) {
    DBusMenuItem i;
    i.key = key;
    i.label = label;
    i.enabled = false;
    return i;
}

// The key comes from the icon, not the position, so a control keeps it when its neighbours change.
// Two controls with the same icon would share a key.
QString iconKey(WembaIconKind icon) {
    switch (icon) {
    case WembaIconKind::Play:
        return QStringLiteral("control.play");
    case WembaIconKind::Pause:
        return QStringLiteral("control.pause");
    case WembaIconKind::Stop:
        return QStringLiteral("control.stop");
    default:
        return QStringLiteral("control.%1").arg(int(icon));
    }
}

} // namespace

namespace PlainMenu {

QByteArray iconPng(WembaIconKind icon, Wemba::Appearance appearance) {
    // Made once per icon and appearance; menus are rebuilt at every opening.
    static QHash<int, QByteArray> cache;
    // Two slots for each icon, the odd one for dark: an icon of value 3 uses 6 and 7.
    const int key = int(icon) * 2 + (appearance == Wemba::Appearance::Dark ? 1 : 0);
    if (const auto it = cache.constFind(key); it != cache.cend())
        return *it;
    constexpr int size = 16;
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the image is saved.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        // Resolved for the appearance passed in, not the current one, to match the cache key.
        WembaIconShape::paint(p, icon, QPointF(0, 0), size, Wemba::ink().resolve(appearance));
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    cache.insert(key, png);
    return png;
}

QList<DBusMenuItem> flatten(const MenuContent& content, Wemba::Appearance appearance) {
    QList<DBusMenuItem> items;
    int separators = 0;
    for (const MenuEntry& entry : content) {
        if (std::holds_alternative<MenuSeparator>(entry)) {
            DBusMenuItem s;
            // Numbered from 1 in each call, so the same sequence of entries yields the same keys.
            s.key = QStringLiteral("separator.%1").arg(++separators);
            s.separator = true;
            items << s;
        } else if (const auto* a = std::get_if<MenuAction>(&entry)) {
            DBusMenuItem i;
            i.key = a->key;
            i.label = a->title;
            // An entry without a handler shows as disabled, whatever its own flag says.
            i.enabled = a->enabled && bool(a->handler);
            i.checkable = a->checkable;
            i.checked = a->checked;
            i.action = a->handler;
            items << i;
        } else if (const auto* h = std::get_if<MenuHeader>(&entry)) {
            items << textLine(QStringLiteral("header.title"),
                              h->titleTrailing ? h->title + QStringLiteral("  ") + *h->titleTrailing
                                               : h->title);
            // Only a detail of exactly one space is left out; an empty string would still add a
            // line.
            if (h->detail != QStringLiteral(" "))
                items << textLine(QStringLiteral("header.detail"), h->detail);
            if (h->warning)
                items << textLine(QStringLiteral("header.warning"), *h->warning);
        } else if (const auto* row = std::get_if<std::vector<MenuControl>>(&entry)) {
            for (const MenuControl& c : *row) {
                DBusMenuItem i;
                i.key = iconKey(c.icon);
                i.label = c.help;
                i.enabled = c.enabled && bool(c.action);
                i.iconPng = iconPng(c.icon, appearance);
                i.action = c.action;
                items << i;
            }
        }
    }
    return items;
}

void fill(QMenu& menu, const QList<DBusMenuItem>& items) {
    // Clearing also deletes the actions the menu owns, and with them the connections made below,
    // so refilling does not pile up callbacks.
    menu.clear();
    for (const DBusMenuItem& item : items) {
        if (item.separator) {
            menu.addSeparator();
            continue;
        }
        // "&" would mark a mnemonic; an error text may hold one.
        QAction* action = menu.addAction(QString(item.label).replace(u'&', QStringLiteral("&&")));
        action->setEnabled(item.enabled);
        action->setCheckable(item.checkable);
        action->setChecked(item.checked);
        if (!item.iconPng.isEmpty()) {
            QPixmap pixmap;
            pixmap.loadFromData(item.iconPng, "PNG");
            action->setIcon(QIcon(pixmap));
        }
        // QMenu triggers after it closed, so the command runs with the menu gone.
        if (item.action)
            QObject::connect(action, &QAction::triggered, action, [run = item.action] { run(); });
    }
}

} // namespace PlainMenu
