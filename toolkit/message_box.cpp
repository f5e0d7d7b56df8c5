// Message boxes, the same rule on every platform: a box closed other than by one of its buttons
// (Escape, its close button) answers No, or OK where OK is its only button.
#include "toolkit/platform.h"

namespace tk {

int ShowMessage(std::string_view text, int flags, std::string_view title, ControlRef owner) {
    const bool yesNo = (flags & kMsgButtonsMask) == kMsgYesNo;
    return detail::ShowBox(text, flags, title, owner, yesNo ? kAnswerNo : kAnswerOk);
}

}  // namespace tk
