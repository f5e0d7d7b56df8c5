// The test hooks of toolkit/testing.h that read what a screen reader meets on Win32: names and
// showing states through the system's accessible objects. A file of their own, so a program that
// uses none of them (the benchmark's probe) imports no COM library, as the game does not.
#include <oleacc.h>

#include "toolkit/testing.h"
#include "toolkit/win32/backend.h"

namespace tk {

using namespace detail;

namespace testing {

std::string AccessibleName(ControlRef ref) {
    HWND hwnd = HandleOf(ref);
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IAccessible* accessible = nullptr;
    std::string name;
    if (SUCCEEDED(AccessibleObjectFromWindow(hwnd, static_cast<DWORD>(OBJID_CLIENT),
                                             __uuidof(IAccessible),
                                             reinterpret_cast<void**>(&accessible)))) {
        VARIANT self;
        VariantInit(&self);
        self.vt = VT_I4;
        self.lVal = CHILDID_SELF;
        BSTR text = nullptr;
        if (SUCCEEDED(accessible->get_accName(self, &text)) && text != nullptr) {
            name = Narrow(text);
            SysFreeString(text);
        }
        accessible->Release();
    }
    return name;
}

namespace {

// The state that the system's accessible object of the window gives for itself, or -1 where it
// gives none.
long AccessibleState(HWND hwnd, LONG object) {
    IAccessible* accessible = nullptr;
    if (FAILED(AccessibleObjectFromWindow(hwnd, static_cast<DWORD>(object), __uuidof(IAccessible),
                                          reinterpret_cast<void**>(&accessible)))) {
        return -1;
    }
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    VARIANT state;
    VariantInit(&state);
    const bool read = SUCCEEDED(accessible->get_accState(self, &state)) && state.vt == VT_I4;
    accessible->Release();
    return read ? state.lVal : -1;
}

}  // namespace

bool AccessibleShowing(ControlRef ref) {
    HWND hwnd = HandleOf(ref);
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    constexpr long kHidden = STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_OFFSCREEN;
    const long client = AccessibleState(hwnd, OBJID_CLIENT);
    // A screen reader meets a child window as its window object too, where the system gives that
    // one a state (Wine 8 does not).
    const long window = AccessibleState(hwnd, OBJID_WINDOW);
    return client >= 0 && (client & kHidden) == 0 && (window < 0 || (window & kHidden) == 0);
}

bool CanNameControls() {
    // Found out once, on a window of the test's own: a service that is there and names it.
    static const bool can = [] {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        IAccPropServices* services = nullptr;
        if (FAILED(CoCreateInstance(kAccPropServicesClass, nullptr, CLSCTX_INPROC_SERVER,
                                    kAccPropServicesInterface,
                                    reinterpret_cast<void**>(&services)))) {
            return false;
        }
        HWND probe = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                     GetModuleHandleW(nullptr), nullptr);
        const bool named = probe != nullptr && SUCCEEDED(services->SetHwndPropStr(
                                                   probe, static_cast<DWORD>(OBJID_CLIENT),
                                                   CHILDID_SELF, PROPID_ACC_NAME, L"probe"));
        if (probe != nullptr) {
            DestroyWindow(probe);
        }
        services->Release();
        return named;
    }();
    return can;
}

}  // namespace testing

}  // namespace tk
