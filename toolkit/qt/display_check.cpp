// Which platform Qt is to start on, found out before it starts: Qt itself aborts when it cannot
// start, and finding out first gives the player one clear line instead.
#include <QByteArray>
#include <QDir>
#include <QLibraryInfo>
#include <QList>

#include <string>

#include "toolkit/qt/registry.h"
#include "toolkit/qt/x11.h"

#if defined(__unix__) && !defined(__APPLE__)
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#define QUILLOMAR_UNIX_DESKTOP 1
#endif

namespace tk::detail {

namespace {

#ifdef QUILLOMAR_UNIX_DESKTOP
// Whether a Wayland compositor answers where Qt's Wayland platform would look for one, and that
// platform is installed.
bool WaylandReachable(std::string* why) {
    const QDir plugins(QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                       QStringLiteral("/platforms"));
    if (plugins.entryList({QStringLiteral("libqwayland-*")}, QDir::Files).isEmpty()) {
        *why = "Qt's Wayland platform is not installed";
        return false;
    }
    if (!qEnvironmentVariableIsEmpty("WAYLAND_SOCKET")) {
        return true;  // a connection handed over by whoever started the program
    }
    QByteArray name = qgetenv("WAYLAND_DISPLAY");
    if (name.isEmpty()) {
        name = "wayland-0";
    }
    QByteArray path = name;
    if (!name.startsWith('/')) {
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        if (runtime.isEmpty()) {
            *why = "no Wayland display: XDG_RUNTIME_DIR is not set";
            return false;
        }
        path = runtime + '/' + name;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (static_cast<std::size_t>(path.size()) >= sizeof address.sun_path) {
        *why = "no Wayland display: its socket's path is too long";
        return false;
    }
    std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool answered =
        fd >= 0 && connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0) {
        close(fd);
    }
    if (!answered) {
        *why = "no Wayland display answers at " + path.toStdString();
    }
    return answered;
}
#endif

// Whether the platform of this name can start; one Qt does not build on is its own concern.
bool CanStart([[maybe_unused]] const QByteArray& platform, [[maybe_unused]] std::string* why) {
#ifdef QUILLOMAR_UNIX_DESKTOP
    if (platform == "xcb") {
        return OpenDisplayProbe(why);
    }
    if (platform.startsWith("wayland")) {
        return WaylandReachable(why);
    }
#endif
    return true;
}

}  // namespace

bool DisplayAvailable(std::string* why) {
    // A platform the player chose: Qt tries those named in turn, "xcb:option;offscreen" being
    // xcb, then offscreen, and takes the first that starts.
    const QByteArray chosen = qgetenv("QT_QPA_PLATFORM").trimmed();
    if (!chosen.isEmpty()) {
        for (const QByteArray& entry : chosen.split(';')) {
            if (CanStart(entry.split(':').first().trimmed(), why)) {
                return true;
            }
        }
        return false;
    }
#ifdef QUILLOMAR_UNIX_DESKTOP
    // Left to itself, Qt prefers Wayland wherever a compositor runs. Where an X display is
    // reachable too (Xwayland), the game takes X: there it can place itself, stay on top, be
    // shaped and be dragged. Only where X is not reachable does it run on Wayland.
    std::string noX;
    if (OpenDisplayProbe(&noX)) {
        qputenv("QT_QPA_PLATFORM", "xcb");
        return true;
    }
    std::string noWayland;
    if (WaylandReachable(&noWayland)) {
        qputenv("QT_QPA_PLATFORM", "wayland");
        return true;
    }
    *why = noX + "; " + noWayland;
    return false;
#else
    return true;
#endif
}

}  // namespace tk::detail
