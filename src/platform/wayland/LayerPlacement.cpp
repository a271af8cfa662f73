#include "platform/wayland/LayerPlacement.h"

LayerPlacement LayerPlacement::forFrame(const QRect& frame, const QList<QRect>& screens) {
    LayerPlacement p;
    qint64 best = -1;
    for (int i = 0; i < screens.size(); ++i) {
        const QRect overlap = screens[i].intersected(frame);
        const qint64 area = overlap.isEmpty() ? 0 : qint64(overlap.width()) * overlap.height();
        if (area > best) {
            best = area;
            p.screen = i;
        }
    }
    if (p.screen < 0)
        return p;
    const QRect& s = screens[p.screen];
    p.top = frame.top() - s.top();
    // The nearer edge, so a panel left at the right stays there when the screen's
    // width changes (a resolution switch, a panel on the side).
    p.right = frame.center().x() > s.center().x();
    p.side = p.right ? s.right() - frame.right() : frame.left() - s.left();
    return p;
}

QPoint LayerPlacement::origin(int width, const QRect& s) const {
    const int x = right ? s.right() + 1 - side - width : s.left() + side;
    return {x, s.top() + top};
}
