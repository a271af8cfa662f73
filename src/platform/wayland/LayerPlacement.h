#pragma once

#include <QList>
#include <QMargins>
#include <QPoint>
#include <QRect>

// Where a layer surface goes for a frame in the desktop's coordinates: on the screen
// holding most of it, anchored to the top and to the nearer side edge, with margins
// that put its corner where the frame's is. Pure, so it is tested without a
// compositor.
struct LayerPlacement {
    int screen = -1; // index into the screens given; -1 without any
    bool right = true;
    int top = 0;
    int side = 0; // from the anchored side edge

    static LayerPlacement forFrame(const QRect& frame, const QList<QRect>& screens);
    // The frame's top-left corner this placement puts a panel of `width` at.
    QPoint origin(int width, const QRect& screen) const;

    friend bool operator==(const LayerPlacement&, const LayerPlacement&) = default;
};
