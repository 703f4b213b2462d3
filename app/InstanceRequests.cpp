#include "app/InstanceRequests.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include <sys/socket.h>
#include <unistd.h>

namespace {

const QByteArray kShowManager = QByteArrayLiteral("show-manager\n");
const QByteArray kDone = QByteArrayLiteral("ok\n");
constexpr int kRequestLimit = 64; // no request is longer; a peer that sends more is cut off

bool peerIsThisUser(const QLocalSocket* socket) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    const int fd = int(socket->socketDescriptor());
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 &&
           credentials.uid == ::getuid();
}

} // namespace

InstanceRequests::InstanceRequests(QObject* parent) : QObject(parent) {}

InstanceRequests::~InstanceRequests() {
    Close();
}

QString InstanceRequests::SocketPathFor(const QString& lockPath) {
    QString path = lockPath;
    if (path.endsWith(QLatin1String(".lock")))
        path.chop(5);
    return path + QStringLiteral(".socket");
}

bool InstanceRequests::Listen(const QString& lockPath) {
    Close();
    const QString path = SocketPathFor(lockPath);
    // The lock is ours: a socket file at the path is a dead holder's.
    QLocalServer::removeServer(path);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(path)) {
        delete m_server;
        m_server = nullptr;
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, &InstanceRequests::takeConnection);
    return true;
}

void InstanceRequests::Close() {
    if (!m_server)
        return;
    const QString path = m_server->fullServerName();
    m_server->close();
    delete m_server;
    m_server = nullptr;
    QFile::remove(path);
}

void InstanceRequests::takeConnection() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsThisUser(socket)) {
            socket->abort();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequest(socket); });
        if (socket->bytesAvailable() > 0)
            readRequest(socket);
    }
}

void InstanceRequests::readRequest(QLocalSocket* socket) {
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > kRequestLimit)
            socket->abort();
        return;
    }
    const QByteArray request = socket->readLine(kRequestLimit + 1);
    if (request == kShowManager) {
        socket->write(kDone);
        socket->flush();
        Q_EMIT showManagerRequested();
    }
    socket->disconnectFromServer();
}

bool InstanceRequests::AskToShowManager(const QString& lockPath, int timeoutMs) {
    const QString path = SocketPathFor(lockPath);
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    for (;;) {
        socket.connectToServer(path);
        if (socket.waitForConnected(int(qMax<qint64>(1, deadline.remainingTime()))))
            break;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50); // the running one makes its socket once its windows are made
    }
    socket.write(kShowManager);
    if (!socket.waitForBytesWritten(int(qMax<qint64>(1, deadline.remainingTime()))))
        return false;
    while (!socket.canReadLine()) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
            return false;
    }
    return socket.readLine(kRequestLimit + 1) == kDone;
}
