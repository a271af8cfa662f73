// The ext-idle-notify-v1 glue that wayland-scanner generates, compiled as C++: the
// header first, so the interfaces it declares keep C linkage where they are defined.
#include "wayland/ext-idle-notify-v1-client-protocol.h"

// The header declares them without the definitions' hidden visibility, which does
// not matter in a static library.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wattributes"
#include "wayland/ext-idle-notify-v1-protocol.c"
#pragma GCC diagnostic pop
