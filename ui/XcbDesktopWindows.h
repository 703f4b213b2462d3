#pragma once
// The window in front on an X11 display, read through one XCB connection of its own that stays
// open: the root window's _NET_ACTIVE_WINDOW (the input focus where the window manager sets none),
// the class from WM_CLASS, the title from _NET_WM_NAME, else WM_NAME. Each answer is one round trip.
#include "platform/DesktopWindows.h"

#include <QStringList>

#include <memory>

struct xcb_connection_t;

class XcbDesktopWindows : public DesktopWindows {
public:
    // The source for the display the program runs on: null unless that display is X11 and can be
    // opened, and the session is no Wayland session (the program on Xwayland included): there the
    // compositor's list of windows is read instead (WaylandDesktopWindows), where it has one.
    static std::unique_ptr<XcbDesktopWindows> ForCurrentDisplay();
    // WAYLAND_DISPLAY is set or XDG_SESSION_TYPE is "wayland".
    static bool InWaylandSession();
    // A source for the named display (empty: $DISPLAY); null when it cannot be opened.
    static std::unique_ptr<XcbDesktopWindows> Open(const QString& displayName);
    ~XcbDesktopWindows() override;
    XcbDesktopWindows(const XcbDesktopWindows&) = delete;
    XcbDesktopWindows& operator=(const XcbDesktopWindows&) = delete;

    WindowId ForegroundWindow() override;
    std::optional<QString> ClassName(WindowId window) override;
    QString Title(WindowId window) override;

    // The instance part of WM_CLASS as well, for tests and diagnostics.
    std::optional<QStringList> ClassHint(WindowId window);

private:
    XcbDesktopWindows(xcb_connection_t* connection, quint32 root);
    WindowId InputFocus();

    xcb_connection_t* m_connection;
    quint32 m_root;
    quint32 m_netActiveWindow = 0;
    quint32 m_netWmName = 0;
    quint32 m_utf8String = 0;
};
