// The wlr-layer-shell glue that wayland-scanner generates, compiled as C++, with
// the xdg-shell interfaces it refers to (for popups, which the panel has none of).
// The protocol names an argument "namespace", a keyword of C++.
#include <wayland-client.h>
#define namespace name_space
#include "wayland/wlr-layer-shell-unstable-v1-client-protocol.h"
#undef namespace
#include "wayland/xdg-shell-client-protocol.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wattributes"
#include "wayland/wlr-layer-shell-unstable-v1-protocol.c"
#include "wayland/xdg-shell-protocol.c"
#pragma GCC diagnostic pop
