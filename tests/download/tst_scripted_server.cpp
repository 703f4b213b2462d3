#include "common/ScriptedHttpServer.h"
#include "common/TestRegistry.h"

#include <QTcpSocket>
#include <QTest>

namespace {

// Sends one request and reads until the server closes the connection.
QByteArray exchange(quint16 port, const QByteArray& request) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(5000))
        return {};
    socket.write(request);
    QByteArray reply;
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(5000))
        reply += socket.readAll();
    reply += socket.readAll();
    return reply;
}

} // namespace

// The loopback server the download tests talk to: its framings and what it records.
class TestScriptedHttpServer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void framing_data() {
        QTest::addColumn<int>("framing");
        QTest::addColumn<qint64>("cutAfter");
        QTest::addColumn<QByteArray>("expected");
        using F = ScriptedResponse::Framing;
        QTest::newRow("content length") << int(F::ContentLength) << qint64(-1)
                                        << QByteArray("Content-Length: 6\r\nConnection: close\r\n\r\nabcdef");
        QTest::newRow("close delimited")
            << int(F::CloseDelimited) << qint64(-1) << QByteArray("Connection: close\r\n\r\nabcdef");
        QTest::newRow("chunked in pieces") << int(F::Chunked) << qint64(-1)
                                           << QByteArray("Transfer-Encoding: chunked\r\nConnection: "
                                                         "close\r\n\r\n4\r\nabcd\r\n2\r\nef\r\n0\r\n\r\n");
        QTest::newRow("cut with full length announced")
            << int(F::ContentLength) << qint64(3)
            << QByteArray("Content-Length: 6\r\nConnection: close\r\n\r\nabc");
        QTest::newRow("chunked cut")
            << int(F::Chunked) << qint64(5)
            << QByteArray("Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n4\r\nabcd\r\n"
                          "1\r\ne\r\n");
    }
    void framing() {
        QFETCH(int, framing);
        QFETCH(qint64, cutAfter);
        QFETCH(QByteArray, expected);
        ScriptedHttpServer server;
        QVERIFY(server.start());
        ScriptedResponse response;
        response.body = "abcdef";
        response.framing = ScriptedResponse::Framing(framing);
        response.cutAfter = cutAfter;
        response.pieceSize = 4;
        response.pieceDelayMs = 5;
        server.setResponse("/f", response);
        const QByteArray reply = exchange(server.port(), "GET /f HTTP/1.1\r\nHost: x\r\n\r\n");
        QCOMPARE(reply, QByteArray("HTTP/1.1 200 OK\r\n") + expected);
    }

    void recordsHeadersAndAbsoluteTargets() {
        ScriptedHttpServer server;
        QVERIFY(server.start());
        const QByteArray target = server.url(QStringLiteral("/a?b=1")).toLatin1();
        const QByteArray reply = exchange(
            server.port(), "GET " + target + " HTTP/1.1\r\nHost: x\r\nAccept:  */* \r\nX-Two: 2\r\n\r\n");
        QVERIFY(reply.startsWith("HTTP/1.1 404 Not Found\r\n"));
        const QList<RecordedRequest> requests = server.requests();
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].target, target);
        QCOMPARE(requests[0].path, QByteArray("/a?b=1"));
        QCOMPARE(requests[0].header("ACCEPT"), QByteArray("*/*"));
        QVERIFY(!requests[0].hasHeader("Cache-Control"));
        QCOMPARE(server.requestCount("/a?b=1"), 1);
    }

    void slowSendingTakesItsTime() {
        ScriptedHttpServer server;
        QVERIFY(server.start());
        ScriptedResponse response;
        response.body = QByteArray(10, 'x');
        response.pieceSize = 2;
        response.pieceDelayMs = 40;
        server.setResponse("/slow", response);
        QElapsedTimer timer;
        timer.start();
        const QByteArray reply = exchange(server.port(), "GET /slow HTTP/1.1\r\n\r\n");
        QVERIFY(reply.endsWith(QByteArray(10, 'x')));
        QVERIFY2(timer.elapsed() >= 150, QByteArray::number(timer.elapsed()).constData());
    }
};
TARNWICK_TEST(TestScriptedHttpServer)

#include "tst_scripted_server.moc"
