#pragma once
// A private X11 desktop for the tests that need a real X server: an Xvfb on a display number of
// its own with its own authority file, the openbox window manager and the trayer tray host. Each
// runs in its own process group and dies with the test program; Stop() ends the groups.
#include "common/PeerProcess.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace x11test {

class X11Session {
public:
    static constexpr int kScreenWidth = 1280;
    static constexpr int kScreenHeight = 800;

    X11Session();
    ~X11Session();
    X11Session(const X11Session&) = delete;
    X11Session& operator=(const X11Session&) = delete;

    // Starts the server, sets DISPLAY and XAUTHORITY for this process and its children, then the
    // window manager and the tray host. False, with Error() saying why, when one did not come up.
    bool Start();
    void Stop();
    QString Error() const { return m_error; }
    QString Display() const { return m_display; }

    // The tray host alone, for the tests of a desktop without one.
    bool StartTrayHost();
    void StopTrayHost();
    bool TrayHostRunning() const { return m_trayHost.IsRunning(); }

    // The session of this test program (null before main() started it).
    static X11Session* Current();

private:
    bool StartServer(int displayNumber);
    bool WriteAuthority(const QString& display);

    QTemporaryDir m_dir;
    QString m_display;
    QString m_error;
    testsupport::PeerProcess m_server;
    testsupport::PeerProcess m_windowManager;
    testsupport::PeerProcess m_trayHost;
};

// Waits until `predicate` holds or `timeoutMs` passed, processing events; whether it held.
bool WaitFor(const std::function<bool()>& predicate, int timeoutMs);
// Runs a command (xdotool, xprop, ...) on the session's display; its trimmed standard output, or a
// null text when it failed.
QString RunTool(const QString& program, const QStringList& arguments, int timeoutMs = 10000);

} // namespace x11test
