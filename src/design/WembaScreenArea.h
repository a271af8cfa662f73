#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QRect>

class QScreen;
class QWindow;

// The part of a window's screen that windows may use, panels excluded
// (QScreen::availableGeometry), followed as the window moves to another screen and
// as that screen's area changes. Windows that must fit the screen size themselves
// by it.
class WembaScreenArea : public QObject {
    Q_OBJECT
public:
    explicit WembaScreenArea(QWindow& window, QObject* parent = nullptr);

    QRect available() const { return m_available; }
    // Reads the area now, for a caller that has just put the window on a screen;
    // otherwise a move to another screen is followed once the move is done.
    void refresh();

    // The height of a window whose content wants `wanted` on `area`: all of it where
    // there is room, else the area's height.
    static int fit(int wanted, const QRect& area);
    // Where a window at `frame` goes to lie within `area`: up as far as its bottom
    // sticks out, never above the top, and as far left or right as it sticks out
    // (its left edge wins where it is wider).
    static QPoint keepInside(const QRect& frame, const QRect& area);
    // The same, but with `keepAcross` its place across stays where the user put it
    // (or is dragging it to another screen) unless its centre lies off the area (Qt
    // moved it there from a screen that went); up and down it always comes inside.
    static QPoint keepInside(const QRect& frame, const QRect& area, bool keepAcross);

signals:
    // Sent only when the area differs from the one before; `otherScreen` when it is
    // another screen's.
    void changed(const QRect& available, bool otherScreen);

private:
    void follow();

    QWindow& m_window;
    QPointer<QScreen> m_screen;
    QMetaObject::Connection m_areaChanged;
    QRect m_available;
    bool m_otherScreen = false;
};
