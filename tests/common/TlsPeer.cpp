#include "TlsPeer.h"

#include "LoopbackPorts.h"

#include <QFile>

namespace testsupport {

bool TlsPeer::Start(Mode mode, const TestCertificates& certificates, const QByteArray& body, int count) {
    const QString bodyPath = m_process.WorkFile(QStringLiteral("body"));
    QFile file(bodyPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(body) != body.size()) {
        return false;
    }
    file.close();
    m_ports.clear();
    QStringList arguments = {QStringLiteral(TARNWICK_SOURCE_DIR "/tests/common/tls_peers.py"),
                             mode == Mode::Page ? QStringLiteral("page") : QStringLiteral("intercept"),
                             QStringLiteral("--cert"),
                             certificates.CertFile(),
                             QStringLiteral("--key"),
                             certificates.KeyFile(),
                             QStringLiteral("--body-file"),
                             bodyPath};
    for (int i = 0; i < count; ++i) {
        const quint16 port = FreeLoopbackPort();
        if (port == 0) {
            return false;
        }
        m_ports.append(port);
        arguments << QString::number(port);
    }
    m_port = m_ports.value(0);
    return m_process.Start(kSystemPython, arguments, m_ports);
}

} // namespace testsupport
