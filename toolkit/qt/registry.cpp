// The registry: the only place where a window or control reference becomes a Qt widget.
#include "toolkit/qt/backend.h"

#include <QGuiApplication>

#include <cstdio>

namespace tk::detail {

Toolkit& Kit() {
    static auto* kit = new Toolkit;
    return *kit;
}

QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// An entry whose widget is already gone counts as not found, since its QPointer has turned null.
// The result points into the windows vector, so it must not be kept across the adding or
// forgetting of a window.
WindowEntry* FindWindowEntry(int id) {
    for (WindowEntry& entry : Kit().windows) {
        if (entry.id == id && entry.widget != nullptr) {
            return &entry;
        }
    }
    return nullptr;
}

WindowEntry& WindowOf(ControlRef ref) {
    return Existing(FindWindowEntry(ref.window), ref);
}

QWidget* WidgetOf(ControlRef ref, ControlKind* kind) {
    WindowEntry& window = WindowOf(ref);
    if (ref.control == 0) {
        return window.widget;
    }
    // Control ids start at 1. With three controls, 3 reads controls[2] while 4 and -1 fail here.
    // The range is tested before the slot is read, and a slot whose widget is gone fails as well.
    if (ref.control < 0 || ref.control > static_cast<int>(window.controls.size()) ||
        window.controls[ref.control - 1].widget == nullptr) {
        Fail("reference to a control that does not exist", ref);
    }
    const ControlEntry& control = window.controls[ref.control - 1];
    if (kind != nullptr) {
        *kind = control.kind;
    }
    return control.widget;
}

bool WindowExists(ControlRef window) {
    return FindWindowEntry(window.window) != nullptr;
}

bool IsLabel(ControlRef ref) {
    ControlKind kind = ControlKind::kLabel;
    WidgetOf(ref, &kind);
    // WidgetOf leaves kind untouched for a window, so it would still hold kLabel; the test for 0
    // keeps a window from passing as a label.
    return ref.control != 0 && kind == ControlKind::kLabel;
}

int ControlSlots(ControlRef window) {
    return static_cast<int>(WindowOf(window).controls.size());
}

// The view points into the entry's own string, so it holds only as long as that entry stays in
// place. Control 0 has no slot: its index wraps to a huge number and at() throws.
std::optional<std::string_view> ControlName(ControlRef control) {
    const ControlEntry& entry = WindowOf(control).controls.at(control.control - 1);
    if (entry.widget == nullptr) {
        return std::nullopt;
    }
    return entry.name;
}

ControlRef RefOf(const QWidget* widget) {
    for (const WindowEntry& entry : Kit().windows) {
        // A null widget would equal the QPointer of an entry whose widget is gone, hence the null
        // test before each comparison.
        if (widget != nullptr && entry.widget == widget) {
            return ControlRef{entry.id, 0};
        }
        for (std::size_t i = 0; i < entry.controls.size(); ++i) {
            if (widget != nullptr && entry.controls[i].widget == widget) {
                return ControlRef{entry.id, static_cast<std::int32_t>(i + 1)};
            }
        }
    }
    return ControlRef{};
}

WindowEntry* EntryForHandle(NativeHandle handle) {
    for (WindowEntry& entry : Kit().windows) {
        if (entry.widget != nullptr && entry.widget->winId() == handle) {
            return &entry;
        }
    }
    return nullptr;
}

bool HasVisibleDisplay() {
    if (Kit().app == nullptr) {
        return false;
    }
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

QWidget* WindowForHandle(NativeHandle handle) {
    WindowEntry* entry = EntryForHandle(handle);
    return entry != nullptr ? entry->widget.data() : nullptr;
}

void ForgetWindow(int id) {
    auto& windows = Kit().windows;
    // WindowWidget's destructor calls this while the entry's QPointer still points at the dying
    // window. The entry must go before the count below, or the last window would keep the program
    // running.
    std::erase_if(windows, [id](const WindowEntry& entry) { return entry.id == id; });
    bool any = false;
    for (const WindowEntry& entry : windows) {
        any = any || entry.widget != nullptr;
    }
    if (!any) {
        QCoreApplication::quit();
    }
}

}  // namespace tk::detail
