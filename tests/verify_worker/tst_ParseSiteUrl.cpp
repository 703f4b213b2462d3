// Site URLs into their parts, proxy texts into a job's proxy and the sites a job accepts.
#include "common/TestRegistry.h"
#include "verify/CVerifyProxyThread.h"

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
        CVerifyProxyThread worker;
        // Fields left from an earlier URL must not leak into this one.
        QCOMPARE(worker.ParseSiteUrl(u"ftp://old:pw@old.example:21/old"_s), 1);
        QCOMPARE(worker.ParseSiteUrl(url), ok);
        QTEST(worker.m_urlScheme, "scheme");
        QTEST(worker.m_urlUser, "user");
        QTEST(worker.m_urlPassword, "password");
        QTEST(worker.m_urlHost, "host");
        QTEST(int(worker.m_urlPort), "port");
        QTEST(worker.m_urlPath, "path");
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
        CVerifyProxyThread worker;
        QTEST(worker.SetProxy(text), "accepted");
        QCOMPARE(worker.m_hasProxy, worker.SetProxy(text));
        QTEST(worker.m_proxyHost, "host");
        QTEST(worker.m_proxyPort, "port");
        QTEST(worker.m_proxyType, "type");
    }

    void addSite() {
        CVerifyProxyThread worker;
        QCOMPARE(worker.AddSite(u"https://www.example.com/"_s, u"x"_s), 0);
        QCOMPARE(worker.AddSite(u"HTTPS://www.example.com/"_s, u"x"_s), 0);
        QCOMPARE(worker.AddSite(u" http://www.example.com/"_s, u"x"_s), 0);
        QCOMPARE(worker.AddSite(u"www.example.com"_s, u"x"_s), 0);
        QCOMPARE(worker.m_siteCount, 0);
        QCOMPARE(worker.AddSite(u"HTTP://One.Example/"_s, u"One"_s), 1);
        QCOMPARE(worker.AddSite(u"Ftp://two.example/"_s, QString()), 1);
        for (int i = 3; i <= 5; ++i) {
            QCOMPARE(worker.AddSite(u"http://h%1/"_s.arg(i), u"v"_s), 1);
        }
        QCOMPARE(worker.AddSite(u"http://sixth/"_s, u"v"_s), 0);
        QCOMPARE(worker.m_siteCount, 5);
        QCOMPARE(worker.m_sites[0].url, u"HTTP://One.Example/"_s);
        QCOMPARE(worker.m_sites[0].verifyString, u"One"_s);
        QCOMPARE(worker.m_sites[0].result, int(VR_NOT_VERIFIED));
        QCOMPARE(worker.m_sites[0].seconds, 50.0);
        worker.ClearSites();
        QCOMPARE(worker.m_siteCount, 0);
        QCOMPARE(worker.AddSite(u"http://again/"_s, u"v"_s), 1);
        QCOMPARE(worker.m_sites[0].url, u"http://again/"_s);
    }
};

TARNWICK_TEST(TestSiteUrl)
#include "tst_ParseSiteUrl.moc"
