#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

// The window of a WembaToolTip, from showing to hiding: made from `window` (a
// Component whose root is a Window) while `wanted`, placed under `owner` (above it
// where there is no room below) inside the available area of the owner's screen,
// and gone again as soon as it is no longer wanted, the owner is hidden or goes,
// or the owner's window is hidden, closed or left by the pointer. After such a
// loss it waits until it is wanted afresh: the owner's hover may be left over
// from before its window went.
class WembaToolTipPopup : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* owner READ owner WRITE setOwner NOTIFY ownerChanged)
    Q_PROPERTY(bool wanted READ isWanted WRITE setWanted NOTIFY wantedChanged)
    Q_PROPERTY(QQmlComponent* window READ window WRITE setWindow NOTIFY windowChanged)
    Q_PROPERTY(bool shown READ isShown NOTIFY shownChanged)
public:
    explicit WembaToolTipPopup(QObject* parent = nullptr);
    ~WembaToolTipPopup() override;

    QQuickItem* owner() const { return m_owner; }
    void setOwner(QQuickItem* owner);
    bool isWanted() const { return m_wanted; }
    void setWanted(bool wanted);
    QQmlComponent* window() const { return m_component; }
    void setWindow(QQmlComponent* component);
    bool isShown() const { return m_tip != nullptr; }
    // The window on the screen now, if any.
    QQuickWindow* tip() const { return m_tip; }

    // Where a tip of `size` goes for an owner at `owner` (global coordinates) on
    // `area`: centred 6 points below it, or above it where there is no room below,
    // and kept inside the area.
    static QPoint placement(const QRectF& owner, const QSize& size, const QRect& area);

signals:
    void ownerChanged();
    void wantedChanged();
    void windowChanged();
    void shownChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch(QQuickWindow* window);
    void update();
    void show();
    void hide();
    // The owner's window or the owner itself is gone from view.
    void lost();
    void place();

    QPointer<QQuickItem> m_owner;
    QPointer<QQuickWindow> m_ownerWindow;
    QPointer<QQmlComponent> m_component;
    QPointer<QQuickWindow> m_tip;
    QList<QMetaObject::Connection> m_ownerConnections;
    bool m_wanted = false;
    // Cleared by a loss, set again once it is no longer wanted.
    bool m_armed = true;
};
