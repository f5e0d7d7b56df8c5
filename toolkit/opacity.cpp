// Whole-window opacity, the same rule for every backend: the value is checked here, and the change
// is applied on the GUI thread in the order of the calls.
#include "toolkit/platform.h"

namespace tk {
namespace {

constexpr int kTransparent = 0;
constexpr int kOpaque = 255;

}  // namespace

void SetWindowAlpha(NativeHandle window, int alpha) {
    if (alpha < kTransparent || alpha > kOpaque) {
        alpha = kOpaque;
    }
    // On the GUI thread with nothing waiting the change applies at once, so a window made almost
    // transparent before it is shown never flashes opaque. Otherwise it waits its turn behind the
    // changes queued before it; only the GUI thread applies them, so none lands out of order.
    if (detail::IsGuiThread() && !detail::AlphaChangesWaiting()) {
        detail::ApplyAlpha(window, alpha);
        return;
    }
    detail::QueueAlpha(window, alpha);
}

}  // namespace tk
