#include "floating/KD7PixelCanvas.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {

// The lit squares in device pixels, `cell` device pixels per grid pixel. Where a cell
// is a whole number of device pixels (1.5 points at 200 %), every square covers whole
// device pixels with a gap of at least one, so nothing is smeared by antialiasing;
// otherwise the squares are 0.86 of a cell, centred in it.
QPainterPath squares(const QBitArray& pixels, qreal cell) {
    QPainterPath path;
    if (pixels.size() < KD7Screen::width * KD7Screen::height)
        return path;
    const bool whole = cell >= 3 && qFuzzyCompare(cell, std::round(cell));
    qreal gap = KD7PixelCanvas::gapRatio * cell;
    qreal offset = gap / 2;
    if (whole) {
        cell = std::round(cell);
        gap = std::max<qreal>(1, std::round(gap));
        offset = std::floor(gap / 2);
    }
    const qreal side = cell - gap;
    for (int i = 0; i < KD7Screen::width * KD7Screen::height; ++i)
        if (pixels.testBit(i))
            path.addRect((i % KD7Screen::width) * cell + offset,
                         (i / KD7Screen::width) * cell + offset, side, side);
    return path;
}

// One pass of a box blur of half-width `r` along rows (or columns), on premultiplied
// ARGB, which keeps colours right where the glow fades out.
void boxBlur(QImage& image, int r, bool horizontal) {
    const int w = image.width(), h = image.height();
    const int lines = horizontal ? h : w;
    const int length = horizontal ? w : h;
    const int window = 2 * r + 1;
    std::vector<QRgb> line(length);
    for (int l = 0; l < lines; ++l) {
        auto at = [&](int i) -> QRgb& {
            return horizontal ? reinterpret_cast<QRgb*>(image.scanLine(l))[i]
                              : reinterpret_cast<QRgb*>(image.scanLine(i))[l];
        };
        // The sums need the values from before this pass, and at(i) overwrites them as it goes,
        // hence the copy.
        for (int i = 0; i < length; ++i)
            line[i] = at(i);
        int sum[4] = {0, 0, 0, 0};
        auto add = [&](int i, int sign) {
            if (i < 0 || i >= length)
                return;
            const QRgb p = line[i];
            sum[0] += sign * qAlpha(p);
            sum[1] += sign * qRed(p);
            sum[2] += sign * qGreen(p);
            sum[3] += sign * qBlue(p);
        };
        // Primes the window for i = 0 except its last entry, which the loop adds before writing.
        // Entries beyond the line count as transparent while the divisor stays the same, so the
        // glow fades at the edges. With r = 2 a lone alpha of 255 becomes 51 over five pixels.
        for (int i = -r; i < r; ++i)
            add(i, 1);
        for (int i = 0; i < length; ++i) {
            add(i + r, 1);
            at(i) = qRgba(sum[1] / window, sum[2] / window, sum[3] / window, sum[0] / window);
            add(i - r, -1);
        }
    }
}

// Three box passes each way come close to a Gaussian whose deviation is the radius
// (in the path's device pixels).
QImage blurred(const QPainterPath& path, const QColor& colour, QSize size, qreal radius) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(path, colour);
    }
    const int r = std::max(1, static_cast<int>(std::lround(radius)));
    for (int pass = 0; pass < 3; ++pass) {
        boxBlur(image, r, true);
        boxBlur(image, r, false);
    }
    return image;
}

} // namespace

KD7PixelCanvas::KD7PixelCanvas(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setOpaquePainting(false);
    setAntialiasing(true);
    setImplicitSize(KD7Screen::width * m_pixel, KD7Screen::height * m_pixel);
}

void KD7PixelCanvas::setPixels(const QBitArray& pixels) {
    if (pixels == m_pixels)
        return;
    m_pixels = pixels;
    dropGlow();
    emit pixelsChanged();
}

void KD7PixelCanvas::setColour(const QColor& colour) {
    if (colour == m_colour)
        return;
    m_colour = colour;
    dropGlow();
    emit colourChanged();
}

void KD7PixelCanvas::setPixel(qreal pixel) {
    if (qFuzzyCompare(pixel, m_pixel) || pixel < 0)
        return;
    m_pixel = pixel;
    setImplicitSize(KD7Screen::width * m_pixel, KD7Screen::height * m_pixel);
    dropGlow();
    emit pixelChanged();
}

void KD7PixelCanvas::dropGlow() {
    // A null image never matches the non-empty size paint compares it with, so the next paint
    // blurs anew.
    m_glow = QImage();
    update();
}

void KD7PixelCanvas::paint(QPainter* painter) {
    const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QPainterPath path = squares(m_pixels, m_pixel * scale);
    if (path.isEmpty())
        return;
    const QSize size(std::ceil(width() * scale), std::ceil(height() * scale));
    if (size.isEmpty())
        return;
    if (m_glow.size() != size)
        m_glow = blurred(path, m_colour, size, glowRadiusRatio * m_pixel * scale);

    // Everything in device pixels, where the squares were laid out.
    painter->save();
    painter->scale(1 / scale, 1 / scale);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setOpacity(glowOpacity);
    painter->drawImage(QPointF(0, 0), m_glow);
    painter->setOpacity(fillOpacity);
    painter->fillPath(path, m_colour);
    painter->restore();
}

QBitArray KD7PixelCanvas::toBits(const KD7Screen::Grid& grid) {
    QBitArray bits(static_cast<qsizetype>(grid.size()));
    for (size_t i = 0; i < grid.size(); ++i)
        bits.setBit(static_cast<qsizetype>(i), grid[i]);
    return bits;
}
