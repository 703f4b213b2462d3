// Proxies that want a login, against real peers on loopback: tinyproxy with BasicAuth (also behind
// stunnel4 as a TLS proxy), microsocks with -u/-P, and a scripted HTTP proxy that shows what
// arrived in Proxy-Authorization. A refused or missing login is the proxy failing: the site reads
// as a connection failure and the job ends.
#include "WorkerTestSupport.h"
#include "common/HttpDestinationPeer.h"
#include "common/MicroSocksPeer.h"
#include "common/ScriptedHttpServer.h"
#include "common/TestCertificates.h"
#include "common/TestRegistry.h"
#include "common/TinyProxyPeer.h"
#include "common/TlsPeer.h"
#include "common/TlsProxyPeer.h"
#include "util/InternetClient.h"
#include "verify/CVerifyProxyThread.h"

#include <QTest>

using namespace Qt::StringLiterals;

using namespace testsupport;

namespace {

const QByteArray kPage = "<html><body>Behind the login \xe5\xa1\x94</body></html>";
const QString kFound = u"Behind the login 塔"_s;

// tinyproxy's BasicAuth takes letters, digits and "-._" only.
const QString kUser = u"probe-user"_s;
const QString kPassword = u"s3cret.pw"_s;
// Every character that a login text would have to escape or split at, and Chinese ones.
const QString kOddUser = u"us:er@%41用户"_s;
const QString kOddPassword = u"p:w@%3A 密码"_s;

} // namespace

class TestProxyLogins : public QObject {
    Q_OBJECT
    TestCertificates m_certificates;
    TlsPeer m_httpsSite;
    HttpDestinationPeer m_httpSite;
    TinyProxyPeer m_tinyproxy;
    TlsProxyPeer m_tlsProxy;
    MicroSocksPeer m_microsocks;
    MicroSocksPeer m_oddMicrosocks;
    ScriptedHttpServer m_recordingProxy; // answers every absolute GET with the page itself

    quint16 PortOf(const QString& peer) const {
        if (peer == u"tinyproxy")
            return m_tinyproxy.Port();
        if (peer == u"tls")
            return m_tlsProxy.Port();
        if (peer == u"microsocks")
            return m_microsocks.Port();
        if (peer == u"odd-microsocks")
            return m_oddMicrosocks.Port();
        return 0;
    }
    QString SiteOf(const QString& site) const {
        return site == u"https" ? m_httpsSite.Url(u"/page"_s) : m_httpSite.Url(u"/page"_s);
    }
    JobReport Probe(const ProxyEndpoint& proxy, const QStringList& sites) const {
        CVerifyProxyThread worker;
        worker.SetTimeouts(FastTimeouts());
        ProbeJob job(proxy, 0, 0);
        for (const QString& site : sites)
            job.AddSite(SiteOf(site), kFound);
        return RunHere(worker, job);
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY2(m_certificates.Make(), qPrintable(m_certificates.Error()));
        InternetClient::SetTestCaFile(m_certificates.CaFile());
        QVERIFY2(m_httpsSite.Start(TlsPeer::Mode::Page, m_certificates, kPage),
                 qPrintable(m_httpsSite.Output()));
        QVERIFY2(m_httpSite.Start(kPage), qPrintable(m_httpSite.Output()));
        const QStringList basicAuth{u"BasicAuth %1 %2"_s.arg(kUser, kPassword)};
        QVERIFY2(m_tinyproxy.Start(0, basicAuth), qPrintable(m_tinyproxy.Output()));
        QVERIFY2(m_tlsProxy.Start(m_certificates, basicAuth), qPrintable(m_tlsProxy.Output()));
        QVERIFY2(m_microsocks.StartWithLogin(kUser, kPassword), qPrintable(m_microsocks.Output()));
        QVERIFY2(m_oddMicrosocks.StartWithLogin(kOddUser, kOddPassword),
                 qPrintable(m_oddMicrosocks.Output()));
        QVERIFY(m_recordingProxy.start());
        ScriptedResponse page;
        page.body = kPage;
        m_recordingProxy.setResponse("/page", page);
    }
    void cleanupTestCase() { InternetClient::SetTestCaFile({}); }

    // Each proxy kind that takes a login, with the right one, a wrong one and none.
    void logins_data() {
        QTest::addColumn<QString>("peer");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QStringList>("sites");
        QTest::addColumn<QList<int>>("expected");
        const QStringList both{u"http"_s, u"https"_s};
        const QList<int> passed{VR_OK, VR_OK};
        const QList<int> failed{VR_CONNECT_FAILED, VR_NOT_VERIFIED};

        QTest::newRow("HTTP proxy, right login")
            << "tinyproxy" << int(ProxyTypeHttp) << kUser << kPassword << both << passed;
        QTest::newRow("untyped proxy, right login")
            << "tinyproxy" << int(ProxyTypeDefault) << kUser << kPassword << both << passed;
        // tinyproxy answers a wrong login with 401 rather than 407: to a GET that reads as the site's
        // answer (no page), to CONNECT, where no site takes part, as the proxy failing.
        QTest::newRow("HTTP proxy, wrong password (401 to the GET, then to CONNECT)")
            << "tinyproxy" << int(ProxyTypeHttp) << kUser << u"wrong"_s << both
            << QList<int>{VR_MISMATCH, VR_CONNECT_FAILED};
        QTest::newRow("HTTP proxy, wrong password (401 to CONNECT)")
            << "tinyproxy" << int(ProxyTypeHttp) << kUser << u"wrong"_s << QStringList{u"https"_s, u"http"_s}
            << failed;
        QTest::newRow("HTTP proxy, no login (407 to the GET)")
            << "tinyproxy" << int(ProxyTypeHttp) << QString() << QString() << both << failed;
        QTest::newRow("HTTP proxy, no login (407 to CONNECT)")
            << "tinyproxy" << int(ProxyTypeHttp) << QString() << QString()
            << QStringList{u"https"_s, u"http"_s} << failed;
        QTest::newRow("TLS proxy, right login")
            << "tls" << int(ProxyTypeTls) << kUser << kPassword << both << passed;
        QTest::newRow("TLS proxy, wrong user") << "tls" << int(ProxyTypeTls) << u"other"_s << kPassword
                                               << QStringList{u"https"_s, u"http"_s} << failed;
        QTest::newRow("TLS proxy, no login") << "tls" << int(ProxyTypeTls) << QString() << QString()
                                             << QStringList{u"https"_s, u"http"_s} << failed;
        QTest::newRow("SOCKS5, right login")
            << "microsocks" << int(ProxyTypeSocks5) << kUser << kPassword << both << passed;
        QTest::newRow("SOCKS, right login")
            << "microsocks" << int(ProxyTypeSocks) << kUser << kPassword << both << passed;
        QTest::newRow("SOCKS5, wrong password")
            << "microsocks" << int(ProxyTypeSocks5) << kUser << u"wrong"_s << both << failed;
        QTest::newRow("SOCKS5, wrong user")
            << "microsocks" << int(ProxyTypeSocks5) << u"other"_s << kPassword << both << failed;
        QTest::newRow("SOCKS5, no login")
            << "microsocks" << int(ProxyTypeSocks5) << QString() << QString() << both << failed;
        QTest::newRow("SOCKS, no login")
            << "microsocks" << int(ProxyTypeSocks) << QString() << QString() << both << failed;
        QTest::newRow("SOCKS5, ':' '@' '%' and Chinese in user and password")
            << "odd-microsocks" << int(ProxyTypeSocks5) << kOddUser << kOddPassword << both << passed;
        // What one "user:password" text split at its first ':' would send.
        const QString joined = kOddUser + u':' + kOddPassword;
        const qsizetype colon = joined.indexOf(u':');
        QTest::newRow("SOCKS5, the same login split at the user's ':'")
            << "odd-microsocks" << int(ProxyTypeSocks5) << joined.left(colon) << joined.mid(colon + 1) << both
            << failed;
    }
    void logins() {
        QFETCH(QString, peer);
        QFETCH(int, type);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QStringList, sites);
        QFETCH(QList<int>, expected);
        const ProxyEndpoint proxy{u"127.0.0.1"_s, QString::number(PortOf(peer)), ProxyType(type), user,
                                  password};
        const JobReport report = Probe(proxy, sites);
        QCOMPARE(ResultsOf(report), expected);
    }

    // The client's own verdict on a refused login, whatever the route: the proxy refused it.
    void refusedLoginStatus_data() {
        QTest::addColumn<QString>("peer");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("site");
        QTest::newRow("HTTP, 407 to the GET") << "tinyproxy" << int(ProxyKind::Http) << QString() << "http";
        QTest::newRow("HTTP, 407 to CONNECT") << "tinyproxy" << int(ProxyKind::Http) << QString() << "https";
        QTest::newRow("HTTP, 401 to CONNECT") << "tinyproxy" << int(ProxyKind::Http) << u"other"_s << "https";
        QTest::newRow("TLS, 407 to the GET") << "tls" << int(ProxyKind::TlsHttp) << QString() << "http";
        QTest::newRow("TLS, 401 to CONNECT") << "tls" << int(ProxyKind::TlsHttp) << u"other"_s << "https";
        QTest::newRow("SOCKS5, refused") << "microsocks" << int(ProxyKind::Socks5) << u"other"_s << "http";
        QTest::newRow("SOCKS5, no login") << "microsocks" << int(ProxyKind::Socks5) << QString() << "https";
    }
    void refusedLoginStatus() {
        QFETCH(QString, peer);
        QFETCH(int, kind);
        QFETCH(QString, user);
        QFETCH(QString, site);
        InternetClient client;
        client.SetTimeouts(FastTimeouts());
        client.SetProxy({ProxyKind(kind), u"127.0.0.1"_s, QString::number(PortOf(peer)), user, kPassword});
        const InternetResult r = client.HttpGet(SiteOf(site), {}, {}, [](const char*, std::size_t) {});
        QVERIFY2(r.status == InternetStatus::ProxyLoginRefused,
                 qPrintable(u"status %1, curl %2, HTTP %3: %4"_s.arg(int(r.status))
                                .arg(r.curlCode)
                                .arg(r.httpStatus)
                                .arg(r.error)));
        QVERIFY2(!r.error.contains(kPassword), qPrintable(r.error));
    }

    // HTTP Basic carries the user name and the password as given, in UTF-8; a proxy without a
    // login gets no Proxy-Authorization at all.
    void basicLoginArrivesWhole_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::newRow("plain") << kUser << kPassword;
        QTest::newRow("':' '@' '%' and Chinese") << kOddUser << kOddPassword;
        QTest::newRow("empty password") << kUser << QString();
        QTest::newRow("no login") << QString() << QString();
    }
    void basicLoginArrivesWhole() {
        QFETCH(QString, user);
        QFETCH(QString, password);
        m_recordingProxy.clearRequests();
        const ProxyEndpoint proxy{u"127.0.0.1"_s, QString::number(m_recordingProxy.port()), ProxyTypeHttp,
                                  user, password};
        QCOMPARE(ResultsOf(Probe(proxy, {u"http"_s})), QList<int>{VR_OK});
        const QList<RecordedRequest> requests = m_recordingProxy.requests();
        QCOMPARE(requests.size(), 1);
        if (user.isEmpty()) {
            QVERIFY(!requests.first().hasHeader("proxy-authorization"));
            return;
        }
        QCOMPARE(requests.first().header("proxy-authorization"),
                 "Basic " + (user + u':' + password).toUtf8().toBase64());
    }
};

TARNWICK_TEST(TestProxyLogins)
#include "tst_ProxyLogins.moc"
