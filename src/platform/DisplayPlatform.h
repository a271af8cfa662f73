#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <functional>
#include <optional>
#include <vector>

// Which of Qt's window-system platforms Tiklo starts on.
//
// On X11 and wherever the user chose (QT_QPA_PLATFORM, -platform), Qt's own choice
// stands. In a Wayland session the floating timer needs a surface that stays above
// other windows, keeps its place and stays out of the task list; a plain Wayland
// toplevel is none of these. Where the compositor can host it as a layer surface
// Tiklo stays on Wayland; elsewhere (GNOME) it runs through Xwayland, whose windows
// the compositor stacks and places as X11 asks.
namespace DisplayPlatform {

// What is known about the session before Qt starts.
struct Session {
    // QT_QPA_PLATFORM, as the user set it (empty when unset).
    QByteArray userPlatform;
    // "-platform" (or "--platform") among the arguments.
    bool platformArgument = false;
    // WAYLAND_DISPLAY is set or XDG_SESSION_TYPE says wayland.
    bool wayland = false;
    // DISPLAY is set: an X server, Xwayland in a Wayland session.
    bool x11Display = false;
};

// What the session's Wayland compositor offers, asked once at start.
struct Compositor {
    bool reachable = false;
    bool layerShell = false; // zwlr_layer_shell_v1
};

// Whether the floating timer can live on a layer surface in this build.
bool layerPanelSupported();

Session sessionFromEnvironment(int argc, char** argv);
// Connects to the session's compositor (WAYLAND_DISPLAY, else wayland-0) and reads
// its globals once; an unreachable one reads as offering nothing.
Compositor probeCompositor();

// The platform to start on, or nothing to leave the choice to Qt. `probe` is only
// called in a Wayland session the user left to Qt.
std::optional<QByteArray> choose(const Session& session, const std::function<Compositor()>& probe,
                                 bool layerPanel = layerPanelSupported());

// `argv` with "-platform NAME" appended where `choose` picks one, so the choice
// reaches Qt without going into the environment children inherit.
class Arguments {
public:
    Arguments(int argc, char** argv, const std::optional<QByteArray>& platform);
    int& argc() { return m_argc; }
    char** argv() { return m_pointers.data(); }

private:
    QByteArrayList m_storage;
    std::vector<char*> m_pointers;
    int m_argc = 0;
};

} // namespace DisplayPlatform
