#pragma once
// Loopback port helpers for tests that start real servers.
#include <QString>

namespace testsupport {

// Debian's own interpreter: another python3 earlier on PATH may lack the Debian packages.
inline const QString kSystemPython = QStringLiteral("/usr/bin/python3");

// A TCP port on 127.0.0.1 that nothing listens on at the moment of the call (0 on failure). It is
// claimed for this test process until it ends, so no other test process (ctest -j) and no later
// call here hands it out again; start the server soon. Also serves as a refusing peer.
quint16 FreeLoopbackPort();

// Waits until 127.0.0.1:port accepts a TCP connection; false after timeoutMs.
bool WaitUntilAccepting(quint16 port, int timeoutMs = 10000);

// The established TCP connections to 127.0.0.1:port as the kernel lists them (/proc/net/tcp): those
// a peer on that port has taken, whether or not it has read from them yet.
int EstablishedConnections(quint16 port);

} // namespace testsupport
