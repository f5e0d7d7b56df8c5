// Whole-window opacity, the same rule for every backend: the value is checked here, and the change
// is applied on the GUI thread in the order of the calls.
#include "toolkit/opacity.h"

#include "toolkit/exits.h"

namespace tk {

void SetWindowAlpha(NativeHandle window, int alpha) {
    if (alpha < detail::kTransparent || alpha > detail::kOpaque) {
        alpha = detail::kOpaque;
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
