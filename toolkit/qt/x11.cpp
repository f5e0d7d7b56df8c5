// What the toolkit asks of the X server itself, where Qt's answer is not enough: whether a
// compositor blends the windows, key releases only for keys that really go up, where a window
// really stands, the window manager's move and the window's Motif hints. Whether the server can be
// reached at all is the display check's question (display_check.cpp). The build takes
// x11_none.cpp instead where there is no X.
#include "toolkit/qt/x11.h"

#include <QtGui/qguiapplication_platform.h>
#include <QGuiApplication>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include <xcb/xcb.h>

#include "toolkit/qt/backend.h"
#include "toolkit/qt/screen_geometry.h"
#include "toolkit/qt/x11_atoms.h"
#include "toolkit/qt/x11_extensions.h"

namespace tk::detail {

namespace {

// Whether the server agreed to send a held key's repeats as presses alone.
bool realReleasesOnly = false;

// _NET_WM_MOVERESIZE's words: what to do, which button drives it, and who asks.
constexpr std::uint32_t kMoveResizeMove = 8;
constexpr std::uint32_t kMoveResizeCancel = 11;
constexpr std::uint32_t kLeftButton = 1;
constexpr std::uint32_t kSourceApplication = 1;

// Qt's own connection to the X server; nullptr unless Qt runs on X.
xcb_connection_t* Connection() {
    if (Kit().app == nullptr || QGuiApplication::platformName() != QLatin1String("xcb")) {
        return nullptr;
    }
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

// Every atom the toolkit names on Qt's connection, asked for together the first time one is
// needed; the server keeps an atom for as long as it runs.
enum AtomName : std::size_t {
    kCompositorSelection,
    kMotifHints,
    kWindowType,
    kNormalWindowType,
    kProtocols,
    kSyncRequest,
    kMoveResize,
    kSupported,
    kAtomCount,
};
constexpr std::array<std::string_view, kAtomCount> kAtomNames{
    "_NET_WM_CM_S0", "_MOTIF_WM_HINTS",      "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL",
    "WM_PROTOCOLS",  "_NET_WM_SYNC_REQUEST", "_NET_WM_MOVERESIZE",  "_NET_SUPPORTED",
};
std::optional<AtomBatch<kAtomCount>> atoms;

// Sends the requests for the atoms, once per connection, without waiting for the answers.
void AskForAtoms(xcb_connection_t* connection) {
    if (!atoms || atoms->Connection() != connection) {
        atoms.emplace(connection, kAtomNames);
    }
}

xcb_atom_t Atom(xcb_connection_t* connection, AtomName name) {
    AskForAtoms(connection);
    return (*atoms)[name];
}

xcb_window_t RootWindow(xcb_connection_t* connection) {
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

// Where the server shows a window: its top-left corner on the root window and its size, both in
// device pixels. Empty when the server no longer knows the window.
std::optional<QRect> ServerGeometry(xcb_connection_t* connection, xcb_window_t id) {
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr);
    if (geometry == nullptr) {
        return std::nullopt;
    }
    xcb_translate_coordinates_reply_t* origin = xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, id, geometry->root, 0, 0), nullptr);
    std::optional<QRect> shown;
    if (origin != nullptr) {
        shown = QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
    }
    std::free(origin);
    std::free(geometry);
    return shown;
}

// Whether the window manager lists the atom in _NET_SUPPORTED.
bool Supported(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t atom) {
    xcb_get_property_reply_t* list = xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, root, Atom(connection, kSupported), XCB_ATOM_ATOM, 0, 4096),
        nullptr);
    if (list == nullptr) {
        return false;
    }
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(list));
    const int count = xcb_get_property_value_length(list) / static_cast<int>(sizeof(xcb_atom_t));
    const bool found = std::find(atoms, atoms + count, atom) != atoms + count;
    std::free(list);
    return found;
}

// Takes _NET_WM_SYNC_REQUEST out of the window's WM_PROTOCOLS, which Qt puts in. A window
// manager that knows the window answers its resizes sends the next resize only once the last one
// is answered, and the program answers only from its event loop: the collapse, which changes the
// size hundreds of times in one handler, would be held up at every step, or see steps dropped.
// A window of fixed size has no use for the protocol otherwise.
void DropResizeSync(xcb_connection_t* connection, xcb_window_t id) {
    const xcb_atom_t protocols = Atom(connection, kProtocols);
    const xcb_atom_t sync = Atom(connection, kSyncRequest);
    xcb_get_property_reply_t* list = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, id, protocols, XCB_ATOM_ATOM, 0, 64), nullptr);
    if (list == nullptr) {
        return;
    }
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(list));
    const int count = xcb_get_property_value_length(list) / static_cast<int>(sizeof(xcb_atom_t));
    std::vector<xcb_atom_t> kept;
    std::copy_if(atoms, atoms + count, std::back_inserter(kept),
                 [sync](xcb_atom_t atom) { return atom != sync; });
    std::free(list);
    if (static_cast<int>(kept.size()) != count) {
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, protocols, XCB_ATOM_ATOM, 32,
                            static_cast<std::uint32_t>(kept.size()), kept.data());
    }
}

xcb_client_message_event_t MoveResizeMessage(QWidget* window, xcb_atom_t moveResize,
                                             std::array<std::uint32_t, 5> words) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = static_cast<xcb_window_t>(window->winId());
    message.type = moveResize;
    std::copy(words.begin(), words.end(), message.data.data32);
    return message;
}

void SendToRoot(xcb_connection_t* connection, xcb_window_t root,
                const xcb_client_message_event_t& message) {
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
}

}  // namespace

void FlushDisplay() {
    if (xcb_connection_t* connection = Connection()) {
        xcb_flush(connection);
    }
}

void AskForRealKeyReleases() {
    xcb_connection_t* connection = Connection();
    if (connection == nullptr) {
        return;
    }
    // X repeats a held key as a release and a press each time, and the program cannot tell such
    // a release from a real one but by guessing from the next event: Qt takes a press of the same
    // key within 10 ms for a repeat, which eats the release of a quick double tap. XKB can send
    // the repeats as presses alone instead, and then every release is real. A request to an
    // extension the server lacks would close the connection, so its presence (which Qt has
    // already asked, and xcb remembers) is checked first.
    const XkbCalls* xkb = Xkb();
    const xcb_query_extension_reply_t* present =
        xkb != nullptr ? xcb_get_extension_data(connection, xkb->id) : nullptr;
    if (present == nullptr || present->present == 0) {
        return;
    }
    // Both requests, and those for the toolkit's atoms, go out before any answer is awaited: one
    // round trip for all. The flags' answer alone says what the server does from now on.
    constexpr std::uint32_t kDetectable = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
    const xcb_xkb_use_extension_cookie_t use =
        xkb->useExtension(connection, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION);
    const xcb_xkb_per_client_flags_cookie_t set =
        xkb->perClientFlags(connection, XCB_XKB_ID_USE_CORE_KBD, kDetectable, kDetectable, 0, 0, 0);
    AskForAtoms(connection);
    xcb_discard_reply(connection, use.sequence);
    xcb_generic_error_t* refused = nullptr;
    xcb_xkb_per_client_flags_reply_t* flags = xkb->perClientFlagsReply(connection, set, &refused);
    realReleasesOnly = flags != nullptr && (flags->value & kDetectable) != 0;
    std::free(flags);
    std::free(refused);
}

bool KeyReleasesAreReal() {
    return realReleasesOnly && Connection() != nullptr;
}

void AwaitWindowGeometry(QWidget* window) {
    xcb_connection_t* connection = Connection();
    if (connection == nullptr || !window->isVisible() || window->width() == 0 ||
        window->height() == 0) {
        return;
    }
    xcb_flush(connection);
    const QRect wanted(ToDevicePixels(window->geometry().topLeft()),
                       window->size() * window->devicePixelRatio());
    const auto id = static_cast<xcb_window_t>(window->winId());
    // Waited for as long as the screen keeps following; a window manager that stops following
    // is given up on after a while.
    constexpr auto kPatience = std::chrono::milliseconds(500);
    constexpr auto kPause = std::chrono::microseconds(250);
    std::optional<QRect> last;
    auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < deadline) {
        const std::optional<QRect> shown = ServerGeometry(connection, id);
        if (!shown || *shown == wanted) {
            return;
        }
        if (shown != last) {
            last = shown;
            deadline = std::chrono::steady_clock::now() + kPatience;
        }
        std::this_thread::sleep_for(kPause);
    }
}

void SyncWindowPosition(QWidget* window) {
    xcb_connection_t* connection = Connection();
    if (connection == nullptr || !window->isVisible() || window->width() == 0 ||
        window->height() == 0) {
        return;
    }
    const std::optional<QRect> shown =
        ServerGeometry(connection, static_cast<xcb_window_t>(window->winId()));
    if (!shown) {
        return;
    }
    // The server answers in device pixels; Qt's geometry is in logical ones.
    const QPoint actual = FromDevicePixels(shown->topLeft());
    if (actual != window->geometry().topLeft()) {
        window->move(window->pos() + (actual - window->geometry().topLeft()));
    }
}

bool CompositorRuns() {
    xcb_connection_t* connection = Connection();
    if (connection == nullptr) {
        return false;
    }
    // The selection names the screen; the program runs on the server's first, as RootWindow
    // takes it.
    xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, Atom(connection, kCompositorSelection)),
        nullptr);
    const bool owned = owner != nullptr && owner->owner != XCB_NONE;
    std::free(owner);
    return owned;
}

void ShapeInputOnly(QWidget* window) {
    xcb_connection_t* connection = Connection();
    if (connection == nullptr || !window->testAttribute(Qt::WA_TranslucentBackground)) {
        return;
    }
    const ShapeCalls* shape = Shape();
    const xcb_query_extension_reply_t* present =
        shape != nullptr ? xcb_get_extension_data(connection, shape->id) : nullptr;
    if (present == nullptr || present->present == 0) {
        return;
    }
    // Qt gives the mask to the window's bounding shape, in device pixels: the server copies it to
    // the input shape, so that a press on a transparent corner still goes to what lies behind,
    // and the window is drawn whole again.
    const auto id = static_cast<xcb_window_t>(window->winId());
    shape->combine(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_SHAPE_SK_BOUNDING, id, 0,
                   0, id);
    shape->mask(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, id, 0, 0, XCB_NONE);
    xcb_flush(connection);
}

void TakeInputFocus(QWidget* window, quint64 pressTime) {
    xcb_connection_t* connection = Connection();
    if (connection == nullptr || !window->isVisible()) {
        return;
    }
    // A press's time is the server's, in milliseconds on 32 bits.
    const auto time = static_cast<xcb_timestamp_t>(pressTime);
    xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT,
                        static_cast<xcb_window_t>(window->winId()),
                        time != 0 ? time : xcb_timestamp_t{XCB_CURRENT_TIME});
    xcb_flush(connection);
}

HandOver StartManagedMove(QWidget* window, QPointF globalPressPos) {
    xcb_connection_t* connection = Connection();
    if (connection == nullptr) {
        return HandOver::kNoWindowManager;
    }
    const xcb_atom_t moveResize = Atom(connection, kMoveResize);
    const xcb_window_t root = RootWindow(connection);
    // Only a window manager that says it moves windows on request is asked to.
    if (!Supported(connection, root, moveResize)) {
        return HandOver::kNoWindowManager;
    }
    // The button can be up again before the drag is handled here. The window manager would then
    // start a move that waits for a release which has already happened, and the window would
    // follow the pointer with no button held; such a drag moves nothing more.
    xcb_query_pointer_reply_t* pointer =
        xcb_query_pointer_reply(connection, xcb_query_pointer(connection, root), nullptr);
    const bool held = pointer != nullptr && (pointer->mask & XCB_BUTTON_MASK_1) != 0;
    const QPoint now = pointer != nullptr ? QPoint(pointer->root_x, pointer->root_y) : QPoint();
    std::free(pointer);
    if (!held) {
        return HandOver::kAlreadyReleased;
    }
    // All in device pixels, as the server and the window manager count: the press from its
    // event, where the pointer and the window are now from the server, whatever Qt believes
    // about the window's place. The window manager takes the request to move the window before
    // the move, as they come in this order, and counts the move from the pointer's place sent.
    const auto id = static_cast<xcb_window_t>(window->winId());
    const QPoint travel = now - ToDevicePixels(globalPressPos);
    if (const std::optional<QRect> shown = ServerGeometry(connection, id);
        shown && !travel.isNull()) {
        const QPoint place = shown->topLeft() + travel;
        const std::array<std::uint32_t, 2> position = {static_cast<std::uint32_t>(place.x()),
                                                       static_cast<std::uint32_t>(place.y())};
        xcb_configure_window(connection, id, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y,
                             position.data());
    }
    xcb_client_message_event_t message =
        MoveResizeMessage(window, moveResize,
                          {static_cast<std::uint32_t>(now.x()), static_cast<std::uint32_t>(now.y()),
                           kMoveResizeMove, kLeftButton, kSourceApplication});
    // The window manager cannot take the pointer while the press still holds it here.
    xcb_ungrab_pointer(connection, XCB_CURRENT_TIME);
    SendToRoot(connection, root, message);
    return HandOver::kMoving;
}

void CancelManagedMove(QWidget* window) {
    xcb_connection_t* connection = Connection();
    if (connection == nullptr) {
        return;
    }
    const xcb_window_t root = RootWindow(connection);
    SendToRoot(connection, root,
               MoveResizeMessage(window, Atom(connection, kMoveResize),
                                 {0, 0, kMoveResizeCancel, kLeftButton, kSourceApplication}));
}

void SetFixedWindowHints(QWidget* window) {
    xcb_connection_t* connection = Connection();
    if (connection == nullptr) {
        return;
    }
    const auto id = static_cast<xcb_window_t>(window->winId());
    // Motif's hints as window managers read them: flags, functions, decorations, input mode,
    // status. Qt writes them with no functions field for a window without a frame, which lets a
    // window manager offer a maximise and a resize the window has no box for.
    constexpr std::uint32_t kFunctionsField = 1;
    constexpr std::uint32_t kDecorationsField = 2;
    constexpr std::uint32_t kMove = 4;
    constexpr std::uint32_t kMinimise = 8;
    constexpr std::uint32_t kClose = 32;
    const std::array<std::uint32_t, 5> hints = {kFunctionsField | kDecorationsField,
                                                kMove | kMinimise | kClose, 0, 0, 0};
    const xcb_atom_t motif = Atom(connection, kMotifHints);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, motif, motif, 32,
                        static_cast<std::uint32_t>(hints.size()), hints.data());
    // Qt also calls a window without a frame KDE's "override" type, which some window managers
    // (openbox) read as "no functions at all" once the hints name any: the window could no
    // longer be moved. Without a frame and with these hints, it is an ordinary window.
    const xcb_atom_t normal = Atom(connection, kNormalWindowType);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, Atom(connection, kWindowType),
                        XCB_ATOM_ATOM, 32, 1, &normal);
    DropResizeSync(connection, id);
    xcb_flush(connection);
}

}  // namespace tk::detail
