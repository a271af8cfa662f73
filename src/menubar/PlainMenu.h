#pragma once

#include "menubar/MenuContent.h"
#include "platform/DBusMenuExporter.h"

#include <QList>

class QMenu;

// The tray menu as plain items, for hosts that draw the menu themselves and for
// the right-click menu of the fallback tray icon: the header becomes disabled
// text lines and the control row three items named by their help text.
namespace PlainMenu {

QList<DBusMenuItem> flatten(const MenuContent& content, Wemba::Appearance appearance);
// Fills `menu` with the items (cleared first); an item's action runs once chosen.
void fill(QMenu& menu, const QList<DBusMenuItem>& items);
// The control's Wemba icon as a PNG for "icon-data".
QByteArray iconPng(WembaIconKind icon, Wemba::Appearance appearance);

} // namespace PlainMenu
