/*
 * Renders a bundled SVG into a square image of a given colour and pixel size, and keeps the result
 * in a process-wide cache. The icon sets and the QIcon engine both get their pixels from the
 * public image function, which checks name and size and is the only user of the cache. The colour
 * is chosen separately, from the tray's published foreground or from whether the panel is light or
 * dark. The cache is a plain static hash without a lock, so calls have to stay on one thread.
 */
#include "menubar/TraySymbols.h"

#include "BuildConfig.h"
#include "design/WembaAppearance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace TraySymbols {

namespace {

const QString& fallbackName() {
    static const QString name = QStringLiteral("stopwatch");
    return name;
}

QString resourcePath(const QString& name) {
    return QStringLiteral(":/symbols/") + name + QStringLiteral(".svg");
}

// Identifies one cached image. The name is the resolved one, so unknown names share the
// stopwatch's entry, and the colour includes its alpha.
struct Key {
    QString name;
    QRgb colour;
    int size;
    bool operator==(const Key&) const = default;
};

// QHash finds this by argument-dependent lookup, so it has to stay in Key's namespace; a field
// added to Key belongs in the hash too.
size_t qHash(const Key& key, size_t seed = 0) {
    return qHashMulti(seed, key.name, key.colour, key.size);
}

// The panel asks for a handful of symbols in one or two colours; the bound only
// guards against a caller cycling through colours.
constexpr int cacheLimit = 64;

QHash<Key, QImage>& cache() {
    static QHash<Key, QImage> images;
    return images;
}

// Gives a null image when the SVG is missing or can't be parsed. The drawing is stretched to fill
// the square, whatever its own proportions.
QImage render(const QString& name, const QColor& colour, int size) {
    QSvgRenderer renderer(resourcePath(name));
    if (!renderer.isValid())
        return {};
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory, and stray alpha in it would show up as tinted noise
    // after the fill below.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, size, size));
    // The drawing is only a mask: its coverage keeps, the colour is ours.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    // SourceIn scales the colour by the alpha already there: with an opaque colour, a pixel of
    // alpha 128 keeps alpha 128 and an untouched one stays transparent.
    painter.fillRect(image.rect(), colour);
    return image;
}

} // namespace

QStringList names() {
    return {QStringLiteral("stopwatch"),
            QStringLiteral("stopwatch.fill"),
            QStringLiteral("clock.badge.exclamationmark.fill"),
            QStringLiteral("cup.and.saucer.fill"),
            QStringLiteral("hourglass"),
            QStringLiteral("exclamationmark.triangle")};
}

QImage image(const QString& name, const QColor& colour, int pixelSize) {
    // Caps one image at 1024 × 1024 × 4 bytes, or 4 MiB; sizes 0 and 1025 both give a null image.
    if (pixelSize <= 0 || pixelSize > 1024)
        return {};
    // Only the known names reach the resource system, so a name can never point
    // at some other bundled file.
    const QString known = names().contains(name) ? name : fallbackName();
    const Key key{known, colour.rgba(), pixelSize};
    QHash<Key, QImage>& images = cache();
    if (const auto it = images.constFind(key); it != images.constEnd())
        return it.value();
    QImage result = render(known, colour, pixelSize);
    if (result.isNull() && known != fallbackName())
        result = render(fallbackName(), colour, pixelSize);
    // Failures aren't cached, so the next request tries the resources again.
    if (result.isNull())
        return {};
    // Drops everything instead of evicting single entries: the 65th distinct image leaves a cache
    // of one. Images handed out earlier stay valid, because QImage shares its data by reference
    // count.
    if (images.size() >= cacheLimit)
        images.clear();
    images.insert(key, result);
    return result;
}

Wemba::Appearance panelAppearance(Wemba::Appearance scheme, const QString& currentDesktop) {
    // GNOME Shell (and Unity's heirs built on it) draws its top bar dark in the
    // light style too.
    const QStringList desktops = currentDesktop.split(u':', Qt::SkipEmptyParts);
    // One matching entry is enough, and entries are compared whole: "ubuntu:GNOME" gives Dark even
    // for a light scheme, while "GNOME-Classic" alone keeps the scheme.
    for (const QString& desktop : desktops) {
        if (desktop.compare(QLatin1String("GNOME"), Qt::CaseInsensitive) == 0 ||
            desktop.compare(QLatin1String("Unity"), Qt::CaseInsensitive) == 0)
            return Wemba::Appearance::Dark;
    }
    return scheme;
}

Wemba::Appearance panelAppearance() {
    return panelAppearance(WembaAppearance::instance().appearance(),
                           qEnvironmentVariable("XDG_CURRENT_DESKTOP"));
}

QColor panelTextColour(Wemba::Appearance appearance) {
    return appearance == Wemba::Appearance::Dark ? QColor(0xF2, 0xF2, 0xF2)
                                                 : Wemba::ink().resolve(Wemba::Appearance::Light);
}

QColor symbolColour(const QColor& trayForeground, Wemba::Appearance panel) {
    if (trayForeground.isValid())
        return trayForeground.toRgb();
    return panelTextColour(panel);
}

QList<QImage> iconSet(const QString& name, Wemba::Appearance appearance) {
    return iconSet(name, panelTextColour(appearance));
}

// These words become part of the icon file names through iconName, so changing one means renaming
// the installed icon as well.
QString state(const QString& name) {
    static const QHash<QString, QString> states{
        {QStringLiteral("stopwatch"), QStringLiteral("idle")},
        {QStringLiteral("stopwatch.fill"), QStringLiteral("running")},
        {QStringLiteral("clock.badge.exclamationmark.fill"), QStringLiteral("overtime")},
        {QStringLiteral("cup.and.saucer.fill"), QStringLiteral("paused")},
        {QStringLiteral("hourglass"), QStringLiteral("waiting")},
        {QStringLiteral("exclamationmark.triangle"), QStringLiteral("attention")}};
    return states.value(name, QStringLiteral("idle"));
}

QString iconName(const QString& name) {
    return QLatin1String(BuildConfig::appId) + u'-' + state(name) + QStringLiteral("-symbolic");
}

QString iconThemePath(const QString& programFolder) {
    if (programFolder.isEmpty())
        return {};
    // cleanPath resolves the ".." purely as text: "/opt/demo/bin" becomes
    // "/opt/demo/share/icons/hicolor/symbolic/apps".
    const QString folder =
        QDir::cleanPath(programFolder + QStringLiteral("/../share/icons/hicolor/symbolic/apps"));
    // Every state's icon is installed together; one tells they are there.
    if (!QFileInfo(folder + u'/' + iconName(fallbackName()) + QStringLiteral(".svg")).isFile())
        return {};
    return folder;
}

// Ordered from small to large. A size that can't be rendered is left out, so the list may be
// empty.
QList<QImage> iconSet(const QString& name, const QColor& colour) {
    QList<QImage> set;
    for (int size : {16, 22, 24, 32, 44, 48, 64}) {
        const QImage symbol = image(name, colour, size);
        if (!symbol.isNull())
            set.append(symbol);
    }
    return set;
}

namespace {

// Draws the symbol fresh from its SVG at each size asked for; nothing is scaled.
class SymbolIconEngine : public QIconEngine {
public:
    SymbolIconEngine(QString name, QColor colour) : m_name(std::move(name)), m_colour(colour) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override {
        // Rendering at side × ratio gives one image pixel per device pixel: a 30 × 24 rectangle at
        // ratio 2 has side 24 and asks for a 48-pixel image.
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        const int side = qMin(rect.width(), rect.height());
        const QImage symbol = image(m_name, m_colour, qRound(side * ratio));
        if (symbol.isNull())
            return;
        // Centres the square; in that 30 × 24 example it starts 3 units from the left edge.
        const QRectF target(rect.x() + (rect.width() - side) / 2.0,
                            rect.y() + (rect.height() - side) / 2.0, side, side);
        painter->drawImage(target, symbol);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1.0);
    }

    // `size` is in device pixels already: QIcon multiplies by `scale` before asking.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode, QIcon::State, qreal scale) override {
        QPixmap pixmap =
            QPixmap::fromImage(image(m_name, m_colour, qMin(size.width(), size.height())));
        // Tells Qt how many pixels make one logical unit, so 44 pixels at scale 2 are laid out as
        // 22.
        pixmap.setDevicePixelRatio(scale);
        return pixmap;
    }

    // Reports the square that is really drawn, so 32 × 24 becomes 24 × 24.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        const int side = qMin(size.width(), size.height());
        return {side, side};
    }

    QIconEngine* clone() const override { return new SymbolIconEngine(m_name, m_colour); }
    QString key() const override { return QStringLiteral("TraySymbol"); }
    // Probes with a small render, which the cache then holds. It is true only if the stopwatch
    // can't be loaded either.
    bool isNull() override { return image(m_name, m_colour, 16).isNull(); }

private:
    QString m_name;
    QColor m_colour;
};

} // namespace

// QIcon takes ownership of the engine.
QIcon icon(const QString& name, const QColor& colour) {
    return QIcon(new SymbolIconEngine(name, colour));
}

} // namespace TraySymbols
