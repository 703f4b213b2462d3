#pragma once
// An FTP server (python3-pyftpdlib run by /usr/bin/python3) on 127.0.0.1 with one user and
// password; anonymous logins are refused. It serves an empty folder, read-only.
#include "PeerProcess.h"

#include <QString>
#include <QStringList>

namespace testsupport {

class FtpPeer {
public:
    // Starts on port (0: a free port). False when it did not come up (see Output()).
    bool Start(const QString& user, const QString& password, quint16 port = 0);
    void Stop() { m_process.Stop(); }
    bool IsRunning() const { return m_process.IsRunning(); }
    quint16 Port() const { return m_port; }
    // "127.0.0.1:<port>", as a proxy list entry names it.
    QString Address() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }
    // The program's output (and, with Start() failed, why).
    QString Output() const { return m_process.Output(); }

private:
    PeerProcess m_process;
    quint16 m_port = 0;
};

} // namespace testsupport
