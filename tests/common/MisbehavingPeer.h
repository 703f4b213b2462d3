#pragma once
// Scripted peers that misbehave on purpose (tests/common/misbehaving_peers.py, /usr/bin/python3),
// all on 127.0.0.1, one process serving one or more ports:
//   Silent      accepts every connection and never sends a byte
//   EndlessBody an HTTP proxy whose answer to any request is 200 with a body that never ends
//   Drip        an HTTP proxy that answers 200 and then sends one byte every intervalMs
//   Socks4Only  a SOCKS4 proxy that refuses the SOCKS5 greeting and relays SOCKS4 connections
//   FtpGateway  an HTTP proxy for ftp:// URLs: it logs in with the URL's user and password and
//               answers 200 (accepted), 401 (refused) or 502 (no FTP server there)
//   HeaderEcho  an HTTP server that answers every GET with the request head it received (a judge)
//   EndlessPage an HTTP proxy whose answer is 200 with a body that never ends, the line
//               "<p>endless page</p>" over and over: a page whose verify string keeps coming
//   Garbage     an HTTP proxy that answers any request with bytes that are no HTTP, then hangs up
//   Oversized   an HTTP proxy that answers 200 with a declared length of 1 GiB and a body that never
//               ends; "sent N" in its output tells how many body bytes it had written when the
//               client hung up
// A refusing peer needs no process: FreeLoopbackPort() is closed.
#include "LoopbackPeer.h"

#include <QString>
#include <QStringList>

namespace testsupport {

class MisbehavingPeer : public LoopbackPeer {
public:
    enum class Mode {
        Silent,
        EndlessBody,
        Drip,
        Socks4Only,
        FtpGateway,
        HeaderEcho,
        EndlessPage,
        Garbage,
        Oversized
    };

    // Starts count ports (free ones) in that mode. False when they did not come up.
    bool Start(Mode mode, int count = 1, int intervalMs = 1000);
    // Every port served, Port() is the first.
    const QList<quint16>& Ports() const { return m_ports; }

private:
    QList<quint16> m_ports;
};

} // namespace testsupport
