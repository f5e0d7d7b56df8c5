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

#include "toolkit/qt/x11_atoms.h"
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

// The display check's own connection to the X server, open from OpenDisplayProbe until Qt's is.
xcb_connection_t* probe = nullptr;

// Connects to the X server that Qt will use, to find out first whether it can: Qt itself aborts
// when it cannot. False, with the reason, when it cannot.
bool OpenDisplayProbe(std::string* why) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        *why = "no display: DISPLAY is not set";
        return false;
    }
    probe = xcb_connect(display, nullptr);
    if (xcb_connection_has_error(probe) != 0) {
        xcb_disconnect(probe);
        probe = nullptr;
        *why = std::string("cannot open display ") + display;
        return false;
    }
    return true;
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

// The 32-bit values of a property as the server answered the request; none where the window or
// the property is missing or holds something else.
std::vector<std::uint32_t> PropertyValues(xcb_get_property_cookie_t asked) {
    std::vector<std::uint32_t> values;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(probe, asked, nullptr);
    if (reply != nullptr && reply->format == 32) {
        const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        values.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return values;
}

// Whether the X display's window manager says it cannot keep a window above the others: it names
// itself (_NET_SUPPORTING_WM_CHECK) but leaves _NET_WM_STATE_ABOVE out of what it supports, as
// the X window manager of wlroots-based compositors such as sway does. There a window on X loses
// what it would have on Wayland too, and more besides (the compositor places it and re-places it
// on every resize), so the game takes Wayland. No window manager, or one that does not name
// itself, keeps X: the game then stays on top by itself. Asked over the probe's connection.
bool WindowManagerLeavesNothingAbove() {
    enum : std::size_t { kCheck, kSupported, kAbove, kAtomCount };
    AtomBatch<kAtomCount> atoms(
        probe, {"_NET_SUPPORTING_WM_CHECK", "_NET_SUPPORTED", "_NET_WM_STATE_ABOVE"});
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(probe)).data->root;
    // What the window manager supports is asked for with its name, in the same round trip; it
    // counts only if the name holds.
    const xcb_get_property_cookie_t namedAsked =
        xcb_get_property(probe, 0, root, atoms[kCheck], XCB_ATOM_WINDOW, 0, 1);
    const xcb_get_property_cookie_t supportedAsked =
        xcb_get_property(probe, 0, root, atoms[kSupported], XCB_ATOM_ATOM, 0, 4096);
    const std::vector<std::uint32_t> named = PropertyValues(namedAsked);
    const std::vector<std::uint32_t> supported = PropertyValues(supportedAsked);
    // The window it names names itself too while the window manager runs; a property left
    // behind by one that has gone does not.
    if (named.empty() || PropertyValues(xcb_get_property(probe, 0, named[0], atoms[kCheck],
                                                         XCB_ATOM_WINDOW, 0, 1)) != named) {
        return false;
    }
    return !supported.empty() &&
           std::find(supported.begin(), supported.end(), atoms[kAbove]) == supported.end();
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

#ifdef QUILLOMAR_UNIX_DESKTOP
void CloseDisplayProbe() {
    if (probe != nullptr) {
        xcb_disconnect(probe);
        probe = nullptr;
    }
}
#endif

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
