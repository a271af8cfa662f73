#pragma once

#include "Wemba.h"

#include <QColor>
#include <QPointF>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// The drawn part of a WembaButton: its shape, fill, outline and the hover light
// that follows the pointer. It also says what the QML control around it needs:
// sizes, label colour and the scale for the current state. A disabled body
// shows no hover effects.
class WembaButtonBody : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Wemba::ButtonKind kind READ kind WRITE setKind NOTIFY kindChanged)
    Q_PROPERTY(bool small READ small WRITE setSmall NOTIFY smallChanged)
    // The side of a square button; 0 for a button sized by its label.
    Q_PROPERTY(qreal square READ square WRITE setSquare NOTIFY squareChanged)
    Q_PROPERTY(bool hovering READ hovering WRITE setHovering NOTIFY hoveringChanged)
    Q_PROPERTY(bool pressed READ pressed WRITE setPressed NOTIFY pressedChanged)
    // The pointer inside the button, in the body's coordinates.
    Q_PROPERTY(QPointF point READ point WRITE setPoint NOTIFY pointChanged)

    Q_PROPERTY(qreal radius READ radius NOTIFY metricsChanged)
    Q_PROPERTY(qreal horizontalPadding READ horizontalPadding NOTIFY metricsChanged)
    Q_PROPERTY(qreal preferredHeight READ preferredHeight NOTIFY metricsChanged)
    Q_PROPERTY(qreal labelSize READ labelSize NOTIFY metricsChanged)
    Q_PROPERTY(bool lit READ lit NOTIFY lookChanged)
    Q_PROPERTY(qreal zoom READ zoom NOTIFY lookChanged)
    Q_PROPERTY(QColor labelColor READ labelColor NOTIFY lookChanged)
    Q_PROPERTY(QColor fillColor READ fillColor NOTIFY lookChanged)
    Q_PROPERTY(QColor outlineColor READ outlineColor NOTIFY lookChanged)
    Q_PROPERTY(QColor lightColor READ lightColor NOTIFY lookChanged)
public:
    static constexpr qreal lightRadius = 36;

    explicit WembaButtonBody(QQuickItem* parent = nullptr);

    Wemba::ButtonKind kind() const { return m_kind; }
    void setKind(Wemba::ButtonKind kind);
    bool small() const { return m_small; }
    void setSmall(bool small);
    qreal square() const { return m_square; }
    void setSquare(qreal side);
    bool hovering() const { return m_hovering; }
    void setHovering(bool hovering);
    bool pressed() const { return m_pressed; }
    void setPressed(bool pressed);
    QPointF point() const { return m_point; }
    void setPoint(const QPointF& point);

    qreal radius() const;
    qreal horizontalPadding() const;
    qreal preferredHeight() const;
    qreal labelSize() const { return m_small ? 13 : 13.5; }
    // Hovered and enabled: the only state with hover effects.
    bool lit() const { return m_hovering && isEnabled(); }
    qreal zoom() const;
    QColor labelColor() const;
    QColor fillColor() const;
    QColor outlineColor() const;
    // The centre colour of the hover light (transparent at its rim).
    QColor lightColor() const;

    void paint(QPainter* painter) override;

signals:
    void kindChanged();
    void smallChanged();
    void squareChanged();
    void hoveringChanged();
    void pressedChanged();
    void pointChanged();
    void metricsChanged();
    void lookChanged();

private:
    void restyle();

    Wemba::ButtonKind m_kind = Wemba::ButtonKind::Primary;
    bool m_small = false;
    qreal m_square = 0;
    bool m_hovering = false;
    bool m_pressed = false;
    QPointF m_point;
};
