// The end of a run as the desktop hears of it: a real notification daemon (dunst, on a private X
// display) on a private session bus, and dbus-monitor recording the Notify calls it is sent. Where
// no service takes the notice, it comes back for the tray icon's balloon.
#include "common/FreshRegistry.h"
#include "common/HttpDestinationPeer.h"
#include "common/PeerProcess.h"
#include "common/SecretServicePeer.h"
#include "common/TestRegistry.h"
#include "common/TinyProxyPeer.h"
#include "common/XvfbSession.h"

#include "app/ProgramState.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <memory>

namespace {

const QString kBusName = QStringLiteral("run-notices-test");

} // namespace

class TestRunNotices : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::FreshRegistry> m_registry;
    testsupport::XvfbSession m_display;
    testsupport::SecretServicePeer m_bus;
    testsupport::PeerProcess m_daemon;
    testsupport::PeerProcess m_monitor;
    testsupport::TinyProxyPeer m_proxy;
    testsupport::HttpDestinationPeer m_site;

    QDBusConnection bus() const { return QDBusConnection(kBusName); }

    // The Notify calls dbus-monitor has seen so far, as it prints them.
    QString recorded() const { return m_monitor.Output(); }

    // Two loopback proxies, one that works and one that refuses, and the page they are checked on.
    void fill(ProgramState& state, bool useBest) {
        state.Verify().SetSites({{true, m_site.Url(QStringLiteral("/")), QStringLiteral("notice page")}});
        state.Verify().settings().useBest = useBest ? 1 : 0;
        state.Verify().settings().deleteFailed = 0;
        state.Model().AddProxy(QStringLiteral("127.0.0.1:%1@HTTP").arg(m_proxy.Port()), false);
        state.Model().AddProxy(QStringLiteral("127.0.0.2:9@HTTP"), false);
    }

    static bool runOnce(ProgramState& state) {
        QSignalSpy concluded(&state.Scheduler(), &VerifyScheduler::RunConcluded);
        state.VerifyAll();
        return concluded.wait(30000);
    }

private Q_SLOTS:
    void initTestCase() {
        for (const char* program : {"dunst", "dbus-monitor"})
            QVERIFY2(!QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty(), program);
        QVERIFY2(m_display.Start(), qPrintable(m_display.Log()));
        QVERIFY2(m_bus.Start(testsupport::SecretServicePeer::BusOnly), qPrintable(m_bus.Log()));
        QVERIFY2(m_proxy.Start(), qPrintable(m_proxy.Output()));
        QVERIFY2(m_site.Start("<p>notice page</p>"), qPrintable(m_site.Output()));
        const QString address = QString::fromUtf8(m_bus.Address());
        QVERIFY(QDBusConnection::connectToBus(address, kBusName).isConnected());
        QVERIFY(
            m_monitor.Start(QStringLiteral("dbus-monitor"),
                            {QStringLiteral("--address"), address,
                             QStringLiteral("type='method_call',interface='org.freedesktop.Notifications',"
                                            "member='Notify'")},
                            {}));
    }
    void cleanupTestCase() { QDBusConnection::disconnectFromBus(kBusName); }
    void init() { m_registry = std::make_unique<testsupport::FreshRegistry>(); }
    void cleanup() { m_registry.reset(); }

    // Without a notification service the notice comes back, whole, for the balloon.
    void withoutAServiceTheNoticeComesBack() {
        ProgramState state;
        state.AnnounceRuns(true);
        state.Notices().UseBus(bus());
        fill(state, false);
        QSignalSpy notShown(&state, &ProgramState::noticeNotShown);
        QVERIFY(runOnce(state));
        QVERIFY(notShown.wait(10000));
        QCOMPARE(notShown.first().at(0).toString(), QStringLiteral("代理验证完毕"));
        QCOMPARE(notShown.first().at(1).toString(), QStringLiteral("共验证 2 个代理，其中 1 个可用。"));
    }

    // With dunst on the bus: one Notify per run, naming the counts, and the proxy when the run
    // switched the desktop to it. The command line announces nothing this way.
    void theDaemonIsToldOfEveryRun_data() {
        QTest::addColumn<bool>("announce");
        QTest::addColumn<bool>("useBest");
        QTest::newRow("counts only") << true << false;
        QTest::newRow("switched") << true << true;
        QTest::newRow("not announcing") << false << true;
    }
    void theDaemonIsToldOfEveryRun() {
        QFETCH(bool, announce);
        QFETCH(bool, useBest);
        if (!bus()
                 .interface()
                 ->isServiceRegistered(QStringLiteral("org.freedesktop.Notifications"))
                 .value()) {
            QStringList environment{
                QStringLiteral("DBUS_SESSION_BUS_ADDRESS=") + QString::fromUtf8(m_bus.Address()),
                QStringLiteral("DISPLAY=") + m_display.Display(),
                QStringLiteral("XAUTHORITY=") + m_display.Authority(), QStringLiteral("dunst")};
            QVERIFY(m_daemon.Start(QStringLiteral("/usr/bin/env"), environment, {}));
            QTRY_VERIFY_WITH_TIMEOUT(
                bus()
                    .interface()
                    ->isServiceRegistered(QStringLiteral("org.freedesktop.Notifications"))
                    .value(),
                10000);
        }
        ProgramState state;
        state.AnnounceRuns(announce);
        state.Notices().UseBus(bus());
        fill(state, useBest);
        QSignalSpy notShown(&state, &ProgramState::noticeNotShown);
        const qsizetype before = recorded().count(QStringLiteral("member=Notify"));
        QVERIFY(runOnce(state));
        QCOMPARE(state.CurrentProxy().startsWith(QStringLiteral("127.0.0.1:")), useBest);
        if (!announce) {
            QTest::qWait(500);
            QCOMPARE(recorded().count(QStringLiteral("member=Notify")), before);
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(recorded().count(QStringLiteral("member=Notify")), before + 1, 10000);
        const QString call = recorded().mid(recorded().lastIndexOf(QStringLiteral("member=Notify")));
        QVERIFY2(call.contains(QStringLiteral("string \"塔恩维克\"")), qPrintable(call));
        if (useBest) {
            QVERIFY2(call.contains(QStringLiteral("string \"代理验证完毕，已切换代理\"")), qPrintable(call));
            QVERIFY2(call.contains(QStringLiteral("共验证 2 个代理，其中 1 个可用。\n桌面的代理已切换为 ") +
                                   state.CurrentProxy() + QStringLiteral("。")),
                     qPrintable(call));
        } else {
            QVERIFY2(call.contains(QStringLiteral("string \"代理验证完毕\"")), qPrintable(call));
            QVERIFY2(call.contains(QStringLiteral("string \"共验证 2 个代理，其中 1 个可用。\"")),
                     qPrintable(call));
        }
        QVERIFY2(call.contains(QStringLiteral("desktop-entry")), qPrintable(call));
        QCOMPARE(notShown.size(), 0);
    }
};
TARNWICK_TEST(TestRunNotices)

#include "tst_run_notices.moc"
