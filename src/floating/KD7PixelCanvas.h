#pragma once

#include "floating/KD7Screen.h"

#include <QBitArray>
#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// Draws a KD-7 grid as glowing square pixels: each lit pixel is a square of 0.86 of
// its cell, filled at 0.92 opacity over a blurred copy of all squares at 0.55. Its
// implicit size is the grid at `pixel` points per grid pixel.
class KD7PixelCanvas : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // width x height bits, row by row; anything shorter draws nothing.
    Q_PROPERTY(QBitArray pixels READ pixels WRITE setPixels NOTIFY pixelsChanged)
    Q_PROPERTY(QColor colour READ colour WRITE setColour NOTIFY colourChanged)
    Q_PROPERTY(qreal pixel READ pixel WRITE setPixel NOTIFY pixelChanged)

public:
    static constexpr qreal gapRatio = 0.14;
    static constexpr qreal glowRadiusRatio = 1.1;
    static constexpr qreal glowOpacity = 0.55;
    static constexpr qreal fillOpacity = 0.92;

    explicit KD7PixelCanvas(QQuickItem* parent = nullptr);

    QBitArray pixels() const { return m_pixels; }
    void setPixels(const QBitArray& pixels);
    QColor colour() const { return m_colour; }
    void setColour(const QColor& colour);
    qreal pixel() const { return m_pixel; }
    void setPixel(qreal pixel);

    void paint(QPainter* painter) override;

    static QBitArray toBits(const KD7Screen::Grid& grid);

signals:
    void pixelsChanged();
    void colourChanged();
    void pixelChanged();

private:
    void dropGlow();

    QBitArray m_pixels;
    QColor m_colour;
    qreal m_pixel = 1.5;
    QImage m_glow; // the blurred squares, rebuilt when what they show changes
};
