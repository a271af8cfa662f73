#pragma once

#include <QCoreApplication>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QRect>
#include <QScreen>
#include <qpa/qplatformnativeinterface.h>

// Screens of Qt's offscreen platform, plugged, unplugged and resized while a test
// runs (its private setConfiguration; users link Qt6::GuiPrivate). Each screen is
// known by its name, the one the platform starts with by "" (`mainName`); a screen
// that keeps its name changes in place. The offscreen platform's area for windows
// is the whole screen.
namespace OffscreenScreens {

struct Screen {
    const char* name;
    QRect geometry;
};

inline constexpr const char* mainName = "";

// The one screen, or the screens, there are from now on; false where the platform
// takes no configuration (not offscreen).
inline bool set(const QList<Screen>& screens) {
    QJsonArray list;
    for (const Screen& s : screens)
        list.append(QJsonObject{{"name", s.name},
                                {"x", s.geometry.x()},
                                {"y", s.geometry.y()},
                                {"width", s.geometry.width()},
                                {"height", s.geometry.height()}});
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    using Set = void (*)(const QJsonObject&, QPlatformNativeInterface*);
    auto apply = reinterpret_cast<Set>(
        native ? native->nativeResourceForIntegration("setConfiguration") : nullptr);
    if (!apply)
        return false;
    apply(QJsonObject{{"screens", list}}, native);
    QCoreApplication::processEvents();
    return QGuiApplication::screens().size() == qMax<qsizetype>(1, screens.size());
}

// The main screen alone, at `size`.
inline bool set(const QSize& size) {
    return set({{mainName, QRect(QPoint(0, 0), size)}});
}

} // namespace OffscreenScreens
