#pragma once
// microsocks, a SOCKS5 proxy, on 127.0.0.1 (or ::1), without authentication or with a login.
#include "LoopbackPeer.h"

#include <QString>
#include <QStringList>

namespace testsupport {

class MicroSocksPeer : public LoopbackPeer {
public:
    // Starts on port (0: a free port). False when it did not come up (see Output()).
    bool Start(quint16 port = 0);
    // Starts on 127.0.0.1 demanding the SOCKS5 user/password method with this login (-u, -P); a
    // client without it, or with another, is refused. False when it did not come up.
    bool StartWithLogin(const QString& user, const QString& password, quint16 port = 0);
    // Starts on [::1] (a port free on 127.0.0.1, 0: a free one) instead: an IPv6 proxy, which
    // connects to its destinations by whatever address family they have. False when it did not
    // come up.
    bool StartOnIpv6Loopback(quint16 port = 0);
    // "[::1]:<port>", as a proxy list entry names the IPv6 peer.
    QString Ipv6Address() const { return QStringLiteral("[::1]:%1").arg(m_port); }
};

} // namespace testsupport
