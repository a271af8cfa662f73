/*
 * Supplies the colours, fonts and easing curve of the interface. A colour is a light and dark pair
 * that is resolved against the appearance at the moment of the call, so a caller has to ask again
 * after a change. A font is found by listing the installed families that are wanted, choosing a
 * face for the weight and falling back to the system font; weight and size are then set in either
 * case.
 */
#include "Wemba.h"

#include "WembaAppearance.h"

#include <QFontDatabase>
#include <QPointF>
#include <array>

namespace Wemba {

// Bits above the lower 24 are dropped, so opacity comes from `alpha` alone, which is held between
// 0 and 1.
QColor rgb(quint32 rgb, qreal alpha) {
    QColor c(QRgb(rgb & 0xFFFFFFu));
    c.setAlphaF(float(qBound(0.0, alpha, 1.0)));
    return c;
}

QColor Pair::resolve(Appearance appearance) const {
    return appearance == Appearance::Dark ? m_dark : m_light;
}

QColor Pair::current() const {
    return resolve(Wemba::appearance());
}

Pair pair(QColor light, QColor dark) {
    return Pair(light, dark);
}

// clang-format off
const Pair& stylo()   { static const Pair p = pair(rgb(0x516EEC), rgb(0x516EEC)); return p; }
// Each pair is built on its first call and then kept, so the reference stays valid and does not
// depend on the order in which other statics are set up.
const Pair& styloD()  { static const Pair p = pair(rgb(0x4560D8), rgb(0x4560D8)); return p; }
const Pair& apfel()   { static const Pair p = pair(rgb(0xEFEDE7), rgb(0x121212)); return p; }
const Pair& apfelD()  { static const Pair p = pair(rgb(0xE4E1D9), rgb(0x262626)); return p; }
const Pair& apfelDD() { static const Pair p = pair(rgb(0xD5D1C6), rgb(0x3E3E3E)); return p; }
const Pair& surface() { static const Pair p = pair(rgb(0xFFFFFF), rgb(0x1C1C1C)); return p; }
const Pair& ink()     { static const Pair p = pair(rgb(0x121212), rgb(0xF2F2F2)); return p; }
// The softer texts, lines and hover tints are see-through rather than fixed greys, so they take on
// the colour beneath them.
const Pair& ink2()    { static const Pair p = pair(rgb(0x121212, 0.78), rgb(0xF2F2F2, 0.82)); return p; }
const Pair& mute()    { static const Pair p = pair(rgb(0x121212, 0.60), rgb(0xF2F2F2, 0.58)); return p; }
const Pair& line()    { static const Pair p = pair(rgb(0x121212, 0.09), rgb(0xFFFFFF, 0.08)); return p; }
const Pair& line2()   { static const Pair p = pair(rgb(0x121212, 0.16), rgb(0xFFFFFF, 0.16)); return p; }
const Pair& hover()   { static const Pair p = pair(rgb(0x121212, 0.045), rgb(0xFFFFFF, 0.06)); return p; }
const Pair& danger()  { static const Pair p = pair(rgb(0xB42318), rgb(0xFF8A75)); return p; }
const Pair& warnFg()  { static const Pair p = pair(rgb(0x7A4E00), rgb(0xF4C66A)); return p; }
const Pair& warnBg()  { static const Pair p = pair(rgb(0xFFF4DA), rgb(0xF4C66A, 0.12)); return p; }
const Pair& errFg()   { static const Pair p = pair(rgb(0x8A2416), rgb(0xFF9C8A)); return p; }
const Pair& errBg()   { static const Pair p = pair(rgb(0xFCEDEA), rgb(0xFF7864, 0.12)); return p; }
const Pair& success() { static const Pair p = pair(rgb(0x1F9D55), rgb(0x1F9D55)); return p; }
const Pair& segOn()   { static const Pair p = pair(rgb(0xFFFFFF), rgb(0x3A3A3A)); return p; }
const Pair& logo()    { static const Pair p = pair(rgb(0x516EEC), rgb(0xFFFFFF)); return p; }
const Pair& knob()    { static const Pair p = pair(rgb(0xFFFFFF), rgb(0xF2F2F2)); return p; }
// clang-format on

std::span<const NamedPair> palette() {
    // The rows hold the functions, not their colours. A new row needs the size raised too; a size
    // above the number of rows would leave empty entries at the end.
    static const std::array<NamedPair, 21> table{{
        {"wmStylo", stylo},     {"wmStyloD", styloD},   {"wmApfel", apfel},   {"wmApfelD", apfelD},
        {"wmApfelDD", apfelDD}, {"wmSurface", surface}, {"wmInk", ink},       {"wmInk2", ink2},
        {"wmMute", mute},       {"wmLine", line},       {"wmLine2", line2},   {"wmHover", hover},
        {"wmDanger", danger},   {"wmWarnFg", warnFg},   {"wmWarnBg", warnBg}, {"wmErrFg", errFg},
        {"wmErrBg", errBg},     {"wmSuccess", success}, {"wmSegOn", segOn},   {"wmLogo", logo},
        {"wmKnob", knob},
    }};
    return table;
}

Appearance appearance() {
    return WembaAppearance::instance().appearance();
}

namespace {

// A size of 16 becomes 12 points, which is 16 pixels again at 96 dots per inch.
constexpr qreal pointsPerPixel = 72.0 / 96.0;

QString styleName(Weight weight) {
    switch (weight) {
    case Weight::Medium:
        return QStringLiteral("Medium");
    case Weight::Bold:
        return QStringLiteral("Bold");
    case Weight::BoldItalic:
        return QStringLiteral("Bold Italic");
    }
    return {};
}

constexpr std::array allWeights{Weight::Medium, Weight::Bold, Weight::BoldItalic};

// Makes names comparable whatever their spaces, hyphens and case: "Inter Variable" becomes
// "intervariable".
QString squeezed(QString s) {
    return s.remove(QLatin1Char(' ')).remove(QLatin1Char('-')).toLower();
}

// Family names as squeezed() makes them, most wanted first. Inter comes as
// static files from Debian and as one variable font from newer packages.
const QStringList& wantedFamilies() {
    static const QStringList names{QStringLiteral("satoshi"), QStringLiteral("inter"),
                                   QStringLiteral("intervariable")};
    return names;
}

// Takes the plain name or the name with one of the weights, as in "Inter Medium". The match is
// exact, so a related family such as "Inter Tight" stays out.
bool isWantedFamily(const QString& family) {
    const QString f = squeezed(family);
    for (const QString& name : wantedFamilies()) {
        if (f == name)
            return true;
        for (Weight weight : allWeights) {
            if (f == name + squeezed(styleName(weight)))
                return true;
        }
    }
    return false;
}

// The face of the family `name` (squeezed) for the weight. Static files name
// the family plainly and the style after the weight; some repackagings put the
// weight into the family name instead ("Inter Medium"). The plain family wins.
std::optional<Face> faceOf(const QString& name, Weight weight, const FontCatalog& installed) {
    const QString wantedStyle = squeezed(styleName(weight));
    for (auto it = installed.cbegin(); it != installed.cend(); ++it) {
        if (squeezed(it.key()) != name)
            continue;
        // The result carries the installed spelling, not the squeezed one, since it is passed on
        // to QFont.
        for (const QString& style : it.value()) {
            if (squeezed(style) == wantedStyle)
                return Face{it.key(), style};
        }
    }
    // Runs only once the whole catalogue has no plain family with the style, so the catalogue's
    // order can't change which wins. The empty style tells nsFont() to set no style name.
    for (auto it = installed.cbegin(); it != installed.cend(); ++it) {
        if (squeezed(it.key()) == name + wantedStyle)
            return Face{it.key(), QString()};
    }
    return std::nullopt;
}

void applyWeight(QFont& font, Weight weight) {
    font.setWeight(weight == Weight::Medium ? QFont::Medium : QFont::Bold);
    font.setItalic(weight == Weight::BoldItalic);
}

} // namespace

// Chosen for each weight by itself: if Satoshi is installed in Bold only, Medium comes from Inter.
std::optional<Face> chooseFace(Weight weight, const FontCatalog& installed) {
    for (const QString& name : wantedFamilies()) {
        if (auto face = faceOf(name, weight, installed))
            return face;
    }
    return std::nullopt;
}

// Asks Qt's font database on each call, which needs the application object to exist.
FontCatalog installedFaces() {
    FontCatalog catalog;
    const QStringList families = QFontDatabase::families();
    for (const QString& family : families) {
        if (isWantedFamily(family))
            catalog.insert(family, QFontDatabase::styles(family));
    }
    return catalog;
}

// Tells whether Satoshi itself has the weight, without the fallbacks. It relies on Satoshi being
// first in wantedFamilies().
bool hasSatoshi(Weight weight) {
    return faceOf(wantedFamilies().first(), weight, installedFaces()).has_value();
}

QFont nsFont(Weight weight, qreal size) {
    QFont font;
    if (const auto face = chooseFace(weight, installedFaces())) {
        font = QFont(face->family);
        if (!face->style.isEmpty())
            font.setStyleName(face->style);
    } else {
        font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    }
    // The style name picks the face; weight and slant say the same to whatever
    // reads them (QFontInfo, QML copying a font's parts).
    applyWeight(font, weight);
    font.setPointSizeF(size * pointsPerPixel);
    return font;
}

QFont tabular(const QFont& font) {
    QFont result = font;
#if QT_VERSION >= QT_VERSION_CHECK(6, 7, 0)
    // "tnum" gives all digits the same width, so a running time does not shift as it changes.
    result.setFeature(QFont::Tag("tnum"), 1);
#endif
    // Older Qt has no way to ask for a font feature: the font stays as it is.
    return result;
}

QFont font(qreal size, Weight weight, bool tabularDigits) {
    const QFont f = nsFont(weight, size);
    return tabularDigits ? tabular(f) : f;
}

QEasingCurve ease() {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    // Two control points and the end point; the start at (0, 0) is implied, and the end has to be
    // (1, 1). The curve rises fast and settles slowly.
    curve.addCubicBezierSegment(QPointF(0.22, 1.0), QPointF(0.36, 1.0), QPointF(1.0, 1.0));
    return curve;
}

// The same points as in ease(), as a flat list of x and y. Change both together.
QList<qreal> easeBezier() {
    return {0.22, 1.0, 0.36, 1.0, 1.0, 1.0};
}

} // namespace Wemba
