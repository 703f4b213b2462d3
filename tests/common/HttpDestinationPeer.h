#pragma once
// A small HTTP destination server in its own process (the "page" mode of misbehaving_peers.py,
// listen backlog 1024): every GET gets "HTTP/1.0 200 OK" with the given body.
// For loads where an in-process server would share the test's CPU; ScriptedHttpServer scripts
// single responses.
#include "LoopbackPeer.h"

#include <QByteArray>
#include <QString>

namespace testsupport {

class HttpDestinationPeer : public LoopbackPeer {
public:
    // Starts on a free port. False when it did not come up (see Output()).
    bool Start(const QByteArray& body);
    // "http://127.0.0.1:<port>" followed by path.
    QString Url(const QString& path) const {
        return QStringLiteral("http://127.0.0.1:%1").arg(m_port) + path;
    }
};

} // namespace testsupport
