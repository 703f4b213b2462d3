// A verification run driven to its end without the manager dialog (as the command line drives
// it), over real proxies on 127.0.0.1, and the pool size as a parameter of the scheduler. The runs
// go through both engines: the desktop's workers and the command line's ProbePool.
#include "common/LoopbackPorts.h"
#include "common/MisbehavingPeer.h"
#include "common/ScriptedHttpServer.h"
#include "common/TestRegistry.h"
#include "common/TinyProxyPeer.h"

#include "proxy/ProxyListModel.h"
#include "verify/VerifyConfig.h"
#include "verify/VerifyRun.h"
#include "verify/VerifyScheduler.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

using namespace testsupport;

namespace {

// The pool sizes of the two engines: the desktop's workers and a ProbePool.
void AddEngines() {
    QTest::addColumn<int>("maxWorkers");
    QTest::newRow("desktop workers") << int(VerifyScheduler::kMaxWorkers);
    QTest::newRow("probe pool") << 10000;
}

} // namespace

class TestVerifyRunDriver : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_destination.start());
        m_destination.setPage("/", "<html>welcome home</html>");
        QVERIFY2(m_tinyproxy.Start(), qPrintable(m_tinyproxy.Output()));
    }

    void runsToTheEndAfterTheEndOfRunActions_data() { AddEngines(); }
    void runsToTheEndAfterTheEndOfRunActions() {
        QFETCH(int, maxWorkers);
        ProxyListModel list;
        VerifyConfig config;
        config.settings().threads = 4;
        config.SetSites({{true, m_destination.url(u"/"_s), u"welcome home"_s}});
        const QString closed = u"127.0.0.1:%1@HTTP"_s.arg(FreeLoopbackPort());
        const QString working = m_tinyproxy.Address() + u"@HTTP"_s;
        QCOMPARE(list.AddProxy(closed, false), 1);
        QCOMPARE(list.AddProxy(working, false), 1);
        VerifyScheduler scheduler(list, config, nullptr, maxWorkers);
        QStringList switched;
        scheduler.SetSwitchSystemProxy([&](const QString& text) { switched << text; });

        VerifyRun run(scheduler, list, config);
        QSignalSpy verified(&run, &VerifyRun::rowVerified);
        QSignalSpy finished(&run, &VerifyRun::finished);
        QCOMPARE(run.Start(false), VerifyRun::StartResult::Started);
        QVERIFY(run.IsRunning());
        QCOMPARE(run.Start(false), VerifyRun::StartResult::AlreadyRunning);
        QVERIFY(finished.wait(20000));
        QCOMPARE(finished.first().first().toBool(), false);
        QCOMPARE(verified.size(), 2);
        const VerifyRun::Progress p = run.CurrentProgress();
        QCOMPARE(p.done, 2);
        QCOMPARE(p.total, 2);
        QCOMPARE(p.failed, 1);
        QCOMPARE(p.working, 0);
        // When the run is over the list is sorted and the best proxy applied.
        QCOMPARE(list.GetProxyText(0, false), working);
        QCOMPARE(switched, QStringList{working});
    }

    void favouritesOnlyCoversTheTickedRows_data() { AddEngines(); }
    void favouritesOnlyCoversTheTickedRows() {
        QFETCH(int, maxWorkers);
        ProxyListModel list;
        VerifyConfig config;
        config.settings().threads = 4;
        config.settings().useBest = 0;
        config.SetSites({{true, m_destination.url(u"/"_s), u"welcome home"_s}});
        QCOMPARE(list.AddProxy(m_tinyproxy.Address() + u"@HTTP"_s, true), 1);
        QCOMPARE(list.AddProxy(u"127.0.0.1:%1"_s.arg(FreeLoopbackPort()), false), 1);
        VerifyScheduler scheduler(list, config, nullptr, maxWorkers);
        VerifyRun run(scheduler, list, config);
        QSignalSpy finished(&run, &VerifyRun::finished);
        QCOMPARE(run.Start(true), VerifyRun::StartResult::Started);
        QVERIFY(finished.wait(20000));
        QCOMPARE(run.CurrentProgress().total, 1);
        QCOMPARE(run.CurrentProgress().done, 1);
        QCOMPARE(list.Text(1, ProxyListModel::ColStatus), u"未验证"_s);
    }

    void stopLeavesUnfinishedRowsNotVerified_data() { AddEngines(); }
    void stopLeavesUnfinishedRowsNotVerified() {
        QFETCH(int, maxWorkers);
        MisbehavingPeer silent;
        QVERIFY2(silent.Start(MisbehavingPeer::Mode::Silent, 3), qPrintable(silent.Output()));
        ProxyListModel list;
        VerifyConfig config;
        config.settings().threads = 3;
        config.SetSites({{true, m_destination.url(u"/"_s), u"welcome home"_s}});
        for (const quint16 port : silent.Ports())
            QCOMPARE(list.AddProxy(u"127.0.0.1:%1"_s.arg(port), false), 1);
        VerifyScheduler scheduler(list, config, nullptr, maxWorkers);
        VerifyRun run(scheduler, list, config);
        QSignalSpy finished(&run, &VerifyRun::finished);
        QCOMPARE(run.Start(false), VerifyRun::StartResult::Started);
        // Inside the transfers: each silent proxy has taken a worker's connection.
        for (const quint16 port : silent.Ports())
            QTRY_VERIFY_WITH_TIMEOUT(EstablishedConnections(port) > 0, 10000);
        QCOMPARE(run.CurrentProgress().working, 3);
        run.Stop();
        QVERIFY(finished.wait(2000));
        QCOMPARE(finished.first().first().toBool(), true);
        QVERIFY(run.WasStopped());
        for (int row = 0; row < list.Count(); ++row) {
            QCOMPARE(list.Text(row, ProxyListModel::ColStatus), u"未验证"_s);
            QCOMPARE(list.Score(row), -1);
        }
    }

    void refusesRunsThatCouldNotEnd() {
        ProxyListModel list;
        VerifyConfig config;
        VerifyScheduler scheduler(list, config);
        VerifyRun run(scheduler, list, config);
        config.SetSites({});
        QCOMPARE(list.AddProxy(u"127.0.0.1:1"_s, false), 1);
        QCOMPARE(run.Start(false), VerifyRun::StartResult::NoSites);
        config.SetSites({{true, u"http://127.0.0.1:1/"_s, u"x"_s}});
        config.settings().threads = 0;
        QCOMPARE(run.Start(false), VerifyRun::StartResult::NoWorkers);
        config.settings().threads = 5;
        QCOMPARE(run.Start(true), VerifyRun::StartResult::NoProxies); // nothing is ticked
        QVERIFY(!run.IsRunning());
    }

    // On a probe pool the watchdog gives up a job that stalls past it: its row reads "not
    // verified" for every site, and a fresh thread takes the stalled one's place, so that a pool of
    // one still verifies the next row.
    void poolWatchdogGivesUpAStalledJob() {
        MisbehavingPeer silent;
        QVERIFY2(silent.Start(MisbehavingPeer::Mode::Silent), qPrintable(silent.Output()));
        ProxyListModel list;
        VerifyConfig config;
        config.settings().threads = 1;
        config.settings().useBest = 0;
        config.SetSites({{true, m_destination.url(u"/"_s), u"welcome home"_s}});
        const QString stalled = silent.Address() + u"@HTTP"_s;
        const QString working = m_tinyproxy.Address() + u"@HTTP"_s;
        QCOMPARE(list.AddProxy(stalled, false), 1);
        QCOMPARE(list.AddProxy(working, false), 1);
        VerifyScheduler scheduler(list, config, nullptr, 10000);
        InternetTimeouts patient;
        patient.idleMs = 60000; // the probe itself would wait a minute
        scheduler.SetWorkerTimeouts(patient);
        scheduler.SetWatchdogMsPerSite(500);
        VerifyRun run(scheduler, list, config);
        QSignalSpy finished(&run, &VerifyRun::finished);
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(run.Start(false), VerifyRun::StartResult::Started);
        QVERIFY(finished.wait(20000));
        QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(run.CurrentProgress().done, 2);
        QCOMPARE(run.CurrentProgress().failed, 1);
        for (int row = 0; row < list.Count(); ++row) {
            if (list.GetProxyText(row, false) == stalled)
                QCOMPARE(list.Text(row, ProxyListModel::ColResult), u"[0]未验证;"_s);
            else
                QVERIFY(list.Score(row) > 0);
        }
    }

    void poolSizeIsTheSchedulersParameter_data() {
        QTest::addColumn<int>("maxWorkers");
        QTest::addColumn<int>("threads");
        QTest::addColumn<int>("expected");
        QTest::newRow("desktop limit") << VerifyScheduler::kMaxWorkers << 500 << 200;
        QTest::newRow("larger pool") << 2000 << 300 << 300;
        QTest::newRow("larger pool, capped") << 250 << 300 << 250;
    }
    void poolSizeIsTheSchedulersParameter() {
        QFETCH(int, maxWorkers);
        QFETCH(int, threads);
        QFETCH(int, expected);
        MisbehavingPeer silent;
        QVERIFY2(silent.Start(MisbehavingPeer::Mode::Silent, 1), qPrintable(silent.Output()));
        ProxyListModel list;
        VerifyConfig config;
        config.settings().threads = threads;
        config.SetSites({{true, m_destination.url(u"/"_s), u"welcome home"_s}});
        // Distinct proxies on the loopback network (all but the silent one refuse); the pool is
        // counted before any of them has reported.
        for (int i = 0; i < 320; ++i)
            QCOMPARE(
                list.AddProxy(u"127.0.%1.%2:%3"_s.arg(i / 200).arg(i % 200 + 1).arg(silent.Port()), false),
                1);
        VerifyScheduler scheduler(list, config, nullptr, maxWorkers);
        QCOMPARE(scheduler.MaxWorkers(), maxWorkers);
        QCOMPARE(scheduler.ThreadLimit(), expected);
        scheduler.VerifyAll();
        QCOMPARE(scheduler.WorkerCount(), expected);
        QCOMPARE(scheduler.runningJobs(), expected);
        scheduler.StopVerify();
        QCOMPARE(scheduler.WorkerCount(), 0);
    }

private:
    ScriptedHttpServer m_destination;
    TinyProxyPeer m_tinyproxy;
};

TARNWICK_TEST(TestVerifyRunDriver)

#include "tst_verify_driver.moc"
