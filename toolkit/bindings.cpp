// Binding a form's handlers by name, the same for every backend.
#include "toolkit/bindings.h"

#include <string>
#include <variant>

namespace tk::detail {
namespace {

bool BindHandler(const Binding& binding, std::span<const HandlerEntry> handlers,
                 EventHandlers& target) {
    for (const HandlerEntry& entry : handlers) {
        if (entry.name != binding.handler) {
            continue;
        }
        switch (binding.event) {
            case Event::kCreated:
            case Event::kClicked: {
                auto* plain = std::get_if<PlainHandler>(&entry.function);
                if (plain == nullptr) {
                    return false;
                }
                (binding.event == Event::kCreated ? target.created : target.clicked) = *plain;
                return true;
            }
            case Event::kKeyReleased: {
                auto* key = std::get_if<KeyHandler>(&entry.function);
                if (key == nullptr) {
                    return false;
                }
                target.keyReleased = *key;
                return true;
            }
            case Event::kLeftPressed:
            case Event::kLeftReleased:
            case Event::kRightPressed:
            case Event::kRightReleased: {
                auto* mouse = std::get_if<MouseHandler>(&entry.function);
                if (mouse == nullptr) {
                    return false;
                }
                MouseHandler* targets[] = {&target.leftPressed, &target.leftReleased,
                                           &target.rightPressed, &target.rightReleased};
                *targets[static_cast<int>(binding.event) - static_cast<int>(Event::kLeftPressed)] =
                    *mouse;
                return true;
            }
        }
    }
    return false;
}

}  // namespace

EventHandlers BindAll(std::string_view owner, std::span<const Binding> bindings,
                      std::span<const HandlerEntry> handlers) {
    EventHandlers bound;
    for (const Binding& binding : bindings) {
        if (!BindHandler(binding, handlers, bound)) {
            FatalError("the window cannot be loaded: " + std::string(owner) +
                       " names a handler that is missing or of the wrong kind: " +
                       std::string(binding.handler));
        }
    }
    return bound;
}

}  // namespace tk::detail
