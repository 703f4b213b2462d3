#include "MicroSocksPeer.h"

#include "LoopbackPorts.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpSocket>
#include <QThread>

namespace testsupport {

bool MicroSocksPeer::Start(quint16 port) {
    m_port = port != 0 ? port : FreeLoopbackPort();
    return m_process.Start(QStringLiteral("/usr/bin/microsocks"),
                           {QStringLiteral("-i"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                            QString::number(m_port), QStringLiteral("-b"), QStringLiteral("127.0.0.1")},
                           {m_port});
}

bool MicroSocksPeer::StartWithLogin(const QString& user, const QString& password, quint16 port) {
    m_port = port != 0 ? port : FreeLoopbackPort();
    return m_process.Start(QStringLiteral("/usr/bin/microsocks"),
                           {QStringLiteral("-i"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                            QString::number(m_port), QStringLiteral("-b"), QStringLiteral("127.0.0.1"),
                            QStringLiteral("-u"), user, QStringLiteral("-P"), password},
                           {m_port});
}

bool MicroSocksPeer::StartOnIpv6Loopback(quint16 port) {
    m_port = port != 0 ? port : FreeLoopbackPort();
    if (!m_process.Start(
            QStringLiteral("/usr/bin/microsocks"),
            {QStringLiteral("-i"), QStringLiteral("::1"), QStringLiteral("-p"), QString::number(m_port)},
            {})) {
        return false;
    }
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 10000 && m_process.IsRunning()) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHostIPv6, m_port);
        if (probe.waitForConnected(500)) {
            return true;
        }
        QThread::msleep(20);
    }
    m_process.Stop();
    return false;
}

} // namespace testsupport
