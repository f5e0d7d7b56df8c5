// The Win32 backend's registry: the only place where a window or control reference becomes a
// window handle, and the text conversions every file of the backend uses.
#include <algorithm>

#include "toolkit/win32/backend.h"

namespace tk::detail {

// Built on first use and never deleted, so the registry stays usable while static objects are
// destroyed at exit. The lookups below walk its window list and treat an entry with a null handle
// as gone.
Toolkit& Kit() {
    static auto* kit = new Toolkit;
    return *kit;
}

// Converts in two passes: the first call only measures, the second fills a string of that size.
// The length is passed explicitly because a view need not end in a null. A failed measurement
// gives an empty string.
std::wstring Widen(std::string_view text) {
    if (text.empty()) {
        return {};
    }
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(std::max(length, 0)), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
    return wide;
}

std::string Narrow(std::wstring_view text) {
    if (text.empty()) {
        return {};
    }
    const int size = static_cast<int>(text.size());
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(std::max(length, 0)), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, narrow.data(), length, nullptr, nullptr);
    return narrow;
}

WindowEntry* FindWindowEntry(int id) {
    for (const auto& entry : Kit().windows) {
        if (entry->id == id && entry->hwnd != nullptr) {
            return entry.get();
        }
    }
    return nullptr;
}

WindowEntry& WindowOf(ControlRef ref) {
    return Existing(FindWindowEntry(ref.window), ref);
}

// Control numbers start at 1, and 0 means the window itself. In that case *control is left
// untouched, so callers set it to null first and read null afterwards as "this is a window".
HWND HandleOf(ControlRef ref, ControlEntry** control) {
    WindowEntry& window = WindowOf(ref);
    if (ref.control == 0) {
        return window.hwnd;
    }
    // The range is checked before the slot is read: with three controls, 1 to 3 pass and 3 reads
    // index 2. A slot whose handle is null is refused too.
    if (ref.control < 0 || ref.control > static_cast<int>(window.controls.size()) ||
        window.controls[ref.control - 1]->hwnd == nullptr) {
        Fail("reference to a control that does not exist", ref);
    }
    ControlEntry& entry = *window.controls[ref.control - 1];
    if (control != nullptr) {
        *control = &entry;
    }
    return entry.hwnd;
}

// A null handle never matches, even if an entry's own handle is null.
WindowEntry* EntryForHandle(HWND hwnd) {
    for (const auto& entry : Kit().windows) {
        if (entry->hwnd == hwnd && hwnd != nullptr) {
            return entry.get();
        }
    }
    return nullptr;
}

bool WindowExists(ControlRef window) {
    return FindWindowEntry(window.window) != nullptr;
}

bool IsLabel(ControlRef ref) {
    ControlEntry* control = nullptr;
    HandleOf(ref, &control);
    return control != nullptr && control->kind == ControlKind::kLabel;
}

// Counts slots, including those whose control is gone; ControlName returns nullopt for these.
int ControlSlots(ControlRef window) {
    return static_cast<int>(WindowOf(window).controls.size());
}

std::optional<std::string_view> ControlName(ControlRef control) {
    const ControlEntry& entry = *WindowOf(control).controls.at(control.control - 1);
    if (entry.hwnd == nullptr) {
        return std::nullopt;
    }
    return entry.name;
}

ControlRef RefForHandle(HWND hwnd) {
    for (const auto& window : Kit().windows) {
        if (window->hwnd == nullptr || hwnd == nullptr) {
            continue;
        }
        if (window->hwnd == hwnd) {
            return ControlRef{window->id, 0};
        }
        for (std::size_t i = 0; i < window->controls.size(); ++i) {
            if (window->controls[i]->hwnd == hwnd) {
                return ControlRef{window->id, static_cast<std::int32_t>(i + 1)};
            }
        }
    }
    return ControlRef{};
}

// The buffer has room for the terminating null, then shrinks to the characters copied: a
// five-letter text takes six and ends at five.
std::wstring WindowText(HWND hwnd) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
    text.resize(
        static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
    return text;
}

void ForgetWindow(HWND hwnd) {
    auto& windows = Kit().windows;
    for (auto& entry : windows) {
        if (entry->hwnd == hwnd) {
            for (const WindowFont& font : entry->fonts) {
                DeleteObject(font.handle);
            }
            entry->fonts.clear();
            entry->hwnd = nullptr;
        }
    }
    // Erased after the loop, since erasing inside it would invalidate its iterators. Pointers to
    // the entry from earlier lookups must not be used past here.
    std::erase_if(windows, [](const auto& entry) { return entry->hwnd == nullptr; });
}

}  // namespace tk::detail
