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
#include "verify/SiteCheck.h"
#include "verify/VerifyEvaluation.h"

#include <QElapsedTimer>
#include <QTest>

using namespace Qt::StringLiterals;

using namespace testsupport;

namespace {

const QByteArray kLogin = "Basic " + QByteArray("alice:s3cret").toBase64();

// A password field in the sealed form that opens under no key.
QString SealedPassword() {
    return u"{sb1}"_s + QString::fromLatin1(QByteArray(60, 'x').toBase64(QByteArray::Base64UrlEncoding |
                                                                         QByteArray::OmitTrailingEquals));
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
        ProbeJob job = JobFor(proxy);
        QVERIFY(job.Proxy());
        for (int i = 0; i < 3; ++i)
            QVERIFY(job.AddSite(u"http://127.0.0.1:9/page"_s, u"OK"_s));
        const JobReport report = RunHere(worker, job);
        QCOMPARE(ResultsOf(report), (QList<int>{VR_CONNECT_FAILED, VR_NOT_VERIFIED, VR_NOT_VERIFIED}));
    }

    // A body cut at the limit never ended: even with the verify string in it, it is no page, and
    // the proxy scores as a failed one.
    void anEndlessBodyIsAFailure() {
        CVerifyProxyThread worker;
        ProbeJob job = JobFor(Proxy(m_endless.Port(), "HTTP"));
        QVERIFY(job.Proxy());
        QVERIFY(job.AddSite(u"http://127.0.0.1:9/"_s, u"endless page"_s));
        QVERIFY(job.AddSite(u"http://127.0.0.1:9/other"_s, u"endless page"_s));
        const JobReport report = RunHere(worker, job);
        QCOMPARE(ResultsOf(report), (QList<int>{VR_CONNECT_FAILED, VR_NOT_VERIFIED}));
        const JobEvaluation e = EvaluateSites(report.sites, false);
        QVERIFY(!e.success);
        QCOMPARE(e.score, 0);
    }

    // The site's login goes out only when the site asks for it.
    void theLoginIsSentOnlyWhenTheSiteAsks() {
        CVerifyProxyThread worker;
        worker.SetTimeouts(FastTimeouts());
        ProbeJob job = JobFor(Proxy(m_recorder.port(), "HTTP"));
        QVERIFY(job.Proxy());
        QVERIFY(job.AddSite(Site("alice:s3cret@", "/open"), u"welcome"_s));
        QVERIFY(job.AddSite(Site("alice:s3cret@", "/guarded"), u"welcome, alice"_s));
        m_recorder.clearRequests();
        const JobReport report = RunHere(worker, job);
        QCOMPARE(ResultsOf(report), (QList<int>{VR_OK, VR_OK}));
        const QList<RecordedRequest> requests = m_recorder.requests();
        QCOMPARE(requests.size(), 3);
        QCOMPARE(requests[0].path, QByteArray("/open"));
        QVERIFY(!requests[0].hasHeader("authorization")); // the public proxy never sees it
        QCOMPARE(requests[1].path, QByteArray("/guarded"));
        QVERIFY(!requests[1].hasHeader("authorization"));
        QCOMPARE(requests[2].path, QByteArray("/guarded"));
        QCOMPARE(requests[2].header("authorization"), kLogin);
        // The challenge's own page is not searched: a 401 page with the text would not count.
        QVERIFY(report.sites[1].seconds < 50.0);
    }

    // A wrong login is sent once; the site's refusal is the page.
    void aRefusedLoginIsTheFinalPage() {
        CVerifyProxyThread worker;
        worker.SetTimeouts(FastTimeouts());
        ProbeJob job = JobFor(Proxy(m_recorder.port(), "HTTP"));
        QVERIFY(job.Proxy());
        QVERIFY(job.AddSite(Site("alice:wrong@", "/guarded"), u"login required"_s));
        m_recorder.clearRequests();
        const JobReport report = RunHere(worker, job);
        QCOMPARE(ResultsOf(report), QList<int>{VR_OK});
        QCOMPARE(m_recorder.requestCount("/guarded"), 2);
    }

    // A stored password that did not open (sealed under a lost key) is never sent, not even when
    // the site asks.
    void aSealedPasswordIsNeverSent() {
        const QString sealed = SealedPassword();
        CVerifyProxyThread worker;
        worker.SetTimeouts(FastTimeouts());
        ProbeJob job = JobFor(Proxy(m_recorder.port(), "HTTP"));
        QVERIFY(job.Proxy());
        QVERIFY(job.AddSite(Site(qPrintable(u"alice:"_s + sealed + u'@'), "/guarded"), u"welcome"_s));
        m_recorder.clearRequests();
        const JobReport report = RunHere(worker, job);
        QCOMPARE(ResultsOf(report), QList<int>{VR_MISMATCH}); // the refusal arrived, without the text
        const QList<RecordedRequest> requests = m_recorder.requests();
        QCOMPARE(requests.size(), 1);
        QVERIFY(!requests[0].hasHeader("authorization"));
    }

    // The site check, fetching directly, sends the login a probe sends: a plain password when the
    // site asks, a sealed one never.
    void theSiteCheckSendsTheProbesLogin_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("good");
        QTest::addColumn<int>("requests");
        QTest::newRow("plain password") << u"s3cret"_s << true << 2;
        QTest::newRow("sealed password") << SealedPassword() << false << 1;
    }
    void theSiteCheckSendsTheProbesLogin() {
        QFETCH(QString, password);
        QFETCH(bool, good);
        QFETCH(int, requests);
        m_recorder.clearRequests();
        const SiteCheckResult r = CheckSite(Site(qPrintable(u"alice:"_s + password + u'@'), "/guarded"),
                                            u"welcome, alice"_s, FastTimeouts());
        QVERIFY(r.urlUsable);
        QCOMPARE(r.Good(), good);
        const QList<RecordedRequest> sent = m_recorder.requests();
        QCOMPARE(sent.size(), requests);
        QVERIFY(!sent[0].hasHeader("authorization"));
        if (requests == 2)
            QCOMPARE(sent[1].header("authorization"), kLogin);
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
        ProbeJob job;
        if (route == u"http-proxy") {
            job = JobFor(Proxy(m_silent.Port(), "HTTP"));
            site = u"http://127.0.0.1:9/"_s;
        } else if (route == u"socks5") {
            job = JobFor(m_microsocks.Address() + u"@SOCKS5"_s);
        } else {
            job = JobFor(Proxy(m_tinyproxy.Port(), "HTTP"));
        }
        QVERIFY(job.Proxy());
        QVERIFY(job.AddSite(site, u"OK"_s));
        QElapsedTimer clock;
        clock.start();
        const JobReport report = RunHere(worker, job);
        const qint64 elapsed = clock.elapsed();
        QCOMPARE(ResultsOf(report), QList<int>{VR_CONNECT_FAILED});
        QVERIFY2(elapsed >= 6900 && elapsed < 7600, qPrintable(QString::number(elapsed)));
    }
};
TARNWICK_TEST(TestHostilePeers)

#include "tst_HostilePeers.moc"
