// Message boxes on Win32: the system's own box, whose flags are the toolkit's flags, and the
// fatal-error box.
#include "toolkit/win32/backend.h"

namespace tk {

using namespace detail;

namespace {

// The window an error box belongs to: the program's first window still open, if any.
HWND GameWindow() {
    for (const auto& entry : Kit().windows) {
        if (entry->hwnd != nullptr && IsWindow(entry->hwnd) != FALSE) {
            return entry->hwnd;
        }
    }
    return nullptr;
}

}  // namespace

int detail::ShowBox(std::string_view text, int flags, std::string_view title, ControlRef owner,
                    int escapeAnswer) {
    HWND parent = owner.IsNull() ? nullptr : HandleOf(owner);
    const std::wstring wideText = Widen(text);
    const std::wstring wideTitle = Widen(title);
    // The toolkit's flags are the system's own: MB_OK or MB_YESNO, and MB_ICONERROR or
    // MB_ICONINFORMATION.
    switch (MessageBoxW(parent, wideText.c_str(), wideTitle.c_str(),
                        static_cast<UINT>(flags & (kMsgButtonsMask | kMsgIconMask)))) {
        case IDYES:
            return kAnswerYes;
        case IDNO:
            return kAnswerNo;
        case IDOK:
            return kAnswerOk;
        default:
            // Closed any other way: Wine gives IDCANCEL for Escape on a Yes/No box.
            return escapeAnswer;
    }
}

void detail::ShowFatalBox(std::string_view title, std::string_view text) {
    MessageBoxW(GameWindow(), Widen(text).c_str(), Widen(title).c_str(), MB_OK | MB_ICONERROR);
}

}  // namespace tk
