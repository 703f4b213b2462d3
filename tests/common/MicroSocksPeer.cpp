#include "MicroSocksPeer.h"

#include "LoopbackPorts.h"

namespace testsupport {

bool MicroSocksPeer::Start(quint16 port) {
    m_port = port != 0 ? port : FreeLoopbackPort();
    return m_process.Start(QStringLiteral("/usr/bin/microsocks"),
                           {QStringLiteral("-i"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                            QString::number(m_port), QStringLiteral("-b"), QStringLiteral("127.0.0.1")},
                           {m_port});
}

} // namespace testsupport
