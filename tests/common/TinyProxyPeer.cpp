/*
 * Writes a tinyproxy configuration into the peer's working folder, then starts the program on it
 * through the process helper. The log path set in that configuration is the one Log() reads back.
 */
#include "TinyProxyPeer.h"

#include "LoopbackPorts.h"

#include <QFile>

namespace testsupport {

bool TinyProxyPeer::Start(quint16 port, const QStringList& extraConfig) {
    m_port = port != 0 ? port : FreeLoopbackPort();
    QStringList config = {
        QStringLiteral("Port %1").arg(m_port),
        QStringLiteral("Listen 127.0.0.1"),
        QStringLiteral("Timeout 60"),
        QStringLiteral("LogFile \"%1\"").arg(m_process.WorkFile(QStringLiteral("tinyproxy.log"))),
        QStringLiteral("PidFile \"%1\"").arg(m_process.WorkFile(QStringLiteral("tinyproxy.pid"))),
        QStringLiteral("LogLevel Info"),
        QStringLiteral("MaxClients 1000"),
        QStringLiteral("Allow 127.0.0.1"),
        QStringLiteral("DisableViaHeader Yes"),
    };
    config += extraConfig;
    const QString path = m_process.WorkFile(QStringLiteral("tinyproxy.conf"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write((config.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8()) < 0) {
        return false;
    }
    // Closing flushes the buffered text, so tinyproxy finds the complete configuration when it
    // starts.
    file.close();
    return m_process.Start(QStringLiteral("/usr/bin/tinyproxy"),
                           {QStringLiteral("-d"), QStringLiteral("-c"), path}, {m_port});
}

// Empty when the log cannot be opened, so a proxy that wrote no log file looks like one that
// logged nothing.
QString TinyProxyPeer::Log() const {
    QFile file(m_process.WorkFile(QStringLiteral("tinyproxy.log")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace testsupport
