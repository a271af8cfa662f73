#pragma once

#include "design/Wemba.h"

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QStringList>

// The tray's status symbols: monochrome SVGs bundled under ":/symbols", tinted at
// render time so one drawing serves light and dark panels.
namespace TraySymbols {

// The logical symbol names, one SVG each.
QStringList names();

// The symbol as a pixelSize × pixelSize premultiplied image in `colour`. An unknown
// name draws "stopwatch"; the image is null only when nothing could be loaded.
// Rendered images are cached, so asking again is cheap.
QImage image(const QString& name, const QColor& colour, int pixelSize);

// Whether the panel is light or dark: the desktop's colour scheme, except where the
// desktop's panel is dark whatever the scheme (GNOME's top bar), so the symbol never
// vanishes into it. `currentDesktop` is XDG_CURRENT_DESKTOP.
Wemba::Appearance panelAppearance(Wemba::Appearance scheme, const QString& currentDesktop);
// The same for this session.
Wemba::Appearance panelAppearance();

// The colour a symbol takes on a panel of this appearance.
QColor panelTextColour(Wemba::Appearance appearance);

// The colour the symbol is drawn in for hosts that take pixels: the one the tray
// manager publishes (`trayForeground`, invalid when none does), else the text colour
// of a panel of this appearance.
QColor symbolColour(const QColor& trayForeground, Wemba::Appearance panel);

// The symbol at the sizes panels draw at (16 to 64 px, 22 and its double among
// them) in `colour`, for hosts that take pixels and pick the nearest.
QList<QImage> iconSet(const QString& name, const QColor& colour);
// The symbol as an icon that renders the SVG at whatever size it is drawn at, in
// device pixels, so an XEmbed tray of any size or scale gets it sharp.
QIcon icon(const QString& name, const QColor& colour);
// The same in the text colour of a panel of this appearance.
QList<QImage> iconSet(const QString& name, Wemba::Appearance appearance);

// The state a symbol stands for ("idle", "running", "overtime", "paused", "waiting",
// "attention"); an unknown name is "idle", as it draws the stopwatch.
QString state(const QString& name);
// The symbol's symbolic icon in the icon theme, named after the app id:
// "app.tiklo.Tiklo-running-symbolic". Hosts that recolour symbolic icons draw it in
// the panel's text colour.
QString iconName(const QString& name);
// The folder holding the symbolic icons for a program in `programFolder`: the
// share/icons/hicolor/symbolic/apps beside it (an install's or the bundle's bin/, the
// build tree's src/). Empty when our icons are not there.
QString iconThemePath(const QString& programFolder);

} // namespace TraySymbols
