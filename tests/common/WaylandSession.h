#pragma once
// A private Wayland desktop for tests on real compositors, headless: weston (with Xwayland when
// asked), KDE's kwin_wayland (--virtual, with Xwayland) or sway (wlroots' headless backend). Each
// gets a runtime folder of its own, so its Wayland socket (and its D-Bus bus, for KWin) is nobody
// else's; the X display of its Xwayland is a number the compositor found free. The compositor runs
// in its own process group and is ended with it, as are the clients started through the session,
// also when a test fails half-way or the test program dies.
//
// sway refuses to run as root: started by root, it runs as the user "nobody" in a runtime folder
// handed to that user (root reaches its sockets all the same, and that user lets root onto its
// Xwayland). KWin carries a file capability
// (cap_sys_resource or cap_sys_nice) that a container's bounding set may lack, which makes its
// start fail with EPERM: there a copy without the capability is run.
#include "common/PeerProcess.h"

#include <QList>
#include <QProcessEnvironment>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace testsupport {

class WaylandSession {
public:
    enum class Compositor { Weston, KWin, Sway };
    struct Options {
        Compositor compositor = Compositor::Weston;
        bool xwayland = true;
        QSize screen{1024, 768};
    };

    // The programs it needs, missing ones first: empty when everything is installed.
    static QStringList MissingPrograms(Compositor compositor, bool xwayland);

    explicit WaylandSession(Options options);
    ~WaylandSession(); // Stop()
    WaylandSession(const WaylandSession&) = delete;
    WaylandSession& operator=(const WaylandSession&) = delete;

    // Starts the compositor and waits for its socket (and its X display); false, with Log()
    // telling why, when it did not come up.
    bool Start();
    void Stop();
    QString Log() const;

    // The compositor's socket as an absolute path, which WAYLAND_DISPLAY may hold.
    QString WaylandSocket() const { return m_socket; }
    // ":N" of its Xwayland; empty without one.
    QString X11Display() const { return m_x11Display; }
    // What a session sets for its programs: WAYLAND_DISPLAY, DISPLAY (with Xwayland) and
    // XDG_SESSION_TYPE=wayland, over `base`.
    QProcessEnvironment SessionEnvironment(QProcessEnvironment base) const;

    // Starts a client of the desktop (ended with the session); false when it did not start.
    bool StartClient(const QString& program, const QStringList& arguments);
    // Runs a program with the session's environment; its standard output, empty when it failed.
    QString Run(const QString& program, const QStringList& arguments, int timeoutMs = 10000) const;
    // A screenshot of the output: weston's screenshooter or grim (sway); the file, empty when
    // none could be taken (KWin).
    QString Screenshot(const QString& file) const;
    // A command to sway over its IPC socket (swaymsg); its output.
    QString SwayMessage(const QStringList& arguments) const;

private:
    bool StartWeston();
    bool StartKWin();
    bool StartSway();
    bool WaitForSocket(const QString& name);
    bool WaitForX11Display();
    bool LetRootOntoXwayland();
    QString KWinProgram();
    QStringList AsSessionUser(const QStringList& command) const;

    Options m_options;
    QTemporaryDir m_dir;
    QString m_runtimeDir;
    PeerProcess m_compositor;
    std::vector<std::unique_ptr<PeerProcess>> m_clients;
    QString m_socket;
    QString m_x11Display;
    QString m_log;
};

} // namespace testsupport
