#pragma once
// What the program asks of the desktop about the window in front: which one it is, its class and
// its title. The answers live with the interface (they need the display): X11's, and that of the
// Wayland compositors that list their windows to clients; where no foreground window can be read
// (other Wayland compositors) there is no source at all.
#include <QString>

#include <optional>

class DesktopWindows {
public:
    using WindowId = quint64;

    virtual ~DesktopWindows() = default;
    // The window in front; 0 when there is none or it cannot be had.
    virtual WindowId ForegroundWindow() = 0;
    // Its class name; nothing when the window has none or it cannot be had.
    virtual std::optional<QString> ClassName(WindowId window) = 0;
    // Its title; empty when it has none.
    virtual QString Title(WindowId window) = 0;
    // True when the desktop itself knows the window as one of this program's (a Wayland
    // compositor names each window's program); the X11 answer knows the program's windows by id.
    virtual bool IsProgramWindow(WindowId /*window*/) { return false; }
};
