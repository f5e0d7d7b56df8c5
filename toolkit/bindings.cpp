// A form's names, the same for every backend: handlers bound by name, controls found by name.
#include "toolkit/bindings.h"

#include "toolkit/platform.h"

#include <string>
#include <variant>

namespace tk::detail {
namespace {

// Where a mouse event's handler is kept, named event by event.
MouseHandler& MouseSlot(Event event, EventHandlers& target) {
    switch (event) {
        case Event::kLeftPressed:
            return target.leftPressed;
        case Event::kLeftReleased:
            return target.leftReleased;
        case Event::kRightPressed:
            return target.rightPressed;
        case Event::kRightReleased:
        default:  // only mouse events are asked for
            return target.rightReleased;
    }
}

// The first entry with the binding's name settles the result: if its kind is wrong the answer is
// false at once, even when a later entry of the same name would fit. target changes only on
// success.
bool BindHandler(const Binding& binding, std::span<const HandlerEntry> handlers,
                 EventHandlers& target) {
    for (const HandlerEntry& entry : handlers) {
        if (entry.name != binding.handler) {
            continue;
        }
        switch (binding.event) {
            case Event::kCreated:
            case Event::kClicked: {
                // get_if gives null when the variant holds another kind, so a mismatch becomes a
                // false result rather than an exception.
                const auto* plain = std::get_if<PlainHandler>(&entry.function);
                if (plain == nullptr) {
                    return false;
                }
                (binding.event == Event::kCreated ? target.created : target.clicked) = *plain;
                return true;
            }
            case Event::kKeyReleased: {
                const auto* key = std::get_if<KeyHandler>(&entry.function);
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
                const auto* mouse = std::get_if<MouseHandler>(&entry.function);
                if (mouse == nullptr) {
                    return false;
                }
                // The four mouse events share one handler type, so one check serves them all and
                // only the field differs.
                MouseSlot(binding.event, target) = *mouse;
                return true;
            }
        }
    }
    // Reached when no entry has the name, as with an empty table.
    return false;
}

}  // namespace

// An event without a binding keeps its null handler. owner serves only the error text.
EventHandlers BindAll(std::string_view owner, std::span<const Binding> bindings,
                      std::span<const HandlerEntry> handlers) {
    EventHandlers bound;
    // Bindings apply in order, so when two name the same event the later handler replaces the
    // earlier.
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

namespace tk {

ControlRef FindControl(ControlRef window, std::string_view name) {
    const int slots = detail::ControlSlots(window);
    // Ids are tried upwards from 1, so of two controls with the same name the lower id is
    // returned.
    for (int id = 1; id <= slots; ++id) {
        const ControlRef control{window.window, id};
        // A control that is gone gives an empty optional, which equals no name, not even an empty
        // one: with 3 slots and id 2 gone, only 1 and 3 can match.
        if (detail::ControlName(control) == name) {
            return control;
        }
    }
    FatalError("no control named " + std::string(name));
}

}  // namespace tk
