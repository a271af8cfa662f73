#pragma once

#include "XTestClient.h"

#include <QPoint>
#include <cstdlib>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

// The pointer as a person moves it, through XTest on a connection of the test's
// own, and what the X server says of a window: whether it is on the screen.
class XPointer : public XTestClient {
public:
    void moveTo(QPoint at) {
        xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, std::int16_t(at.x()),
                            std::int16_t(at.y()), 0);
        sync();
    }
    void click(QPoint at) {
        moveTo(at);
        xcb_test_fake_input(c, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(c, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        sync();
    }
    // Whether `window` exists and is mapped (shown, as far as its parents are).
    bool isViewable(xcb_window_t window) {
        auto* reply =
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
        const bool viewable = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
        free(reply);
        return viewable;
    }
};
