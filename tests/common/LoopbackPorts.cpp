#include "LoopbackPorts.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QThread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

namespace {

sockaddr_in LoopbackAddress(quint16 port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// A port the kernel has free right now (0 on failure).
quint16 UnboundLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return 0;
    }
    sockaddr_in address = LoopbackAddress(0);
    socklen_t length = sizeof(address);
    quint16 port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    ::close(fd);
    return port;
}

// Claims `port` for this test process until it ends: a lock file per port in a folder that every
// test process of this user shares (the tests' own HOME and XDG folders are private), so test
// executables running side by side never hand out the same port.
bool ClaimPort(quint16 port) {
    static QSet<quint16> claimed;
    if (claimed.contains(port)) {
        return false;
    }
    const QString folder = QDir::tempPath() + QStringLiteral("/tarnwick-test-ports-%1").arg(::getuid());
    QDir().mkpath(folder);
    const QByteArray path = (folder + QStringLiteral("/%1.lock").arg(port)).toLocal8Bit();
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    claimed.insert(port); // the descriptor stays open, and the lock held, until the process ends
    return true;
}

} // namespace

quint16 FreeLoopbackPort() {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const quint16 port = UnboundLoopbackPort();
        if (port != 0 && ClaimPort(port)) {
            return port;
        }
    }
    return 0;
}

bool WaitUntilAccepting(quint16 port, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    do {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (fd < 0) {
            return false;
        }
        const sockaddr_in address = LoopbackAddress(port);
        const bool accepted =
            ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
        ::close(fd);
        if (accepted) {
            return true;
        }
        QThread::msleep(20);
    } while (clock.elapsed() < timeoutMs);
    return false;
}

int EstablishedConnections(quint16 port) {
    // Each line: "sl local_address rem_address st ...", addresses as hexadecimal "address:port"
    // (127.0.0.1 reads 0100007F), st 01 for an established connection.
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return 0;
    }
    const QByteArray local = "0100007F:" + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    int count = 0;
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() > 3 && fields[1] == local && fields[3] == "01") {
            ++count;
        }
    }
    return count;
}

} // namespace testsupport
