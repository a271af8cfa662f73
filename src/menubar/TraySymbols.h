#pragma once

#include "design/Wemba.h"

#include <QColor>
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

// The symbol at 22 and 44 px (the panel's size and its double) for the appearance.
QList<QImage> iconSet(const QString& name, Wemba::Appearance appearance);

} // namespace TraySymbols
