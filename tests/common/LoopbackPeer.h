#pragma once
// What every peer server on 127.0.0.1 offers its test: its process, its (first) port and the
// address a proxy list entry names it by. Each kind of peer adds its own Start().
#include "PeerProcess.h"

#include <QString>

namespace testsupport {

class LoopbackPeer {
public:
    void Stop() { m_process.Stop(); }
    bool IsRunning() const { return m_process.IsRunning(); }
    quint16 Port() const { return m_port; }
    // "127.0.0.1:<port>", as a proxy list entry names it.
    QString Address() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }
    // The program's output (and, with Start() failed, why).
    QString Output() const { return m_process.Output(); }

protected:
    PeerProcess m_process;
    quint16 m_port = 0;
};

} // namespace testsupport
