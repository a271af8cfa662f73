#pragma once

#include <QColor>
#include <QPainterPath>
#include <QQuickPaintedItem>
#include <QStringView>
#include <QtQml/qqmlregistration.h>
#include <optional>

// Path text in the absolute commands M (move; further pairs are lines), L (lines),
// C (cubic curves, three points each) and Z (close), numbers apart by spaces or
// commas, a minus sign starting a new number. Anything it does not understand
// (another command, a missing number, NaN, a number beyond ±1e6) ends the path
// there: the result is what came before, possibly empty.
namespace WembaLogoPath {
QPainterPath parse(QStringView text);
} // namespace WembaLogoPath

// The mark, filled in the logo colour of the current appearance.
class WembaLogo : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal aspect READ aspect CONSTANT)
    Q_PROPERTY(QColor color READ color WRITE setColor RESET resetColor NOTIFY colorChanged)
public:
    // The artwork's coordinate space.
    static constexpr qreal artworkWidth = 3015;
    static constexpr qreal artworkHeight = 1567;
    static constexpr qreal kAspect = artworkWidth / artworkHeight;

    explicit WembaLogo(QQuickItem* parent = nullptr);

    // The embedded artwork in its own units, parsed once on first use.
    static const QPainterPath& artwork();
    // The artwork scaled uniformly to fit `rect` and placed at its top-left.
    static QPainterPath path(const QRectF& rect);

    qreal aspect() const { return kAspect; }
    QColor color() const;
    void setColor(const QColor& color);
    void resetColor();

    void paint(QPainter* painter) override;

signals:
    void colorChanged();

private:
    std::optional<QColor> m_color;
};
