#include "FtpPeer.h"

#include "LoopbackPorts.h"

#include <QDir>

namespace testsupport {

bool FtpPeer::Start(const QString& user, const QString& password, quint16 port) {
    m_port = port != 0 ? port : FreeLoopbackPort();
    const QString root = m_process.WorkFile(QStringLiteral("root"));
    QDir().mkpath(root);
    // pyftpdlib's stand-alone server with one user, except that a refused login is answered at
    // once instead of after three seconds, so that tests may use short time-outs.
    static const char* const kServer = R"(
import sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer
port, user, password, root = sys.argv[1:5]
authorizer = DummyAuthorizer()
authorizer.add_user(user, password, root, perm="elr")
FTPHandler.authorizer = authorizer
FTPHandler.auth_failed_timeout = 0.05
FTPServer(("127.0.0.1", int(port)), FTPHandler, backlog=1024).serve_forever()
)";
    return m_process.Start(
        kSystemPython,
        {QStringLiteral("-c"), QString::fromLatin1(kServer), QString::number(m_port), user, password, root},
        {m_port});
}

} // namespace testsupport
