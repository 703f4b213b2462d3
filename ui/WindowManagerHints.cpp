#include "ui/WindowManagerHints.h"

#include "ui/XcbSupport.h"

#include <QWidget>

#include <algorithm>
#include <vector>

namespace windowmanagerhints {

void SkipTaskbarAndPager(QWidget* window) {
    xcb_connection_t* connection = xcbsupport::ApplicationConnection();
    if (!connection || !window)
        return;
    const auto id = static_cast<xcb_window_t>(window->winId());
    const xcb_atom_t netWmState = xcbsupport::InternAtom(connection, "_NET_WM_STATE");
    std::vector<xcb_atom_t> states = xcbsupport::AtomList(connection, id, netWmState);
    for (const char* name : {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}) {
        const xcb_atom_t atom = xcbsupport::InternAtom(connection, name);
        if (atom != XCB_ATOM_NONE && std::find(states.begin(), states.end(), atom) == states.end())
            states.push_back(atom);
    }
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, netWmState, XCB_ATOM_ATOM, 32,
                        static_cast<uint32_t>(states.size()), states.data());
}

} // namespace windowmanagerhints
