// What the toolkit asks of the X server itself, where Qt's answer is not enough: whether it can
// be reached at all, whether a key is still held, where a window really stands, and the window
// manager's move.
#include "toolkit/qt/x11.h"

#include <QtGui/qguiapplication_platform.h>
#include <QGuiApplication>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "toolkit/qt/registry.h"

#if defined(__unix__) && !defined(__APPLE__)
#include <xcb/xcb.h>
#define QUILLOMAR_HAS_XCB 1
#endif

namespace tk::detail {

#ifdef QUILLOMAR_HAS_XCB
namespace {

xcb_connection_t* probe = nullptr;

// Qt's own connection to the X server; nullptr unless Qt runs on X.
xcb_connection_t* Connection() {
    if (Kit().app == nullptr || QGuiApplication::platformName() != QLatin1String("xcb")) {
        return nullptr;
    }
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

}  // namespace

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

void CloseDisplayProbe() {
    if (probe != nullptr) {
        xcb_disconnect(probe);
        probe = nullptr;
    }
}

void FlushDisplay() {
    if (xcb_connection_t* connection = Connection()) {
        xcb_flush(connection);
    }
}
#else
bool OpenDisplayProbe(std::string*) {
    return true;
}
void CloseDisplayProbe() {}
void FlushDisplay() {}
#endif

bool KeyStillDown(quint32 nativeScanCode) {
#ifdef QUILLOMAR_HAS_XCB
    xcb_connection_t* connection = Connection();
    if (nativeScanCode == 0 || nativeScanCode > 255 || connection == nullptr) {
        return false;
    }
    xcb_query_keymap_reply_t* keymap =
        xcb_query_keymap_reply(connection, xcb_query_keymap(connection), nullptr);
    if (keymap == nullptr) {
        return false;
    }
    const bool down = (keymap->keys[nativeScanCode / 8] >> (nativeScanCode % 8)) & 1;
    std::free(keymap);
    return down;
#else
    (void)nativeScanCode;
    return false;
#endif
}

void SyncWindowPosition(QWidget* window) {
#ifdef QUILLOMAR_HAS_XCB
    xcb_connection_t* connection = Connection();
    if (connection == nullptr || !window->isVisible() || window->width() == 0 ||
        window->height() == 0) {
        return;
    }
    const auto id = static_cast<xcb_window_t>(window->winId());
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr);
    if (geometry == nullptr) {
        return;
    }
    xcb_translate_coordinates_reply_t* origin = xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, id, geometry->root, 0, 0), nullptr);
    std::free(geometry);
    if (origin == nullptr) {
        return;
    }
    const QPoint actual(origin->dst_x, origin->dst_y);
    std::free(origin);
    if (actual != window->geometry().topLeft()) {
        window->move(window->pos() + (actual - window->geometry().topLeft()));
    }
#else
    (void)window;
#endif
}

bool StartManagedMove(QWidget* window, QPoint globalPressPos) {
#ifdef QUILLOMAR_HAS_XCB
    xcb_connection_t* connection = Connection();
    if (connection == nullptr) {
        return false;
    }
    const xcb_atom_t moveResize = Atom(connection, "_NET_WM_MOVERESIZE");
    const xcb_atom_t supported = Atom(connection, "_NET_SUPPORTED");
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    // Only a window manager that says it moves windows on request is asked to.
    xcb_get_property_reply_t* list = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, supported, XCB_ATOM_ATOM, 0, 4096),
        nullptr);
    bool offered = false;
    if (list != nullptr) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(list));
        const int count =
            xcb_get_property_value_length(list) / static_cast<int>(sizeof(xcb_atom_t));
        offered = std::find(atoms, atoms + count, moveResize) != atoms + count;
        std::free(list);
    }
    if (!offered) {
        return false;
    }
    // The press's own screen position, straight from the server's event: the move starts where
    // the button went down, whatever Qt believes about the window's place.
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = static_cast<xcb_window_t>(window->winId());
    message.type = moveResize;
    message.data.data32[0] = static_cast<std::uint32_t>(globalPressPos.x());
    message.data.data32[1] = static_cast<std::uint32_t>(globalPressPos.y());
    message.data.data32[2] = 8;  // move
    message.data.data32[3] = 1;  // with the left button
    message.data.data32[4] = 1;  // asked for by an ordinary application
    // The window manager cannot take the pointer while the press still holds it here.
    xcb_ungrab_pointer(connection, XCB_CURRENT_TIME);
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
    return true;
#else
    (void)window;
    (void)globalPressPos;
    return false;
#endif
}

}  // namespace tk::detail
