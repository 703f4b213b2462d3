// https:// sites through every kind of proxy against real peers on loopback: an https destination
// with a CA made for the test (handed to the probes, which otherwise trust only the system's
// store), tinyproxy tunnelling with CONNECT and one refusing it, microsocks on 127.0.0.1 and on
// ::1, `ssh -D` for SOCKS4, SOCKS4a and SOCKS5, tinyproxy behind stunnel4 as a TLS proxy, and an
// intercepting proxy that shows a certificate of its own CA.
#include "WorkerTestSupport.h"
#include "common/HttpDestinationPeer.h"
#include "common/LoopbackPorts.h"
#include "common/MicroSocksPeer.h"
#include "common/SshSocksPeer.h"
#include "common/TestCertificates.h"
#include "common/TestRegistry.h"
#include "common/TinyProxyPeer.h"
#include "common/TlsPeer.h"
#include "common/TlsProxyPeer.h"
#include "util/InternetClient.h"
#include "verify/CVerifyProxyThread.h"
#include "verify/SiteCheck.h"

#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace Qt::StringLiterals;

using namespace testsupport;

namespace {

const QByteArray kPage =
    "<html><head><title>Tarnwick</title></head><body>Encrypted \xe5\xa1\x94 page</body></html>";
const QString kFound = u"Encrypted 塔 page"_s;

// Whether ::1 can be listened on (a network namespace or a kernel without IPv6 has none).
bool HasIpv6Loopback() {
    QTcpServer server;
    return server.listen(QHostAddress::LocalHostIPv6);
}

} // namespace

class TestHttpsProbes : public QObject {
    Q_OBJECT
    TestCertificates m_trusted;
    TestCertificates m_rogue; // an authority the probes do not trust
    TlsPeer m_site;
    HttpDestinationPeer m_plainSite;
    TinyProxyPeer m_tinyproxy;
    TinyProxyPeer m_noConnect; // tunnels to port 1 only
    MicroSocksPeer m_microsocks;
    MicroSocksPeer m_microsocks6;
    SshSocksPeer m_ssh;
    TlsProxyPeer m_tlsProxy;
    TlsProxyPeer m_untrustedTlsProxy;
    TlsPeer m_intercepting;

    // The proxy of a table row: a peer's name and the type code a job carries.
    ProxyEndpoint ProxyOf(const QString& peer, int type) const {
        quint16 port = 0;
        QString host = u"127.0.0.1"_s;
        if (peer == u"tinyproxy") {
            port = m_tinyproxy.Port();
        } else if (peer == u"no-connect") {
            port = m_noConnect.Port();
        } else if (peer == u"microsocks") {
            port = m_microsocks.Port();
        } else if (peer == u"microsocks6") {
            port = m_microsocks6.Port();
            host = u"::1"_s;
        } else if (peer == u"ssh") {
            port = m_ssh.Port();
        } else if (peer == u"tls") {
            port = m_tlsProxy.Port();
        } else if (peer == u"untrusted-tls") {
            port = m_untrustedTlsProxy.Port();
        } else if (peer == u"intercepting") {
            port = m_intercepting.Port();
        }
        return ProxyEndpoint{host, QString::number(port), ProxyType(type), {}, {}};
    }
    QString SiteOf(const QString& site) const {
        if (site == u"http")
            return m_plainSite.Url(u"/page"_s);
        if (site == u"https-localhost")
            return m_site.Url(u"/page"_s, u"localhost"_s);
        return m_site.Url(u"/page"_s);
    }
    JobReport Probe(const ProxyEndpoint& proxy, const QStringList& sites, const QString& verify) const {
        CVerifyProxyThread worker;
        worker.SetTimeouts(FastTimeouts());
        ProbeJob job(proxy, 0, 0);
        for (const QString& site : sites)
            job.AddSite(SiteOf(site), verify);
        return RunHere(worker, job);
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY2(m_trusted.Make(), qPrintable(m_trusted.Error()));
        QVERIFY2(m_rogue.Make(u"Intercepting proxy CA"_s), qPrintable(m_rogue.Error()));
        InternetClient::SetTestCaFile(m_trusted.CaFile());
        QVERIFY2(m_site.Start(TlsPeer::Mode::Page, m_trusted, kPage), qPrintable(m_site.Output()));
        QVERIFY2(m_plainSite.Start(kPage), qPrintable(m_plainSite.Output()));
        QVERIFY2(m_tinyproxy.Start(), qPrintable(m_tinyproxy.Output()));
        QVERIFY2(m_noConnect.Start(0, {u"ConnectPort 1"_s}), qPrintable(m_noConnect.Output()));
        QVERIFY2(m_microsocks.Start(), qPrintable(m_microsocks.Output()));
        if (HasIpv6Loopback())
            QVERIFY2(m_microsocks6.StartOnIpv6Loopback(), qPrintable(m_microsocks6.Output()));
        QVERIFY2(m_ssh.Start(), qPrintable(m_ssh.Output()));
        QVERIFY2(m_tlsProxy.Start(m_trusted), qPrintable(m_tlsProxy.Output()));
        QVERIFY2(m_untrustedTlsProxy.Start(m_rogue), qPrintable(m_untrustedTlsProxy.Output()));
        QVERIFY2(m_intercepting.Start(TlsPeer::Mode::Intercept, m_rogue, kPage),
                 qPrintable(m_intercepting.Output()));
    }
    void cleanupTestCase() { InternetClient::SetTestCaFile({}); }

    // Each proxy kind with https:// (and beside it http://) sites, and each way it can fail.
    void routes_data() {
        QTest::addColumn<QString>("peer");
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("sites"); // "https", "https-localhost", "http"
        QTest::addColumn<QString>("verify");
        QTest::addColumn<QList<int>>("expected");
        const QStringList https{u"https"_s};

        QTest::newRow("HTTP proxy tunnels with CONNECT")
            << "tinyproxy" << int(ProxyTypeHttp) << https << kFound << QList<int>{VR_OK};
        QTest::newRow("HTTPS-typed proxy tunnels with CONNECT")
            << "tinyproxy" << int(ProxyTypeHttps) << QStringList{u"https"_s, u"http"_s} << kFound
            << QList<int>{VR_OK, VR_OK};
        QTest::newRow("untyped proxy tunnels with CONNECT")
            << "tinyproxy" << int(ProxyTypeDefault) << https << kFound << QList<int>{VR_OK};
        QTest::newRow("verify string not in the decrypted page")
            << "tinyproxy" << int(ProxyTypeHttp) << https << u"Encrypted page"_s << QList<int>{VR_MISMATCH};
        QTest::newRow("an FTP proxy carries no https site")
            << "tinyproxy" << int(ProxyTypeFtp) << https << kFound << QList<int>{VR_UNSUPPORTED};
        QTest::newRow("SOCKS5 (microsocks)")
            << "microsocks" << int(ProxyTypeSocks5) << https << kFound << QList<int>{VR_OK};
        QTest::newRow("SOCKS5 (ssh -D), site by name")
            << "ssh" << int(ProxyTypeSocks5) << QStringList{u"https-localhost"_s} << kFound
            << QList<int>{VR_OK};
        QTest::newRow("SOCKS4 (ssh -D)")
            << "ssh" << int(ProxyTypeSocks4) << https << kFound << QList<int>{VR_OK};
        QTest::newRow("SOCKS4a (ssh -D), site by name")
            << "ssh" << int(ProxyTypeSocks4a) << QStringList{u"https-localhost"_s, u"http"_s} << kFound
            << QList<int>{VR_OK, VR_OK};
        QTest::newRow("SOCKS (microsocks)")
            << "microsocks" << int(ProxyTypeSocks) << https << kFound << QList<int>{VR_OK};
        QTest::newRow("IPv6 SOCKS5 proxy on ::1")
            << "microsocks6" << int(ProxyTypeSocks5) << QStringList{u"https"_s, u"http"_s} << kFound
            << QList<int>{VR_OK, VR_OK};
        QTest::newRow("TLS proxy (tinyproxy behind stunnel4)")
            << "tls" << int(ProxyTypeTls) << QStringList{u"https"_s, u"http"_s} << kFound
            << QList<int>{VR_OK, VR_OK};
        QTest::newRow("TLS proxy with a certificate nobody trusts: no proxy")
            << "untrusted-tls" << int(ProxyTypeTls) << QStringList{u"https"_s, u"http"_s} << kFound
            << QList<int>{VR_CONNECT_FAILED, VR_NOT_VERIFIED};
        QTest::newRow("proxy refusing CONNECT: connection failure, the job ends")
            << "no-connect" << int(ProxyTypeHttp) << QStringList{u"https"_s, u"https"_s} << kFound
            << QList<int>{VR_CONNECT_FAILED, VR_NOT_VERIFIED};
        QTest::newRow("intercepting proxy: its own certificate")
            << "intercepting" << int(ProxyTypeHttp) << QStringList{u"https"_s, u"http"_s} << kFound
            << QList<int>{VR_CERT_UNTRUSTED, VR_OK};
        QTest::newRow("intercepting proxy, site by name")
            << "intercepting" << int(ProxyTypeDefault) << QStringList{u"https-localhost"_s} << kFound
            << QList<int>{VR_CERT_UNTRUSTED};
    }
    void routes() {
        QFETCH(QString, peer);
        QFETCH(int, type);
        QFETCH(QStringList, sites);
        QFETCH(QString, verify);
        QFETCH(QList<int>, expected);
        if (peer == u"microsocks6" && !m_microsocks6.IsRunning())
            QSKIP("no IPv6 loopback (::1) on this machine");
        const JobReport report = Probe(ProxyOf(peer, type), sites, verify);
        QCOMPARE(ResultsOf(report), expected);
        for (const SiteOutcome& site : report.sites) {
            // A page that arrived is timed as an http:// one; every other outcome stays unmeasured.
            if (site.result == VR_OK || site.result == VR_MISMATCH)
                QVERIFY2(site.seconds >= 0.0 && site.seconds < 4.0,
                         qPrintable(QString::number(site.seconds)));
            else
                QCOMPARE(site.seconds, kUnmeasuredSeconds);
        }
    }

    // SOCKS4a hands the site's name to the proxy, which resolves it; SOCKS4 resolves it here and
    // hands over the address. sshd logs what it connected to.
    void socks4aLeavesTheNameToTheProxy_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("connectedTo");
        QTest::newRow("SOCKS4a") << int(ProxyTypeSocks4a) << u"localhost"_s;
        QTest::newRow("SOCKS4") << int(ProxyTypeSocks4) << u"127.0.0.1"_s;
    }
    void socks4aLeavesTheNameToTheProxy() {
        QFETCH(int, type);
        QFETCH(QString, connectedTo);
        const QString before = m_ssh.Log();
        const JobReport report = Probe(ProxyOf(u"ssh"_s, type), {u"https-localhost"_s}, kFound);
        QCOMPARE(ResultsOf(report), QList<int>{VR_OK});
        const QString target = u"connected to %1 port %2"_s.arg(connectedTo).arg(m_site.Port());
        QTRY_VERIFY2(m_ssh.Log().mid(before.size()).contains(target),
                     qPrintable(m_ssh.Log().mid(before.size())));
    }

    // The tunnel really goes through the proxy: tinyproxy logs the CONNECT, behind stunnel too.
    void tunnelsAreOpenedByTheProxy_data() {
        QTest::addColumn<QString>("peer");
        QTest::addColumn<int>("type");
        QTest::newRow("tinyproxy") << "tinyproxy" << int(ProxyTypeHttp);
        QTest::newRow("tinyproxy behind stunnel4") << "tls" << int(ProxyTypeTls);
    }
    void tunnelsAreOpenedByTheProxy() {
        QFETCH(QString, peer);
        QFETCH(int, type);
        const auto log = [&] { return peer == u"tls" ? m_tlsProxy.ProxyLog() : m_tinyproxy.Log(); };
        const QString before = log();
        QCOMPARE(ResultsOf(Probe(ProxyOf(peer, type), {u"https"_s}, kFound)), QList<int>{VR_OK});
        const QString connect = u"CONNECT 127.0.0.1:%1 "_s.arg(m_site.Port());
        QTRY_VERIFY2(log().mid(before.size()).contains(connect), qPrintable(log().mid(before.size())));
    }

    // The direct site check fetches an https:// site as a probe does: certificate checked,
    // redirects followed only within https://.
    void siteCheckFetchesHttpsSites_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("good");
        QTest::addColumn<int>("redirects");
        QTest::addColumn<QString>("location"); // of the judged page, a redirect not followed
        const QString page = m_site.Url(u"/page"_s);
        QTest::newRow("page") << u"/page"_s << true << 0 << QString();
        QTest::newRow("redirect within https is followed")
            << u"/redirect?to="_s + QString::fromLatin1(QUrl::toPercentEncoding(page)) << true << 1
            << QString();
        QTest::newRow("redirect to http is not followed")
            << u"/redirect?to=http://127.0.0.1:9/"_s << false << 0 << u"http://127.0.0.1:9/"_s;
    }
    void siteCheckFetchesHttpsSites() {
        QFETCH(QString, path);
        QFETCH(bool, good);
        QFETCH(int, redirects);
        QFETCH(QString, location);
        const SiteCheckResult r = CheckSite(m_site.Url(path), kFound, FastTimeouts());
        QVERIFY(r.urlUsable);
        QCOMPARE(r.Good(), good);
        QCOMPARE(r.followed.size(), redirects);
        QCOMPARE(r.location, location);
    }

    // The CAs are read once and shared by every handshake, not read again for each one (which
    // costs more CPU than the handshake): a file changed after the first probe changes nothing.
    void theCasAreReadOnceForEveryHandshake() {
        QTemporaryDir dir;
        const QString copy = dir.filePath(u"ca.pem"_s);
        QVERIFY(QFile::copy(m_trusted.CaFile(), copy));
        InternetClient::SetTestCaFile(copy);
        const QList<int> first =
            ResultsOf(Probe(ProxyOf(u"tinyproxy"_s, ProxyTypeHttp), {u"https"_s}, kFound));
        QFile file(copy);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.close();
        const QList<int> second =
            ResultsOf(Probe(ProxyOf(u"microsocks"_s, ProxyTypeSocks5), {u"https"_s}, kFound));
        InternetClient::SetTestCaFile(m_trusted.CaFile());
        QCOMPARE(first, QList<int>{VR_OK});
        QCOMPARE(second, QList<int>{VR_OK});
    }

    // Without the test's CA the probe trusts the system's store alone, where the test's CA is not:
    // the same working tunnel then fails the site on its certificate.
    void theSystemStoreDoesNotKnowTheTestCa() {
        InternetClient::SetTestCaFile({});
        const JobReport report =
            Probe(ProxyOf(u"tinyproxy"_s, ProxyTypeHttp), {u"https"_s, u"http"_s}, kFound);
        InternetClient::SetTestCaFile(m_trusted.CaFile());
        QCOMPARE(ResultsOf(report), (QList<int>{VR_CERT_UNTRUSTED, VR_OK}));
    }
};

TARNWICK_TEST(TestHttpsProbes)
#include "tst_HttpsProbes.moc"
