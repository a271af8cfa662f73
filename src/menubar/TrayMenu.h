#pragma once

#include "menubar/MenuContent.h"

#include <QImage>
#include <QObject>
#include <QPalette>
#include <QPoint>
#include <QRect>
#include <functional>
#include <memory>

class QMenu;

// The tray's menu drawn by Qt: a popup QMenu with the header and control rows
// as widget items and the rest as plain items, rebuilt from the builder each
// time it opens.
class TrayMenu : public QObject {
    Q_OBJECT
public:
    using Builder = std::function<MenuContent()>;

    explicit TrayMenu(Builder build, QObject* parent = nullptr);
    ~TrayMenu() override;

    // Clears the menu and fills it with `content`.
    void setContent(const MenuContent& content);

    // Says aboutToShow, rebuilds the content and opens the menu at `at` (the
    // pointer when null), kept whole on the screen that holds `at`, or the
    // nearest one.
    void popup(QPoint at = {});
    bool isOpen() const;
    QMenu* menu() const { return m_menu.get(); }

    // Where a menu of `size` opens for a click at `at` within `area`: below and
    // right of it where it fits, else flipped above or left, else pushed inside.
    static QPoint placement(QSize size, QPoint at, const QRect& area);

    // A palette for the menu's own background and items in that appearance.
    static QPalette palette(Wemba::Appearance appearance);

    // The menu with `content` as it would open now, drawn offscreen in the
    // process-wide Wemba appearance (for screenshots).
    static QImage render(const MenuContent& content);

signals:
    // Just before the menu is rebuilt and shown.
    void aboutToShow();

private:
    void matchAppearance();

    Builder m_build;
    std::unique_ptr<QMenu> m_menu;
};
