#pragma once
// A small HTTP destination server in its own process (an asyncio server run by /usr/bin/python3,
// listen backlog 1024): every GET gets "HTTP/1.0 200 OK" with the given body.
// For loads where an in-process server would share the test's CPU; ScriptedHttpServer scripts
// single responses.
#include "PeerProcess.h"

#include <QByteArray>
#include <QString>

namespace testsupport {

class HttpDestinationPeer {
public:
    // Starts on a free port. False when it did not come up (see Output()).
    bool Start(const QByteArray& body);
    void Stop() { m_process.Stop(); }
    quint16 Port() const { return m_port; }
    // "http://127.0.0.1:<port>" followed by path.
    QString Url(const QString& path) const {
        return QStringLiteral("http://127.0.0.1:%1").arg(m_port) + path;
    }
    QString Output() const { return m_process.Output(); }

private:
    PeerProcess m_process;
    quint16 m_port = 0;
};

} // namespace testsupport
