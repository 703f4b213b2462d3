// The forms of proxy lines that lists and tools give today, read with their type and login, and
// the login's own text form, which reads back exactly.
#include "common/TestRegistry.h"

#include "proxy/ProxyEndpoint.h"
#include "proxy/ProxyParser.h"

#include <QTest>

class TestProxyLineForms : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void forms_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("description");
        auto row = [](const char* name, const char* line, bool accepted, const char* host, const char* port,
                      const char* type, const char* user = "", const char* password = "",
                      const char* description = "") {
            QTest::newRow(name) << QString::fromUtf8(line) << accepted << QString::fromUtf8(host)
                                << QString::fromUtf8(port) << QString::fromUtf8(type)
                                << QString::fromUtf8(user) << QString::fromUtf8(password)
                                << QString::fromUtf8(description);
        };
        // The ten lines a new user pasted (addresses moved to documentation ranges).
        row("http scheme: the default type", "http://203.0.113.9:80", true, "203.0.113.9", "80", "");
        row("socks5 scheme", "socks5://198.51.100.1:1080", true, "198.51.100.1", "1080", "SOCKS5");
        row("login before the host", "user:pass@203.0.113.8:3128", true, "203.0.113.8", "3128", "", "user",
            "pass");
        row("IPv6 in brackets", "[2001:db8::1]:8080", true, "[2001:db8::1]", "8080", "");
        row("host and port apart", "203.0.113.13 8080", true, "203.0.113.13", "8080", "");
        row("login after the port", "203.0.113.14:8080:user:pass", true, "203.0.113.14", "8080", "", "user",
            "pass");
        row("SOCKS4A type", "203.0.113.4:1080@SOCKS4A", true, "203.0.113.4", "1080", "SOCKS4A");
        row("type after a tab", "203.0.113.5:1080\tSOCKS5", true, "203.0.113.5", "1080", "SOCKS5");
        row("plain", "203.0.113.6:3128", true, "203.0.113.6", "3128", "");
        row("typed", "203.0.113.7:1080@SOCKS5", true, "203.0.113.7", "1080", "SOCKS5");

        // Schemes.
        row("https scheme: TLS to the proxy", "https://proxy.example:443", true, "proxy.example", "443",
            "TLS");
        row("socks4 scheme", "SOCKS4://127.0.0.1:1080", true, "127.0.0.1", "1080", "SOCKS4");
        row("socks4a scheme", "socks4a://127.0.0.1:1080", true, "127.0.0.1", "1080", "SOCKS4A");
        row("socks5h scheme reads as SOCKS5", "socks5h://127.0.0.1:1080", true, "127.0.0.1", "1080",
            "SOCKS5");
        row("scheme with login, percent-encoded", "socks5://us%40er:p%3Ass@127.0.0.1:1080/", true,
            "127.0.0.1", "1080", "SOCKS5", "us@er", "p:ss");
        row("scheme, login without password", "http://alice@127.0.0.1:3128", true, "127.0.0.1", "3128", "",
            "alice", "");
        row("scheme with IPv6", "socks5://[::1]:1080", true, "[::1]", "1080", "SOCKS5");
        row("scheme with a description", "http://127.0.0.1:8080 ;北京", true, "127.0.0.1", "8080", "", "", "",
            "北京");
        row("scheme without a port", "http://127.0.0.1", false, "http", "", "");
        row("scheme with a bad port", "socks5://127.0.0.1:99999", false, "socks5", "", "");
        row("scheme with an empty user", "http://:pw@127.0.0.1:80", false, "http", "", "");

        // Logins.
        row("login and type", "u:p@127.0.0.1:1080@socks5 ;office", true, "127.0.0.1", "1080", "SOCKS5", "u",
            "p", "office");
        row("numeric password", "admin:1234@127.0.0.1:3128", true, "127.0.0.1", "3128", "", "admin", "1234");
        row("host name starting with a type word", "u:1234@socks.example:80@SOCKS5", true, "socks.example",
            "80", "SOCKS5", "u", "1234");
        row("login before IPv6", "u:p@[::1]:1080@SOCKS5", true, "[::1]", "1080", "SOCKS5", "u", "p");
        row("password with a colon", "u:a:b@127.0.0.1:80", true, "127.0.0.1", "80", "", "u", "a:b");
        row("login after the port, typed", "127.0.0.1:1080:u:p@SOCKS5", true, "127.0.0.1", "1080", "SOCKS5",
            "u", "p");
        row("one field after the port is no login", "127.0.0.1:8080:x", true, "127.0.0.1", "8080", "");

        // White space forms.
        row("host and port by a tab, with a type", "127.0.0.1\t1080\tsocks4a", true, "127.0.0.1", "1080",
            "SOCKS4A");
        row("host name and port", "proxy.example 3128", true, "proxy.example", "3128", "");
        row("bare IPv6 and port", "2001:db8::2 8080 SOCKS5", true, "[2001:db8::2]", "8080", "SOCKS5");
        row("table row: words after the port", "127.0.0.1 8080 US elite", true, "127.0.0.1", "8080", "");
        row("a sentence is no proxy", "Updated 5 minutes ago", false, "Updated 5 minutes ago", "", "");
        row("type word after the port and blanks", "127.0.0.1:443   tls", true, "127.0.0.1", "443", "TLS");
        row("other word after the port", "127.0.0.1:443 fast", true, "127.0.0.1", "443", "");

        // The proxychains line.
        row("proxychains with login", "socks5 127.0.0.1 1080 user pass", true, "127.0.0.1", "1080", "SOCKS5",
            "user", "pass");
        row("proxychains socks4", "socks4\t127.0.0.1\t1080", true, "127.0.0.1", "1080", "SOCKS4");
        row("proxychains http", "http 127.0.0.1 8080", true, "127.0.0.1", "8080", "");

        // New types and IPv6 in the program's own form.
        row("TLS type", "127.0.0.1:443@tls ;x", true, "127.0.0.1", "443", "TLS", "", "", "x");
        row("SOCKS4 then a blank and A", "127.0.0.1:1080@SOCKS4 A", true, "127.0.0.1", "1080", "SOCKS4");
        row("IPv6 own form with description", " [::1] : 1080 @ socks5 ;本机", true, "[::1]", "1080", "SOCKS5",
            "", "", "本机");
        row("IPv6 without a port", "[::1]", false, "[", "", "");
        row("brackets around no address: a host as before", "[zz]:80", true, "[zz]", "80", "");
    }
    void forms() {
        QFETCH(QString, line);
        QFETCH(bool, accepted);
        ProxyLineParts parts;
        parts.user = QStringLiteral("stale");
        QCOMPARE(ReadProxyLine(line, parts), accepted);
        QTEST(parts.host, "host");
        QTEST(parts.port, "port");
        QTEST(parts.type, "type");
        QTEST(parts.description, "description");
        if (!accepted)
            return;
        QTEST(parts.user, "user");
        QTEST(parts.password, "password");
        // The endpoint holds the host bare and carries the login.
        const std::optional<ProxyEndpoint> endpoint = ProxyEndpoint::FromProxyLine(line);
        QVERIFY(endpoint);
        QCOMPARE(endpoint->HostText(), parts.host);
        QTEST(endpoint->user, "user");
        QTEST(endpoint->password, "password");
        // The list's text of the same proxy with the login's text form before it reads back alike.
        const QString login = ProxyLoginText(parts.user, parts.password);
        const QString text = endpoint->ToText();
        ProxyLineParts again;
        QVERIFY(ReadProxyLine(login.isEmpty() ? text : login + u'@' + text, again));
        QCOMPARE(again.host, parts.host);
        QCOMPARE(again.port, parts.port);
        QCOMPARE(again.type, parts.type);
        QCOMPARE(again.user, parts.user);
        QCOMPARE(again.password, parts.password);
    }

    // Every character a login may hold comes back from its text form, which keeps ":", "@", ";",
    // "/", "#" and white space out of the line.
    void loginTextReadsBack_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::newRow("plain") << "alice"
                               << "s3cret";
        QTest::newRow("separators") << "a:b@c;d" << "/#[]% \t?";
        QTest::newRow("Chinese and emoji") << "用户" << "密码\U0001F511";
        QTest::newRow("empty password") << "bob" << QString();
        QTest::newRow("sub-delimiters stay") << "a!$&'()*+,=b"
                                             << "x";
    }
    void loginTextReadsBack() {
        QFETCH(QString, user);
        QFETCH(QString, password);
        const QString login = ProxyLoginText(user, password);
        for (const QChar c : QStringLiteral("@;/# \t[]"))
            QVERIFY2(!login.contains(c), qPrintable(login));
        QCOMPARE(login.count(u':'), 1);
        for (const QString& type : {QString(), QStringLiteral("@SOCKS5"), QStringLiteral("@TLS")}) {
            ProxyLineParts parts;
            QVERIFY(ReadProxyLine(login + QStringLiteral("@127.0.0.1:1080") + type + QStringLiteral(" ;说明"),
                                  parts));
            QCOMPARE(parts.user, user);
            QCOMPARE(parts.password, password);
            QCOMPARE(parts.host, QStringLiteral("127.0.0.1"));
            QCOMPARE(parts.description, QStringLiteral("说明"));
        }
        QCOMPARE(ProxyLoginText(QString(), QStringLiteral("x")), QString());
    }

    void commentLines_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("comment");
        QTest::newRow("hash") << "# proxies" << true;
        QTest::newRow("indented hash") << " \t#127.0.0.1:80" << true;
        QTest::newRow("slashes") << "// list of today" << true;
        QTest::newRow("one slash") << "/127.0.0.1:80" << false;
        QTest::newRow("semicolon is the list's own") << "; c" << false;
        QTest::newRow("a proxy") << "127.0.0.1:80 #fast" << false;
        QTest::newRow("url") << "http://127.0.0.1:80" << false;
    }
    void commentLines() {
        QFETCH(QString, line);
        QTEST(IsProxyCommentLine(line), "comment");
    }
};
TARNWICK_TEST(TestProxyLineForms)

#include "tst_ProxyLineForms.moc"
