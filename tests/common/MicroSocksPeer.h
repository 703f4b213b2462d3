#pragma once
// microsocks, a SOCKS5 proxy without authentication, on 127.0.0.1.
#include "LoopbackPeer.h"

#include <QString>
#include <QStringList>

namespace testsupport {

class MicroSocksPeer : public LoopbackPeer {
public:
    // Starts on port (0: a free port). False when it did not come up (see Output()).
    bool Start(quint16 port = 0);
};

} // namespace testsupport
