#pragma once
// What the program asks of the desktop about the window in front: which one it is, its class and
// its title. The X11 answer lives with the interface (it needs the display); where no foreground
// window can be read (Wayland) there is no source at all.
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
};
