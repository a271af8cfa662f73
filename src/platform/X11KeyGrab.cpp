#include "platform/X11KeyGrab.h"

#include "platform/X11.h"

#include <QCoreApplication>
#include <atomic>
#include <cstdlib>

namespace {

std::atomic<int> filters{0};

constexpr std::uint32_t numLockSym = 0xff7f;
constexpr std::uint32_t scrollLockSym = 0xff14;
// Shift, Lock, Control and Mod1..Mod5; the higher bits are buttons and the XKB group.
constexpr std::uint16_t modifierBits = 0xff;
constexpr int firstModN = 3; // Shift, Lock and Control come before Mod1

// Which modifier bit holds `keysym` in the server's map, 0 if none of Mod1..Mod5.
std::uint16_t modifierOf(xcb_connection_t* c, std::uint32_t keysym) {
    const xcb_setup_t* setup = xcb_get_setup(c);
    const auto modCookie = xcb_get_modifier_mapping(c);
    const auto mapCookie = xcb_get_keyboard_mapping(
        c, setup->min_keycode, std::uint8_t(setup->max_keycode - setup->min_keycode + 1));
    xcb_get_modifier_mapping_reply_t* mods = xcb_get_modifier_mapping_reply(c, modCookie, nullptr);
    xcb_get_keyboard_mapping_reply_t* map = xcb_get_keyboard_mapping_reply(c, mapCookie, nullptr);
    std::uint16_t found = 0;
    if (mods && map && map->keysyms_per_keycode > 0) {
        const xcb_keycode_t* keycodes = xcb_get_modifier_mapping_keycodes(mods);
        const int perModifier = mods->keycodes_per_modifier;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
        const int symCount = xcb_get_keyboard_mapping_keysyms_length(map);
        for (int mod = firstModN; mod < 8 && !found; ++mod) {
            for (int i = 0; i < perModifier && !found; ++i) {
                const xcb_keycode_t code = keycodes[mod * perModifier + i];
                if (code < setup->min_keycode)
                    continue;
                const int first = (code - setup->min_keycode) * map->keysyms_per_keycode;
                for (int s = 0; s < map->keysyms_per_keycode && first + s < symCount; ++s) {
                    if (syms[first + s] == keysym)
                        found = std::uint16_t(1u << mod);
                }
            }
        }
    }
    free(mods);
    free(map);
    return found;
}

} // namespace

X11KeyGrab::X11KeyGrab(QObject* parent) : QObject(parent) {
    xcb_connection_t* c = X11::qtConnection();
    if (!c)
        return;
    m_root = X11::root(c);
    QCoreApplication::instance()->installNativeEventFilter(this);
    m_installed = true;
    ++filters;
}

X11KeyGrab::~X11KeyGrab() {
    ungrabAll();
    // The base class takes the filter off the application.
    if (m_installed)
        --filters;
}

int X11KeyGrab::installedFilters() {
    return filters;
}

void X11KeyGrab::readLockMask() {
    xcb_connection_t* c = X11::qtConnection();
    // Num Lock sits on Mod2 in every common map; Scroll Lock is rarely a modifier.
    const std::uint16_t num = modifierOf(c, numLockSym);
    const std::uint16_t scroll = modifierOf(c, scrollLockSym);
    m_lockMask =
        std::uint16_t(XCB_MOD_MASK_LOCK | (num ? num : std::uint16_t(XCB_MOD_MASK_2)) | scroll);
    m_combinations = {0};
    for (std::uint16_t bit = 1; bit != 0 && bit <= m_lockMask; bit = std::uint16_t(bit << 1)) {
        if (!(m_lockMask & bit))
            continue;
        const QList<std::uint16_t> without = m_combinations;
        for (std::uint16_t mods : without)
            m_combinations.append(std::uint16_t(mods | bit));
    }
}

X11KeyGrab::Result X11KeyGrab::grab(std::uint8_t keycode) {
    xcb_connection_t* c = X11::qtConnection();
    if (!c || !m_installed)
        return Result::Failed;
    if (grabbedKeys().isEmpty())
        readLockMask();
    // owner_events off: the press always reports to the root, never to one of our
    // windows that happens to have the focus.
    QList<xcb_void_cookie_t> cookies;
    for (std::uint16_t mods : std::as_const(m_combinations))
        cookies.append(xcb_grab_key_checked(c, 0, m_root, mods, keycode, XCB_GRAB_MODE_ASYNC,
                                            XCB_GRAB_MODE_ASYNC));
    Result result = Result::Grabbed;
    for (const xcb_void_cookie_t& cookie : std::as_const(cookies)) {
        if (xcb_generic_error_t* error = xcb_request_check(c, cookie)) {
            if (error->error_code == XCB_ACCESS)
                result = Result::Taken;
            else if (result == Result::Grabbed)
                result = Result::Failed;
            free(error);
        }
    }
    KeyState& key = m_keys[keycode];
    key = KeyState{};
    if (result == Result::Grabbed) {
        key.grabbed = true;
        return result;
    }
    // Ungrabbing only ever releases our own grabs, so the other client keeps its.
    for (std::uint16_t mods : std::as_const(m_combinations))
        xcb_ungrab_key(c, keycode, m_root, mods);
    xcb_flush(c);
    return result;
}

void X11KeyGrab::ungrabAll() {
    xcb_connection_t* c = X11::qtConnection();
    QList<xcb_void_cookie_t> cookies;
    for (int code = 0; code < int(m_keys.size()); ++code) {
        if (m_keys[code].grabbed && c) {
            for (std::uint16_t mods : std::as_const(m_combinations))
                cookies.append(xcb_ungrab_key_checked(c, xcb_keycode_t(code), m_root, mods));
        }
        m_keys[code] = KeyState{};
    }
    // Waiting for the answers means another program can take the keys right after.
    for (const xcb_void_cookie_t& cookie : std::as_const(cookies))
        free(xcb_request_check(c, cookie));
}

QList<std::uint8_t> X11KeyGrab::grabbedKeys() const {
    QList<std::uint8_t> keys;
    for (int code = 0; code < int(m_keys.size()); ++code) {
        if (m_keys[code].grabbed)
            keys.append(std::uint8_t(code));
    }
    return keys;
}

bool X11KeyGrab::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t" || !message)
        return false;
    const auto* generic = static_cast<const xcb_generic_event_t*>(message);
    // Events another client sent (the high bit) are not the keyboard's.
    const std::uint8_t type = generic->response_type;
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
        return false;
    const auto* event = static_cast<const xcb_key_press_event_t*>(message);
    KeyState& key = m_keys[event->detail];
    // Usually on the root, through the grab; while one of our own windows holds the
    // keyboard (an open menu), the server hands the key to that window instead, and
    // it is still the pad's key.
    if (!key.grabbed)
        return false;

    if (type == XCB_KEY_RELEASE) {
        key.down = false;
        key.released = true;
        key.releasedAt = event->time;
        return true;
    }
    // A held key repeats: either presses while it is down, or a release and a press
    // with one and the same time.
    const bool repeat = key.down || (key.released && key.releasedAt == event->time);
    key.down = true;
    if (repeat)
        return true;
    if ((event->state & modifierBits & ~m_lockMask) != 0)
        return true;
    emit pressed(event->detail);
    return true;
}
