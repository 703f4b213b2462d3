#pragma once
// Loopback peers that speak TLS with the certificate of a TestCertificates authority
// (tests/common/tls_peers.py, /usr/bin/python3), one process serving one or more ports:
//   Page       an https:// destination: every GET gets "HTTP/1.0 200 OK" with the given body,
//              only "/redirect?to=URL" a 302 to URL (percent-decoded); on 127.0.0.1, and on ::1
//              where it can
//   Intercept  an HTTP proxy that answers CONNECT itself and plays the requested site with the
//              certificate it was given, then answers the GET inside with the body. With a
//              certificate of another authority than the probe trusts, it is an intercepting
//              proxy that must fail; with the trusted one, the far end of a working tunnel.
#include "LoopbackPeer.h"
#include "TestCertificates.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace testsupport {

class TlsPeer : public LoopbackPeer {
public:
    enum class Mode { Page, Intercept };
    // Starts count free ports in that mode. False when they did not come up (see Output()).
    bool Start(Mode mode, const TestCertificates& certificates, const QByteArray& body, int count = 1);
    // Every port served, Port() is the first.
    const QList<quint16>& Ports() const { return m_ports; }
    // "https://<host>:<port>" followed by path: the address of a Page peer.
    QString Url(const QString& path, const QString& host = QStringLiteral("127.0.0.1")) const {
        return QStringLiteral("https://%1:%2").arg(host).arg(m_port) + path;
    }

private:
    QList<quint16> m_ports;
};

} // namespace testsupport
