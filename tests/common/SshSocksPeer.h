#pragma once
// A SOCKS4, SOCKS4a and SOCKS5 proxy without authentication on 127.0.0.1: OpenSSH's dynamic
// forwarding (`ssh -N -D`) through a private sshd on another loopback port, both run as the
// current user (root or not). Keys, known_hosts, authorized_keys, the server's configuration, pid
// file and log all live in the peer's working folder; neither program reads the user's ~/.ssh or
// the machine's ssh configuration. The server connects to 127.0.0.1 and localhost only and logs
// each connection it makes for a client: Log() then contains "connected to 127.0.0.1 port <port>".
//
// As root, sshd insists on its privilege separation folder /run/sshd, which the machine's own
// sshd service creates; Start() creates it when that service never ran. A root account locked
// with "!" in /etc/shadow cannot log in (sshd runs without PAM); Output() then says so.
#include "LoopbackPeer.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace testsupport {

class SshSocksPeer : public LoopbackPeer {
public:
    SshSocksPeer() = default;
    ~SshSocksPeer(); // Stop()
    SshSocksPeer(const SshSocksPeer&) = delete;
    SshSocksPeer& operator=(const SshSocksPeer&) = delete;

    // Starts on port (0: a free port). False when it did not come up (see Output()).
    bool Start(quint16 port = 0);
    // Starts one client forwarding count free ports (one -D each). Port() is the first of Ports().
    bool StartOnPorts(int count);
    const QList<quint16>& Ports() const { return m_ports; }

    // Both programs, the client first.
    void Stop();
    bool IsRunning() const;
    // Why Start() failed, then what sshd (with its log) and ssh wrote.
    QString Output() const;
    // The text of sshd's log.
    QString Log() const;

private:
    bool StartOnChosenPorts();
    bool WriteServerFiles(quint16 serverPort);
    QStringList ClientArguments(quint16 serverPort) const;
    QString WorkFile(const QString& name) const { return m_server.WorkFile(name); }

    PeerProcess m_server; // sshd; LoopbackPeer's m_process is the ssh client
    QList<quint16> m_ports;
    QString m_setupError;
};

} // namespace testsupport
