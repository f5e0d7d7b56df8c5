// The XKB and SHAPE libraries, opened when first needed and kept open (x11_extensions.h).
#include "toolkit/qt/x11_extensions.h"

#include <dlfcn.h>

namespace tk::detail {
namespace {

// A symbol of an opened library as the type it is declared with; nullptr where it is missing.
template <typename T>
void Find(void* library, const char* name, T& into) {
    into = reinterpret_cast<T>(dlsym(library, name));
}

}  // namespace

const XkbCalls* Xkb() {
    static const XkbCalls calls = [] {
        XkbCalls found;
        if (void* library = dlopen("libxcb-xkb.so.1", RTLD_LAZY | RTLD_LOCAL)) {
            Find(library, "xcb_xkb_id", found.id);
            Find(library, "xcb_xkb_use_extension", found.useExtension);
            Find(library, "xcb_xkb_per_client_flags", found.perClientFlags);
            Find(library, "xcb_xkb_per_client_flags_reply", found.perClientFlagsReply);
        }
        return found;
    }();
    const bool complete = calls.id != nullptr && calls.useExtension != nullptr &&
                          calls.perClientFlags != nullptr && calls.perClientFlagsReply != nullptr;
    return complete ? &calls : nullptr;
}

const ShapeCalls* Shape() {
    static const ShapeCalls calls = [] {
        ShapeCalls found;
        if (void* library = dlopen("libxcb-shape.so.0", RTLD_LAZY | RTLD_LOCAL)) {
            Find(library, "xcb_shape_id", found.id);
            Find(library, "xcb_shape_combine", found.combine);
            Find(library, "xcb_shape_mask", found.mask);
        }
        return found;
    }();
    const bool complete = calls.id != nullptr && calls.combine != nullptr && calls.mask != nullptr;
    return complete ? &calls : nullptr;
}

}  // namespace tk::detail
