#pragma once
// danted (dante-server), a SOCKS4 and SOCKS5 proxy without authentication, on 127.0.0.1 with an
// unprivileged configuration (internal and external 127.0.0.1, socksmethod none, pid file given
// with -p, no user.privileged lines).
#include "LoopbackPeer.h"

#include <QString>
#include <QStringList>

namespace testsupport {

class DantePeer : public LoopbackPeer {
public:
    // Starts on port (0: a free port). False when it did not come up (see Output()).
    bool Start(quint16 port = 0);
    // Starts one danted listening on count free ports, with servers pre-forked server processes
    // (for load). Port() is the first of Ports().
    bool StartOnPorts(int count, int servers = 1);
    const QList<quint16>& Ports() const { return m_ports; }
    // The text of danted's log file.
    QString Log() const;

private:
    QList<quint16> m_ports;
};

} // namespace testsupport
