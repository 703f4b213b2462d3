#include "common/FtpPeer.h"
#include "common/LoopbackPorts.h"
#include "common/MicroSocksPeer.h"
#include "common/MisbehavingPeer.h"
#include "common/ScriptedHttpServer.h"
#include "common/TestRegistry.h"
#include "common/TinyProxyPeer.h"

#include "proxy/ProxyListModel.h"
#include "verify/VerifyConfig.h"
#include "verify/VerifyScheduler.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

using namespace testsupport;

// A whole run over real proxies on 127.0.0.1: an HTTP proxy, a SOCKS5 proxy, a refusing port and
// a peer that never answers, against a real HTTP destination and a real FTP server.
class TestVerifyRunWithRealPeers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void verifyAllEndToEnd() {
        ScriptedHttpServer destination;
        QVERIFY(destination.start());
        ScriptedResponse page;
        page.body = "<html><title>Loopback home</title>welcome</html>";
        destination.setResponse("/", page);
        FtpPeer ftp;
        QVERIFY2(ftp.Start(u"carol"_s, u"pa55"_s), qPrintable(ftp.Output()));
        TinyProxyPeer tinyproxy;
        QVERIFY2(tinyproxy.Start(), qPrintable(tinyproxy.Output()));
        MicroSocksPeer socks;
        QVERIFY2(socks.Start(), qPrintable(socks.Output()));
        MisbehavingPeer silent;
        QVERIFY2(silent.Start(MisbehavingPeer::Mode::Silent), qPrintable(silent.Output()));
        const quint16 closed = FreeLoopbackPort();
        QVERIFY(closed != 0);

        ProxyListModel list;
        VerifyConfig config;
        config.settings() = VerifySettings{}; // use best, reset favourites
        config.settings().deleteFailed = 1;
        config.SetSites({
            {true, destination.url(u"/"_s), u"Loopback home"_s},
            {false, destination.url(u"/"_s), u"disabled"_s},
            {true, destination.url(u"/"_s), u"not on the page"_s},
            {true, u"ftp://carol:pa55@%1/"_s.arg(ftp.Address()), QString()},
        });
        const QString httpRow = tinyproxy.Address() + u"@HTTP"_s;
        const QString socksRow = socks.Address() + u"@SOCKS5"_s;
        for (const QString& row :
             {silent.Address() + u"@HTTP"_s, u"127.0.0.1:%1"_s.arg(closed), httpRow, socksRow})
            QCOMPARE(list.AddProxy(row, false), 1);

        VerifyScheduler scheduler(list, config);
        InternetTimeouts quick;
        quick.connectMs = 2000;
        quick.idleMs = 1500;
        quick.transferMs = 5000;
        scheduler.SetWorkerTimeouts(quick);
        QStringList switched;
        scheduler.SetSwitchSystemProxy([&](const QString& text) { switched << text; });
        QSignalSpy ended(&scheduler, &VerifyScheduler::EndVerifyRun);
        scheduler.VerifyAll();
        QCOMPARE(scheduler.WorkerCount(), 4);
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 20000);

        QCOMPARE(scheduler.verifiedCount(), 4);
        QCOMPARE(scheduler.availableCount(), 2);
        // The failed two are gone; the SOCKS proxy, which also logged in to the FTP server, leads.
        QCOMPARE(list.Count(), 2);
        QCOMPARE(list.GetProxyText(0, false), socksRow);
        QCOMPARE(list.GetProxyText(1, false), httpRow);
        const QRegularExpression socksStatus(u"^\\d+\\.\\d;\\?;\\d+\\.\\d$"_s);
        QVERIFY2(socksStatus.match(list.Text(0, ProxyListModel::ColStatus)).hasMatch(),
                 qPrintable(list.Text(0, ProxyListModel::ColStatus)));
        const QRegularExpression httpResult(u"^\\[\\d+\\]\\d+\\.\\d;不匹配;目的网站不支持此协议的验证;$"_s);
        QVERIFY2(httpResult.match(list.Text(1, ProxyListModel::ColResult)).hasMatch(),
                 qPrintable(list.Text(1, ProxyListModel::ColResult)));
        QVERIFY(list.Score(0) > list.Score(1));
        QVERIFY(list.Score(1) > 1000);
        QVERIFY(list.IsChecked(0) && list.IsChecked(1));
        QCOMPARE(switched, QStringList{socksRow});
        QVERIFY(tinyproxy.Log().contains(u"GET "_s + destination.url(u"/"_s)));
        // Each working proxy fetched the page once per enabled http:// site.
        QCOMPARE(destination.requestCount("/"), 4);
    }
};
TARNWICK_TEST(TestVerifyRunWithRealPeers)

#include "tst_verify_run.moc"
