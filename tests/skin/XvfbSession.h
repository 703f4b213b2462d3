#pragma once
// A private X server with a window manager for tests that need real pointer events and a real
// window manager: Xvfb on a free display with openbox on it, both in their own process groups and
// ended with them (also when a test fails half-way or the test program dies).
#include "common/PeerProcess.h"

#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

namespace testsupport {

class XvfbSession {
public:
    // The programs it needs, missing ones first: empty when everything is installed.
    static QStringList MissingPrograms();

    // Starts the server and the window manager; false (with Log() telling why) when either did not
    // come up.
    bool Start();
    QString Display() const { return m_display; }
    QString Log() const { return m_log; }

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
    bool WaitForWindowManager(int timeoutMs) const;

    PeerProcess m_server;
    PeerProcess m_windowManager;
    QString m_display;
    QString m_log;
};

} // namespace testsupport
