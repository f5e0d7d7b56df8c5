// The test hooks of toolkit/testing.h over the Win32 backend that watch and drive it. A window hook
// on the GUI thread sees every window the game makes and every box it shows; the game's windows
// are subclassed as they are made, so paints, opacity and geometry changes are seen from outside
// the toolkit. What the screen shows is read in testing_win32_screen.cpp.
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
    // The label class itself runs the spy, so no label needs one of its own.
    bool labelClassSpied = false;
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
    return Narrow(WindowText(hwnd));
}

LRESULT CALLBACK LabelSpy(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        ++TheHooks().paints[hwnd];
    }
    return CallWindowProcW(TheHooks().labelProc, hwnd, message, wParam, lParam);
}

// Besides the window's moves, the opacity changes from other threads: they reach the window one
// message each, in call order, and what the window then holds is reported. A window that is gone
// gets none.
LRESULT CALLBACK WindowSpy(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    const LRESULT result = CallWindowProcW(TheHooks().windowProc, hwnd, message, wParam, lParam);
    Hooks& hooks = TheHooks();
    BYTE alpha = 255;
    DWORD flags = 0;
    if (message == kApplyAlpha && internal::TheObservers().alpha != nullptr &&
        EntryForHandle(hwnd) != nullptr &&
        GetLayeredWindowAttributes(hwnd, nullptr, &alpha, &flags) != FALSE) {
        internal::TheObservers().alpha(reinterpret_cast<NativeHandle>(hwnd), alpha);
    }
    if (message == WM_WINDOWPOSCHANGED && hwnd == hooks.watchedWindow &&
        internal::TheObservers().geometry != nullptr) {
        RECT rect{};
        GetWindowRect(hwnd, &rect);
        const UINT dpi = DpiOf(hwnd);
        internal::TheObservers().geometry(ToLogical(rect.left, dpi), ToLogical(rect.top, dpi),
                                          ToLogical(rect.right - rect.left, dpi),
                                          ToLogical(rect.bottom - rect.top, dpi));
    }
    return result;
}

void Spy(HWND hwnd, WNDPROC spy, WNDPROC& original) {
    const auto previous = FromInteger<WNDPROC>(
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
    auto& parts = *FromInteger<BoxParts*>(lParam);
    if (!HasShownStyle(child)) {
        return TRUE;
    }
    const std::wstring kind = ClassOf(child);
    if (CompareStringOrdinal(kind.c_str(), -1, L"Button", -1, TRUE) == CSTR_EQUAL) {
        parts.buttons[GetDlgCtrlID(child)] = child;
        parts.captions.push_back(TextOf(child));
    } else if (CompareStringOrdinal(kind.c_str(), -1, L"Static", -1, TRUE) == CSTR_EQUAL) {
        if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
            auto* const icon = FromInteger<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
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
void CALLBACK CloseStubbornBox(HWND box, UINT /*message*/, UINT_PTR timer, DWORD /*time*/) {
    KillTimer(box, timer);
    BoxParts parts;
    EnumChildWindows(box, CollectPart, reinterpret_cast<LPARAM>(&parts));
    const int id = parts.buttons.contains(IDNO) ? IDNO : IDOK;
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
    int flags = parts.buttons.contains(IDYES) ? kMsgYesNo : kMsgOk;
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
                      .modal = owner == nullptr || IsWindowEnabled(owner) == FALSE};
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
    auto* hwnd = FromInteger<HWND>(wParam);
    if (code == HCBT_CREATEWND) {
        const std::wstring kind = ClassOf(hwnd);
        if (kind == kLabelClass) {
            if (!hooks.labelClassSpied) {
                Spy(hwnd, LabelSpy, hooks.labelProc);
            }
        } else if (kind == kWindowClass) {
            Spy(hwnd, WindowSpy, hooks.windowProc);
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

void CALLBACK RunLaterTimer(HWND /*hwnd*/, UINT /*message*/, UINT_PTR timer, DWORD /*time*/) {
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
void SendKeyMessage(HWND hwnd, int virtualKey, int modifiers, bool release, bool repeat) {
    auto code = static_cast<WPARAM>(virtualKey);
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

// The label class is registered again with the spy as its procedure: every label made from then
// on counts its paints, and none costs a call of its own. No label may exist yet.
void StartToolkitForTiming() {
    InitToolkit();
    Hooks& hooks = TheHooks();
    if (hooks.labelClassSpied) {
        return;
    }
    HINSTANCE instance = Kit().instance;
    WNDCLASSEXW label{};
    label.cbSize = sizeof label;
    if (GetClassInfoExW(instance, kLabelClass, &label) == FALSE ||
        UnregisterClassW(kLabelClass, instance) == FALSE) {
        FatalError("the label class cannot be watched: a label exists already");
    }
    hooks.labelProc = label.lpfnWndProc;
    label.lpfnWndProc = LabelSpy;
    label.hInstance = instance;
    label.lpszClassName = kLabelClass;
    hooks.labelClassSpied = RegisterClassExW(&label) != 0;
    if (!hooks.labelClassSpied) {
        FatalError("the label class cannot be watched");
    }
}

void ProcessEvents(int milliseconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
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
    // The modifiers are held for the message, as the keyboard's state the handler reads. The
    // state is set only where it differs: each change is a trip to the server under Wine, and the
    // benchmark's keys, sent without modifiers, would time two of them.
    BYTE saved[256];
    GetKeyboardState(saved);
    BYTE held[256];
    std::copy(std::begin(saved), std::end(saved), std::begin(held));
    held[VK_CONTROL] = (modifiers & kModCtrl) != 0 ? 0x80 : 0;
    held[VK_SHIFT] = (modifiers & kModShift) != 0 ? 0x80 : 0;
    held[VK_MENU] = (modifiers & kModAlt) != 0 ? 0x80 : 0;
    const bool change = !std::equal(std::begin(saved), std::end(saved), std::begin(held));
    if (change) {
        SetKeyboardState(held);
    }
    SendKeyMessage(hwnd, virtualKey, modifiers, release, autoRepeat);
    if (change) {
        SetKeyboardState(saved);
    }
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
    const UINT dpi = WindowOf(target).dpi;
    SendMessageW(hwnd, message, buttons, MAKELPARAM(ToDevice(x, dpi), ToDevice(y, dpi)));
}

void SendLeftDrag(ControlRef target, int x, int y) {
    SendMessageW(HandleOf(target), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y));
}

void RequestClose(ControlRef window) {
    SendMessageW(HandleOf(ControlRef{window.window, 0}), WM_CLOSE, 0, 0);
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
