// Which platform Qt is to start on, found out before it starts: Qt itself aborts when it cannot
// start, and finding out first gives the player one clear line instead.
#include <QByteArray>
#include <QDir>
#include <QLibraryInfo>
#include <QList>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/qt/backend.h"
#include "toolkit/qt/x11.h"

#if defined(__unix__) && !defined(__APPLE__)
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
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

// Opens the X probe with stderr caught: an X server that refuses the connection makes libxcb
// write the server's reason there, and on a desktop where Wayland then serves the game that line
// would be noise. The reason goes into *why instead, for the message given if nothing starts.
bool QuietlyOpenDisplayProbe(std::string* why) {
    int pipeEnds[2];
    const int savedStderr = dup(STDERR_FILENO);
    if (savedStderr < 0 || pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) {
        if (savedStderr >= 0) {
            close(savedStderr);
        }
        return OpenDisplayProbe(why);
    }
    dup2(pipeEnds[1], STDERR_FILENO);
    close(pipeEnds[1]);
    const bool opened = OpenDisplayProbe(why);
    dup2(savedStderr, STDERR_FILENO);
    close(savedStderr);
    char said[512];
    const ssize_t length = read(pipeEnds[0], said, sizeof said);
    close(pipeEnds[0]);
    if (!opened && length > 0) {
        std::string reason(said, static_cast<std::size_t>(length));
        while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\0')) {
            reason.pop_back();
        }
        *why += " (" + reason + ")";
    }
    return opened;
}

// Whether the X display's window manager says it cannot keep a window above the others: it names
// itself (_NET_SUPPORTING_WM_CHECK) but leaves _NET_WM_STATE_ABOVE out of what it supports, as
// the X window manager of wlroots-based compositors such as sway does. There a window on X loses
// what it would have on Wayland too, and more besides (the compositor places it and re-places it
// on every resize), so the game takes Wayland. No window manager, or one that does not name
// itself, keeps X: the game then stays on top by itself.
bool WindowManagerLeavesNothingAbove() {
    using Reply = std::unique_ptr<void, decltype(&std::free)>;
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection) != 0) {
        xcb_disconnect(connection);
        return false;
    }
    auto atom = [connection](const char* name) {
        const Reply reply(
            xcb_intern_atom_reply(
                connection,
                xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
                nullptr),
            &std::free);
        return reply ? static_cast<xcb_intern_atom_reply_t*>(reply.get())->atom : xcb_atom_t{};
    };
    // A property of one window, as up to `longs` 32-bit values of the given type.
    auto values = [connection](xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                               std::uint32_t longs) {
        std::vector<std::uint32_t> out;
        const Reply reply(
            xcb_get_property_reply(
                connection, xcb_get_property(connection, 0, window, property, type, 0, longs),
                nullptr),
            &std::free);
        auto* property_reply = static_cast<xcb_get_property_reply_t*>(reply.get());
        if (property_reply != nullptr && property_reply->format == 32) {
            const auto* data =
                static_cast<const std::uint32_t*>(xcb_get_property_value(property_reply));
            out.assign(data, data + xcb_get_property_value_length(property_reply) / 4);
        }
        return out;
    };
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const xcb_atom_t check = atom("_NET_SUPPORTING_WM_CHECK");
    bool leavesNothingAbove = false;
    const std::vector<std::uint32_t> named = values(root, check, XCB_ATOM_WINDOW, 1);
    // The window it names names itself too while the window manager runs; a property left
    // behind by one that has gone does not.
    if (!named.empty() && values(named[0], check, XCB_ATOM_WINDOW, 1) == named) {
        const std::vector<std::uint32_t> supported =
            values(root, atom("_NET_SUPPORTED"), XCB_ATOM_ATOM, 4096);
        const xcb_atom_t above = atom("_NET_WM_STATE_ABOVE");
        leavesNothingAbove = !supported.empty() && std::find(supported.begin(), supported.end(),
                                                             above) == supported.end();
    }
    xcb_disconnect(connection);
    return leavesNothingAbove;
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

// Settles the platform Qt starts on, X wherever an X display answers unless the player chose one,
// and whether it can start.
bool DisplayAvailable(std::string* why) {
    // A platform the player chose: Qt tries those named in turn, "xcb:option;offscreen" being
    // xcb, then offscreen, and takes the first that starts.
    const QByteArray chosen = qgetenv("QT_QPA_PLATFORM").trimmed();
    if (!chosen.isEmpty()) {
        const QList<QByteArray> entries = chosen.split(';');
        return std::any_of(entries.begin(), entries.end(), [why](const QByteArray& entry) {
            return CanStart(entry.split(':').first().trimmed(), why);
        });
    }
#ifdef QUILLOMAR_UNIX_DESKTOP
    // Left to itself, Qt prefers Wayland wherever a compositor runs. Where an X display is
    // reachable too (Xwayland), the game takes X: there it can place itself, stay on top, be
    // shaped and be dragged, unless the window manager says it keeps nothing on top. It runs on
    // Wayland where X is not reachable, or where that window manager runs and Wayland answers.
    std::string noX;
    std::string noWayland;
    if (QuietlyOpenDisplayProbe(&noX)) {
        if (!WindowManagerLeavesNothingAbove() || !WaylandReachable(&noWayland)) {
            qputenv("QT_QPA_PLATFORM", "xcb");
            return true;
        }
        CloseDisplayProbe();  // kept open only for Qt's X platform
        qputenv("QT_QPA_PLATFORM", "wayland");
        return true;
    }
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
