#include "DantePeer.h"

#include "LoopbackPorts.h"

#include <QFile>

namespace testsupport {

bool DantePeer::Start(quint16 port) {
    m_port = port != 0 ? port : FreeLoopbackPort();
    const QString config =
        QStringLiteral("logoutput: %1\n"
                       "internal: 127.0.0.1 port = %2\n"
                       "external: 127.0.0.1\n"
                       "clientmethod: none\n"
                       "socksmethod: none\n"
                       "client pass {\n  from: 127.0.0.0/8 to: 0.0.0.0/0\n  log: error\n}\n"
                       "socks pass {\n  from: 127.0.0.0/8 to: 127.0.0.0/8\n  protocol: tcp\n  log: connect "
                       "disconnect error\n}\n")
            .arg(m_process.WorkFile(QStringLiteral("danted.log")))
            .arg(m_port);
    const QString path = m_process.WorkFile(QStringLiteral("danted.conf"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(config.toUtf8()) < 0) {
        return false;
    }
    file.close();
    return m_process.Start(
        QStringLiteral("/usr/sbin/danted"),
        {QStringLiteral("-f"), path, QStringLiteral("-p"), m_process.WorkFile(QStringLiteral("danted.pid"))},
        {m_port});
}

QString DantePeer::Log() const {
    QFile file(m_process.WorkFile(QStringLiteral("danted.log")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace testsupport
