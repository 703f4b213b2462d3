#pragma once
// The window in front on a Wayland compositor that lists its toplevels to clients through the
// foreign-toplevel management protocol of wlroots (sway, labwc, Wayfire): a Wayland connection of
// its own, separate from the one Qt may have, that keeps each toplevel's app id, title and
// activated state as the compositor reports them. Each query first takes in what the compositor
// sent since the last one, without waiting; nothing is asked of the compositor per tick.
//
// Native Wayland programs are named by their app id ("firefox", "org.kde.falkon"), X11 programs on
// Xwayland by their WM_CLASS class. Compositors without the protocol (mutter, KWin, weston) give
// no source: the browser rule then keeps the floating window visible.
#include "platform/DesktopWindows.h"

#include <QString>
#include <QStringList>

#include <map>
#include <memory>

struct wl_display;
struct wl_registry;
struct zwlr_foreign_toplevel_manager_v1;
struct zwlr_foreign_toplevel_handle_v1;

class WaylandDesktopWindows : public DesktopWindows {
public:
    // A source for the compositor named by `socketName` (empty: $WAYLAND_DISPLAY) whose own
    // windows carry one of `programAppIds` (compared without case); null when the compositor
    // cannot be reached or lists no toplevels to clients.
    static std::unique_ptr<WaylandDesktopWindows> Open(const QString& socketName,
                                                       const QStringList& programAppIds);
    ~WaylandDesktopWindows() override;
    WaylandDesktopWindows(const WaylandDesktopWindows&) = delete;
    WaylandDesktopWindows& operator=(const WaylandDesktopWindows&) = delete;

    WindowId ForegroundWindow() override;
    // The app id; nothing when the toplevel has none or is gone.
    std::optional<QString> ClassName(WindowId window) override;
    QString Title(WindowId window) override;
    bool IsProgramWindow(WindowId window) override;

    // The toplevels the compositor listed, by app id, for tests and diagnostics.
    QStringList AppIds();

private:
    // A toplevel's state takes effect with its "done" event.
    struct Toplevel {
        WindowId id = 0;
        QString appId;
        QString title;
        bool activated = false;
        QString pendingAppId;
        QString pendingTitle;
        bool pendingActivated = false;
    };
    struct Listeners;

    WaylandDesktopWindows(wl_display* display, QStringList programAppIds);
    // Takes in every event the compositor sent meanwhile, without blocking; false once the
    // connection is broken.
    bool TakeEvents();
    const Toplevel* Find(WindowId window) const;

    wl_display* m_display;
    wl_registry* m_registry = nullptr;
    zwlr_foreign_toplevel_manager_v1* m_manager = nullptr;
    QStringList m_programAppIds;
    std::map<zwlr_foreign_toplevel_handle_v1*, Toplevel> m_toplevels;
    WindowId m_nextId = 1;
};
