// Names for assistive technology on Win32: each labelled control's name is set through the
// system's annotation service, and so are a grid's roles and the sentences a screen reader is
// to speak. Where the system lacks the service the game plays on unnamed.
#include <oleacc.h>

#include "toolkit/win32/backend.h"

namespace tk {

using namespace detail;

namespace {

enum class Service { kUntried, kMissing, kReady };
Service state = Service::kUntried;
IAccPropServices* services = nullptr;

IAccPropServices* Services() {
    if (state == Service::kUntried) {
        state = Service::kMissing;
        if (SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) &&
            SUCCEEDED(CoCreateInstance(kAccPropServicesClass, nullptr, CLSCTX_INPROC_SERVER,
                                       kAccPropServicesInterface,
                                       reinterpret_cast<void**>(&services)))) {
            state = Service::kReady;
        }
    }
    return state == Service::kReady ? services : nullptr;
}

void Forget() {
    if (services != nullptr) {
        services->Release();
        services = nullptr;
    }
    state = Service::kMissing;
}

void Announce(HWND hwnd, const std::wstring& name) {
    IAccPropServices* service = Services();
    if (service == nullptr || hwnd == nullptr) {
        return;
    }
    if (FAILED(service->SetHwndPropStr(hwnd, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                                       PROPID_ACC_NAME, name.c_str()))) {
        // A service that cannot name windows (Wine's, say) will not learn on the next call.
        Forget();
    }
}

void SetRole(HWND hwnd, long role) {
    IAccPropServices* service = Services();
    if (service == nullptr || hwnd == nullptr) {
        return;
    }
    VARIANT value{};
    value.vt = VT_I4;
    value.lVal = role;
    if (FAILED(service->SetHwndProp(hwnd, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                                    PROPID_ACC_ROLE, value))) {
        Forget();
    }
}

}  // namespace

void detail::UpdateAccessibleName(ControlEntry& label) {
    if (!label.accessiblePrefix.empty()) {
        Announce(label.hwnd,
                 label.accessiblePrefix + L": " +
                     (label.look.text.empty() ? std::wstring(L"empty") : label.look.text));
    }
}

void detail::ReleaseAccessibility() {
    Forget();
}

void SetAccessibleName(ControlRef ref, std::string_view name) {
    ControlEntry* control = nullptr;
    HWND hwnd = HandleOf(ref, &control);
    if (control != nullptr && control->kind == ControlKind::kLabel) {
        control->accessiblePrefix = Widen(name);
        UpdateAccessibleName(*control);
    } else {
        Announce(hwnd, Widen(name));
    }
}

// The window's client area is the grid here: it holds the focus, as the board's window does,
// and its cells are the controls given.
void SetAccessibleGrid(ControlRef window, std::string_view name, std::span<const ControlRef> cells,
                       int /*columns*/) {
    HWND hwnd = HandleOf(ControlRef{window.window, 0});
    SetRole(hwnd, ROLE_SYSTEM_TABLE);
    Announce(hwnd, Widen(name));
    for (ControlRef cell : cells) {
        SetRole(HandleOf(cell), ROLE_SYSTEM_CELL);
    }
}

// NVDA and Narrator speak a new name of the focused object, told by a name-change event.
void Announce(ControlRef window, std::string_view sentence) {
    HWND hwnd = HandleOf(ControlRef{window.window, 0});
    Announce(hwnd, Widen(sentence));
    NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, hwnd, OBJID_CLIENT, CHILDID_SELF);
}

}  // namespace tk
