// The test hooks of toolkit/testing.h over the Win32 backend. A window hook on the GUI thread sees
// every window the game makes and every box it shows; the game's windows are subclassed as they
// are made, so paints, opacity and geometry changes are seen from outside the toolkit.
#include <oleacc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <set>

#include "toolkit/testing.h"
#include "toolkit/testing_core.h"
#include "toolkit/win32/backend.h"

namespace tk {

using namespace detail;

namespace testing {
namespace {

struct Hooks {
    HHOOK cbt = nullptr;
    std::set<HWND> answeredBoxes;
    std::map<HWND, int> paints;
    HWND watchedWindow = nullptr;
    std::map<UINT_PTR, void (*)()> later;
    // The procedures of the game's window classes, beneath the spies.
    WNDPROC windowProc = nullptr;
    WNDPROC labelProc = nullptr;
    WNDPROC dispatcherProc = nullptr;
};

Hooks& TheHooks() {
    static Hooks hooks;
    return hooks;
}

std::wstring ClassOf(HWND hwnd) {
    wchar_t name[64] = {};
    GetClassNameW(hwnd, name, 64);
    return name;
}

std::string TextOf(HWND hwnd) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
    text.resize(
        static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
    return Narrow(text);
}

LRESULT CALLBACK LabelSpy(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        ++TheHooks().paints[hwnd];
    }
    return CallWindowProcW(TheHooks().labelProc, hwnd, message, wParam, lParam);
}

LRESULT CALLBACK WindowSpy(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    const LRESULT result = CallWindowProcW(TheHooks().windowProc, hwnd, message, wParam, lParam);
    Hooks& hooks = TheHooks();
    if (message == WM_WINDOWPOSCHANGED && hwnd == hooks.watchedWindow &&
        internal::TheObservers().geometry != nullptr) {
        RECT rect{};
        GetWindowRect(hwnd, &rect);
        internal::TheObservers().geometry(rect.left, rect.top, rect.right - rect.left,
                                          rect.bottom - rect.top);
    }
    return result;
}

// Opacity changes from other threads reach the dispatcher one message each, in call order; what
// the window then holds is reported, and nothing for a window that is gone.
LRESULT CALLBACK DispatcherSpy(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    const LRESULT result =
        CallWindowProcW(TheHooks().dispatcherProc, hwnd, message, wParam, lParam);
    if (message == kApplyAlpha && internal::TheObservers().alpha != nullptr) {
        HWND target = reinterpret_cast<HWND>(wParam);
        BYTE alpha = 255;
        DWORD flags = 0;
        if (EntryForHandle(target) != nullptr &&
            GetLayeredWindowAttributes(target, nullptr, &alpha, &flags)) {
            internal::TheObservers().alpha(static_cast<NativeHandle>(wParam), alpha);
        }
    }
    return result;
}

void Spy(HWND hwnd, WNDPROC spy, WNDPROC& original) {
    const auto previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(spy)));
    if (original == nullptr) {
        original = previous;
    }
}

// The buttons of a box by their command ids, and what the box says.
struct BoxParts {
    std::map<int, HWND> buttons;
    std::vector<std::string> captions;
    std::string text;
    bool informationIcon = false;
    bool errorIcon = false;
};

BOOL CALLBACK CollectPart(HWND child, LPARAM lParam) {
    auto& parts = *reinterpret_cast<BoxParts*>(lParam);
    if ((GetWindowLongW(child, GWL_STYLE) & WS_VISIBLE) == 0) {
        return TRUE;
    }
    const std::wstring kind = ClassOf(child);
    if (CompareStringOrdinal(kind.c_str(), -1, L"Button", -1, TRUE) == CSTR_EQUAL) {
        parts.buttons[GetDlgCtrlID(child)] = child;
        parts.captions.push_back(TextOf(child));
    } else if (CompareStringOrdinal(kind.c_str(), -1, L"Static", -1, TRUE) == CSTR_EQUAL) {
        if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
            const auto icon = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
            parts.informationIcon = icon == LoadIconW(nullptr, IDI_INFORMATION);
            parts.errorIcon = icon == LoadIconW(nullptr, IDI_ERROR);
        } else if (parts.text.empty()) {
            parts.text = TextOf(child);
        }
    }
    return TRUE;
}

// A box asked to close without an answer: as its close button would, and where the system
// ignores that on a box without Cancel, the answer closing stands for.
void CALLBACK CloseStubbornBox(HWND box, UINT, UINT_PTR timer, DWORD) {
    KillTimer(box, timer);
    BoxParts parts;
    EnumChildWindows(box, CollectPart, reinterpret_cast<LPARAM>(&parts));
    const int id = parts.buttons.count(IDNO) != 0 ? IDNO : IDOK;
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
}

void BoxShown(HWND box) {
    Hooks& hooks = TheHooks();
    if (!hooks.answeredBoxes.insert(box).second) {
        return;
    }
    BoxParts parts;
    EnumChildWindows(box, CollectPart, reinterpret_cast<LPARAM>(&parts));
    HWND owner = GetWindow(box, GW_OWNER);
    int flags = parts.buttons.count(IDYES) != 0 ? kMsgYesNo : kMsgOk;
    if (parts.informationIcon) {
        flags |= kMsgIconInformation;
    } else if (parts.errorIcon) {
        flags |= kMsgIconError;
    }
    ShownMessage seen{.text = parts.text,
                      .title = TextOf(box),
                      .flags = flags,
                      .owner = RefForHandle(owner),
                      .buttons = parts.captions,
                      .modal = owner == nullptr || !IsWindowEnabled(owner)};
    const int answer = internal::BoxShown(std::move(seen));
    // Posted, so the box's own loop takes the answer, as it would a person's click.
    if (answer == kCloseBox) {
        PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        SetTimer(box, 1, 1000, CloseStubbornBox);
        return;
    }
    const int id = answer == kAnswerYes ? IDYES : answer == kAnswerNo ? IDNO : IDOK;
    const auto button = parts.buttons.find(id);
    PostMessageW(
        box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
        reinterpret_cast<LPARAM>(button != parts.buttons.end() ? button->second : nullptr));
}

LRESULT CALLBACK WatchWindows(int code, WPARAM wParam, LPARAM lParam) {
    Hooks& hooks = TheHooks();
    HWND hwnd = reinterpret_cast<HWND>(wParam);
    if (code == HCBT_CREATEWND) {
        const std::wstring kind = ClassOf(hwnd);
        if (kind == L"Quillomar.Label") {
            Spy(hwnd, LabelSpy, hooks.labelProc);
        } else if (kind == L"Quillomar.Window") {
            Spy(hwnd, WindowSpy, hooks.windowProc);
        } else if (kind == L"Quillomar.Dispatcher") {
            Spy(hwnd, DispatcherSpy, hooks.dispatcherProc);
        }
    } else if (code == HCBT_ACTIVATE && ClassOf(hwnd) == L"#32770" &&
               GetWindowThreadProcessId(hwnd, nullptr) == GetCurrentThreadId()) {
        // Only the program's own boxes: under Wine another program's box can pass through here
        // when it takes the activation away.
        BoxShown(hwnd);
    } else if (code == HCBT_DESTROYWND) {
        hooks.answeredBoxes.erase(hwnd);
        hooks.paints.erase(hwnd);
    }
    return CallNextHookEx(hooks.cbt, code, wParam, lParam);
}

void CALLBACK RunLaterTimer(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    auto& later = TheHooks().later;
    const auto found = later.find(timer);
    if (found != later.end()) {
        void (*routine)() = found->second;
        later.erase(found);
        routine();
    }
}

// The key as Windows sends it: keypad digits as VK_NUMPADn, Alt chords as system keys.
void PostKey(HWND hwnd, int virtualKey, int modifiers, bool release, bool repeat) {
    WPARAM code = static_cast<WPARAM>(virtualKey);
    if ((modifiers & kKeypad) != 0 && virtualKey >= vk::kDigit0 && virtualKey <= vk::kDigit0 + 9) {
        code = VK_NUMPAD0 + static_cast<WPARAM>(virtualKey - vk::kDigit0);
    }
    const UINT scan = MapVirtualKeyW(static_cast<UINT>(code), MAPVK_VK_TO_VSC);
    LPARAM bits = 1 | (static_cast<LPARAM>(scan & 0xFF) << 16);
    if (repeat || release) {
        bits |= LPARAM{1} << 30;  // the key was down before
    }
    if (release) {
        bits |= LPARAM{1} << 31;
    }
    const bool alt = (modifiers & kModAlt) != 0;
    const UINT message =
        release ? (alt ? WM_SYSKEYUP : WM_KEYUP) : (alt ? WM_SYSKEYDOWN : WM_KEYDOWN);
    SendMessageW(hwnd, message, code, bits);
}

}  // namespace

void StartToolkit() {
    Hooks& hooks = TheHooks();
    if (hooks.cbt == nullptr) {
        hooks.cbt = SetWindowsHookExW(WH_CBT, WatchWindows, nullptr, GetCurrentThreadId());
    }
    InitToolkit();
}

void ProcessEvents(int milliseconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                continue;
            }
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        const auto now = std::chrono::steady_clock::now();
        if (now >= end) {
            return;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - now);
        MsgWaitForMultipleObjects(0, nullptr, FALSE,
                                  static_cast<DWORD>(std::min<long long>(left.count(), 5)),
                                  QS_ALLINPUT);
    }
}

void RunLater(void (*routine)(), int milliseconds) {
    const UINT_PTR timer =
        SetTimer(nullptr, 0, static_cast<UINT>(std::max(milliseconds, 0)), RunLaterTimer);
    if (timer != 0) {
        TheHooks().later[timer] = routine;
    }
}

void SendKey(ControlRef target, int virtualKey, int modifiers, bool release, bool autoRepeat) {
    HWND hwnd = HandleOf(target);
    // Windows repeats a held key as presses and releases it once: a repeated release does not
    // exist there, so none is sent.
    if (release && autoRepeat) {
        return;
    }
    // The modifiers are held for the message, as the keyboard's state the handler reads.
    BYTE saved[256];
    GetKeyboardState(saved);
    BYTE held[256];
    std::copy(std::begin(saved), std::end(saved), std::begin(held));
    held[VK_CONTROL] = (modifiers & kModCtrl) != 0 ? 0x80 : 0;
    held[VK_SHIFT] = (modifiers & kModShift) != 0 ? 0x80 : 0;
    held[VK_MENU] = (modifiers & kModAlt) != 0 ? 0x80 : 0;
    SetKeyboardState(held);
    PostKey(hwnd, virtualKey, modifiers, release, autoRepeat);
    SetKeyboardState(saved);
}

void TypeKey(ControlRef target, int virtualKey, int modifiers) {
    SendKey(target, virtualKey, modifiers, false);
    SendKey(target, virtualKey, modifiers, true);
    ProcessEvents();
}

void SendMouse(ControlRef target, Event event, int x, int y) {
    HWND hwnd = HandleOf(target);
    UINT message = WM_LBUTTONDOWN;
    WPARAM buttons = MK_LBUTTON;
    switch (event) {
        case Event::kLeftReleased:
            message = WM_LBUTTONUP;
            buttons = 0;
            break;
        case Event::kRightPressed:
            message = WM_RBUTTONDOWN;
            buttons = MK_RBUTTON;
            break;
        case Event::kRightReleased:
            message = WM_RBUTTONUP;
            buttons = 0;
            break;
        default:
            break;
    }
    SendMessageW(hwnd, message, buttons, MAKELPARAM(x, y));
}

void RequestClose(ControlRef window) {
    SendMessageW(HandleOf(ControlRef{window.window, 0}), WM_CLOSE, 0, 0);
}

ControlRef ControlAt(ControlRef window, int x, int y) {
    HWND hwnd = HandleOf(ControlRef{window.window, 0});
    HWND child = ChildWindowFromPointEx(hwnd, POINT{x, y}, CWP_SKIPINVISIBLE);
    const ControlRef ref = RefForHandle(child);
    return ref.IsNull() ? ControlRef{window.window, 0} : ref;
}

bool WindowExists(ControlRef window) {
    const WindowEntry* entry = FindWindowEntry(window.window);
    return entry != nullptr && IsWindow(entry->hwnd);
}

bool HasFocus(ControlRef window) {
    return GetFocus() == HandleOf(ControlRef{window.window, 0});
}

int WindowAlpha(ControlRef window) {
    HWND hwnd = HandleOf(ControlRef{window.window, 0});
    BYTE alpha = 255;
    DWORD flags = 0;
    if ((GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_LAYERED) != 0 &&
        GetLayeredWindowAttributes(hwnd, nullptr, &alpha, &flags) && (flags & LWA_ALPHA) != 0) {
        return alpha;
    }
    return 255;
}

bool InShape(ControlRef window, int x, int y) {
    HWND hwnd = HandleOf(ControlRef{window.window, 0});
    RECT rect{};
    GetWindowRect(hwnd, &rect);
    if (x < 0 || y < 0 || x >= rect.right - rect.left || y >= rect.bottom - rect.top) {
        return false;
    }
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    const int kind = GetWindowRgn(hwnd, region);
    const bool kept = kind == ERROR || kind == NULLREGION || PtInRegion(region, x, y) != 0;
    DeleteObject(region);
    return kept;
}

bool IsFrameless(ControlRef window) {
    const LONG style = GetWindowLongW(HandleOf(ControlRef{window.window, 0}), GWL_STYLE);
    return (style & (WS_CAPTION | WS_THICKFRAME)) == 0;
}

bool IsAlwaysOnTop(ControlRef window) {
    return (GetWindowLongW(HandleOf(ControlRef{window.window, 0}), GWL_EXSTYLE) & WS_EX_TOPMOST) !=
           0;
}

std::string Caption(ControlRef window) {
    return TextOf(HandleOf(ControlRef{window.window, 0}));
}

FontInfo LabelFont(ControlRef label) {
    ControlEntry* control = nullptr;
    HWND hwnd = HandleOf(label, &control);
    if (control == nullptr || control->kind != ControlKind::kLabel) {
        Fail("not a label", label);
    }
    HDC dc = GetDC(hwnd);
    HGDIOBJ previous = SelectObject(dc, control->font);
    wchar_t face[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, face);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, previous);
    ReleaseDC(hwnd, dc);
    // A font asked for by its character height is scaled to exactly that height; Wine rounds its
    // ascent and descent apart and reports a pixel more, so the height asked for is the answer.
    LOGFONTW asked{};
    GetObjectW(control->font, sizeof asked, &asked);
    const int pixelSize =
        asked.lfHeight < 0 ? -asked.lfHeight : metrics.tmHeight - metrics.tmInternalLeading;
    const UINT format = control->look.format;
    FontInfo font{.family = Narrow(face),
                  .pixelSize = pixelSize,
                  .bold = metrics.tmWeight > FW_MEDIUM,
                  .textColour = control->look.textColour,
                  .horizontal = (format & DT_CENTER) != 0  ? Align::kCentre
                                : (format & DT_RIGHT) != 0 ? Align::kFar
                                                           : Align::kNear,
                  .vertical = (format & DT_VCENTER) != 0  ? Align::kCentre
                              : (format & DT_BOTTOM) != 0 ? Align::kFar
                                                          : Align::kNear};
    return font;
}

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

std::vector<Colour> Grab(ControlRef ref) {
    HWND hwnd = HandleOf(ref);
    RECT client{};
    GetClientRect(hwnd, &client);
    const int width = client.right;
    const int height = client.bottom;
    std::vector<Colour> pixels;
    if (width <= 0 || height <= 0) {
        return pixels;
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ReleaseDC(nullptr, screen);
    if (bitmap == nullptr) {
        DeleteDC(dc);
        return pixels;
    }
    HGDIOBJ previous = SelectObject(dc, bitmap);
    // The control paints itself into the bitmap, as it paints on the screen.
    SendMessageW(hwnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_ERASEBKGND);
    GdiFlush();
    const auto* bgra = static_cast<const std::uint8_t*>(bits);
    pixels.reserve(static_cast<std::size_t>(width) * height);
    for (int i = 0; i < width * height; ++i) {
        pixels.push_back(Rgb(bgra[i * 4 + 2], bgra[i * 4 + 1], bgra[i * 4]));
    }
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return pixels;
}

int PaintCount(ControlRef label) {
    ControlEntry* control = nullptr;
    HWND hwnd = HandleOf(label, &control);
    if (control == nullptr || control->kind != ControlKind::kLabel) {
        Fail("not a label", label);
    }
    const auto found = TheHooks().paints.find(hwnd);
    return found != TheHooks().paints.end() ? found->second : 0;
}

void WatchGeometry(ControlRef window, void (*observer)(int, int, int, int)) {
    TheHooks().watchedWindow =
        observer != nullptr ? HandleOf(ControlRef{window.window, 0}) : nullptr;
    internal::TheObservers().geometry = observer;
}

}  // namespace testing

}  // namespace tk
