// What a transfer does with hostile or odd peers: an endless body (bounded memory, cut at the
// limit), a body that drips (the overall cap), redirects, the connect retry, the SOCKS fallback,
// and the streaming search itself.
#include "WorkerTestSupport.h"
#include "common/LoopbackPorts.h"
#include "common/MicroSocksPeer.h"
#include "common/MisbehavingPeer.h"
#include "common/ProcessUsage.h"
#include "common/ScriptedHttpServer.h"
#include "common/TestRegistry.h"
#include "common/TinyProxyPeer.h"
#include "res/resource.h"
#include "util/InternetClient.h"
#include "util/StreamSearch.h"
#include "verify/CVerifyProxyThread.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;

using namespace testsupport;

namespace {

// The overall cap of a transfer here: a dripping peer is cut after it.
constexpr int kTransferCapMs = 2500;

} // namespace

class TestTransfers : public QObject {
    Q_OBJECT
    ScriptedHttpServer m_destination;
    TinyProxyPeer m_proxy;
    MicroSocksPeer m_socks5;
    MisbehavingPeer m_endless;
    MisbehavingPeer m_drip;
    MisbehavingPeer m_socks4Only;
    MisbehavingPeer m_silent;

    InternetClient ClientVia(ProxyKind kind, quint16 port) const {
        InternetClient client(u"probe"_s);
        client.SetProxy({kind, u"127.0.0.1"_s, QString::number(port)});
        client.SetTimeouts(FastTimeouts(kTransferCapMs));
        return client;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_destination.start());
        ScriptedResponse page;
        page.body = "the final page";
        m_destination.setResponse("/final", page);
        for (int i = 0; i < 6; ++i) {
            ScriptedResponse hop;
            hop.status = 302;
            hop.reason = "Found";
            hop.body = "hop " + QByteArray::number(i);
            const QByteArray next = i == 5 ? QByteArray("/final") : "/hop" + QByteArray::number(i + 1);
            hop.headers.append({"Location", m_destination.url(QString::fromLatin1(next)).toUtf8()});
            m_destination.setResponse("/hop" + QByteArray::number(i), hop);
        }
        ScriptedResponse toHttps;
        toHttps.status = 301;
        toHttps.reason = "Moved Permanently";
        toHttps.body = "moved to a secure page";
        toHttps.headers.append({QByteArray("Location"), QByteArray("https://127.0.0.1:1/final")});
        m_destination.setResponse("/to-https", toHttps);
        ScriptedResponse slowPage;
        slowPage.body = QByteArray(300, 'a') + "needle-at-the-end";
        slowPage.pieceSize = 7; // the needle straddles pieces
        slowPage.pieceDelayMs = 1;
        m_destination.setResponse("/pieces", slowPage);

        QVERIFY2(m_proxy.Start(), qPrintable(m_proxy.Output()));
        QVERIFY2(m_socks5.Start(), qPrintable(m_socks5.Output()));
        QVERIFY2(m_endless.Start(MisbehavingPeer::Mode::EndlessBody), qPrintable(m_endless.Output()));
        QVERIFY2(m_drip.Start(MisbehavingPeer::Mode::Drip, 1, 100), qPrintable(m_drip.Output()));
        QVERIFY2(m_socks4Only.Start(MisbehavingPeer::Mode::Socks4Only), qPrintable(m_socks4Only.Output()));
        QVERIFY2(m_silent.Start(MisbehavingPeer::Mode::Silent), qPrintable(m_silent.Output()));
    }

    // An endless body is read up to 32 MiB and then dropped; memory stays bounded meanwhile. A body
    // cut at the limit is no page, so the proxy failed, even when the string was in what arrived.
    void endlessBodyIsBounded_data() {
        QTest::addColumn<QString>("verify");
        QTest::addColumn<int>("expected");
        QTest::newRow("string never comes") << "never-in-the-body" << int(VR_CONNECT_FAILED);
        QTest::newRow("string in the stream") << "xxxxxxxx" << int(VR_CONNECT_FAILED);
    }
    void endlessBodyIsBounded() {
        QFETCH(QString, verify);
        QFETCH(int, expected);
        const qint64 peakBefore = PeakRssKiB();
        CVerifyProxyThread worker;
        worker.SetTimeouts(FastTimeouts(kTransferCapMs));
        ProbeJob job = JobFor(m_endless.Address() + u"@HTTP"_s);
        QVERIFY(job.Proxy());
        QVERIFY(job.AddSite(m_destination.url(u"/final"_s), verify));
        QElapsedTimer clock;
        clock.start();
        const JobReport report = RunHere(worker, job);
        QCOMPARE(report.sites[0].result, expected);
        QVERIFY2(clock.elapsed() < 2500, qPrintable(QString::number(clock.elapsed())));
        const qint64 growth = PeakRssKiB() - peakBefore;
        QVERIFY2(growth < 8 * 1024, qPrintable(u"peak memory grew by %1 KiB"_s.arg(growth)));
    }
    void endlessBodyStopsAtTheLimit() {
        InternetClient client = ClientVia(ProxyKind::Http, m_endless.Port());
        qint64 seen = 0;
        const InternetResult r =
            client.HttpGet(m_destination.url(u"/final"_s), {}, {},
                           [&seen](const char*, std::size_t size) { seen += qint64(size); });
        QVERIFY(r.ok());
        QVERIFY(r.truncated);
        QCOMPARE(r.bodyBytes, InternetClient::kDefaultBodyLimit);
        QCOMPARE(seen, InternetClient::kDefaultBodyLimit);
    }

    // A body declared longer than the limit would be cut at it, so its probe has failed before the
    // first byte: the transfer ends there, and the peer sees the connection close long before it
    // could have sent 32 MiB.
    void oversizedBodyEndsAtOnce() {
        MisbehavingPeer oversized;
        QVERIFY2(oversized.Start(MisbehavingPeer::Mode::Oversized), qPrintable(oversized.Output()));
        CVerifyProxyThread worker;
        worker.SetTimeouts(FastTimeouts(kTransferCapMs));
        ProbeJob job = JobFor(oversized.Address() + u"@HTTP"_s);
        QVERIFY(job.Proxy());
        QVERIFY(job.AddSite(m_destination.url(u"/final"_s), u"xxxxxxxx"_s));
        const JobReport report = RunHere(worker, job);
        QCOMPARE(report.sites[0].result, int(VR_CONNECT_FAILED));
        // The peer's start-up check connects once without a request ("sent 0"); the probe's
        // connection is the one that got the body.
        static const QRegularExpression sent(u"sent ([1-9]\\d*)"_s);
        QTRY_VERIFY_WITH_TIMEOUT(sent.match(oversized.Output()).hasMatch(), 10000);
        const qint64 bytes = sent.match(oversized.Output()).captured(1).toLongLong();
        QVERIFY2(bytes < InternetClient::kDefaultBodyLimit / 4,
                 qPrintable(u"the peer sent %1 bytes"_s.arg(bytes)));
    }

    // A peer that keeps sending a byte now and then cannot hold the worker past the overall cap.
    void drippingBodyHitsTheCap() {
        CVerifyProxyThread worker;
        worker.SetTimeouts(FastTimeouts(kTransferCapMs));
        ProbeJob job = JobFor(m_drip.Address());
        QVERIFY(job.Proxy());
        QVERIFY(job.AddSite(m_destination.url(u"/final"_s), u"y"_s));
        QVERIFY(job.AddSite(m_destination.url(u"/final"_s), u"y"_s));
        QElapsedTimer clock;
        clock.start();
        const JobReport report = RunHere(worker, job);
        QCOMPARE(report.sites[0].result, int(VR_CONNECT_FAILED));
        QCOMPARE(report.sites[1].result, int(VR_NOT_VERIFIED));
        QVERIFY2(clock.elapsed() >= 2400 && clock.elapsed() < 5000,
                 qPrintable(QString::number(clock.elapsed())));
    }

    // http:// redirects are followed (at most five); the page of the last one followed is judged.
    void redirects_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("verify");
        QTest::addColumn<int>("expected");
        QTest::addColumn<int>("finalRequests");
        QTest::newRow("five hops reach the page") << "/hop1"
                                                  << "the final page" << int(VR_OK) << 1;
        QTest::newRow("six hops: the sixth redirect is the page") << "/hop0"
                                                                  << "hop 5" << int(VR_OK) << 0;
        QTest::newRow("six hops never reach the final page") << "/hop0"
                                                             << "final" << int(VR_MISMATCH) << 0;
        QTest::newRow("redirect to https is the page") << "/to-https"
                                                       << "secure page" << int(VR_OK) << 0;
    }
    void redirects() {
        QFETCH(QString, path);
        QFETCH(int, finalRequests);
        const int before = m_destination.requestCount("/final");
        CVerifyProxyThread worker;
        worker.SetTimeouts(FastTimeouts(kTransferCapMs));
        ProbeJob job = JobFor(m_proxy.Address() + u"@HTTP"_s);
        QVERIFY(job.Proxy());
        QFETCH(QString, verify);
        QVERIFY(job.AddSite(m_destination.url(path), verify));
        const JobReport report = RunHere(worker, job);
        QTEST(report.sites[0].result, "expected");
        QCOMPARE(m_destination.requestCount("/final") - before, finalRequests);
    }
    void redirectBodiesAreNotSearched() {
        InternetClient client = ClientVia(ProxyKind::Socks5, m_socks5.Port());
        QByteArray body;
        const InternetResult r =
            client.HttpGet(m_destination.url(u"/hop3"_s), {}, {},
                           [&body](const char* d, std::size_t n) { body.append(d, qsizetype(n)); });
        QVERIFY(r.ok());
        QCOMPARE(r.redirects, 3);
        QCOMPARE(r.followed.size(), 3);
        QVERIFY2(r.followed.last().endsWith(u"/final"_s), qPrintable(r.followed.join(u' ')));
        QVERIFY(r.location.isEmpty()); // the page itself is no redirect
        QCOMPARE(r.httpStatus, 200L);
        QCOMPARE(body, QByteArray("the final page"));
    }

    // One more attempt when the TCP connect itself failed, none when the peer answered.
    void connectRetry() {
        InternetClient refused = ClientVia(ProxyKind::Http, FreeLoopbackPort());
        InternetResult r = refused.HttpGet(m_destination.url(u"/final"_s), {}, {}, {});
        QCOMPARE(r.status, InternetStatus::ConnectFailed);
        QCOMPARE(r.attempts, 2);

        InternetClient answered = ClientVia(ProxyKind::Http, m_proxy.Port());
        r = answered.HttpGet(m_destination.url(u"/final"_s), {}, {}, {});
        QVERIFY(r.ok());
        QCOMPARE(r.attempts, 1);
    }
    void socksFallsBackOnce() {
        InternetClient client = ClientVia(ProxyKind::SocksAuto, m_socks4Only.Port());
        InternetResult r = client.HttpGet(m_destination.url(u"/final"_s), {}, {}, {});
        QVERIFY2(r.ok(), qPrintable(r.error));
        QCOMPARE(r.attempts, 2);
        InternetClient socks5 = ClientVia(ProxyKind::SocksAuto, m_socks5.Port());
        r = socks5.HttpGet(m_destination.url(u"/final"_s), {}, {}, {});
        QVERIFY(r.ok());
        QCOMPARE(r.attempts, 1);
    }

    // The connect time-out covers the SOCKS handshake and the FTP greeting; a peer that accepted
    // the TCP connection is not tried again.
    void connectTimeoutCoversHandshakes() {
        const int connectMs = FastTimeouts(kTransferCapMs).connectMs;
        InternetClient socks = ClientVia(ProxyKind::Socks5, m_silent.Port());
        QElapsedTimer clock;
        clock.start();
        InternetResult r = socks.HttpGet(m_destination.url(u"/final"_s), {}, {}, {});
        QCOMPARE(r.status, InternetStatus::TimedOut);
        QCOMPARE(r.attempts, 1);
        QVERIFY2(clock.elapsed() >= connectMs - 50 && clock.elapsed() < connectMs + 1500,
                 qPrintable(QString::number(clock.elapsed())));

        InternetClient direct(u"probe"_s);
        direct.SetTimeouts(FastTimeouts(kTransferCapMs));
        clock.restart();
        r = direct.FtpLogin(u"127.0.0.1"_s, m_silent.Port(), u"user"_s, u"password"_s);
        QCOMPARE(r.status, InternetStatus::TimedOut);
        QCOMPARE(r.attempts, 1);
        QCOMPARE(r.loginError(), 0);
        QVERIFY2(clock.elapsed() >= connectMs - 50 && clock.elapsed() < connectMs + 1500,
                 qPrintable(QString::number(clock.elapsed())));
    }

    // The proxy settings of the environment never redirect a probe elsewhere.
    void environmentProxyIsIgnored() {
        qputenv("http_proxy", "http://127.0.0.1:1");
        qputenv("no_proxy", "127.0.0.1,localhost");
        InternetClient client = ClientVia(ProxyKind::Http, FreeLoopbackPort());
        const InternetResult r = client.HttpGet(m_destination.url(u"/final"_s), {}, {}, {});
        qunsetenv("http_proxy");
        qunsetenv("no_proxy");
        QCOMPARE(r.status, InternetStatus::ConnectFailed); // not fetched directly past the proxy
    }

    // The verify string is found across chunk borders without keeping the stream.
    void streamSearch_data() {
        QTest::addColumn<QByteArray>("needle");
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<bool>("found");
        QTest::newRow("inside one chunk") << QByteArray("abc") << QList<QByteArray>{"xxabcxx"} << true;
        QTest::newRow("across two chunks")
            << QByteArray("abcdef") << QList<QByteArray>{"xxabc", "defxx"} << true;
        QTest::newRow("across many one-byte chunks")
            << QByteArray("abcd") << QList<QByteArray>{"x", "a", "b", "c", "d"} << true;
        QTest::newRow("short chunks that never complete it")
            << QByteArray("abcd") << QList<QByteArray>{"a", "b", "c", "x", "d"} << false;
        QTest::newRow("tail spans three chunks")
            << QByteArray("abcde") << QList<QByteArray>{"zab", "c", "dez"} << true;
        QTest::newRow("case-sensitive") << QByteArray("ABC") << QList<QByteArray>{"abc"} << false;
        QTest::newRow("multi-byte text") << QByteArray("\xe5\xa1\x94\xe6\x81\xa9")
                                         << QList<QByteArray>{"x\xe5\xa1", "\x94\xe6", "\x81\xa9y"} << true;
        QTest::newRow("empty needle, no data") << QByteArray() << QList<QByteArray>{} << true;
        QTest::newRow("absent") << QByteArray("needle") << QList<QByteArray>{"hay", "stack"} << false;
    }
    void streamSearch() {
        QFETCH(QByteArray, needle);
        QFETCH(QList<QByteArray>, chunks);
        StreamSearch search(needle);
        for (const QByteArray& chunk : chunks) {
            search.Feed(chunk.constData(), std::size_t(chunk.size()));
        }
        QTEST(search.Found(), "found");
    }
    void streamSearchThroughSmallPieces() {
        CVerifyProxyThread worker;
        worker.SetTimeouts(FastTimeouts(kTransferCapMs));
        ProbeJob job = JobFor(m_socks5.Address() + u"@SOCKS5"_s);
        QVERIFY(job.Proxy());
        QVERIFY(job.AddSite(m_destination.url(u"/pieces"_s), u"needle-at-the-end"_s));
        const JobReport report = RunHere(worker, job);
        QCOMPARE(report.sites[0].result, int(VR_OK));
    }
};

TARNWICK_TEST(TestTransfers)
#include "tst_Transfers.moc"
