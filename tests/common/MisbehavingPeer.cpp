#include "MisbehavingPeer.h"

#include "LoopbackPorts.h"

namespace testsupport {

bool MisbehavingPeer::Start(Mode mode, int count, int intervalMs) {
    static const char* const kModes[] = {"silent", "endless",     "drip",    "socks4only", "ftpgateway",
                                         "echo",   "endlesspage", "garbage", "oversized"};
    QStringList arguments = {QStringLiteral(TARNWICK_SOURCE_DIR "/tests/common/misbehaving_peers.py"),
                             QString::fromLatin1(kModes[static_cast<int>(mode)]),
                             QStringLiteral("--interval-ms"), QString::number(intervalMs)};
    m_ports.clear();
    for (int i = 0; i < count; ++i) {
        quint16 port = FreeLoopbackPort();
        while (m_ports.contains(port)) {
            port = FreeLoopbackPort();
        }
        m_ports.append(port);
        arguments.append(QString::number(port));
    }
    m_port = m_ports.value(0);
    return m_process.Start(kSystemPython, arguments, m_ports, 20000);
}

} // namespace testsupport
