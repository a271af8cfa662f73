#pragma once

#include "Wemba.h"

#include <QColor>
#include <QPainterPath>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The line icons, drawn from code: one source for widgets and QML.
namespace WembaIconPath {
// The icon's path in a 24 × 24 box, y downward.
QPainterPath make(WembaIconKind kind);
} // namespace WembaIconPath

namespace WembaIconShape {
// The icon scaled by min(width, height) ÷ 24, placed at the rectangle's top-left.
QPainterPath path(WembaIconKind kind, const QRectF& rect);
// The stroke for an icon of `size`: 1.7 × size ÷ 24, round caps and joins.
QPen pen(const QColor& colour, qreal size);
// Strokes the icon into a size × size square at `topLeft`.
void paint(QPainter& painter, WembaIconKind kind, const QPointF& topLeft, qreal size,
           const QColor& colour);
} // namespace WembaIconShape

// A stroked icon in a size × size frame, hidden from accessibility.
class WembaIcon : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Wemba::IconKind kind READ kind WRITE setKind NOTIFY kindChanged)
    Q_PROPERTY(qreal size READ size WRITE setSize NOTIFY sizeChanged)
    // Ink of the current appearance until set.
    Q_PROPERTY(QColor color READ color WRITE setColor RESET resetColor NOTIFY colorChanged)
public:
    explicit WembaIcon(QQuickItem* parent = nullptr);

    Wemba::IconKind kind() const { return m_kind; }
    void setKind(Wemba::IconKind kind);
    qreal size() const { return m_size; }
    void setSize(qreal size);
    QColor color() const;
    void setColor(const QColor& color);
    void resetColor();

    void paint(QPainter* painter) override;

signals:
    void kindChanged();
    void sizeChanged();
    void colorChanged();

private:
    Wemba::IconKind m_kind = Wemba::IconKind::Play;
    qreal m_size = 16;
    std::optional<QColor> m_color;
};
