#include "HttpDestinationPeer.h"

#include "LoopbackPorts.h"

#include <QFile>

namespace testsupport {

bool HttpDestinationPeer::Start(const QByteArray& body) {
    m_port = FreeLoopbackPort();
    const QString bodyPath = m_process.WorkFile(QStringLiteral("body"));
    QFile file(bodyPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(body) < 0) {
        return false;
    }
    file.close();
    // The scripted peers' well-behaved page: one asyncio loop, no thread per request, so hundreds
    // of probes at once are served promptly.
    return m_process.Start(kSystemPython,
                           {QStringLiteral(TARNWICK_SOURCE_DIR "/tests/common/misbehaving_peers.py"),
                            QStringLiteral("page"), QStringLiteral("--body-file"), bodyPath,
                            QString::number(m_port)},
                           {m_port});
}

} // namespace testsupport
