#pragma once
// A scripted HTTP/1.1 server on 127.0.0.1 for tests that need a real peer.
//
// The server listens on a free loopback port and runs on a thread of its own, so a test may block
// its own thread (a synchronous download, a QSignalSpy::wait) while the server answers. Each path
// gets a scripted response; every request is recorded with its headers. Every response is sent with
// "Connection: close" and the connection is closed after it.
//
//     ScriptedHttpServer server;
//     QVERIFY(server.start());
//     ScriptedResponse list;
//     list.body = "127.0.0.1:8080\r\n";
//     list.framing = ScriptedResponse::Framing::CloseDelimited;   // no Content-Length
//     server.setResponse("/list.txt", list);
//     download(server.url("/list.txt"));
//     QCOMPARE(server.requests().size(), 1);
//     QCOMPARE(server.requests().first().header("accept"), QByteArray("*/*"));
//
// Paths without a script get "404 Not Found" with a short body. Request targets in absolute form
// ("http://127.0.0.1:port/path", as a client talking to a proxy sends them) are matched by their
// path. All methods may be called from any thread.
#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QString>
#include <QThread>

#include <memory>

struct ScriptedResponse {
    enum class Framing {
        ContentLength,  // "Content-Length: <body size>" (or contentLength when set), body as given
        CloseDelimited, // no Content-Length: the body ends when the server closes the connection
        Chunked,        // "Transfer-Encoding: chunked", one chunk per piece (see pieceSize)
    };

    int status = 200;
    QByteArray reason = "OK";
    QList<QPair<QByteArray, QByteArray>> headers; // extra header lines, sent in this order
    QByteArray body;
    Framing framing = Framing::ContentLength;
    // The Content-Length announced; -1 announces the body's real size. Only with ContentLength.
    qint64 contentLength = -1;
    // Sends only this many bytes of the body, then closes the connection (a transfer cut in the
    // middle); -1 sends the whole body. With Chunked the count is of body bytes, and the final
    // empty chunk is never sent.
    qint64 cutAfter = -1;
    // Slow sending: the body goes out in pieces of pieceSize bytes with pieceDelayMs between them
    // (0 sends the body at once). headerDelayMs waits before the status line is sent.
    int pieceSize = 0;
    int pieceDelayMs = 0;
    int headerDelayMs = 0;
    // When set, a request without exactly this Authorization header ("Basic ...") is answered
    // "401 Unauthorized" with a Basic challenge instead.
    QByteArray requiredAuthorization;
};

struct RecordedRequest {
    QByteArray method;
    QByteArray target; // as sent on the request line
    QByteArray path;   // the target's path and query, also for absolute-form targets
    QByteArray version;
    QList<QPair<QByteArray, QByteArray>> headers; // names as sent, values trimmed, in order
    // The first value of a header, its name compared without regard to case; empty when absent.
    QByteArray header(const QByteArray& name) const;
    bool hasHeader(const QByteArray& name) const;
};

class ScriptedHttpServerWorker;

class ScriptedHttpServer {
public:
    ScriptedHttpServer();
    ~ScriptedHttpServer(); // stops the server
    ScriptedHttpServer(const ScriptedHttpServer&) = delete;
    ScriptedHttpServer& operator=(const ScriptedHttpServer&) = delete;

    // Starts listening on 127.0.0.1 with a free port; false when that failed.
    bool start();
    // Closes the listening socket and every open connection, and ends the server's thread.
    void stop();

    quint16 port() const;
    // "http://127.0.0.1:<port>" followed by path (which should begin with "/").
    QString url(const QString& path) const;

    void setResponse(const QByteArray& path, const ScriptedResponse& response);
    // The commonest script: "200 OK" with `body` and a Content-Length.
    void setPage(const QByteArray& path, const QByteArray& body);
    void clearResponses();

    // Every complete request head received so far, oldest first.
    QList<RecordedRequest> requests() const;
    // Requests received for one path.
    int requestCount(const QByteArray& path) const;
    void clearRequests();

private:
    friend class ScriptedHttpServerWorker;
    ScriptedResponse responseFor(const QByteArray& path) const;
    void record(const RecordedRequest& request);

    mutable QMutex m_mutex;
    QList<QPair<QByteArray, ScriptedResponse>> m_responses;
    QList<RecordedRequest> m_requests;
    QThread m_thread;
    ScriptedHttpServerWorker* m_worker = nullptr; // lives on m_thread
    quint16 m_port = 0;
};
