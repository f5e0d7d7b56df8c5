// The requests of the two X extensions the toolkit makes beyond Qt: XKB (real key releases) and
// SHAPE (a window's input shape). Their xcb libraries are not linked to the program but opened
// when first needed, as the Win32 backend opens its COM libraries: linked, they would stand in the
// dynamic linker's way of each of the thousands of symbols it binds at start-up, on every
// platform, and only Qt's X platform needs them (it has loaded them by then). Internal to the X
// side of the Qt backend.
#pragma once

#include <xcb/shape.h>
#include <xcb/xcb.h>
// XKB's C header names a member "explicit", a word C++ reserves.
#define explicit xkb_explicit  // NOLINT(clang-diagnostic-keyword-macro)
#include <xcb/xkb.h>
#undef explicit

namespace tk::detail {

struct XkbCalls {
    xcb_extension_t* id = nullptr;
    decltype(&xcb_xkb_use_extension) useExtension = nullptr;
    decltype(&xcb_xkb_per_client_flags) perClientFlags = nullptr;
    decltype(&xcb_xkb_per_client_flags_reply) perClientFlagsReply = nullptr;
};

struct ShapeCalls {
    xcb_extension_t* id = nullptr;
    decltype(&xcb_shape_combine) combine = nullptr;
    decltype(&xcb_shape_mask) mask = nullptr;
};

// The calls of each library; nullptr where it cannot be opened or lacks one of them.
const XkbCalls* Xkb();
const ShapeCalls* Shape();

}  // namespace tk::detail
