#pragma once
// An FTP server (python3-pyftpdlib run by /usr/bin/python3) on 127.0.0.1 with one user and
// password; anonymous logins are refused. It serves an empty folder, read-only.
#include "LoopbackPeer.h"

#include <QString>
#include <QStringList>

namespace testsupport {

class FtpPeer : public LoopbackPeer {
public:
    // Starts on port (0: a free port). False when it did not come up (see Output()).
    bool Start(const QString& user, const QString& password, quint16 port = 0);
};

} // namespace testsupport
