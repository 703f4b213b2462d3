#pragma once
// An HTTP proxy reached over TLS: tinyproxy on a loopback port behind stunnel4, which takes the
// TLS connections on 127.0.0.1 with the server certificate of a TestCertificates authority and
// hands the bytes inside on to tinyproxy. Address() and Port() name stunnel's side.
#include "LoopbackPeer.h"
#include "TestCertificates.h"
#include "TinyProxyPeer.h"

#include <QString>

namespace testsupport {

class TlsProxyPeer : public LoopbackPeer {
public:
    // Starts tinyproxy (with extraConfig lines) and stunnel4 in front of it. False when either did
    // not come up (see Output()).
    bool Start(const TestCertificates& certificates, const QStringList& extraConfig = {});
    // tinyproxy's log: the requests and tunnels it served.
    QString ProxyLog() const { return m_proxy.Log(); }
    QString Output() const { return m_process.Output() + m_proxy.Output(); }

private:
    TinyProxyPeer m_proxy;
};

} // namespace testsupport
