// A proxy's typed endpoint: made from a list line, written back as the list's text, and kept by
// the list for every row a verification can carry.
#include "common/TestRegistry.h"

#include "proxy/ProxyEndpoint.h"
#include "proxy/ProxyListModel.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestProxyEndpoint : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The text form is the list's own: a line that needed no clean-up comes back as it was.
    void textForm_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("text");
        QTest::newRow("untyped") << "10.0.0.1:3128"
                                 << "10.0.0.1:3128";
        QTest::newRow("typed, upper-cased") << "proxy.example:1080@socks5"
                                            << "proxy.example:1080@SOCKS5";
        QTest::newRow("description dropped, spaces trimmed") << " 10.0.0.1 : 0080 @ Https ;x"
                                                             << "10.0.0.1:0080@HTTPS";
    }
    void textForm() {
        QFETCH(QString, line);
        const std::optional<ProxyEndpoint> endpoint = ProxyEndpoint::FromProxyLine(line);
        QVERIFY(endpoint);
        QTEST(endpoint->ToText(), "text");
        QVERIFY(endpoint->user.isEmpty()); // these lines carry no login
        QVERIFY(endpoint->password.isEmpty());
        QCOMPARE(ProxyEndpoint::FromProxyLine(endpoint->ToText()), endpoint);
    }

    // An IPv6 host is held bare and bracketed wherever it stands before a port.
    void ipv6HostIsBracketed() {
        const ProxyEndpoint endpoint{u"::1"_s, u"8080"_s, ProxyTypeSocks5, {}, {}};
        QVERIFY(endpoint.HasIpv6Host());
        QCOMPARE(endpoint.HostText(), u"[::1]"_s);
        QCOMPARE(endpoint.ToText(), u"[::1]:8080@SOCKS5"_s);
        const ProxyEndpoint v4{u"127.0.0.1"_s, u"8080"_s, ProxyTypeDefault, {}, {}};
        QVERIFY(!v4.HasIpv6Host());
        QCOMPARE(v4.HostText(), u"127.0.0.1"_s);
    }

    void partsARowCannotCarry_data() {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("type");
        QTest::newRow("GOPHER") << "70"
                                << "GOPHER";
        QTest::newRow("unknown type") << "80"
                                      << "TELNET";
        QTest::newRow("port 0") << "0" << QString();
        QTest::newRow("port 65536") << "65536" << QString();
        QTest::newRow("no port") << QString() << QString();
    }
    void partsARowCannotCarry() {
        QFETCH(QString, port);
        QFETCH(QString, type);
        QVERIFY(!ProxyEndpoint::FromParts(u"10.0.0.1"_s, port, type));
    }

    // The list keeps each row's endpoint with the row, through sorting; a GOPHER row has none.
    void theListKeepsEveryRowsEndpoint() {
        ProxyListModel model;
        QCOMPARE(model.AddProxy(u"10.0.0.2:8080@HTTP ;b"_s, false), 1);
        QCOMPARE(model.AddProxy(u"10.0.0.1:70@GOPHER"_s, false), 1);
        QCOMPARE(model.AddProxy(u"10.0.0.3:0081@socks"_s, false), 1);
        model.SortList(ProxyListModel::ColHost, 1);
        QCOMPARE(model.GetProxyText(0, false), u"10.0.0.1:70@GOPHER"_s);
        QVERIFY(!model.Endpoint(0));
        for (int row = 1; row < model.Count(); ++row) {
            const std::optional<ProxyEndpoint> endpoint = model.Endpoint(row);
            QVERIFY(endpoint);
            QCOMPARE(endpoint->ToText(), model.GetProxyText(row, false));
        }
        QCOMPARE(model.Endpoint(2)->kind, ProxyTypeSocks);
        QCOMPARE(model.Endpoint(2)->port, u"0081"_s);
        QVERIFY(!model.Endpoint(-1));
        QVERIFY(!model.Endpoint(model.Count()));
    }
};

TARNWICK_TEST(TestProxyEndpoint)
#include "tst_ProxyEndpoint.moc"
