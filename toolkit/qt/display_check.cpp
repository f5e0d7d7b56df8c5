// Whether the platform Qt will pick can start. Qt itself aborts when it cannot; finding out first
// gives the player one clear line instead.
#include <QByteArray>

#include "toolkit/qt/registry.h"
#include "toolkit/qt/x11.h"

namespace tk::detail {

bool DisplayAvailable(std::string* why) {
    // The first platform named, without its options: "xcb:option;offscreen" is "xcb".
    QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    for (char separator : {';', ':'}) {
        if (const qsizetype at = platform.indexOf(separator); at >= 0) {
            platform.truncate(at);
        }
    }
    platform = platform.trimmed();
    if (platform.isEmpty()) {
#if defined(__unix__) && !defined(__APPLE__)
        platform = qEnvironmentVariableIsEmpty("DISPLAY") &&
                           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
                       ? "wayland"
                       : "xcb";
#else
        return true;
#endif
    }
    if (platform == "xcb") {
        return OpenDisplayProbe(why);
    }
    if (platform == "wayland" && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        *why = "no display: WAYLAND_DISPLAY is not set";
        return false;
    }
    return true;
}

}  // namespace tk::detail
