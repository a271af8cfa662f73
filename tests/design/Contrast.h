/*
 * Measures how well two colours stand apart; a translucent one must first be flattened with over,
 * because the luminance behind contrastRatio ignores alpha.
 */
#pragma once

#include <QColor>
#include <algorithm>
#include <cmath>

// WCAG's contrast ratio (1 to 21) of two opaque colours.
inline double relativeLuminance(const QColor& colour) {
    // Undoes the sRGB curve, since the weights below apply to linear light.
    const auto channel = [](double c) {
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    const QColor c = colour.toRgb();
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

inline double contrastRatio(const QColor& a, const QColor& b) {
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    // Lighter over darker, so argument order doesn't matter: white and black give 1.05 / 0.05 =
    // 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// `colour` as it shows over the opaque `under`.
inline QColor over(const QColor& colour, const QColor& under) {
    const double a = colour.alphaF();
    // No alpha is passed, so the result is opaque.
    return QColor::fromRgbF(float(colour.redF() * a + under.redF() * (1 - a)),
                            float(colour.greenF() * a + under.greenF() * (1 - a)),
                            float(colour.blueF() * a + under.blueF() * (1 - a)));
}
