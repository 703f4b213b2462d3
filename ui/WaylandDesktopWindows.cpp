#include "ui/WaylandDesktopWindows.h"

#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"

#include <wayland-client.h>

#include <poll.h>

#include <algorithm>
#include <cstring>

namespace {

// Version 3 adds the parent event, which the rule ignores; every event up to it is handled.
constexpr quint32 kManagerVersion = 3;

QString text(const char* utf8) {
    return QString::fromUtf8(utf8 ? utf8 : "");
}

bool holdsActivated(wl_array* states) {
    const auto* begin = static_cast<const quint32*>(states->data);
    const auto* end = begin + states->size / sizeof(quint32);
    return std::find(begin, end, quint32(ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED)) != end;
}

} // namespace

// The protocol's callbacks: `data` is the source.
struct WaylandDesktopWindows::Listeners {
    static WaylandDesktopWindows* Source(void* data) { return static_cast<WaylandDesktopWindows*>(data); }

    static void Global(void* data, wl_registry* registry, quint32 name, const char* interface,
                       quint32 version) {
        WaylandDesktopWindows* source = Source(data);
        if (source->m_manager || std::strcmp(interface, zwlr_foreign_toplevel_manager_v1_interface.name) != 0)
            return;
        source->m_manager = static_cast<zwlr_foreign_toplevel_manager_v1*>(wl_registry_bind(
            registry, name, &zwlr_foreign_toplevel_manager_v1_interface, std::min(version, kManagerVersion)));
        zwlr_foreign_toplevel_manager_v1_add_listener(source->m_manager, &kManager, source);
    }
    static void GlobalRemove(void*, wl_registry*, quint32) {}

    static void NewToplevel(void* data, zwlr_foreign_toplevel_manager_v1*,
                            zwlr_foreign_toplevel_handle_v1* handle) {
        WaylandDesktopWindows* source = Source(data);
        Toplevel& toplevel = source->m_toplevels[handle];
        toplevel.id = source->m_nextId++;
        zwlr_foreign_toplevel_handle_v1_add_listener(handle, &kToplevel, source);
    }
    static void Finished(void* data, zwlr_foreign_toplevel_manager_v1* manager) {
        // The compositor lists no more toplevels: the rule sees none in front from now on.
        WaylandDesktopWindows* source = Source(data);
        zwlr_foreign_toplevel_manager_v1_destroy(manager);
        source->m_manager = nullptr;
    }

    static Toplevel* Find(void* data, zwlr_foreign_toplevel_handle_v1* handle) {
        auto& toplevels = Source(data)->m_toplevels;
        const auto found = toplevels.find(handle);
        return found == toplevels.end() ? nullptr : &found->second;
    }
    static void Title(void* data, zwlr_foreign_toplevel_handle_v1* handle, const char* title) {
        if (Toplevel* toplevel = Find(data, handle))
            toplevel->pendingTitle = text(title);
    }
    static void AppId(void* data, zwlr_foreign_toplevel_handle_v1* handle, const char* appId) {
        if (Toplevel* toplevel = Find(data, handle))
            toplevel->pendingAppId = text(appId);
    }
    static void OutputEnter(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}
    static void OutputLeave(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}
    static void State(void* data, zwlr_foreign_toplevel_handle_v1* handle, wl_array* states) {
        if (Toplevel* toplevel = Find(data, handle))
            toplevel->pendingActivated = holdsActivated(states);
    }
    static void Done(void* data, zwlr_foreign_toplevel_handle_v1* handle) {
        if (Toplevel* toplevel = Find(data, handle)) {
            toplevel->appId = toplevel->pendingAppId;
            toplevel->title = toplevel->pendingTitle;
            toplevel->activated = toplevel->pendingActivated;
        }
    }
    static void Closed(void* data, zwlr_foreign_toplevel_handle_v1* handle) {
        Source(data)->m_toplevels.erase(handle);
        zwlr_foreign_toplevel_handle_v1_destroy(handle);
    }
    static void Parent(void*, zwlr_foreign_toplevel_handle_v1*, zwlr_foreign_toplevel_handle_v1*) {}

    static constexpr wl_registry_listener kRegistry{Global, GlobalRemove};
    static constexpr zwlr_foreign_toplevel_manager_v1_listener kManager{NewToplevel, Finished};
    static constexpr zwlr_foreign_toplevel_handle_v1_listener kToplevel{
        Title, AppId, OutputEnter, OutputLeave, State, Done, Closed, Parent};
};

std::unique_ptr<WaylandDesktopWindows> WaylandDesktopWindows::Open(const QString& socketName,
                                                                   const QStringList& programAppIds) {
    const QByteArray name = socketName.toLocal8Bit();
    wl_display* display = wl_display_connect(name.isEmpty() ? nullptr : name.constData());
    if (!display)
        return nullptr;
    std::unique_ptr<WaylandDesktopWindows> source(new WaylandDesktopWindows(display, programAppIds));
    source->m_registry = wl_display_get_registry(display);
    wl_registry_add_listener(source->m_registry, &Listeners::kRegistry, source.get());
    // The globals, then the toplevels listed on binding, then their first states.
    for (int round = 0; round < 3; ++round) {
        if (wl_display_roundtrip(display) < 0)
            return nullptr;
        if (round == 0 && !source->m_manager)
            return nullptr;
    }
    return source;
}

WaylandDesktopWindows::WaylandDesktopWindows(wl_display* display, QStringList programAppIds)
    : m_display(display), m_programAppIds(std::move(programAppIds)) {}

WaylandDesktopWindows::~WaylandDesktopWindows() {
    for (auto& [handle, toplevel] : m_toplevels)
        zwlr_foreign_toplevel_handle_v1_destroy(handle);
    if (m_manager)
        zwlr_foreign_toplevel_manager_v1_destroy(m_manager);
    if (m_registry)
        wl_registry_destroy(m_registry);
    wl_display_disconnect(m_display);
}

bool WaylandDesktopWindows::TakeEvents() {
    // The usual reading sequence of a client that owns its connection, with a poll that never waits.
    while (wl_display_prepare_read(m_display) != 0) {
        if (wl_display_dispatch_pending(m_display) < 0)
            return false;
    }
    wl_display_flush(m_display);
    pollfd readable{wl_display_get_fd(m_display), POLLIN, 0};
    if (::poll(&readable, 1, 0) > 0 && (readable.revents & POLLIN)) {
        if (wl_display_read_events(m_display) < 0)
            return false;
    } else {
        wl_display_cancel_read(m_display);
    }
    return wl_display_dispatch_pending(m_display) >= 0;
}

const WaylandDesktopWindows::Toplevel* WaylandDesktopWindows::Find(WindowId window) const {
    for (const auto& [handle, toplevel] : m_toplevels) {
        if (toplevel.id == window)
            return &toplevel;
    }
    return nullptr;
}

DesktopWindows::WindowId WaylandDesktopWindows::ForegroundWindow() {
    if (!TakeEvents())
        return 0;
    for (const auto& [handle, toplevel] : m_toplevels) {
        if (toplevel.activated)
            return toplevel.id;
    }
    return 0;
}

std::optional<QString> WaylandDesktopWindows::ClassName(WindowId window) {
    const Toplevel* toplevel = Find(window);
    if (!toplevel || toplevel->appId.isEmpty())
        return std::nullopt;
    return toplevel->appId;
}

QString WaylandDesktopWindows::Title(WindowId window) {
    const Toplevel* toplevel = Find(window);
    return toplevel ? toplevel->title : QString();
}

bool WaylandDesktopWindows::IsProgramWindow(WindowId window) {
    const Toplevel* toplevel = Find(window);
    return toplevel && !toplevel->appId.isEmpty() &&
           m_programAppIds.contains(toplevel->appId, Qt::CaseInsensitive);
}

QStringList WaylandDesktopWindows::AppIds() {
    TakeEvents();
    QStringList ids;
    for (const auto& [handle, toplevel] : m_toplevels)
        ids << toplevel.appId;
    return ids;
}
