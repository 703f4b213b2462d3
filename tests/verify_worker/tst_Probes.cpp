// Every route of a verify job against real peers on 127.0.0.1: HTTP, SOCKS4/5 and FTP-gateway
// proxies, an HTTP destination, an FTP server with a user, and peers that misbehave.
#include "WorkerTestSupport.h"
#include "common/FtpPeer.h"
#include "common/LoopbackPorts.h"
#include "common/MicroSocksPeer.h"
#include "common/MisbehavingPeer.h"
#include "common/ScriptedHttpServer.h"
#include "common/SshSocksPeer.h"
#include "common/TestRegistry.h"
#include "common/TinyProxyPeer.h"
#include "res/resource.h"
#include "util/InternetClient.h"
#include "verify/CVerifyProxyThread.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;

using namespace testsupport;

namespace {

const QString kFtpUser = u"probe"_s;
const QString kFtpPassword = u"pa:ss word"_s; // a colon and a space: the URL keeps them
const QByteArray kPage =
    "<html><head><title>Tarnwick</title></head><body>Destination \xe5\xa1\x94 OK</body></html>";

} // namespace

class TestProbes : public QObject {
    Q_OBJECT
    ScriptedHttpServer m_destination;
    TinyProxyPeer m_tinyproxy;
    MicroSocksPeer m_microsocks;
    SshSocksPeer m_sshSocks;
    FtpPeer m_ftp;
    MisbehavingPeer m_socks4Only;
    MisbehavingPeer m_ftpGateway;
    MisbehavingPeer m_silent;
    quint16 m_closedPort = 0;

    QString Dest(const char* path) const { return m_destination.url(QString::fromLatin1(path)); }
    QString FtpUrl(const QString& user, const QString& password) const {
        return u"ftp://%1:%2@127.0.0.1:%3/"_s.arg(user, password).arg(m_ftp.Port());
    }
    QString ProxyText(const QString& peer, const QString& type) const {
        quint16 port = 0;
        if (peer == u"tinyproxy") {
            port = m_tinyproxy.Port();
        } else if (peer == u"microsocks") {
            port = m_microsocks.Port();
        } else if (peer == u"ssh") {
            port = m_sshSocks.Port();
        } else if (peer == u"socks4only") {
            port = m_socks4Only.Port();
        } else if (peer == u"ftpgateway") {
            port = m_ftpGateway.Port();
        } else if (peer == u"silent") {
            port = m_silent.Port();
        } else {
            port = m_closedPort;
        }
        return u"127.0.0.1:%1"_s.arg(port) + (type.isEmpty() ? QString() : u'@' + type);
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_destination.start());
        ScriptedResponse page;
        page.body = kPage;
        m_destination.setResponse("/page", page);
        ScriptedResponse empty;
        m_destination.setResponse("/empty", empty);
        ScriptedResponse gbkPage; // "<p>欢迎光临同学录</p>" in code page 936
        gbkPage.body = "<p>\xbb\xb6\xd3\xad\xb9\xe2\xc1\xd9\xcd\xac\xd1\xa7\xc2\xbc</p>";
        m_destination.setResponse("/gbk", gbkPage);
        QVERIFY2(m_tinyproxy.Start(), qPrintable(m_tinyproxy.Output()));
        QVERIFY2(m_microsocks.Start(), qPrintable(m_microsocks.Output()));
        QVERIFY2(m_sshSocks.Start(), qPrintable(m_sshSocks.Output()));
        QVERIFY2(m_ftp.Start(kFtpUser, kFtpPassword), qPrintable(m_ftp.Output()));
        QVERIFY2(m_socks4Only.Start(MisbehavingPeer::Mode::Socks4Only), qPrintable(m_socks4Only.Output()));
        QVERIFY2(m_ftpGateway.Start(MisbehavingPeer::Mode::FtpGateway), qPrintable(m_ftpGateway.Output()));
        QVERIFY2(m_silent.Start(MisbehavingPeer::Mode::Silent), qPrintable(m_silent.Output()));
        m_closedPort = FreeLoopbackPort();
    }

    // Each route of proxy type and site scheme, through a peer that can serve it.
    void routes_data() {
        QTest::addColumn<QString>("peer");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("site"); // "page", "ftp", "ftp-refused", "gopher"
        QTest::addColumn<int>("expected");

        QTest::newRow("HTTP proxy, http site") << "tinyproxy"
                                               << "HTTP"
                                               << "page" << int(VR_OK);
        QTest::newRow("HTTPS proxy, plain http site") << "tinyproxy"
                                                      << "HTTPS"
                                                      << "page" << int(VR_OK);
        QTest::newRow("no type, http site") << "tinyproxy"
                                            << ""
                                            << "page" << int(VR_OK);
        QTest::newRow("SOCKS5 (microsocks), http site") << "microsocks"
                                                        << "SOCKS5"
                                                        << "page" << int(VR_OK);
        QTest::newRow("SOCKS5 (ssh -D), http site") << "ssh"
                                                    << "SOCKS5"
                                                    << "page" << int(VR_OK);
        QTest::newRow("SOCKS4 (ssh -D), http site") << "ssh"
                                                    << "SOCKS4"
                                                    << "page" << int(VR_OK);
        QTest::newRow("SOCKS (microsocks), http site") << "microsocks"
                                                       << "SOCKS"
                                                       << "page" << int(VR_OK);
        QTest::newRow("SOCKS falls back to SOCKS4, http site") << "socks4only"
                                                               << "SOCKS"
                                                               << "page" << int(VR_OK);
        QTest::newRow("SOCKS4 to a SOCKS4-only proxy") << "socks4only"
                                                       << "SOCKS4"
                                                       << "page" << int(VR_OK);
        QTest::newRow("SOCKS5 to a SOCKS4-only proxy fails") << "socks4only"
                                                             << "SOCKS5"
                                                             << "page" << int(VR_CONNECT_FAILED);
        QTest::newRow("SOCKS5 (microsocks), ftp login") << "microsocks"
                                                        << "SOCKS5"
                                                        << "ftp" << int(VR_OK);
        QTest::newRow("SOCKS4 (ssh -D), ftp login") << "ssh"
                                                    << "SOCKS4"
                                                    << "ftp" << int(VR_OK);
        QTest::newRow("SOCKS falls back to SOCKS4, ftp login") << "socks4only"
                                                               << "SOCKS"
                                                               << "ftp" << int(VR_OK);
        QTest::newRow("SOCKS5, ftp password refused") << "microsocks"
                                                      << "SOCKS5"
                                                      << "ftp-refused" << int(VR_BAD_PASSWORD);
        QTest::newRow("FTP proxy, ftp login") << "ftpgateway"
                                              << "FTP"
                                              << "ftp" << int(VR_OK);
        QTest::newRow("FTP proxy, ftp password refused") << "ftpgateway"
                                                         << "FTP"
                                                         << "ftp-refused" << int(VR_BAD_PASSWORD);
        QTest::newRow("no type, ftp through the HTTP proxy") << "ftpgateway"
                                                             << ""
                                                             << "ftp" << int(VR_OK);
        // tinyproxy speaks no FTP: its error page is no login.
        QTest::newRow("FTP proxy that cannot do FTP") << "tinyproxy"
                                                      << "FTP"
                                                      << "ftp" << int(VR_CONNECT_FAILED);
        // Unsupported combinations never reach the network: the closed port would give 4.
        QTest::newRow("HTTP proxy, ftp site") << "closed"
                                              << "HTTP"
                                              << "ftp" << int(VR_UNSUPPORTED);
        QTest::newRow("HTTPS proxy, ftp site") << "closed"
                                               << "HTTPS"
                                               << "ftp" << int(VR_UNSUPPORTED);
        QTest::newRow("FTP proxy, http site") << "closed"
                                              << "FTP"
                                              << "page" << int(VR_UNSUPPORTED);
        QTest::newRow("SOCKS proxy, other scheme") << "closed"
                                                   << "SOCKS"
                                                   << "gopher" << int(VR_UNSUPPORTED);
        QTest::newRow("no type, other scheme") << "closed"
                                               << ""
                                               << "gopher" << int(VR_UNSUPPORTED);
        QTest::newRow("HTTP proxy, other scheme") << "closed"
                                                  << "HTTP"
                                                  << "gopher" << int(VR_UNSUPPORTED);
        QTest::newRow("FTP proxy, other scheme") << "closed"
                                                 << "FTP"
                                                 << "gopher" << int(VR_UNSUPPORTED);
    }
    void routes() {
        QFETCH(QString, peer);
        QFETCH(QString, type);
        QFETCH(QString, site);
        QFETCH(int, expected);

        CVerifyProxyThread worker;
        worker.SetTimeouts(FastTimeouts());
        ProbeJob job = JobFor(ProxyText(peer, type));
        QVERIFY(job.Proxy());
        if (site == u"page") {
            QVERIFY(job.AddSite(Dest("/page"), u"Destination 塔 OK"_s));
        } else if (site == u"ftp") {
            QVERIFY(job.AddSite(FtpUrl(kFtpUser, kFtpPassword), u"not used for FTP"_s));
        } else if (site == u"ftp-refused") {
            QVERIFY(job.AddSite(FtpUrl(kFtpUser, u"wrong"_s), QString()));
        } else {
            // AddSite admits only http://, https:// and ftp://; a job made of its sites as they are may
            // still hold another scheme.
            job = ProbeJob(job.Proxy(), {{u"gopher://127.0.0.1:70/"_s, QString()}}, 0, 0);
        }
        const int requestsBefore = m_destination.requestCount("/page");
        const JobReport report = RunHere(worker, job);
        QCOMPARE(report.sites[0].result, expected);
        if (expected == VR_OK || expected == VR_MISMATCH) {
            QVERIFY(report.sites[0].seconds >= 0.0);
            QVERIFY(report.sites[0].seconds < 5.0);
        } else {
            QCOMPARE(report.sites[0].seconds, 50.0);
        }
        if (site == u"page" && expected == VR_OK) {
            QCOMPARE(m_destination.requestCount("/page"), requestsBefore + 1);
        }
    }

    // A refused login is told apart from every other failure, as error 12014.
    void ftpLoginRefusal() {
        InternetClient client(u"probe"_s);
        client.SetProxy({ProxyKind::Socks5, u"127.0.0.1"_s, QString::number(m_microsocks.Port())});
        InternetResult r = client.FtpLogin(u"127.0.0.1"_s, m_ftp.Port(), kFtpUser, kFtpPassword);
        QVERIFY2(r.ok(), qPrintable(r.error));
        QCOMPARE(r.loginError(), 0);
        r = client.FtpLogin(u"127.0.0.1"_s, m_ftp.Port(), kFtpUser, u"wrong"_s);
        QCOMPARE(r.status, InternetStatus::LoginRefused);
        QCOMPARE(r.loginError(), 12014);
        QCOMPARE(r.ftpReply, 530L);
        r = client.FtpLogin(u"127.0.0.1"_s, m_ftp.Port(), QString(), QString()); // anonymous: refused here
        QCOMPARE(r.loginError(), 12014);
    }

    // The proxy really carries the request: its own log names it.
    void httpProxyCarriesTheRequest() {
        CVerifyProxyThread worker;
        ProbeJob job = JobFor(m_tinyproxy.Address() + u"@HTTP"_s);
        QVERIFY(job.Proxy());
        QVERIFY(job.AddSite(Dest("/missing?via=tinyproxy"), u"not found"_s));
        const JobReport report = RunHere(worker, job);
        QCOMPARE(report.sites[0].result, int(VR_OK));
        QTRY_VERIFY(m_tinyproxy.Log().contains(u"GET "_s + Dest("/missing?via=tinyproxy") + u" HTTP/1.0"_s));
    }
    void socksProxyCarriesTheRequest_data() {
        QTest::addColumn<QString>("type");
        QTest::newRow("SOCKS4") << "SOCKS4";
        QTest::newRow("SOCKS5") << "SOCKS5";
    }
    void socksProxyCarriesTheRequest() {
        QFETCH(QString, type);
        const QString before = m_sshSocks.Log();
        CVerifyProxyThread worker;
        ProbeJob job = JobFor(m_sshSocks.Address() + u'@' + type);
        QVERIFY(job.Proxy());
        QVERIFY(job.AddSite(Dest("/page"), u"Destination"_s));
        const JobReport report = RunHere(worker, job);
        QCOMPARE(report.sites[0].result, int(VR_OK));
        const QString target = u"connected to 127.0.0.1 port %1"_s.arg(m_destination.port());
        QTRY_VERIFY(m_sshSocks.Log().mid(before.size()).contains(target));
    }

    // What a probe sends: HTTP/1.0 GET, accepted type */*, no caching, the agent, and no login
    // the site did not ask for.
    void requestHeaders() {
        CVerifyProxyThread worker;
        ProbeJob job = JobFor(m_microsocks.Address() + u"@SOCKS5"_s);
        QVERIFY(job.Proxy());
        const QString url = u"http://alice:s3cret@127.0.0.1:%1/a/b?x=1"_s.arg(m_destination.port());
        QVERIFY(job.AddSite(url, QString()));
        m_destination.clearRequests();
        const JobReport report = RunHere(worker, job);
        QCOMPARE(report.sites[0].result, int(VR_OK)); // the 404 page arrived: any page counts
        const QList<RecordedRequest> requests = m_destination.requests();
        QCOMPARE(requests.size(), 1);
        const RecordedRequest& r = requests.first();
        QCOMPARE(r.method, QByteArray("GET"));
        QCOMPARE(r.target, QByteArray("/a/b?x=1"));
        QCOMPARE(r.version, QByteArray("HTTP/1.0"));
        QCOMPARE(r.header("accept"), QByteArray("*/*"));
        QCOMPARE(r.header("pragma"), QByteArray("no-cache"));
        QCOMPARE(r.header("cache-control"), QByteArray("no-cache"));
        QCOMPARE(r.header("user-agent"), QByteArray(CVerifyProxyThread::kAgent));
        // The login waits for the site to ask (a 401 challenge); this page did not.
        QVERIFY(!r.hasHeader("authorization"));
        QVERIFY(!r.hasHeader("expect"));
        QCOMPARE(r.header("host"), QByteArray("127.0.0.1:") + QByteArray::number(m_destination.port()));
    }

    // Codes of HTTP probes, and how a job goes on after each.
    void resultCodes_data() {
        QTest::addColumn<QString>("peer");
        QTest::addColumn<QStringList>("urls"); // "@path" = the destination's path
        QTest::addColumn<QStringList>("verify");
        QTest::addColumn<QList<int>>("expected");
        const QStringList twoPages = {u"@/page"_s, u"@/page"_s};
        QTest::newRow("page without the verify string, job goes on")
            << "tinyproxy" << twoPages << QStringList{u"absent text"_s, u"OK"_s}
            << QList<int>{VR_MISMATCH, VR_OK};
        QTest::newRow("verify string is case-sensitive")
            << "tinyproxy" << QStringList{u"@/page"_s} << QStringList{u"destination"_s}
            << QList<int>{VR_MISMATCH};
        QTest::newRow("Chinese text on a page in code page 936")
            << "tinyproxy" << QStringList{u"@/gbk"_s} << QStringList{u"同学录"_s} << QList<int>{VR_OK};
        QTest::newRow("Chinese text missing from a page in code page 936")
            << "tinyproxy" << QStringList{u"@/gbk"_s} << QStringList{u"新浪首页"_s}
            << QList<int>{VR_MISMATCH};
        QTest::newRow("empty verify string, empty page")
            << "tinyproxy" << QStringList{u"@/empty"_s} << QStringList{QString()} << QList<int>{VR_OK};
        QTest::newRow("error page of the destination counts as a page")
            << "tinyproxy" << QStringList{u"@/missing"_s} << QStringList{u"not found"_s} << QList<int>{VR_OK};
        QTest::newRow("bad URL affects its own site only")
            << "tinyproxy" << QStringList{u"http://127.0.0.1:0/"_s, u"http://127.0.0.1:xy/"_s, u"@/page"_s}
            << QStringList{u"OK"_s, u"OK"_s, u"OK"_s} << QList<int>{VR_BAD_URL, VR_BAD_URL, VR_OK};
        QTest::newRow("refusing proxy ends the job after the first site")
            << "closed" << QStringList{u"@/page"_s, u"@/page"_s, u"@/page"_s}
            << QStringList{u"OK"_s, u"OK"_s, u"OK"_s}
            << QList<int>{VR_CONNECT_FAILED, VR_NOT_VERIFIED, VR_NOT_VERIFIED};
        QTest::newRow("silent proxy ends the job after the first site")
            << "silent" << twoPages << QStringList{u"OK"_s, u"OK"_s}
            << QList<int>{VR_CONNECT_FAILED, VR_NOT_VERIFIED};
        QTest::newRow("refused FTP password, next site still probed")
            << "microsocks" << QStringList{u"ftp-refused"_s, u"@/page"_s} << QStringList{QString(), u"OK"_s}
            << QList<int>{VR_BAD_PASSWORD, VR_OK};
        QTest::newRow("FTP server missing ends the job")
            << "microsocks" << QStringList{u"ftp-closed"_s, u"@/page"_s} << QStringList{QString(), u"OK"_s}
            << QList<int>{VR_CONNECT_FAILED, VR_NOT_VERIFIED};
        QTest::newRow("FTP server that never greets ends the job")
            << "microsocks" << QStringList{u"ftp-silent"_s, u"@/page"_s} << QStringList{QString(), u"OK"_s}
            << QList<int>{VR_CONNECT_FAILED, VR_NOT_VERIFIED};
    }
    void resultCodes() {
        QFETCH(QString, peer);
        QFETCH(QStringList, urls);
        QFETCH(QStringList, verify);
        QFETCH(QList<int>, expected);
        CVerifyProxyThread worker;
        worker.SetTimeouts(FastTimeouts());
        ProbeJob job = JobFor(ProxyText(peer, peer == u"microsocks" ? u"SOCKS5"_s : u"HTTP"_s));
        QVERIFY(job.Proxy());
        for (qsizetype i = 0; i < urls.size(); ++i) {
            QString url = urls[i];
            if (url.startsWith(u'@')) {
                url = m_destination.url(url.mid(1));
            } else if (url == u"ftp-refused") {
                url = FtpUrl(kFtpUser, u"wrong"_s);
            } else if (url == u"ftp-closed") {
                url = u"ftp://u:p@127.0.0.1:%1/"_s.arg(m_closedPort);
            } else if (url == u"ftp-silent") {
                url = u"ftp://u:p@127.0.0.1:%1/"_s.arg(m_silent.Port());
            }
            QVERIFY(job.AddSite(url, verify[i]));
        }
        QElapsedTimer clock;
        clock.start();
        const JobReport report = RunHere(worker, job);
        QCOMPARE(ResultsOf(report), expected);
        QVERIFY2(clock.elapsed() < 6000, qPrintable(QString::number(clock.elapsed())));
    }

    // The results of a job are reset when it runs again.
    void rerunResetsResults() {
        CVerifyProxyThread worker;
        worker.SetTimeouts(FastTimeouts());
        ProbeJob job = JobFor(m_tinyproxy.Address());
        QVERIFY(job.Proxy());
        QVERIFY(job.AddSite(Dest("/page"), u"OK"_s));
        QVERIFY(job.AddSite(Dest("/page"), u"OK"_s));
        const JobReport first = RunHere(worker, job);
        QCOMPARE(ResultsOf(first), (QList<int>{VR_OK, VR_OK}));
        // The same sites through a refusing proxy, on the same worker.
        const ProbeJob again(ProxyEndpoint::FromProxyLine(ProxyText(u"closed"_s, u"HTTP"_s)), job.Sites(), 0,
                             0);
        QVERIFY(again.Proxy());
        const JobReport second = RunHere(worker, again);
        QCOMPARE(ResultsOf(second), (QList<int>{VR_CONNECT_FAILED, VR_NOT_VERIFIED}));
        QCOMPARE(second.sites[1].seconds, 50.0);
    }
};

TARNWICK_TEST(TestProbes)
#include "tst_Probes.moc"
