#include "ui/WindowManagerMove.h"

#include "ui/XcbSupport.h"

#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace windowmanagermove {
namespace {

bool managerSupports(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t wanted) {
    const std::vector<xcb_atom_t> supported =
        xcbsupport::AtomList(connection, root, xcbsupport::InternAtom(connection, "_NET_SUPPORTED"));
    return std::find(supported.begin(), supported.end(), wanted) != supported.end();
}

} // namespace

bool Start(QWidget* window, const QPoint& pressGlobal) {
    if (!window || !window->windowHandle())
        return false;
    xcb_connection_t* connection = xcbsupport::ApplicationConnection();
    if (!connection) // a Wayland compositor moves from where the pointer is; offscreen says no
        return window->windowHandle()->startSystemMove();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const xcb_atom_t moveResize = xcbsupport::InternAtom(connection, "_NET_WM_MOVERESIZE");
    if (moveResize == XCB_ATOM_NONE || !managerSupports(connection, root, moveResize))
        return false;
    // Qt's own request names the pointer's last place mapped through the window's new place, so a
    // window moved on the way lands off by the distance the pointer had gone; this names the press.
    const qreal ratio = window->windowHandle()->devicePixelRatio();
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = static_cast<xcb_window_t>(window->winId());
    message.type = moveResize;
    message.data.data32[0] = static_cast<uint32_t>(qRound(pressGlobal.x() * ratio));
    message.data.data32[1] = static_cast<uint32_t>(qRound(pressGlobal.y() * ratio));
    message.data.data32[2] = 8; // _NET_WM_MOVERESIZE_MOVE
    message.data.data32[3] = XCB_BUTTON_INDEX_1;
    message.data.data32[4] = 1; // a normal application asks
    // The button's implicit grab goes, so that the window manager can take the pointer.
    xcb_ungrab_pointer(connection, XCB_CURRENT_TIME);
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
    return true;
}

} // namespace windowmanagermove
