#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class QQuickWindow;

// What a WembaScrollView does beyond Qt's Flickable: the wheel scrolls it at once
// by whole steps (the Flickable itself takes no pointer input, so a drag on a
// frameless window's background still moves the window), and the control that
// takes the keyboard focus, Tab to one below the fold, is scrolled into view, and
// kept there while the content is still being laid out (until something else
// scrolls).
class WembaScroller : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The Flickable it scrolls, and the height of what the Flickable holds.
    Q_PROPERTY(QQuickItem* view READ view WRITE setView NOTIFY viewChanged)
    Q_PROPERTY(
        qreal contentHeight READ contentHeight WRITE setContentHeight NOTIFY contentHeightChanged)
    // How far one notch of a wheel scrolls.
    Q_PROPERTY(qreal step READ step WRITE setStep NOTIFY stepChanged)
    // The height at the top of the view that something in front of it covers (a
    // header that stays while the content scrolls): a control is in view below it.
    Q_PROPERTY(qreal coveredTop READ coveredTop WRITE setCoveredTop NOTIFY coveredTopChanged)
public:
    explicit WembaScroller(QObject* parent = nullptr);

    QQuickItem* view() const { return m_view; }
    void setView(QQuickItem* view);
    qreal contentHeight() const { return m_contentHeight; }
    void setContentHeight(qreal height);
    qreal step() const { return m_step; }
    void setStep(qreal step);
    qreal coveredTop() const { return m_coveredTop; }
    void setCoveredTop(qreal covered);

    // Scrolls so that `item` (inside the view's content) shows whole with some room
    // around it, moving as little as it can; its top wins when it is taller than
    // the view.
    Q_INVOKABLE void ensureVisible(QQuickItem* item);
    // Scrolls by `dy` (down when positive), within the content.
    Q_INVOKABLE void scrollBy(qreal dy);

    // The content position that shows [top, bottom] of the content in a view of
    // `height` now at `position`, of `contentHeight` in all.
    static qreal revealing(qreal top, qreal bottom, qreal position, qreal height,
                           qreal contentHeight, qreal coveredTop = 0);

signals:
    void viewChanged();
    void contentHeightChanged();
    void stepChanged();
    void coveredTopChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchWindow(QQuickWindow* window);
    void focusMoved();
    void track(QQuickItem* item, QQuickItem* content);
    // The focused control again, after it, the view or its content moved or changed
    // size.
    void keepFocusInView();
    qreal position() const;
    void setPosition(qreal y);

    QPointer<QQuickItem> m_view;
    QMetaObject::Connection m_windowChanged;
    QMetaObject::Connection m_focusChanged;
    QMetaObject::Connection m_heightChanged;
    // The control scrolled into view last, and where that left the view; the
    // control and the items around it report moves (layouts place them late).
    QPointer<QQuickItem> m_focused;
    QList<QMetaObject::Connection> m_focusedMoves;
    qreal m_focusedAt = 0;
    qreal m_contentHeight = 0;
    qreal m_step = 48;
    qreal m_coveredTop = 0;
};
