#pragma once

#include <QColor>
#include <QEasingCurve>
#include <QFont>
#include <QMap>
#include <QObject>
#include <QStringList>
#include <optional>
#include <span>

// The Wemba design system: palette, fonts and motion shared by widget drawing
// (menu rows, tray icons) and by the QML controls of the `Wemba` module.
namespace Wemba {
Q_NAMESPACE

enum class Weight { Medium, Bold, BoldItalic };
Q_ENUM_NS(Weight)

enum class Appearance { Light, Dark };
Q_ENUM_NS(Appearance)

enum class ButtonKind { Primary, Ghost, Danger };
Q_ENUM_NS(ButtonKind)

enum class NoticeKind { Warn, Error };
Q_ENUM_NS(NoticeKind)

enum class IconKind { Play, Pause, Stop, Close, Plus, Minus, Down, Restore, Check };
Q_ENUM_NS(IconKind)

// An sRGB colour from 0xRRGGBB and an alpha in 0…1.
QColor rgb(quint32 rgb, qreal alpha = 1.0);

// A colour that has one value for the light and one for the dark appearance.
class Pair {
public:
    Pair(QColor light, QColor dark) : m_light(light), m_dark(dark) {}

    QColor light() const { return m_light; }
    QColor dark() const { return m_dark; }
    QColor resolve(Appearance appearance) const;
    // The colour for the appearance the desktop shows now.
    QColor current() const;

private:
    QColor m_light;
    QColor m_dark;
};

Pair pair(QColor light, QColor dark);

// The palette; each pair is made on first use and shared.
const Pair& stylo();
const Pair& styloD();
const Pair& apfel();
const Pair& apfelD();
const Pair& apfelDD();
const Pair& surface();
const Pair& ink();
const Pair& ink2();
const Pair& mute();
const Pair& line();
const Pair& line2();
const Pair& hover();
const Pair& danger();
const Pair& warnFg();
const Pair& warnBg();
const Pair& errFg();
const Pair& errBg();
const Pair& success();
const Pair& segOn();
const Pair& logo();
const Pair& knob();

struct NamedPair {
    const char* name; // the QML name, e.g. "wmInk"
    const Pair& (*pair)();
};
// Every pair of the palette with its QML name, in table order.
std::span<const NamedPair> palette();

// The appearance the desktop shows now (see WembaAppearance).
Appearance appearance();

// A face by family and style name; no style means the family has only the one.
struct Face {
    QString family;
    QString style;
};
// Font families (as QFontDatabase names them) with their style names.
using FontCatalog = QMap<QString, QStringList>;

// The face that draws a weight: Satoshi's, else Inter's (Debian's fonts-inter),
// else none, and the system sans stands in.
std::optional<Face> chooseFace(Weight weight, const FontCatalog& installed);
// The installed families chooseFace looks at.
FontCatalog installedFaces();

// Text sizes are logical pixels at the standard 96 dpi; Qt scales them with
// the desktop's font dpi like every other text.
QFont nsFont(Weight weight, qreal size);
// The same font with tabular (equal-width) digits where the platform can make it.
QFont tabular(const QFont& font);
QFont font(qreal size, Weight weight = Weight::Medium, bool tabularDigits = false);
// Whether the Satoshi face for this weight is installed.
bool hasSatoshi(Weight weight);

// The one easing of every state transition: fast start, long soft landing.
QEasingCurve ease();
// The same curve as QML's `easing.bezierCurve` list.
QList<qreal> easeBezier();

} // namespace Wemba

using WembaIconKind = Wemba::IconKind;
