#include "DantePeer.h"

#include "LoopbackPorts.h"

#include <QFile>

namespace testsupport {

bool DantePeer::Start(quint16 port) {
    m_ports = {port != 0 ? port : FreeLoopbackPort()};
    m_port = m_ports.first();
    return StartOnPorts(0, 1);
}

bool DantePeer::StartOnPorts(int count, int servers) {
    for (int i = 0; i < count; ++i) {
        if (i == 0) {
            m_ports.clear();
        }
        quint16 port = FreeLoopbackPort();
        while (m_ports.contains(port)) {
            port = FreeLoopbackPort();
        }
        m_ports.append(port);
    }
    m_port = m_ports.value(0);
    QString config = QStringLiteral("logoutput: %1\n").arg(m_process.WorkFile(QStringLiteral("danted.log")));
    for (const quint16 port : m_ports) {
        config += QStringLiteral("internal: 127.0.0.1 port = %1\n").arg(port);
    }
    config += QStringLiteral("external: 127.0.0.1\n"
                             "clientmethod: none\n"
                             "socksmethod: none\n"
                             "client pass {\n  from: 127.0.0.0/8 to: 0.0.0.0/0\n  log: error\n}\n"
                             "socks pass {\n  from: 127.0.0.0/8 to: 127.0.0.0/8\n  protocol: tcp\n"
                             "  log: connect disconnect error\n}\n");
    const QString path = m_process.WorkFile(QStringLiteral("danted.conf"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(config.toUtf8()) < 0) {
        return false;
    }
    file.close();
    return m_process.Start(QStringLiteral("/usr/sbin/danted"),
                           {QStringLiteral("-f"), path, QStringLiteral("-p"),
                            m_process.WorkFile(QStringLiteral("danted.pid")), QStringLiteral("-N"),
                            QString::number(servers)},
                           m_ports);
}

QString DantePeer::Log() const {
    QFile file(m_process.WorkFile(QStringLiteral("danted.log")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace testsupport
