#include "ScriptedHttpServer.h"

#include <QHash>
#include <QHostAddress>
#include <QMutexLocker>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

QByteArray pathOfTarget(const QByteArray& target) {
    const int scheme = target.indexOf("://");
    if (scheme < 0)
        return target;
    const int slash = target.indexOf('/', scheme + 3);
    return slash < 0 ? QByteArray("/") : target.mid(slash);
}

bool parseRequestHead(const QByteArray& head, RecordedRequest& request) {
    const QList<QByteArray> lines = head.split('\n');
    if (lines.isEmpty())
        return false;
    // Exactly three words are required; a doubled space yields an empty fourth part and the head
    // is refused.
    const QList<QByteArray> parts = lines.first().trimmed().split(' ');
    if (parts.size() != 3)
        return false;
    request.method = parts[0];
    request.target = parts[1];
    request.path = pathOfTarget(parts[1]);
    request.version = parts[2];
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const int colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    return true;
}

// The bytes of one response in the order they go out, each element sent on its own turn.
QList<QByteArray> responseSegments(const ScriptedResponse& response) {
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + response.reason + "\r\n";
    for (const auto& [name, value] : response.headers)
        head += name + ": " + value + "\r\n";
    switch (response.framing) {
    case ScriptedResponse::Framing::ContentLength:
        head += "Content-Length: " +
                QByteArray::number(response.contentLength >= 0 ? response.contentLength
                                                               : qint64(response.body.size())) +
                "\r\n";
        break;
    case ScriptedResponse::Framing::Chunked:
        head += "Transfer-Encoding: chunked\r\n";
        break;
    case ScriptedResponse::Framing::CloseDelimited:
        break;
    }
    head += "Connection: close\r\n\r\n";

    QByteArray body = response.body;
    // A cutAfter equal to or above the body's size is no cut, so a chunked body then still gets
    // its closing chunk.
    const bool cut = response.cutAfter >= 0 && response.cutAfter < body.size();
    if (cut)
        body.truncate(response.cutAfter);
    const qsizetype pieceSize = response.pieceSize > 0 ? response.pieceSize : qMax<qsizetype>(body.size(), 1);

    QList<QByteArray> segments{head};
    for (qsizetype at = 0; at < body.size(); at += pieceSize) {
        const QByteArray piece = body.mid(at, pieceSize);
        // Chunk sizes are hexadecimal: a piece of 7000 bytes goes out after "1b58".
        if (response.framing == ScriptedResponse::Framing::Chunked)
            segments.append(QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n");
        else
            segments.append(piece);
    }
    // This chunk tells the client that the body is complete; leaving it out is how a cut shows up
    // without a Content-Length.
    if (response.framing == ScriptedResponse::Framing::Chunked && !cut)
        segments.append("0\r\n\r\n");
    return segments;
}

} // namespace

QByteArray RecordedRequest::header(const QByteArray& name) const {
    for (const auto& [headerName, value] : headers)
        if (headerName.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

// Tells an absent header from one sent with an empty value, which header() returns alike.
bool RecordedRequest::hasHeader(const QByteArray& name) const {
    for (const auto& entry : headers)
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Lives on the server's thread: owns the listening socket and the connections.
class ScriptedHttpServerWorker : public QObject {
public:
    // No QObject parent is given, because an object with a parent cannot be moved to another
    // thread.
    explicit ScriptedHttpServerWorker(ScriptedHttpServer* owner) : m_owner(owner) {}

    quint16 listen() {
        // Created here and not in the constructor, so that the socket belongs to the thread
        // listen() runs on.
        m_server = new QTcpServer(this);
        if (!m_server->listen(QHostAddress::LocalHost, 0))
            return 0;
        connect(m_server, &QTcpServer::newConnection, this, &ScriptedHttpServerWorker::acceptConnections);
        return m_server->serverPort();
    }

    void shutDown() {
        if (m_server)
            m_server->close();
        // Works on a copy of the keys: abort() can emit disconnected, whose handler removes the
        // socket from m_buffers during the loop.
        const auto sockets = m_buffers.keys();
        for (QTcpSocket* socket : sockets)
            socket->abort();
        m_buffers.clear();
    }

private:
    void acceptConnections() {
        while (QTcpSocket* socket = m_server->nextPendingConnection()) {
            socket->setParent(this);
            m_buffers.insert(socket, {});
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequest(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                m_buffers.remove(socket);
                // Deleted later because the socket is still emitting its signal at this point.
                socket->deleteLater();
            });
        }
    }

    void readRequest(QTcpSocket* socket) {
        auto found = m_buffers.find(socket);
        if (found == m_buffers.end())
            return;
        if (found->answered) {
            socket->readAll(); // a request body or a second request: ignored
            return;
        }
        found->head += socket->readAll();
        const qsizetype end = found->head.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        found->answered = true;
        RecordedRequest request;
        if (!parseRequestHead(found->head.left(end), request)) {
            sendSegments(
                socket, {"HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"}, 0, 0);
            return;
        }
        m_owner->record(request);
        ScriptedResponse response = m_owner->responseFor(request.path);
        if (!response.requiredAuthorization.isEmpty() &&
            request.header("authorization") != response.requiredAuthorization) {
            ScriptedResponse challenge;
            challenge.status = 401;
            challenge.reason = "Unauthorized";
            challenge.headers = {{"WWW-Authenticate", "Basic realm=\"tarnwick test\""}};
            challenge.body = "login required\n";
            response = challenge;
        }
        sendSegments(socket, responseSegments(response), response.headerDelayMs, response.pieceDelayMs);
    }

    // Sends the first segment after firstDelayMs and each further one pieceDelayMs after the one
    // before, then closes the connection once everything is written.
    void sendSegments(QTcpSocket* socket, QList<QByteArray> segments, int firstDelayMs, int pieceDelayMs) {
        // The socket is the timer's context: when it is gone, the timer never fires.
        QTimer::singleShot(firstDelayMs, socket, [this, socket, segments, pieceDelayMs]() mutable {
            if (segments.isEmpty()) {
                socket->disconnectFromHost();
                return;
            }
            socket->write(segments.takeFirst());
            socket->flush();
            // Each call arms one timer for the next. A head with three pieces takes five: the
            // header delay, three piece delays, and one of 0 ms that finds the list empty and
            // closes.
            sendSegments(socket, segments, segments.isEmpty() ? 0 : pieceDelayMs, pieceDelayMs);
        });
    }

    struct Connection {
        QByteArray head;
        bool answered = false;
    };

    ScriptedHttpServer* m_owner;
    QTcpServer* m_server = nullptr;
    QHash<QTcpSocket*, Connection> m_buffers;
};

ScriptedHttpServer::ScriptedHttpServer() {
    m_thread.setObjectName(QStringLiteral("ScriptedHttpServer"));
}

// The thread has to end before m_thread is destroyed, since Qt aborts when a running QThread is
// deleted.
ScriptedHttpServer::~ScriptedHttpServer() {
    stop();
}

bool ScriptedHttpServer::start() {
    // A second start() keeps the running server and its port.
    if (m_worker)
        return m_port != 0;
    m_thread.start();
    m_worker = new ScriptedHttpServerWorker(this);
    m_worker->moveToThread(&m_thread);
    quint16 port = 0;
    // Blocking keeps the reference to the local port valid until listen() has returned.
    QMetaObject::invokeMethod(
        m_worker, [this, &port] { port = m_worker->listen(); }, Qt::BlockingQueuedConnection);
    m_port = port;
    // Ends the thread and clears m_worker again, so a later start() begins from scratch.
    if (m_port == 0)
        stop();
    return m_port != 0;
}

void ScriptedHttpServer::stop() {
    if (!m_worker)
        return;
    ScriptedHttpServerWorker* worker = m_worker;
    QMetaObject::invokeMethod(
        worker,
        [worker] {
            worker->shutDown();
            // Deleted on its own thread, where its sockets and their timers live.
            delete worker;
        },
        Qt::BlockingQueuedConnection);
    m_worker = nullptr;
    m_thread.quit();
    m_thread.wait();
    m_port = 0;
}

quint16 ScriptedHttpServer::port() const {
    return m_port;
}

QString ScriptedHttpServer::url(const QString& path) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
}

void ScriptedHttpServer::setPage(const QByteArray& path, const QByteArray& body) {
    ScriptedResponse page;
    page.body = body;
    setResponse(path, page);
}

void ScriptedHttpServer::setResponse(const QByteArray& path, const ScriptedResponse& response) {
    QMutexLocker lock(&m_mutex);
    // Replacing in place keeps one entry per path, which lets responseFor() stop at the first
    // match.
    for (auto& entry : m_responses) {
        if (entry.first == path) {
            entry.second = response;
            return;
        }
    }
    m_responses.append({path, response});
}

void ScriptedHttpServer::clearResponses() {
    QMutexLocker lock(&m_mutex);
    m_responses.clear();
}

QList<RecordedRequest> ScriptedHttpServer::requests() const {
    QMutexLocker lock(&m_mutex);
    return m_requests;
}

// The compared path includes the query, so "/a" and "/a?x=1" are counted apart.
int ScriptedHttpServer::requestCount(const QByteArray& path) const {
    QMutexLocker lock(&m_mutex);
    int count = 0;
    for (const RecordedRequest& request : m_requests)
        count += request.path == path ? 1 : 0;
    return count;
}

void ScriptedHttpServer::clearRequests() {
    QMutexLocker lock(&m_mutex);
    m_requests.clear();
}

ScriptedResponse ScriptedHttpServer::responseFor(const QByteArray& path) const {
    QMutexLocker lock(&m_mutex);
    for (const auto& entry : m_responses)
        if (entry.first == path)
            return entry.second;
    ScriptedResponse missing;
    missing.status = 404;
    missing.reason = "Not Found";
    missing.body = "not found\n";
    return missing;
}

void ScriptedHttpServer::record(const RecordedRequest& request) {
    QMutexLocker lock(&m_mutex);
    m_requests.append(request);
}
