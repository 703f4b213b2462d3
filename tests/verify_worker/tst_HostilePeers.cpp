// Probes against peers that answer garbage, send a body that never ends, or want a login, and the
// receive limit of a probe with the worker's own time-outs.
#include "WorkerTestSupport.h"
#include "common/MicroSocksPeer.h"
#include "common/MisbehavingPeer.h"
#include "common/ScriptedHttpServer.h"
#include "common/TestRegistry.h"
#include "common/TinyProxyPeer.h"
#include "res/resource.h"
#include "verify/CVerifyProxyThread.h"
#include "verify/VerifyEvaluation.h"

#include <QElapsedTimer>
#include <QTest>

using namespace Qt::StringLiterals;

using namespace testsupport;

namespace {

const QByteArray kLogin = "Basic " + QByteArray("alice:s3cret").toBase64();

QList<int> Results(const CVerifyProxyThread& worker) {
    QList<int> results;
    for (int i = 0; i < worker.m_siteCount; ++i)
        results.append(worker.m_sites[i].result);
    return results;
}

QList<SiteOutcome> Outcomes(const CVerifyProxyThread& worker) {
    QList<SiteOutcome> outcomes;
    for (int i = 0; i < worker.m_siteCount; ++i)
        outcomes.append({worker.m_sites[i].result, worker.m_sites[i].seconds});
    return outcomes;
}

QString Proxy(quint16 port, const char* type) {
    return u"127.0.0.1:%1@"_s.arg(port) + QString::fromLatin1(type);
}

} // namespace

class TestHostilePeers : public QObject {
    Q_OBJECT
    MisbehavingPeer m_garbage;
    MisbehavingPeer m_endless;
    MisbehavingPeer m_silent;
    MicroSocksPeer m_microsocks;
    TinyProxyPeer m_tinyproxy;
    // A destination that is also an HTTP proxy (it answers absolute-form requests) and records
    // every request head it receives.
    ScriptedHttpServer m_recorder;

    QString Site(const char* userInfo, const char* path) const {
        return u"http://"_s + QString::fromLatin1(userInfo) +
               m_recorder.url(QString::fromLatin1(path)).mid(7);
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY2(m_garbage.Start(MisbehavingPeer::Mode::Garbage), qPrintable(m_garbage.Output()));
        QVERIFY2(m_endless.Start(MisbehavingPeer::Mode::EndlessPage), qPrintable(m_endless.Output()));
        QVERIFY2(m_silent.Start(MisbehavingPeer::Mode::Silent), qPrintable(m_silent.Output()));
        QVERIFY2(m_microsocks.Start(), qPrintable(m_microsocks.Output()));
        QVERIFY2(m_tinyproxy.Start(), qPrintable(m_tinyproxy.Output()));
        QVERIFY(m_recorder.start());
        m_recorder.setPage("/open", "<p>welcome, anyone</p>");
        ScriptedResponse guarded;
        guarded.body = "<p>welcome, alice</p>";
        guarded.requiredAuthorization = kLogin;
        m_recorder.setResponse("/guarded", guarded);
    }

    // Bytes that are no HTTP from an HTTP proxy: the connection failed, the job ends there.
    void garbageIsAFailedConnection_data() {
        QTest::addColumn<QString>("type");
        QTest::newRow("HTTP proxy") << u"HTTP"_s;
        QTest::newRow("untyped proxy") << QString();
    }
    void garbageIsAFailedConnection() {
        QFETCH(QString, type);
        CVerifyProxyThread worker;
        worker.SetTimeouts(FastTimeouts());
        const QString proxy =
            u"127.0.0.1:%1"_s.arg(m_garbage.Port()) + (type.isEmpty() ? QString() : u'@' + type);
        QCOMPARE(worker.SetProxy(proxy), 1);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(worker.AddSite(u"http://127.0.0.1:9/page"_s, u"OK"_s), 1);
        RunHere(worker);
        QCOMPARE(Results(worker), (QList<int>{VR_CONNECT_FAILED, VR_NOT_VERIFIED, VR_NOT_VERIFIED}));
    }

    // A body cut at the limit never ended: even with the verify string in it, it is no page, and
    // the proxy scores as a failed one.
    void anEndlessBodyIsAFailure() {
        CVerifyProxyThread worker;
        QCOMPARE(worker.SetProxy(Proxy(m_endless.Port(), "HTTP")), 1);
        QCOMPARE(worker.AddSite(u"http://127.0.0.1:9/"_s, u"endless page"_s), 1);
        QCOMPARE(worker.AddSite(u"http://127.0.0.1:9/other"_s, u"endless page"_s), 1);
        RunHere(worker);
        QCOMPARE(Results(worker), (QList<int>{VR_CONNECT_FAILED, VR_NOT_VERIFIED}));
        const JobEvaluation e = EvaluateSites(Outcomes(worker), false);
        QVERIFY(!e.success);
        QCOMPARE(e.score, 0);
    }

    // The site's login goes out only when the site asks for it.
    void theLoginIsSentOnlyWhenTheSiteAsks() {
        CVerifyProxyThread worker;
        worker.SetTimeouts(FastTimeouts());
        QCOMPARE(worker.SetProxy(Proxy(m_recorder.port(), "HTTP")), 1);
        QCOMPARE(worker.AddSite(Site("alice:s3cret@", "/open"), u"welcome"_s), 1);
        QCOMPARE(worker.AddSite(Site("alice:s3cret@", "/guarded"), u"welcome, alice"_s), 1);
        m_recorder.clearRequests();
        RunHere(worker);
        QCOMPARE(Results(worker), (QList<int>{VR_OK, VR_OK}));
        const QList<RecordedRequest> requests = m_recorder.requests();
        QCOMPARE(requests.size(), 3);
        QCOMPARE(requests[0].path, QByteArray("/open"));
        QVERIFY(!requests[0].hasHeader("authorization")); // the public proxy never sees it
        QCOMPARE(requests[1].path, QByteArray("/guarded"));
        QVERIFY(!requests[1].hasHeader("authorization"));
        QCOMPARE(requests[2].path, QByteArray("/guarded"));
        QCOMPARE(requests[2].header("authorization"), kLogin);
        // The challenge's own page is not searched: a 401 page with the text would not count.
        QVERIFY(worker.m_sites[1].seconds < 50.0);
    }

    // A wrong login is sent once; the site's refusal is the page.
    void aRefusedLoginIsTheFinalPage() {
        CVerifyProxyThread worker;
        worker.SetTimeouts(FastTimeouts());
        QCOMPARE(worker.SetProxy(Proxy(m_recorder.port(), "HTTP")), 1);
        QCOMPARE(worker.AddSite(Site("alice:wrong@", "/guarded"), u"login required"_s), 1);
        m_recorder.clearRequests();
        RunHere(worker);
        QCOMPARE(Results(worker), QList<int>{VR_OK});
        QCOMPARE(m_recorder.requestCount("/guarded"), 2);
    }

    // A stored password that did not open (sealed under a lost key) is never sent, not even when
    // the site asks.
    void aSealedPasswordIsNeverSent() {
        const QString sealed =
            u"{sb1}"_s + QString::fromLatin1(QByteArray(60, 'x').toBase64(QByteArray::Base64UrlEncoding |
                                                                          QByteArray::OmitTrailingEquals));
        CVerifyProxyThread worker;
        worker.SetTimeouts(FastTimeouts());
        QCOMPARE(worker.SetProxy(Proxy(m_recorder.port(), "HTTP")), 1);
        QCOMPARE(worker.AddSite(Site(qPrintable(u"alice:"_s + sealed + u'@'), "/guarded"), u"welcome"_s), 1);
        m_recorder.clearRequests();
        RunHere(worker);
        QCOMPARE(Results(worker), QList<int>{VR_MISMATCH}); // the refusal arrived, without the text
        const QList<RecordedRequest> requests = m_recorder.requests();
        QCOMPARE(requests.size(), 1);
        QVERIFY(!requests[0].hasHeader("authorization"));
    }

    // With the worker's own time-outs a probe whose request goes unanswered is given up after the
    // receive limit of 7 s, whoever keeps silent.
    void theReceiveLimitIsSevenSeconds_data() {
        QTest::addColumn<QString>("route");
        QTest::newRow("silent HTTP proxy") << u"http-proxy"_s;
        QTest::newRow("SOCKS5 proxy to a silent site") << u"socks5"_s;
        QTest::newRow("HTTP proxy to a silent site") << u"tinyproxy"_s;
    }
    void theReceiveLimitIsSevenSeconds() {
        QFETCH(QString, route);
        CVerifyProxyThread worker;
        QString site = u"http://127.0.0.1:%1/"_s.arg(m_silent.Port());
        if (route == u"http-proxy") {
            QCOMPARE(worker.SetProxy(Proxy(m_silent.Port(), "HTTP")), 1);
            site = u"http://127.0.0.1:9/"_s;
        } else if (route == u"socks5") {
            QCOMPARE(worker.SetProxy(m_microsocks.Address() + u"@SOCKS5"_s), 1);
        } else {
            QCOMPARE(worker.SetProxy(Proxy(m_tinyproxy.Port(), "HTTP")), 1);
        }
        QCOMPARE(worker.AddSite(site, u"OK"_s), 1);
        QElapsedTimer clock;
        clock.start();
        RunHere(worker);
        const qint64 elapsed = clock.elapsed();
        QCOMPARE(Results(worker), QList<int>{VR_CONNECT_FAILED});
        QVERIFY2(elapsed >= 6900 && elapsed < 7600, qPrintable(QString::number(elapsed)));
    }
};
TARNWICK_TEST(TestHostilePeers)

#include "tst_HostilePeers.moc"
