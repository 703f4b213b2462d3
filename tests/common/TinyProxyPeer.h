#pragma once
// tinyproxy, an HTTP proxy, on 127.0.0.1 with an unprivileged configuration (log and pid files in
// its working folder, no User/Group, only 127.0.0.1 allowed). It logs every request it serves:
// Log() contains "Request (file descriptor ...): GET http://127.0.0.1:<port>/path HTTP/1.0".
#include "LoopbackPeer.h"

#include <QString>
#include <QStringList>

namespace testsupport {

class TinyProxyPeer : public LoopbackPeer {
public:
    // Starts on port (0: a free port); extraConfig lines are appended to the configuration.
    // False when it did not come up (see Output()).
    bool Start(quint16 port = 0, const QStringList& extraConfig = {});
    // The text of tinyproxy's log file.
    QString Log() const;
};

} // namespace testsupport
