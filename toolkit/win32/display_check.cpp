// Whether there is a desktop to show the window on, found out before anything is made on it.
#include <string>

#include "toolkit/win32/backend.h"

namespace tk::detail {

// Under Windows there is always a desktop; under Wine there is none without a display.
bool DisplayAvailable(std::string* why) {
    if (GetSystemMetrics(SM_CXSCREEN) <= 0) {
        *why = "no desktop to show the window on";
        return false;
    }
    return true;
}

}  // namespace tk::detail
