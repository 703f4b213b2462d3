#include "common/TestRegistry.h"

#include "proxy/ProxyParser.h"
#include "util/TextRules.h"

#include <QTest>

class TestTextRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void trimTakesExactlySixWhiteSpaceCharacters() {
        QCOMPARE(Trim(u" \t\n\v\f\rabc \t\n\v\f\r"), QStringLiteral("abc"));
        // No-break space, ideographic space and NUL are text, not white space.
        QCOMPARE(Trim(u"\u00a0abc\u3000"), QStringLiteral("\u00a0abc\u3000"));
        QCOMPARE(Trim(QStringView(u"\0x", 2)), QStringView(u"\0x", 2).toString());
        QCOMPARE(TrimLeft(u"  a b  "), QStringLiteral("a b  "));
        QCOMPARE(TrimRight(u"  a b  "), QStringLiteral("  a b"));
        QCOMPARE(Trim(u" \t "), QString());
    }
    void caseChangesTouchAsciiOnly() {
        QCOMPARE(AsciiUpper(u"abz:ÄéßĳΩω中文"), QStringLiteral("ABZ:ÄéßĳΩω中文"));
        QCOMPARE(AsciiLower(u"ABZ:ÄÉΩ中文"), QStringLiteral("abz:ÄÉΩ中文"));
        QVERIFY(AsciiEqualsNoCase(u"Socks5", u"SOCKS5"));
        QVERIFY(!AsciiEqualsNoCase(u"é", u"É"));
        QVERIFY(!AsciiEqualsNoCase(u"ab", u"abc"));
        QVERIFY(AsciiCompareNoCase(u"ab", u"ABC") < 0);
        QVERIFY(AsciiCompareNoCase(u"b", u"A") > 0);
        QVERIFY(AsciiStartsWithNoCase(u"<保留代理>Abc", u"<保留代理>"));
        QVERIFY(AsciiStartsWithNoCase(u"HTTPS", u"http"));
        QVERIFY(!AsciiStartsWithNoCase(u"<保留", u"<保留代理>"));
    }
};
TARNWICK_TEST(TestTextRules)

class TestProxyParser : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parse_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("key");
        auto row = [](const char* name, const char* line, bool accepted, const char* host, const char* port,
                      const char* type, const char* description, const char* key) {
            QTest::newRow(name) << QString::fromUtf8(line) << accepted << QString::fromUtf8(host)
                                << QString::fromUtf8(port) << QString::fromUtf8(type)
                                << QString::fromUtf8(description) << QString::fromUtf8(key);
        };
        // Accepted lines.
        row("plain", "10.0.0.1:3128", true, "10.0.0.1", "3128", "", "", "10.0.0.1:3128@HTTP");
        row("socks5 and description", "10.0.0.1:1080@socks5 ;fast one", true, "10.0.0.1", "1080", "SOCKS5",
            "fast one", "10.0.0.1:1080@SOCKS");
        row("socks4", "10.0.0.1:1080@SOCKS4", true, "10.0.0.1", "1080", "SOCKS4", "", "10.0.0.1:1080@SOCKS");
        row("mixed case type", "10.0.0.1:3128@Https", true, "10.0.0.1", "3128", "HTTPS", "",
            "10.0.0.1:3128@HTTPS");
        row("letters outside the type alphabet end the type", "10.0.0.1:80@HTTPX", true, "10.0.0.1", "80",
            "HTTP", "", "10.0.0.1:80@HTTP");
        row("words after the port", "10.0.0.1:3128 some words", true, "10.0.0.1", "3128", "", "",
            "10.0.0.1:3128@HTTP");
        row("highest port", "10.0.0.1:65535", true, "10.0.0.1", "65535", "", "", "10.0.0.1:65535@HTTP");
        row("leading zeros kept", "10.0.0.1:0080", true, "10.0.0.1", "0080", "", "", "10.0.0.1:0080@HTTP");
        row("description cut off first", "10.0.0.1:8000@HTTP ;a:b@c", true, "10.0.0.1", "8000", "HTTP",
            "a:b@c", "10.0.0.1:8000@HTTP");
        // Rejected lines: the outputs hold what was found before the rejection.
        row("no type name", "10.0.0.1:80@SOCKS45", false, "10.0.0.1", "80", "SOCKS45", "", "");
        row("run TE is no type", "10.0.0.1:80@telnet", false, "10.0.0.1", "80", "TE", "", "");
        row("no port", "10.0.0.1", false, "10.0.0.1", "", "", "", "");
        row("no digits", "10.0.0.1:http", false, "10.0.0.1", "", "", "", "");
        row("port zero", "10.0.0.1:0", false, "10.0.0.1", "0", "", "", "");
        row("port too high", "10.0.0.1:65536", false, "10.0.0.1", "65536", "", "", "");
        row("all description", ";10.0.0.1:80", false, "", "", "", "10.0.0.1:80", "");
        row("url of a scheme no proxy has", "ftp://10.0.0.1:80", false, "ftp", "", "", "", "");
        // Lines of other lists that once came in changed or not at all.
        row("SOCKS4A is a type of its own", "203.0.113.4:1080@SOCKS4A", true, "203.0.113.4", "1080",
            "SOCKS4A", "", "203.0.113.4:1080@SOCKS");
        row("a type after a tab", "203.0.113.5:1080\tSOCKS5", true, "203.0.113.5", "1080", "SOCKS5", "",
            "203.0.113.5:1080@SOCKS");
        row("a scheme", "socks5://203.0.113.1:1080", true, "203.0.113.1", "1080", "SOCKS5", "",
            "203.0.113.1:1080@SOCKS");
        row("host and port apart", "203.0.113.13 8080", true, "203.0.113.13", "8080", "", "",
            "203.0.113.13:8080@HTTP");
        row("IPv6 in brackets", "[2001:db8::1]:8080", true, "[2001:db8::1]", "8080", "", "",
            "[2001:DB8::1]:8080@HTTP");
        row("login before the host", "user:pass@203.0.113.8:3128", true, "203.0.113.8", "3128", "", "",
            "203.0.113.8:3128@HTTP");
        // Cases of our own.
        row("white space everywhere", " \t10.0.0.1 : \v 8080 @ \f socks ; \r spaced \n", true, "10.0.0.1",
            "8080", "SOCKS", "spaced", "10.0.0.1:8080@SOCKS");
        row("host name keeps its case", "Proxy.Example.ORG:8080@ftp", true, "Proxy.Example.ORG", "8080",
            "FTP", "", "PROXY.EXAMPLE.ORG:8080@FTP");
        row("gopher is accepted", "10.0.0.1:70@gopher", true, "10.0.0.1", "70", "GOPHER", "",
            "10.0.0.1:70@GOPHER");
        row("chinese description", "10.0.0.2:80 ;北京 电信", true, "10.0.0.2", "80", "", "北京 电信",
            "10.0.0.2:80@HTTP");
        row("empty type after at", "10.0.0.1:80@ ;x", true, "10.0.0.1", "80", "", "x", "10.0.0.1:80@HTTP");
        row("very long port", "10.0.0.1:99999999999999999999", false, "10.0.0.1", "99999999999999999999", "",
            "", "");
        row("long run of zeros", "10.0.0.1:000000000000000000080", true, "10.0.0.1", "000000000000000000080",
            "", "", "10.0.0.1:000000000000000000080@HTTP");
        row("empty line", "", false, "", "", "", "", "");
        row("white only", " \t ", false, "", "", "", "", "");
        row("colon only", ":80", false, "", "80", "", "", "");
        row("type letters run into a second at", "1.2.3.4:80@SOCKS@x", true, "1.2.3.4", "80", "SOCKS", "",
            "1.2.3.4:80@SOCKS");
        row("no-break space is not trimmed", "\u00a010.0.0.1:80", true, "\u00a010.0.0.1", "80", "", "",
            "\u00a010.0.0.1:80@HTTP");
        row("ipv6-like host stops at first colon", "::1:80", false, "", "", "", "", "");
    }
    void parse() {
        QFETCH(QString, line);
        QFETCH(bool, accepted);
        QString host = QStringLiteral("stale"), port = QStringLiteral("stale"),
                type = QStringLiteral("stale"), description = QStringLiteral("stale");
        QCOMPARE(ParseProxy(line, host, port, type, description), accepted);
        QTEST(host, "host");
        QTEST(port, "port");
        QTEST(type, "type");
        QTEST(description, "description");
        if (accepted)
            QTEST(MakeProxyKey(host, port, type), "key");
    }

    void keyFoldsCaseEmptyTypeAndSocksVersions() {
        QCOMPARE(MakeProxyKey("abc.Example", "80", ""), MakeProxyKey("ABC.example", "80", "HTTP"));
        QCOMPARE(MakeProxyKey("h", "1080", "SOCKS4"), MakeProxyKey("h", "1080", "SOCKS5"));
        QCOMPARE(MakeProxyKey("h", "1080", "SOCKS4"), MakeProxyKey("h", "1080", "socks"));
        QCOMPARE(MakeProxyKey("h", "1080", "SOCKS4A"), MakeProxyKey("h", "1080", "SOCKS"));
        QVERIFY(MakeProxyKey("h", "80", "HTTPS") != MakeProxyKey("h", "80", "HTTP"));
        QVERIFY(MakeProxyKey("h", "443", "TLS") != MakeProxyKey("h", "443", "HTTPS"));
        QVERIFY(MakeProxyKey("h", "443", "TLS") != MakeProxyKey("h", "443", "HTTP"));
        QCOMPARE(MakeProxyKey("[2001:db8::1]", "8080", "socks5"), QStringLiteral("[2001:DB8::1]:8080@SOCKS"));
        QVERIFY(MakeProxyKey("h", "0080", "") != MakeProxyKey("h", "80", ""));
        QCOMPARE(MakeProxyKey("中文", "80", ""), QStringLiteral("中文:80@HTTP"));
    }

    void typeCodes_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("code"); // -1: no code
        QTest::newRow("empty") << QString() << 0;
        QTest::newRow("HTTP") << "HTTP" << 1;
        QTest::newRow("https lower") << "https" << 2;
        QTest::newRow("SOCKS") << "SOCKS" << 3;
        QTest::newRow("SOCKS4") << "SOCKS4" << 4;
        QTest::newRow("Socks5") << "Socks5" << 5;
        QTest::newRow("FTP") << "FTP" << 6;
        QTest::newRow("SOCKS4A") << "socks4a" << 7;
        QTest::newRow("TLS") << "TLS" << 8;
        QTest::newRow("GOPHER has no code") << "GOPHER" << -1;
        QTest::newRow("unknown") << "TELNET" << -1;
        QTest::newRow("padded is not exact") << " HTTP" << -1;
    }
    void typeCodes() {
        QFETCH(QString, type);
        QFETCH(int, code);
        const std::optional<int> found = ProxyTypeCode(type);
        QCOMPARE(found.has_value(), code >= 0);
        if (found)
            QCOMPARE(*found, code);
    }
};
TARNWICK_TEST(TestProxyParser)

#include "tst_ProxyParser.moc"
