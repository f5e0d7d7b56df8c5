// The names a form gives: the handlers it binds to the events of a window or control, and the
// names its controls are found by. Internal to the toolkit and the same for every backend.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "toolkit/toolkit.h"

namespace tk::detail {

// What a window or control does with its events: the handlers its form bound, shared by copies.
struct EventHandlers {
    PlainHandler created = nullptr;
    PlainHandler clicked = nullptr;
    KeyHandler keyReleased = nullptr;
    MouseHandler leftPressed = nullptr;
    MouseHandler leftReleased = nullptr;
    MouseHandler rightPressed = nullptr;
    MouseHandler rightReleased = nullptr;
};

// The handlers the bindings name, looked up in the program's table. A name that is missing, or
// that names a handler of the wrong kind for its event, is fatal: the window cannot be loaded.
EventHandlers BindAll(std::string_view owner, std::span<const Binding> bindings,
                      std::span<const HandlerEntry> handlers);

}  // namespace tk::detail
