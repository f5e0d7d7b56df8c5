// What the controls' events mean and what a label tells a screen reader, the same on every
// platform: the backends report presses, releases and keys here, and a label's text and name are
// written here before the backend shows them.
#include <map>
#include <string>
#include <utility>

#include "toolkit/exits.h"
#include "toolkit/platform.h"

namespace tk {
namespace detail {
namespace {

MouseHandler PressHandler(const EventHandlers& handlers, MouseButton button) {
    return button == MouseButton::kLeft ? handlers.leftPressed : handlers.rightPressed;
}

MouseHandler ReleaseHandler(const EventHandlers& handlers, MouseButton button) {
    return button == MouseButton::kLeft ? handlers.leftReleased : handlers.rightReleased;
}

bool& Held(PressState& state, MouseButton button) {
    return button == MouseButton::kLeft ? state.left : state.right;
}

// The prefix each labelled control's accessible name starts with, by window and control id.
std::map<std::pair<int, int>, std::string>& Prefixes() {
    static auto* prefixes = new std::map<std::pair<int, int>, std::string>;
    return *prefixes;
}

// A label's name is its prefix followed by its text, or by "empty" while it has none, so a
// screen reader always reads what it shows.
std::string LabelName(std::string_view prefix, std::string_view text) {
    std::string name(prefix);
    name.append(": ").append(text.empty() ? std::string_view("empty") : text);
    return name;
}

}  // namespace

void ReportKeyRelease(const EventHandlers& handlers, int key, int modifiers) {
    if (handlers.keyReleased != nullptr) {
        handlers.keyReleased(key, modifiers);
    }
}

void ReportPress(PressState& state, const EventHandlers& handlers, MouseButton button, int x, int y,
                 int modifiers) {
    Held(state, button) = true;
    if (MouseHandler handler = PressHandler(handlers, button)) {
        handler(x, y, modifiers);
    }
}

// A release counts only over the control that took the press, as a click does.
bool ReleaseCounts(PressState& state, MouseButton button, bool over) {
    return std::exchange(Held(state, button), false) && over;
}

void ReportRelease(const EventHandlers& handlers, MouseButton button, int x, int y, int modifiers) {
    if (MouseHandler handler = ReleaseHandler(handlers, button)) {
        handler(x, y, modifiers);
    }
}

}  // namespace detail

void WriteProperty(ControlRef ref, Prop property, std::int32_t value) {
    // A label's colour is what it shows, like its text: the backend's painting takes both.
    if (property == Prop::kBackColour && detail::IsLabel(ref)) {
        detail::SetLabelColour(ref, value);
        return;
    }
    detail::WriteNumber(ref, property, value);
}

void WriteProperty(ControlRef ref, Prop property, std::string_view text) {
    const bool label = detail::IsLabel(ref);
    if (property != Prop::kText) {
        detail::Fail("property not writable as text", ref);
    }
    if (!label) {
        detail::SetCaption(ref, text);
        return;
    }
    // Every write repaints; only a new text is news to a screen reader.
    if (!detail::SetLabelText(ref, text)) {
        return;
    }
    const auto prefix = detail::Prefixes().find({ref.window, ref.control});
    if (prefix != detail::Prefixes().end() && !prefix->second.empty()) {
        detail::NameLabel(ref, detail::LabelName(prefix->second, text));
    }
}

void SetAccessibleName(ControlRef ref, std::string_view name) {
    if (!detail::IsLabel(ref)) {
        detail::NameControl(ref, name);
        return;
    }
    detail::Prefixes()[{ref.window, ref.control}] = std::string(name);
    detail::NameLabel(
        ref, name.empty() ? std::string() : detail::LabelName(name, ReadText(ref, Prop::kText)));
}

}  // namespace tk
