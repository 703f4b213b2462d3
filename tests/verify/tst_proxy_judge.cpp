// Judging how much an HTTP proxy tells about its client: the classification of echoed request
// headers, and whole runs through real tinyproxy instances that add, pass or hide the forwarding
// headers, against a judge page on 127.0.0.1 that echoes what it received.
#include "common/LoopbackPorts.h"
#include "common/MisbehavingPeer.h"
#include "common/TestRegistry.h"
#include "common/TinyProxyPeer.h"

#include "verify/JudgeRun.h"
#include "verify/ProxyJudge.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

using namespace testsupport;

Q_DECLARE_METATYPE(ProxyAnonymity)

class TestProxyJudge : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void classifiesEchoedHeaders_data() {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<ProxyAnonymity>("expected");
        const QByteArray head =
            "GET / HTTP/1.0\r\nHost: 192.0.2.7:80\r\nUser-Agent: probe\r\nAccept: */*\r\n";
        QTest::newRow("nothing added") << head << ProxyAnonymity::Elite;
        QTest::newRow("Via") << head + "Via: 1.1 tinyproxy (tinyproxy/1.11.1)\r\n"
                             << ProxyAnonymity::Anonymous;
        QTest::newRow("Forwarded without address") << head + "Forwarded: for=unknown;proto=http\r\n"
                                                   << ProxyAnonymity::Anonymous;
        QTest::newRow("X-Forwarded-For of anyone") << head + "X-Forwarded-For: 10.1.2.3\r\n"
                                                   << ProxyAnonymity::Transparent;
        QTest::newRow("own address in X-Real-IP") << head + "X-Real-IP: 198.51.100.4\r\n"
                                                  << ProxyAnonymity::Transparent;
        QTest::newRow("own address in an unknown header") << head + "X-Whatever: client=198.51.100.4\r\n"
                                                          << ProxyAnonymity::Transparent;
        QTest::newRow("a longer address is not ours") << head + "X-Real-IP: 198.51.100.44\r\n"
                                                      << ProxyAnonymity::Anonymous;
        QTest::newRow("judge script lines")
            << QByteArray("REMOTE_ADDR = 198.51.100.4\nHTTP_HOST = 198.51.100.4\nHTTP_VIA = 1.1 cache\n")
            << ProxyAnonymity::Anonymous;
        QTest::newRow("judge script forwarding line")
            << QByteArray("REMOTE_ADDR = 203.0.113.9\nHTTP_X_FORWARDED_FOR = 198.51.100.4\n")
            << ProxyAnonymity::Transparent;
        QTest::newRow("own address as the judge's host only")
            << QByteArray("GET / HTTP/1.0\r\nHost: 198.51.100.4\r\n") << ProxyAnonymity::Elite;
        QTest::newRow("empty page") << QByteArray() << ProxyAnonymity::Elite;
    }
    void classifiesEchoedHeaders() {
        QFETCH(QByteArray, page);
        QFETCH(ProxyAnonymity, expected);
        QCOMPARE(ClassifyJudgePage(page, {u"198.51.100.4"_s, u"::1"_s}), expected);
    }

    void localAddressesHoldLoopback() { QVERIFY(LocalAddresses().contains(u"127.0.0.1"_s)); }

    void judgesRealProxiesThatAddPassOrHideHeaders() {
        MisbehavingPeer judge;
        QVERIFY2(judge.Start(MisbehavingPeer::Mode::HeaderEcho), qPrintable(judge.Output()));
        struct Peer {
            QStringList config;
            ProxyAnonymity expected;
        };
        const QList<Peer> peers = {
            {{}, ProxyAnonymity::Elite},
            {{u"DisableViaHeader No"_s}, ProxyAnonymity::Anonymous},
            {{u"XTinyproxy Yes"_s}, ProxyAnonymity::Transparent},
            {{u"AddHeader \"X-Forwarded-For\" \"10.1.2.3\""_s}, ProxyAnonymity::Transparent},
        };
        std::vector<std::unique_ptr<TinyProxyPeer>> proxies;
        QStringList texts;
        for (const Peer& peer : peers) {
            proxies.push_back(std::make_unique<TinyProxyPeer>());
            QVERIFY2(proxies.back()->Start(0, peer.config), qPrintable(proxies.back()->Output()));
            texts << proxies.back()->Address() + u"@HTTP"_s;
        }
        texts << u"127.0.0.1:%1"_s.arg(FreeLoopbackPort()); // refuses: the page cannot be fetched

        JudgeRun run;
        QSignalSpy judged(&run, &JudgeRun::proxyJudged);
        QSignalSpy finished(&run, &JudgeRun::finished);
        QVERIFY(run.Start(texts, u"http://127.0.0.1:%1/judge"_s.arg(judge.Port()), 3, LocalAddresses()));
        QVERIFY(finished.wait(30000));
        QCOMPARE(finished.first().first().toBool(), false);
        QCOMPARE(judged.size(), texts.size());
        QHash<int, ProxyAnonymity> byIndex;
        for (const QList<QVariant>& signal : judged)
            byIndex.insert(signal.at(0).toInt(), signal.at(1).value<ProxyAnonymity>());
        for (qsizetype i = 0; i < peers.size(); ++i)
            QCOMPARE(byIndex.value(int(i)), peers[i].expected);
        QCOMPARE(byIndex.value(int(peers.size())), ProxyAnonymity::Failed);
    }

    void stopEndsARunOfSilentProxiesAtOnce() {
        MisbehavingPeer silent;
        QVERIFY2(silent.Start(MisbehavingPeer::Mode::Silent, 3), qPrintable(silent.Output()));
        QStringList texts;
        for (const quint16 port : silent.Ports())
            texts << u"127.0.0.1:%1"_s.arg(port);
        QElapsedTimer clock;
        {
            JudgeRun run;
            QSignalSpy finished(&run, &JudgeRun::finished);
            QVERIFY(run.Start(texts, u"http://127.0.0.1:1/"_s, 3, {}));
            // Inside the fetches: each silent proxy has taken a connection.
            for (const quint16 port : silent.Ports())
                QTRY_VERIFY_WITH_TIMEOUT(EstablishedConnections(port) > 0, 10000);
            clock.start();
            run.Stop();
            QCOMPARE(finished.size(), 1);
            QCOMPARE(finished.first().first().toBool(), true);
        } // the destructor waits for the fetches, which the stop cuts short
        QVERIFY2(clock.elapsed() < 1500, qPrintable(QString::number(clock.elapsed())));
    }

    void refusesUnusableStarts() {
        JudgeRun run;
        QVERIFY(!run.Start({u"127.0.0.1:1"_s}, u"https://127.0.0.1/"_s, 1, {}));
        QVERIFY(!run.Start({u"127.0.0.1:1"_s}, u"http://127.0.0.1/"_s, 0, {}));
        QVERIFY(JudgeRun::IsHttpProxyType(QString()));
        QVERIFY(JudgeRun::IsHttpProxyType(u"HTTPS"_s));
        QVERIFY(!JudgeRun::IsHttpProxyType(u"SOCKS5"_s));
    }
};

TARNWICK_TEST(TestProxyJudge)

#include "tst_proxy_judge.moc"
