// The proxy a download takes from the environment when the desktop names none: which variable
// applies to which scheme, and the hosts no_proxy keeps direct.
#include "common/TestRegistry.h"

#include "download/EnvironmentProxy.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const char* const kVariables[] = {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "ftp_proxy",
                                  "FTP_PROXY",  "all_proxy",  "ALL_PROXY",   "no_proxy",    "NO_PROXY"};

// Sets NAME=VALUE pairs for the life of the object, every other proxy variable unset.
class ScopedEnvironment {
public:
    explicit ScopedEnvironment(const QStringList& assignments) {
        Clear();
        for (const QString& assignment : assignments)
            qputenv(assignment.section(u'=', 0, 0).toLatin1().constData(),
                    assignment.section(u'=', 1).toUtf8());
    }
    ~ScopedEnvironment() { Clear(); }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    static void Clear() {
        for (const char* name : kVariables)
            qunsetenv(name);
    }
};

} // namespace

class TestEnvironmentProxy : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void proxyOfTheScheme_data() {
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("proxy");
        const QString http = u"http://127.0.0.1:8080/list.txt"_s;
        QTest::newRow("nothing set") << QStringList{} << http << QString();
        QTest::newRow("http_proxy") << QStringList{u"http_proxy=http://127.0.0.2:3128"_s} << http
                                    << u"http://127.0.0.2:3128"_s;
        QTest::newRow("without a scheme it is an HTTP proxy")
            << QStringList{u"http_proxy=127.0.0.2:3128"_s} << http << u"http://127.0.0.2:3128"_s;
        QTest::newRow("a socks scheme is kept")
            << QStringList{u"http_proxy=socks5h://127.0.0.2:1080"_s} << http << u"socks5h://127.0.0.2:1080"_s;
        QTest::newRow("HTTP_PROXY in capitals is not read")
            << QStringList{u"HTTP_PROXY=http://127.0.0.2:3128"_s} << http << QString();
        QTest::newRow("https_proxy is not for http://")
            << QStringList{u"https_proxy=http://127.0.0.2:3128"_s} << http << QString();
        QTest::newRow("https_proxy") << QStringList{u"https_proxy=http://127.0.0.2:3128"_s}
                                     << u"https://127.0.0.1/l.txt"_s << u"http://127.0.0.2:3128"_s;
        QTest::newRow("HTTPS_PROXY in capitals")
            << QStringList{u"HTTPS_PROXY=http://127.0.0.3:3128"_s} << u"https://127.0.0.1/l.txt"_s
            << u"http://127.0.0.3:3128"_s;
        QTest::newRow("lower case before capitals")
            << QStringList{u"https_proxy=http://127.0.0.2:1"_s, u"HTTPS_PROXY=http://127.0.0.3:2"_s}
            << u"https://127.0.0.1/l.txt"_s << u"http://127.0.0.2:1"_s;
        QTest::newRow("ftp_proxy") << QStringList{u"FTP_PROXY=127.0.0.2:21"_s} << u"ftp://127.0.0.1/l.txt"_s
                                   << u"http://127.0.0.2:21"_s;
        QTest::newRow("all_proxy when the scheme has none")
            << QStringList{u"ALL_PROXY=http://127.0.0.4:3128"_s} << http << u"http://127.0.0.4:3128"_s;
        QTest::newRow("the scheme's own before all_proxy")
            << QStringList{u"all_proxy=http://127.0.0.4:1"_s, u"http_proxy=http://127.0.0.2:2"_s} << http
            << u"http://127.0.0.2:2"_s;
        QTest::newRow("an empty variable is unset")
            << QStringList{u"http_proxy= "_s, u"all_proxy=http://127.0.0.4:1"_s} << http
            << u"http://127.0.0.4:1"_s;
        QTest::newRow("no_proxy keeps the host direct")
            << QStringList{u"http_proxy=http://127.0.0.2:3128"_s, u"no_proxy=127.0.0.1"_s} << http
            << QString();
        QTest::newRow("NO_PROXY in capitals")
            << QStringList{u"http_proxy=http://127.0.0.2:3128"_s, u"NO_PROXY=127.0.0.0/8"_s} << http
            << QString();
        QTest::newRow("no_proxy of another host")
            << QStringList{u"http_proxy=http://127.0.0.2:3128"_s, u"no_proxy=10.0.0.1,lists.invalid"_s}
            << http << u"http://127.0.0.2:3128"_s;
    }
    void proxyOfTheScheme() {
        QFETCH(QStringList, environment);
        QFETCH(QString, url);
        QFETCH(QString, proxy);
        const ScopedEnvironment scoped(environment);
        QCOMPARE(EnvironmentProxyUrl(url), proxy);
    }

    void noProxyNamesHosts_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("noProxy");
        QTest::addColumn<bool>("excluded");
        QTest::newRow("star") << u"lists.example"_s << u"*"_s << true;
        QTest::newRow("the same name") << u"lists.example"_s << u"lists.example"_s << true;
        QTest::newRow("names compare without case") << u"Lists.Example"_s << u"lists.EXAMPLE"_s << true;
        QTest::newRow("a name below a domain") << u"a.lists.example"_s << u"lists.example"_s << true;
        QTest::newRow("a leading dot") << u"a.lists.example"_s << u".lists.example"_s << true;
        QTest::newRow("the domain itself with a leading dot")
            << u"lists.example"_s << u".lists.example"_s << true;
        QTest::newRow("only whole labels") << u"badlists.example"_s << u"lists.example"_s << false;
        QTest::newRow("one of several, spaces and commas")
            << u"b.example"_s << u"a.example, b.example c.example"_s << true;
        QTest::newRow("an address") << u"127.0.0.1"_s << u"localhost,127.0.0.1"_s << true;
        QTest::newRow("another address") << u"127.0.0.2"_s << u"127.0.0.1"_s << false;
        QTest::newRow("an address matches whole") << u"127.0.0.11"_s << u"127.0.0.1"_s << false;
        QTest::newRow("an address is no domain") << u"10.0.0.1"_s << u"0.0.1"_s << false;
        QTest::newRow("a block") << u"127.1.2.3"_s << u"127.0.0.0/8"_s << true;
        QTest::newRow("outside the block") << u"128.0.0.1"_s << u"127.0.0.0/8"_s << false;
        QTest::newRow("IPv6") << u"::1"_s << u"::1"_s << true;
        QTest::newRow("IPv6 in brackets") << u"::1"_s << u"[::1]"_s << true;
        QTest::newRow("IPv6 block") << u"fd00::5"_s << u"fd00::/8"_s << true;
        QTest::newRow("empty list") << u"lists.example"_s << QString() << false;
    }
    void noProxyNamesHosts() {
        QFETCH(QString, host);
        QFETCH(QString, noProxy);
        QFETCH(bool, excluded);
        QCOMPARE(HostExcludedByNoProxy(host, noProxy), excluded);
    }
};

TARNWICK_TEST(TestEnvironmentProxy)

#include "tst_environment_proxy.moc"
