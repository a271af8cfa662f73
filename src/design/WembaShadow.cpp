/*
 * Draws a blurred, tinted rounded rectangle on the CPU. Each setter ends in changed(), which drops
 * the cached image so that the next paint() calls render() again; a new item size has the same
 * effect. render() draws the shape as an alpha mask inset by margin(), has blurAlpha() soften it,
 * and uses the result to cut the shadow out of an image filled with the colour.
 */
#include "WembaShadow.h"

#include <QPainter>
#include <QPainterPath>
#include <array>
#include <cmath>
#include <vector>

namespace {

// Widths of three box filters whose sum approximates a Gaussian.
std::array<int, 3> boxWidths(qreal sigma) {
    constexpr int passes = 3;
    const qreal ideal = std::sqrt(12 * sigma * sigma / passes + 1);
    int lower = int(std::floor(ideal));
    // Widths must be odd for a box to centre on its pixel. For a sigma of 2, ideal is 4.12, so
    // lower is 3 and upper 5; m is 1.5, rounded to 2, which gives the widths 3, 3 and 5.
    if (lower % 2 == 0)
        --lower;
    const int upper = lower + 2;
    const qreal m =
        (12 * sigma * sigma - passes * lower * lower - 4 * passes * lower - 3 * passes) /
        (-4 * lower - 4);
    const int smaller = int(std::lround(m));
    std::array<int, 3> widths{};
    for (int i = 0; i < passes; ++i)
        widths[i] = i < smaller ? lower : upper;
    return widths;
}

// One running-sum box pass over `count` values spaced `stride` apart.
void boxPass(uchar* data, int count, qsizetype stride, int radius, std::vector<int>& scratch) {
    // The running sum still needs the old values after `data` has been overwritten, hence the
    // copy.
    scratch.resize(size_t(count));
    for (int i = 0; i < count; ++i)
        scratch[size_t(i)] = data[i * stride];
    const int width = 2 * radius + 1;
    int sum = 0;
    for (int i = 0; i < qMin(radius, count); ++i)
        sum += scratch[size_t(i)];
    for (int i = 0; i < count; ++i) {
        const int incoming = i + radius;
        const int outgoing = i - radius - 1;
        if (incoming < count)
            sum += scratch[size_t(incoming)];
        if (outgoing >= 0)
            sum -= scratch[size_t(outgoing)];
        // Values beyond either end count as zero while the divisor stays the full width, so ends
        // fade: 255, 255, 255 at radius 1 becomes 170, 255, 170.
        data[i * stride] = uchar((sum + width / 2) / width);
    }
}

} // namespace

WembaShadow::WembaShadow(QQuickItem* parent) : QQuickPaintedItem(parent) {}

void WembaShadow::setCornerRadius(qreal radius) {
    if (qFuzzyCompare(radius, m_cornerRadius))
        return;
    m_cornerRadius = radius;
    changed();
}

void WembaShadow::setBlur(qreal blur) {
    if (qFuzzyCompare(blur, m_blur) || blur < 0)
        return;
    m_blur = blur;
    changed();
}

void WembaShadow::setOffsetY(qreal offset) {
    if (qFuzzyCompare(offset, m_offsetY))
        return;
    m_offsetY = offset;
    changed();
}

void WembaShadow::setColor(const QColor& color) {
    if (color == m_color)
        return;
    m_color = color;
    changed();
}

qreal WembaShadow::margin() const {
    // Three deviations of half the blur each, plus the shift: the defaults 2 and 1 give 3 + 1 = 4.
    return std::ceil(1.5 * m_blur + std::abs(m_offsetY));
}

void WembaShadow::changed() {
    m_cache = QImage();
    update();
    emit shapeChanged();
}

void WembaShadow::blurAlpha(QImage& alpha, qreal sigma) {
    if (alpha.isNull() || sigma < 0.3)
        return;
    Q_ASSERT(alpha.format() == QImage::Format_Alpha8);
    std::vector<int> scratch;
    for (const int width : boxWidths(sigma)) {
        const int radius = (width - 1) / 2;
        if (radius <= 0)
            continue;
        for (int y = 0; y < alpha.height(); ++y)
            boxPass(alpha.scanLine(y), alpha.width(), 1, radius, scratch);
        uchar* bits = alpha.bits();
        // Columns step by bytesPerLine, not by the width, since image rows may be padded.
        for (int x = 0; x < alpha.width(); ++x)
            boxPass(bits + x, alpha.height(), alpha.bytesPerLine(), radius, scratch);
    }
}

QImage WembaShadow::render(const QSize& size) const {
    QImage alpha(size, QImage::Format_Alpha8);
    alpha.fill(0);
    {
        QPainter p(&alpha);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal m = margin();
        const QRectF shape = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(m, m, -m, -m);
        QPainterPath path;
        path.addRoundedRect(shape.translated(0, m_offsetY), m_cornerRadius, m_cornerRadius);
        p.fillPath(path, Qt::black);
    }
    blurAlpha(alpha, m_blur / 2);
    QImage shadow(size, QImage::Format_ARGB32_Premultiplied);
    shadow.fill(m_color);
    QPainter p(&shadow);
    // Keeps the fill scaled by the mask: a colour alpha of 51 under a mask value of 128 leaves
    // about 26.
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    p.drawImage(0, 0, alpha);
    return shadow;
}

void WembaShadow::paint(QPainter* painter) {
    const QSize size(qCeil(width()), qCeil(height()));
    if (size.isEmpty())
        return;
    // A dropped cache measures 0 by 0, which never equals the non-empty size here.
    if (m_cache.size() != size)
        m_cache = render(size);
    painter->drawImage(0, 0, m_cache);
}
