// Site URLs into their parts, proxy texts into a job's proxy and the sites a job accepts.
#include "WorkerTestSupport.h"
#include "common/TestRegistry.h"
#include "verify/SiteUrl.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestSiteUrl : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parse_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("ok");
        QTest::addColumn<int>("scheme");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("path");

        QTest::newRow("user, password, port 81, path with query")
            << "http://alice:s3cret@www.example.com:81/a/b?x=1" << 1 << 1 << "alice"
            << "s3cret"
            << "www.example.com" << 81 << "/a/b?x=1";
        QTest::newRow("bare host: empty path, default port") << "http://www.example.com" << 1 << 1 << ""
                                                             << ""
                                                             << "www.example.com" << 0 << "";
        QTest::newRow("port 0") << "http://www.example.com:0/" << 0 << 1 << ""
                                << ""
                                << "www.example.com" << 0 << "/";
        QTest::newRow("port in letters") << "http://www.example.com:http/" << 0 << 1 << ""
                                         << ""
                                         << "www.example.com" << 0 << "/";
        QTest::newRow("empty port") << "http://www.example.com:/x" << 0 << 1 << ""
                                    << ""
                                    << "www.example.com" << 0 << "/x";
        QTest::newRow("port a multiple of 65536") << "http://h:131072/" << 0 << 1 << ""
                                                  << ""
                                                  << "h" << 0 << "/";
        QTest::newRow("port kept to 16 bits") << "http://h:65617/" << 1 << 1 << ""
                                              << ""
                                              << "h" << 81 << "/";
        QTest::newRow("digits then letters") << "http://h:8080abc/p" << 1 << 1 << ""
                                             << ""
                                             << "h" << 8080 << "/p";
        QTest::newRow("ftp with user only") << "ftp://bob@files.example.com/pub/" << 1 << 2 << "bob"
                                            << ""
                                            << "files.example.com" << 0 << "/pub/";
        QTest::newRow("scheme in any case, leading spaces")
            << "   HTTP://Host.Example/Index.html" << 1 << 1 << ""
            << ""
            << "Host.Example" << 0 << "/Index.html";
        QTest::newRow("other scheme still parses") << "gopher://h:70/1" << 1 << 0 << ""
                                                   << ""
                                                   << "h" << 70 << "/1";
        QTest::newRow("password with colon, first @ splits") << "http://u:p:q@h@x/" << 1 << 1 << "u"
                                                             << "p:q"
                                                             << "h@x" << 0 << "/";
        QTest::newRow("@ after the first slash belongs to the path") << "http://h/a@b:c" << 1 << 1 << ""
                                                                     << ""
                                                                     << "h" << 0 << "/a@b:c";
        QTest::newRow("no scheme separator") << "www.example.com/index.html" << 0 << 0 << ""
                                             << ""
                                             << "" << 0 << "";
        QTest::newRow("empty") << "" << 0 << 0 << ""
                               << ""
                               << "" << 0 << "";
        QTest::newRow("only spaces") << "    " << 0 << 0 << ""
                                     << ""
                                     << "" << 0 << "";
    }
    void parse() {
        QFETCH(QString, url);
        QFETCH(int, ok);
        // Each reading stands alone: an earlier one leaves nothing in the next.
        QVERIFY(SiteUrl(u"ftp://old:pw@old.example:21/old"_s).IsReadable());
        const SiteUrl read(url);
        QCOMPARE(int(read.IsReadable()), ok);
        QTEST(int(read.GetScheme()), "scheme");
        QTEST(read.User(), "user");
        QTEST(read.Password(), "password");
        QTEST(read.Host(), "host");
        QTEST(int(read.Port()), "port");
        QTEST(read.Path(), "path");
    }

    // What a probe asks for: through an HTTP proxy or the site itself for http://, through an
    // HTTP proxy for an ftp:// login.
    void requestAddresses_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("http");
        QTest::addColumn<QString>("ftpGateway");
        QTest::newRow("user part dropped, port kept") << "http://alice:s3cret@h.example:81/a?b=1"
                                                      << "http://h.example:81/a?b=1"
                                                      << "ftp://h.example:81/";
        QTest::newRow("https keeps its scheme") << "HTTPS://u:p@h.example:8443/a b"
                                                << "https://h.example:8443/a%20b"
                                                << "ftp://h.example:8443/";
        QTest::newRow("empty path is /") << "ftp://u:p@files.example"
                                         << "http://files.example/"
                                         << "ftp://files.example/";
        QTest::newRow("port read as digits") << "http://h:0080x/p"
                                             << "http://h:80/p"
                                             << "ftp://h:80/";
        QTest::newRow("spaces and non-ASCII encoded") << "http://h/a b/塔"
                                                      << "http://h/a%20b/%E5%A1%94"
                                                      << "ftp://h/";
    }
    void requestAddresses() {
        QFETCH(QString, url);
        const SiteUrl read(url);
        QVERIFY(read.IsReadable());
        QTEST(read.HttpRequestUrl(), "http");
        QTEST(read.FtpGatewayUrl(), "ftpGateway");
    }

    // The scheme before the first "://", and the sites a job takes: "http://", "https://" or
    // "ftp://" first.
    void schemes_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("scheme"); // -1: no "://"
        QTest::addColumn<bool>("jobSite");
        QTest::newRow("http") << "http://h/" << int(SiteUrl::Scheme::Http) << true;
        QTest::newRow("FTP in capitals") << "FTP://h/" << int(SiteUrl::Scheme::Ftp) << true;
        QTest::newRow("https") << "https://h/" << int(SiteUrl::Scheme::Https) << true;
        QTest::newRow("HTTPS in capitals") << "HTTPS://h/" << int(SiteUrl::Scheme::Https) << true;
        QTest::newRow("unknown scheme") << "gopher://h/" << int(SiteUrl::Scheme::Other) << false;
        QTest::newRow("space before the scheme") << " http://h/" << int(SiteUrl::Scheme::Other) << false;
        QTest::newRow("first :// decides") << "h/?u=http://x" << int(SiteUrl::Scheme::Other) << false;
        QTest::newRow("later :// is the path's")
            << "http://h/?u=ftp://x" << int(SiteUrl::Scheme::Http) << true;
        QTest::newRow("bare ://") << "://h" << int(SiteUrl::Scheme::Other) << false;
        QTest::newRow("none") << "h/index" << -1 << false;
        QTest::newRow("ftp:/ is none") << "ftp:/h" << -1 << false;
    }
    void schemes() {
        QFETCH(QString, url);
        const std::optional<SiteUrl::Scheme> scheme = SiteUrl::SchemeOf(url);
        QTEST(scheme ? int(*scheme) : -1, "scheme");
        QTEST(SiteUrl::IsJobSite(url), "jobSite");
    }

    // A password in the sealed form did not open under this user's key: no login is read.
    void sealedPasswordIsNoLogin() {
        const QString sealed =
            u"{sb1}"_s + QString::fromLatin1(QByteArray(60, 'x').toBase64(QByteArray::Base64UrlEncoding |
                                                                          QByteArray::OmitTrailingEquals));
        const SiteUrl read(u"ftp://alice:"_s + sealed + u"@files.example/"_s);
        QVERIFY(read.IsReadable());
        QCOMPARE(read.User(), QString());
        QCOMPARE(read.Password(), QString());
        QCOMPARE(read.Host(), u"files.example"_s);
        const SiteUrl plain(u"ftp://alice:{sb1}short@files.example/"_s); // too short to be sealed
        QCOMPARE(plain.User(), u"alice"_s);
        QCOMPARE(plain.Password(), u"{sb1}short"_s);
    }

    void setProxy_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("accepted");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("port");
        QTest::addColumn<int>("type");
        QTest::newRow("no type") << "10.0.0.1:3128" << 1 << "10.0.0.1"
                                 << "3128" << 0;
        QTest::newRow("HTTP") << "10.0.0.1:3128@HTTP" << 1 << "10.0.0.1"
                              << "3128" << 1;
        QTest::newRow("Https in mixed case") << "10.0.0.1:3128@Https" << 1 << "10.0.0.1"
                                             << "3128" << 2;
        QTest::newRow("SOCKS") << "proxy.example:1080@socks" << 1 << "proxy.example"
                               << "1080" << 3;
        QTest::newRow("SOCKS4") << "10.0.0.1:1080@SOCKS4" << 1 << "10.0.0.1"
                                << "1080" << 4;
        QTest::newRow("SOCKS5") << "10.0.0.1:1080@SOCKS5" << 1 << "10.0.0.1"
                                << "1080" << 5;
        QTest::newRow("FTP") << "10.0.0.1:21@FTP" << 1 << "10.0.0.1"
                             << "21" << 6;
        QTest::newRow("spaces around the port") << "10.0.0.1: 8080 @HTTP" << 1 << "10.0.0.1"
                                                << "8080" << 1;
        QTest::newRow("leading zeros kept") << "10.0.0.1:0080" << 1 << "10.0.0.1"
                                            << "0080" << 0;
        QTest::newRow("GOPHER has no code") << "10.0.0.1:70@GOPHER" << 0 << ""
                                            << "" << 0;
        QTest::newRow("port 0") << "10.0.0.1:0" << 0 << ""
                                << "" << 0;
        QTest::newRow("port 65536") << "10.0.0.1:65536" << 0 << ""
                                    << "" << 0;
        QTest::newRow("no port") << "10.0.0.1" << 0 << ""
                                 << "" << 0;
        QTest::newRow("unknown type") << "10.0.0.1:80@telnet" << 0 << ""
                                      << "" << 0;
    }
    void setProxy() {
        QFETCH(QString, text);
        const std::optional<ProxyEndpoint> endpoint = ProxyEndpoint::FromProxyLine(text);
        QTEST(int(endpoint.has_value()), "accepted");
        QCOMPARE(JobFor(text).Proxy().has_value(), endpoint.has_value());
        const ProxyEndpoint proxy = endpoint.value_or(ProxyEndpoint{});
        QTEST(proxy.host, "host");
        QTEST(proxy.port, "port");
        QTEST(int(proxy.kind), "type");
    }

    void addSite() {
        ProbeJob job;
        QVERIFY(!job.AddSite(u"gopher://www.example.com/"_s, u"x"_s));
        QVERIFY(!job.AddSite(u" http://www.example.com/"_s, u"x"_s));
        QVERIFY(!job.AddSite(u"www.example.com"_s, u"x"_s));
        QCOMPARE(job.SiteCount(), 0);
        QVERIFY(job.AddSite(u"HTTP://One.Example/"_s, u"One"_s));
        QVERIFY(job.AddSite(u"Ftp://two.example/"_s, QString()));
        QVERIFY(job.AddSite(u"HTTPS://three.example/"_s, u"Three"_s));
        for (int i = 4; i <= 5; ++i) {
            QVERIFY(job.AddSite(u"http://h%1/"_s.arg(i), u"v"_s));
        }
        QVERIFY(!job.AddSite(u"http://sixth/"_s, u"v"_s));
        QCOMPARE(job.SiteCount(), 5);
        QCOMPARE(job.Sites()[0].url, u"HTTP://One.Example/"_s);
        QCOMPARE(job.Sites()[0].verifyString, u"One"_s);
        // A site not probed yet (this job has no proxy) is reported not verified, unmeasured.
        CVerifyProxyThread worker;
        const JobReport unprobed = RunHere(worker, job);
        QCOMPARE(unprobed.sites.size(), 5);
        QCOMPARE(unprobed.sites[0].result, int(VR_NOT_VERIFIED));
        QCOMPARE(unprobed.sites[0].seconds, 50.0);
        job = ProbeJob();
        QCOMPARE(job.SiteCount(), 0);
        QVERIFY(job.AddSite(u"http://again/"_s, u"v"_s));
        QCOMPARE(job.Sites()[0].url, u"http://again/"_s);
    }
};

TARNWICK_TEST(TestSiteUrl)
#include "tst_ParseSiteUrl.moc"
