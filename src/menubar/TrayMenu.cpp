/*
 * Turns a MenuContent into a Qt-drawn menu and opens it near a given point. popup() drives the
 * whole path: it closes a menu still open, announces the opening, asks the builder for fresh
 * content, lets setContent() swap the items, settles the palette and then places the sized menu on
 * a screen. One QMenu lives as long as the object and is refilled, so an item lasts only until the
 * next setContent(). render() takes a similar path with a temporary instance and returns a picture
 * without opening anything.
 */
#include "menubar/TrayMenu.h"

#include "ClosureMenuItem.h"
#include "MenuControlRow.h"
#include "MenuHeaderView.h"
#include "design/WembaAppearance.h"

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QScreen>
#include <QWidgetAction>
#include <algorithm>
#include <limits>

namespace {

// Merges the call operators of several lambdas into one overload set, so std::visit picks the
// lambda by the entry's type.
template <class... Ts> struct Overloaded : Ts... { using Ts::operator()...; };
// Spelled out for compilers without deduction for aggregates (clang before 17).
template <class... Ts> Overloaded(Ts...) -> Overloaded<Ts...>;

// A widget item with a text of its own: the menu's accessible item reads it.
QWidgetAction* widgetItem(QMenu* menu, QWidget* widget, const QString& text, bool enabled) {
    auto* item = new QWidgetAction(menu);
    // The action takes ownership of the widget and the menu owns the action, so clearing the menu
    // frees both.
    item->setDefaultWidget(widget);
    item->setText(text);
    item->setEnabled(enabled);
    return item;
}

// The screen containing the point, else the one nearest to it, else null when there are no screens
// at all.
QScreen* screenFor(QPoint at) {
    if (QScreen* screen = QGuiApplication::screenAt(at))
        return screen;
    QScreen* nearest = QGuiApplication::primaryScreen();
    qint64 best = std::numeric_limits<qint64>::max();
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect g = screen->geometry();
        // The distance along an axis is 0 within the screen's span: with columns 0 to 1919, x =
        // 1950 gives 31 and x = 800 gives 0. The 64-bit type keeps the squares below from
        // overflowing.
        const qint64 dx = at.x() < g.left() ? g.left() - at.x() : qMax(0, at.x() - g.right());
        const qint64 dy = at.y() < g.top() ? g.top() - at.y() : qMax(0, at.y() - g.bottom());
        if (dx * dx + dy * dy < best) {
            best = dx * dx + dy * dy;
            nearest = screen;
        }
    }
    return nearest;
}

} // namespace

TrayMenu::TrayMenu(Builder build, QObject* parent)
    : QObject(parent), m_build(std::move(build)), m_menu(std::make_unique<QMenu>()) {
    m_menu->setMinimumWidth(MenuLayout::width);
    // The header and the control row draw in the design's face; the plain items
    // take the same family.
    m_menu->setFont(ClosureMenuItem::itemFont());
    m_menu->setAccessibleName(QStringLiteral("Tiklo"));
}

TrayMenu::~TrayMenu() = default;

void TrayMenu::setContent(const MenuContent& content) {
    QMenu* menu = m_menu.get();
    // Deletes the previous items too, as the menu is their parent; pointers to them must not be
    // kept across a refill.
    menu->clear();
    for (const MenuEntry& entry : content) {
        std::visit(Overloaded{
                       [menu](const MenuSeparator&) { menu->addSeparator(); },
                       [menu](const MenuAction& a) {
                           auto* item =
                               new ClosureMenuItem(a.title, a.shortcut, a.enabled, a.handler, menu);
                           item->setObjectName(a.key);
                           item->setCheckable(a.checkable);
                           item->setChecked(a.checkable && a.checked);
                           item->setEmphasised(a.emphasised);
                           menu->addAction(item);
                       },
                       [menu](const MenuHeader& header) {
                           auto* view = new MenuHeaderView(header);
                           // Shown, never chosen: it has nothing to do.
                           menu->addAction(widgetItem(menu, view, view->accessibleName(), false));
                       },
                       [menu](const std::vector<MenuControl>& controls) {
                           auto* row = new MenuControlRow(controls);
                           const bool any =
                               std::any_of(controls.begin(), controls.end(),
                                           [](const MenuControl& c) { return c.enabled; });
                           // With every button off the keyboard passes the row by.
                           menu->addAction(widgetItem(menu, row, row->accessibleName(), any));
                       },
                   },
                   entry);
    }
}

QPalette TrayMenu::palette(Wemba::Appearance appearance) {
    const auto colour = [appearance](const Wemba::Pair& pair) { return pair.resolve(appearance); };
    const QColor surface = colour(Wemba::surface());
    const QColor ink = colour(Wemba::ink());
    // Disabled items: the ink faded onto the surface, as a solid colour.
    const QColor mute = colour(Wemba::mute());
    // The share of `mute` in the blend: if it is opaque, a is 0.7, and a channel of 0.5 over a
    // surface of 1.0 becomes 0.3 + 0.35 = 0.65.
    const qreal a = 0.7 * mute.alphaF();
    const QColor faded = QColor::fromRgbF(float(surface.redF() * (1 - a) + mute.redF() * a),
                                          float(surface.greenF() * (1 - a) + mute.greenF() * a),
                                          float(surface.blueF() * (1 - a) + mute.blueF() * a));

    QPalette p;
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const QColor text = group == QPalette::Disabled ? faded : ink;
        p.setColor(group, QPalette::Window, surface);
        p.setColor(group, QPalette::Base, surface);
        p.setColor(group, QPalette::AlternateBase, colour(Wemba::apfelD()));
        p.setColor(group, QPalette::Button, surface);
        p.setColor(group, QPalette::WindowText, text);
        p.setColor(group, QPalette::Text, text);
        p.setColor(group, QPalette::ButtonText, text);
        p.setColor(group, QPalette::Highlight, colour(Wemba::stylo()));
        p.setColor(group, QPalette::HighlightedText, Qt::white);
        p.setColor(group, QPalette::Light, surface.lighter(130));
        p.setColor(group, QPalette::Midlight, surface.lighter(115));
        p.setColor(group, QPalette::Mid, colour(Wemba::apfelDD()));
        p.setColor(group, QPalette::Dark, colour(Wemba::apfelDD()).darker(120));
        p.setColor(group, QPalette::Shadow, Qt::black);
        p.setColor(group, QPalette::ToolTipBase, surface);
        p.setColor(group, QPalette::ToolTipText, ink);
        p.setColor(group, QPalette::PlaceholderText, faded);
    }
    return p;
}

void TrayMenu::matchAppearance() {
    // The rows draw in Wemba's appearance, which may follow the desktop portal
    // while Qt's palette does not: the menu's background must agree with them.
    const Wemba::Appearance wanted = Wemba::appearance();
    // Dropping our own palette first makes the comparison below see the inherited one, not what an
    // earlier opening set.
    m_menu->setPalette(QPalette());
    if (WembaPortalAppearance::fromPalette(m_menu->palette()) != wanted)
        m_menu->setPalette(palette(wanted));
}

void TrayMenu::popup(QPoint at) {
    // QPoint(0, 0) counts as null, so that exact corner also means the pointer's position.
    if (at.isNull())
        at = QCursor::pos();
    if (m_menu->isVisible())
        m_menu->hide();
    // Comes before the build, so whatever a directly connected slot changes already shows in this
    // opening.
    emit aboutToShow();
    // Without a builder the menu keeps the items last set.
    if (m_build)
        setContent(m_build());
    matchAppearance();
    // Style and size must be settled with the new items in place, because the placement relies on
    // the size hint.
    m_menu->ensurePolished();
    m_menu->adjustSize();
    QScreen* screen = screenFor(at);
    m_menu->popup(screen ? placement(m_menu->sizeHint(), at, screen->availableGeometry()) : at);
}

bool TrayMenu::isOpen() const {
    return m_menu->isVisible();
}

// Each axis is placed on its own: forward from the point if it fits, else backward from it, else
// pushed against the far edge. In an area from 0 to 1000, an extent of 300 at 900 lands at 600,
// and 700 at 500 lands at 300.
QPoint TrayMenu::placement(QSize size, QPoint at, const QRect& area) {
    const auto place = [](int pos, int extent, int low, int high) {
        pos = qBound(low, pos, high);
        if (pos + extent <= high)
            return pos;
        if (pos - extent >= low)
            return pos - extent;
        // An extent larger than the area starts at the low edge, so the menu's beginning stays
        // visible.
        return qMax(low, high - extent);
    };
    // QRect's right() and bottom() are the last pixels inside.
    const int x = place(at.x(), size.width(), area.left(), area.right() + 1);
    const int y = place(at.y(), size.height(), area.top(), area.bottom() + 1);
    return {x, y};
}

QImage TrayMenu::render(const MenuContent& content) {
    // The temporary needs no builder, since the content is set directly and popup() is not called.
    TrayMenu tray(nullptr);
    tray.setContent(content);
    tray.matchAppearance();
    QMenu* menu = tray.menu();
    menu->ensurePolished();
    menu->adjustSize();
    return menu->grab().toImage();
}
