// Message boxes on Win32: the system's own box, whose flags are the toolkit's flags.
#include "toolkit/win32/backend.h"

namespace tk {

using namespace detail;

int ShowMessage(std::string_view text, int flags, std::string_view title, ControlRef owner) {
    HWND parent = owner.IsNull() ? nullptr : HandleOf(owner);
    const std::wstring wideText = Widen(text);
    const std::wstring wideTitle = Widen(title);
    // The toolkit's buttons and icons are the system's MB_ values; its answers are the system's
    // IDOK ... IDNO less one.
    const int answer =
        MessageBoxW(parent, wideText.c_str(), wideTitle.c_str(), static_cast<UINT>(flags & 0xFF));
    const int buttons = flags & 0x0F;
    // A Yes/No box closed any other way (Escape under some systems) counts as No, an OK box as OK.
    if (answer == IDCANCEL || answer == 0) {
        if (buttons == MB_YESNO) {
            return kAnswerNo;
        }
        if (buttons == MB_OK) {
            return kAnswerOk;
        }
        return kAnswerCancel;
    }
    return answer - 1;
}

}  // namespace tk
