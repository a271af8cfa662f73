#pragma once

#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// A soft shadow of a rounded rectangle, drawn on the CPU so it shows with the
// software scene graph too. The item reaches `margin` past the shape on every
// side: place it at the shape's rectangle grown by `margin`.
class WembaShadow : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal cornerRadius READ cornerRadius WRITE setCornerRadius NOTIFY shapeChanged)
    // The blur radius; the Gaussian's deviation is half of it.
    Q_PROPERTY(qreal blur READ blur WRITE setBlur NOTIFY shapeChanged)
    Q_PROPERTY(qreal offsetY READ offsetY WRITE setOffsetY NOTIFY shapeChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY shapeChanged)
    Q_PROPERTY(qreal margin READ margin NOTIFY shapeChanged)
public:
    explicit WembaShadow(QQuickItem* parent = nullptr);

    qreal cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(qreal radius);
    qreal blur() const { return m_blur; }
    void setBlur(qreal blur);
    qreal offsetY() const { return m_offsetY; }
    void setOffsetY(qreal offset);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    qreal margin() const;

    void paint(QPainter* painter) override;

    // Blurs an 8-bit alpha image in place with three box passes per direction,
    // close to a Gaussian of deviation `sigma`.
    static void blurAlpha(QImage& alpha, qreal sigma);

signals:
    void shapeChanged();

private:
    void changed();
    QImage render(const QSize& size) const;

    qreal m_cornerRadius = 12;
    qreal m_blur = 2;
    qreal m_offsetY = 1;
    QColor m_color = QColor(0, 0, 0, 51);
    QImage m_cache;
};
