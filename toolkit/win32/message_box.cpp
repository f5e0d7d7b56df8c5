// Message boxes on Win32: the system's own box, whose flags are the toolkit's flags.
#include "toolkit/win32/backend.h"

namespace tk {

using namespace detail;

int ShowMessage(std::string_view text, int flags, std::string_view title, ControlRef owner) {
    HWND parent = owner.IsNull() ? nullptr : HandleOf(owner);
    const std::wstring wideText = Widen(text);
    const std::wstring wideTitle = Widen(title);
    // The toolkit's flags are the system's own: MB_OK or MB_YESNO, and MB_ICONERROR or
    // MB_ICONINFORMATION.
    const bool yesNo = (flags & 0x0F) == kMsgYesNo;
    switch (
        MessageBoxW(parent, wideText.c_str(), wideTitle.c_str(), static_cast<UINT>(flags & 0xFF))) {
        case IDYES:
            return kAnswerYes;
        case IDNO:
            return kAnswerNo;
        case IDOK:
            return kAnswerOk;
        default:
            // Closed any other way: Wine gives IDCANCEL for Escape on a Yes/No box.
            return yesNo ? kAnswerNo : kAnswerOk;
    }
}

}  // namespace tk
