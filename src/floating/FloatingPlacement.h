#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <optional>

// Where the floating timer goes: kept on a screen, else at the top right of the
// main one. Areas are the screens' available geometries (without panels and docks),
// in the desktop's coordinates.
namespace FloatingPlacement {

// A panel keeping a strip wider than this on some screen stays where it is.
inline constexpr int keepX = 20;
inline constexpr int keepY = 10;
// The distance of the top-right place from the area's right and top edges.
inline constexpr int marginRight = 20;
inline constexpr int marginTop = 16;

// Whether `frame`, less `keepX` at either side and `keepY` at top and bottom,
// still meets one of `areas`.
bool isOnScreen(const QRect& frame, const QList<QRect>& areas);
// The top-left corner that puts a panel of `size` at the top right of `area`.
QPoint topRight(QSize size, const QRect& area);

// The saved frame: "x y width height"; nothing for anything else.
std::optional<QRect> parseFrame(const QString& saved);
QString formatFrame(const QRect& frame);

} // namespace FloatingPlacement
