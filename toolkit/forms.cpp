// A form becomes a window in the same steps on every platform: the handlers bound by name, the
// place worked out, the window and its controls made by the backend, then the creation handler,
// and only then the window shown and given the keyboard.
#include <string>
#include <vector>

#include "toolkit/platform.h"

namespace tk {

void LoadWindow(ControlRef& window, const WindowForm& form,
                std::span<const HandlerEntry> handlers) {
    if (!detail::ToolkitStarted()) {
        FatalError("the window cannot be loaded: the toolkit is not started");
    }
    const detail::EventHandlers bound = detail::BindAll(form.name, form.bindings, handlers);
    std::vector<detail::EventHandlers> controls;
    controls.reserve(form.controls.size());
    for (const ControlForm& control : form.controls) {
        controls.push_back(detail::BindAll(control.name, control.bindings, handlers));
    }
    int left = form.left;
    int top = form.top;
    if (form.startCentred) {
        left = static_cast<int>((ScreenWidth() - form.width) / 2.0);
        top = static_cast<int>((ScreenHeight() - form.height) / 2.0);
    }
    const ControlRef ref = detail::CreateFormWindow(form, left, top, bound, controls);
    window = ref;
    if (bound.created != nullptr) {
        bound.created();
    }
    // The creation handler may have closed the window.
    if (!detail::WindowExists(ref)) {
        return;
    }
    detail::ShowLoadedWindow(ref);
    FocusWindow(ref);
    detail::WindowLoaded(ref);
}

}  // namespace tk
