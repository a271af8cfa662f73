#include "platform/DisplayPlatform.h"

#include <cstring>
#include <wayland-client.h>

namespace DisplayPlatform {

namespace {

constexpr const char* layerShellName = "zwlr_layer_shell_v1";

void onGlobal(void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
    if (std::strcmp(interface, layerShellName) == 0)
        static_cast<Compositor*>(data)->layerShell = true;
}

void onGlobalRemove(void*, wl_registry*, uint32_t) {}

constexpr wl_registry_listener registryListener{&onGlobal, &onGlobalRemove};

} // namespace

bool layerPanelSupported() {
    // The floating timer can live on a layer surface (floating/, platform/wayland/),
    // and does whenever Qt runs on Wayland. It isn't a reason to choose Wayland yet:
    // there the panel's context menu and the tray's drawn menu have no window of ours
    // to open from, and its tooltips don't show; through Xwayland all of them work.
    return false;
}

Session sessionFromEnvironment(int argc, char** argv) {
    Session s;
    s.userPlatform = qgetenv("QT_QPA_PLATFORM");
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a == "-platform" || a == "--platform" || a.startsWith("-platform=") ||
            a.startsWith("--platform="))
            s.platformArgument = true;
    }
    s.wayland =
        !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || qgetenv("XDG_SESSION_TYPE") == "wayland";
    s.x11Display = !qEnvironmentVariableIsEmpty("DISPLAY");
    return s;
}

Compositor probeCompositor() {
    Compositor c;
    wl_display* display = wl_display_connect(nullptr);
    if (!display)
        return c;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, &c);
    c.reachable = wl_display_roundtrip(display) >= 0;
    if (!c.reachable)
        c.layerShell = false;
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return c;
}

std::optional<QByteArray> choose(const Session& session, const std::function<Compositor()>& probe,
                                 bool layerPanel) {
    if (!session.userPlatform.isEmpty() || session.platformArgument || !session.wayland)
        return std::nullopt;
    const Compositor compositor = probe();
    if (!compositor.reachable)
        return std::nullopt; // Qt will say what it can't reach
    if (compositor.layerShell && layerPanel)
        return QByteArray("wayland");
    if (session.x11Display)
        return QByteArray("xcb");
    return std::nullopt; // no Xwayland: a plain Wayland window is all there is
}

Arguments::Arguments(int argc, char** argv, const std::optional<QByteArray>& platform) {
    for (int i = 0; i < argc; ++i)
        m_storage << QByteArray(argv[i]);
    if (platform)
        m_storage << QByteArray("-platform") << *platform;
    for (QByteArray& a : m_storage)
        m_pointers.push_back(a.data());
    m_pointers.push_back(nullptr);
    m_argc = int(m_storage.size());
}

} // namespace DisplayPlatform
