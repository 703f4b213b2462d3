#pragma once
// tinyproxy, an HTTP proxy, on 127.0.0.1 with an unprivileged configuration (log and pid files in
// its working folder, no User/Group, only 127.0.0.1 allowed). It logs every request it serves:
// Log() contains "Request (file descriptor ...): GET http://127.0.0.1:<port>/path HTTP/1.0".
#include "PeerProcess.h"

#include <QString>
#include <QStringList>

namespace testsupport {

class TinyProxyPeer {
public:
    // Starts on port (0: a free port); extraConfig lines are appended to the configuration.
    // False when it did not come up (see Output()).
    bool Start(quint16 port = 0, const QStringList& extraConfig = {});
    void Stop() { m_process.Stop(); }
    bool IsRunning() const { return m_process.IsRunning(); }
    quint16 Port() const { return m_port; }
    // "127.0.0.1:<port>", as a proxy list entry names it.
    QString Address() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }
    // The program's output (and, with Start() failed, why).
    QString Output() const { return m_process.Output(); }
    // The text of tinyproxy's log file.
    QString Log() const;

private:
    PeerProcess m_process;
    quint16 m_port = 0;
};

} // namespace testsupport
