#pragma once

#include <QList>
#include <QSize>
#include <cstdint>
#include <cstdlib>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

// The pad's keys as the X server numbers them, and the locks.
namespace XKeys {
inline constexpr std::uint8_t F17 = 195;
inline constexpr std::uint8_t F18 = 196;
inline constexpr std::uint8_t F19 = 197;
inline constexpr std::uint32_t numLockSym = 0xff7f;
inline constexpr std::uint32_t capsLockSym = 0xffe5;
} // namespace XKeys

// Another X client, on a connection of its own: types through XTest and may hold
// grabs of its own. Users link xcb-xtest.
class XTestClient {
public:
    XTestClient() : c(xcb_connect(nullptr, nullptr)) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        root = screen->root;
        screenSize = QSize(screen->width_in_pixels, screen->height_in_pixels);
    }
    ~XTestClient() { xcb_disconnect(c); }
    XTestClient(const XTestClient&) = delete;
    XTestClient& operator=(const XTestClient&) = delete;

    void key(std::uint8_t type, std::uint8_t keycode) {
        xcb_test_fake_input(c, type, keycode, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    }
    void press(std::uint8_t keycode) { key(XCB_KEY_PRESS, keycode); }
    void release(std::uint8_t keycode) { key(XCB_KEY_RELEASE, keycode); }
    void tap(std::uint8_t keycode) {
        press(keycode);
        release(keycode);
        sync();
    }
    // Returns once the server has handled everything sent so far.
    void sync() { free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); }

    bool grab(std::uint8_t keycode, std::uint16_t modifiers) {
        xcb_generic_error_t* error =
            xcb_request_check(c, xcb_grab_key_checked(c, 0, root, modifiers, keycode,
                                                      XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        free(error);
        return !error;
    }
    void ungrab(std::uint8_t keycode, std::uint16_t modifiers) {
        xcb_ungrab_key(c, keycode, root, modifiers);
        sync();
    }

    std::uint8_t keycodeOf(std::uint32_t keysym) {
        const xcb_setup_t* setup = xcb_get_setup(c);
        auto* map = xcb_get_keyboard_mapping_reply(
            c,
            xcb_get_keyboard_mapping(c, setup->min_keycode,
                                     std::uint8_t(setup->max_keycode - setup->min_keycode + 1)),
            nullptr);
        std::uint8_t found = 0;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
        for (int i = 0; i < xcb_get_keyboard_mapping_keysyms_length(map) && !found; ++i) {
            if (syms[i] == keysym)
                found = std::uint8_t(setup->min_keycode + i / map->keysyms_per_keycode);
        }
        free(map);
        return found;
    }

    // The keyboard's modifier state as the server has it now.
    std::uint16_t modifiers() {
        auto* reply = xcb_query_pointer_reply(c, xcb_query_pointer(c, root), nullptr);
        const std::uint16_t mask = reply ? reply->mask & 0xff : 0;
        free(reply);
        return mask;
    }

    // Lights a lock; false when it was lit already or does not light.
    bool light(std::uint32_t lockSym) {
        const std::uint16_t before = modifiers();
        tap(keycodeOf(lockSym));
        return (modifiers() & ~before) != 0;
    }
    // Lock modifiers a test turned on are off again for the next test and program.
    void locksOff() {
        for (std::uint32_t sym : {XKeys::numLockSym, XKeys::capsLockSym}) {
            const std::uint16_t before = modifiers();
            const std::uint8_t code = keycodeOf(sym);
            tap(code);
            // Tapping an unlit lock lights it: tap again then.
            if ((modifiers() & ~before) != 0)
                tap(code);
        }
    }

    // Whether a press of `keycode` reached this client (through its own grab).
    bool received(std::uint8_t keycode) {
        bool seen = false;
        while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
            if ((e->response_type & 0x7f) == XCB_KEY_PRESS)
                seen = seen || reinterpret_cast<xcb_key_press_event_t*>(e)->detail == keycode;
            free(e);
        }
        return seen;
    }

    xcb_connection_t* c;
    xcb_window_t root;
    QSize screenSize;
};
