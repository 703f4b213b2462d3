#include "TlsProxyPeer.h"

#include "LoopbackPorts.h"

#include <QFile>

namespace testsupport {

bool TlsProxyPeer::Start(const TestCertificates& certificates, const QStringList& extraConfig) {
    if (!m_proxy.Start(0, extraConfig)) {
        return false;
    }
    m_port = FreeLoopbackPort();
    // In the foreground, without a pid file and as the current user: nothing outside the working
    // folder is touched.
    const QStringList config = {
        QStringLiteral("foreground = yes"),
        QStringLiteral("pid ="),
        QStringLiteral("debug = notice"),
        QStringLiteral("[proxy]"),
        QStringLiteral("accept = 127.0.0.1:%1").arg(m_port),
        QStringLiteral("connect = 127.0.0.1:%1").arg(m_proxy.Port()),
        QStringLiteral("cert = %1").arg(certificates.CertFile()),
        QStringLiteral("key = %1").arg(certificates.KeyFile()),
    };
    const QString path = m_process.WorkFile(QStringLiteral("stunnel.conf"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write((config.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8()) < 0) {
        return false;
    }
    file.close();
    return m_process.Start(QStringLiteral("/usr/bin/stunnel4"), {path}, {m_port});
}

} // namespace testsupport
