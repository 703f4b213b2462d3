#pragma once
// A private X11 desktop for tests that need a real X server: Xvfb on a free display number with an
// authority file of its own, the openbox window manager and, when asked, the trayer tray host
// (which Qt's tray icon docks into over XEmbed). Each runs in its own process group and is ended
// with it, also when a test fails half-way or the test program dies.
//
// A test program either drives other programs on the display (Run, and DISPLAY/XAUTHORITY for the
// programs it starts) or, before its application object exists, moves onto it (UseInThisProcess).
#include "common/PeerProcess.h"

#include <QByteArray>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace testsupport {

class XvfbSession {
public:
    struct Options {
        QSize screen{1024, 768};
        bool trayHost = false;
    };

    // The programs it needs, missing ones first: empty when everything is installed.
    static QStringList MissingPrograms(bool trayHost = false);

    XvfbSession();
    explicit XvfbSession(Options options);
    ~XvfbSession(); // Stop()
    XvfbSession(const XvfbSession&) = delete;
    XvfbSession& operator=(const XvfbSession&) = delete;

    // Starts the server, the window manager and (with Options::trayHost) the tray host; false,
    // with Log() telling why, when one did not come up.
    bool Start();
    void Stop();
    QString Display() const { return m_display; }
    QString Authority() const; // the XAUTHORITY file of the display
    QString Log() const { return m_log; }
    // Sets DISPLAY and XAUTHORITY of this process, for its own connection and its children.
    void UseInThisProcess() const;

    // The tray host alone, for the tests of a desktop without one (or with one again).
    bool StartTrayHost();
    void StopTrayHost();
    bool TrayHostRunning() const { return m_trayHost.IsRunning(); }

    // Runs an X client on this display; its standard output, empty when it failed.
    QString Run(const QString& program, const QStringList& arguments, int timeoutMs = 10000) const;
    // The first window whose title is `title`, waiting until it is mapped; 0 when none came.
    qulonglong FindWindow(const QString& title, int timeoutMs = 10000) const;
    // The window's outer rectangle on the screen (xwininfo); null when it is gone.
    QRect WindowRect(qulonglong window) const;
    // Pointer actions through the XTEST extension (xdotool).
    void MovePointer(QPoint to) const;
    void PressButton() const;
    void ReleaseButton() const;
    // A screenshot of the whole screen (ImageMagick's import).
    QString Screenshot(const QString& file) const;

private:
    bool StartServer();
    // Adds the session's cookie for `display` to an authority file.
    bool AddCookie(const QString& authorityFile, const QString& display);
    // `env` arguments that start a program of the desktop on this display.
    QStringList DesktopEnvironment() const;
    bool WaitForWindowManager(int timeoutMs) const;

    Options m_options;
    QTemporaryDir m_dir;
    PeerProcess m_server;
    PeerProcess m_windowManager;
    PeerProcess m_trayHost;
    QByteArray m_cookie;
    QString m_display;
    QString m_log;
};

} // namespace testsupport
