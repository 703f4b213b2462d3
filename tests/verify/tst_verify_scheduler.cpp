#include "common/LoopbackPorts.h"
#include "common/MessageBoxRecorder.h"
#include "common/ScriptedHttpServer.h"
#include "common/TestRegistry.h"

#include "proxy/ProxyListModel.h"
#include "res/resource.h"
#include "util/MessageBox.h"
#include "verify/CVerifyProxyThread.h"
#include "verify/VerifyConfig.h"
#include "verify/VerifyDoneEvent.h"
#include "verify/VerifyScheduler.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QByteArray kPage = "/page";
const QString kVerifyString = u"VERIFY-OK"_s;
const QString kSitesSilent = u"验证站点都没有回应，本次验证结果没有用于删除代理、取消常用代理或切换代理。"_s;

// An HTTP proxy on 127.0.0.1 that answers every GET for /page with a page holding the verify text.
struct WorkingProxy {
    ScriptedHttpServer server;
    bool start() {
        if (!server.start())
            return false;
        server.setPage(kPage, "<html>hello " + kVerifyString.toLatin1() + "</html>");
        return true;
    }
    QString row(const char* type = "@HTTP") const {
        return u"127.0.0.1:%1%2"_s.arg(server.port()).arg(QString::fromLatin1(type));
    }
};

// A port that accepts connections (the kernel completes them) and never sends a byte.
struct SilentPeer {
    QTcpServer server;
    bool start() { return server.listen(QHostAddress::LocalHost); }
    QString row() const { return u"127.0.0.1:%1@HTTP"_s.arg(server.serverPort()); }
};

struct Fixture {
    testsupport::MessageBoxRecorder boxes; // first in, last out: it outlives the scheduler
    ProxyListModel list;
    VerifyConfig config;
    std::unique_ptr<VerifyScheduler> scheduler;
    std::unique_ptr<QSignalSpy> begun;
    std::unique_ptr<QSignalSpy> ended;
    QStringList switched;

    explicit Fixture(int sites = 1) {
        VerifySettings& s = config.settings();
        s.threads = 30;
        s.useBest = 0;
        s.deleteFailed = 0;
        s.resetFavourites = 0;
        QList<DestinationSite> siteList;
        for (int i = 0; i < sites; ++i)
            siteList.append({true, u"http://127.0.0.1:9/page"_s, kVerifyString});
        config.SetSites(siteList);
        scheduler = std::make_unique<VerifyScheduler>(list, config);
        scheduler->SetSwitchSystemProxy([this](const QString& text) { switched << text; });
        begun = std::make_unique<QSignalSpy>(scheduler.get(), &VerifyScheduler::BeginVerifyUi);
        ended = std::make_unique<QSignalSpy>(scheduler.get(), &VerifyScheduler::EndVerifyRun);
    }
    ~Fixture() { scheduler.reset(); }

    void add(const QString& text) { QCOMPARE(list.AddProxy(text, false), 1); }
    void selectOnly(const QList<int>& rows) {
        for (int row = 0; row < list.Count(); ++row)
            list.SetSelected(row, rows.contains(row));
    }
    int rowOf(const QString& text) const {
        for (int row = 0; row < list.Count(); ++row)
            if (list.GetProxyText(row, false) == text)
                return row;
        return -1;
    }
    QString status(int row) const { return list.Text(row, ProxyListModel::ColStatus); }
    bool waitForEnd(int count = 1, int ms = 15000) {
        return QTest::qWaitFor([&] { return ended->count() >= count; }, ms);
    }
};

} // namespace

class TestVerifyScheduler : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void threeRowsThirtyThreads() {
        Fixture f;
        WorkingProxy a, b, c;
        QVERIFY(a.start() && b.start() && c.start());
        f.add(a.row());
        f.add(b.row("@HTTPS"));
        f.add(c.row(""));
        f.config.settings().useBest = 1;
        f.scheduler->VerifyAll();
        QCOMPARE(f.begun->count(), 1);
        QCOMPARE(f.scheduler->WorkerCount(), 3);
        QCOMPARE(f.scheduler->runningJobs(), 3);
        QCOMPARE(f.scheduler->remainingCount(), 3);
        QVERIFY(f.scheduler->IsVerifyAllMode());
        for (int row = 0; row < 3; ++row) {
            QCOMPARE(f.status(row), u"验证中..."_s);
            QVERIFY(f.scheduler->IsTimerActive(IDT_VERIFY_WATCHDOG_BASE + row));
            QCOMPARE(f.scheduler->TimerInterval(IDT_VERIFY_WATCHDOG_BASE + row), 120000);
        }
        QVERIFY(!f.scheduler->IsTimerActive(IDT_VERIFY_WATCHDOG_BASE + 3));
        QVERIFY(f.list.StatusText().contains(u"(已验证:0, 可用:0, 未验证:3)"_s));

        QVERIFY(f.waitForEnd());
        QCOMPARE(f.scheduler->verifiedCount(), 3);
        QCOMPARE(f.scheduler->availableCount(), 3);
        QCOMPARE(f.scheduler->remainingCount(), 0);
        QCOMPARE(f.scheduler->runningJobs(), 0);
        QCOMPARE(f.scheduler->WorkerCount(), 0);
        for (auto* proxy : {&a, &b, &c})
            QCOMPARE(proxy->server.requestCount(kPage), 1);
        for (int row = 0; row < 3; ++row) {
            QVERIFY2(f.list.Score(row) > 1000, qPrintable(f.list.Text(row, ProxyListModel::ColResult)));
            QVERIFY(!f.scheduler->IsTimerActive(IDT_VERIFY_WATCHDOG_BASE + row));
        }
        QCOMPARE(f.switched, QStringList{f.list.GetProxyText(0, false)});
        QCOMPARE(f.ended->count(), 1);
        QVERIFY(f.boxes.texts.isEmpty());
        QVERIFY(!f.list.StatusText().contains(u"已验证"_s));
    }

    void selectedRowsTwoAndSeven() {
        Fixture f;
        WorkingProxy two, seven;
        QVERIFY(two.start() && seven.start());
        for (int row = 0; row < 9; ++row) {
            // Rows that must stay untouched point at closed ports of 127.0.0.1.
            f.add(row == 2 ? two.row() : row == 7 ? seven.row() : u"127.0.0.1:%1"_s.arg(row + 1));
        }
        f.selectOnly({2, 7});
        f.scheduler->VerifySelected();
        QCOMPARE(f.scheduler->WorkerCount(), 2);
        QVERIFY(!f.scheduler->IsVerifyAllMode());
        QCOMPARE(f.scheduler->remainingCount(), 2);
        QCOMPARE(f.status(2), u"验证中..."_s);
        QCOMPARE(f.status(7), u"验证中..."_s);
        QVERIFY(f.waitForEnd());
        QCOMPARE(f.scheduler->verifiedCount(), 2);
        QCOMPARE(f.scheduler->availableCount(), 2);
        // The sort put the two verified rows on top; every other row is as it was added.
        for (int row = 0; row < f.list.Count(); ++row) {
            const QString text = f.list.GetProxyText(row, false);
            const bool verified = text == two.row() || text == seven.row();
            QCOMPARE(row < 2, verified);
            if (!verified) {
                QCOMPARE(f.status(row), u"未验证"_s);
                QCOMPARE(f.list.Score(row), -1);
                QCOMPARE(f.list.Text(row, ProxyListModel::ColResult), QString());
            }
        }
    }

    void neverMoreThan200Workers() {
        Fixture f;
        f.config.settings().threads = 500; // edited by hand beyond the dialog's range
        // 250 closed ports of 127.0.0.1: every job fails at once.
        std::vector<std::unique_ptr<QTcpServer>> holders;
        for (int i = 0; i < 250; ++i) {
            holders.push_back(std::make_unique<QTcpServer>());
            QVERIFY(holders.back()->listen(QHostAddress::LocalHost));
            f.add(u"127.0.0.1:%1@HTTP"_s.arg(holders.back()->serverPort()));
        }
        holders.clear();
        f.scheduler->VerifyAll();
        QCOMPARE(f.scheduler->WorkerCount(), 200);
        QCOMPARE(f.scheduler->runningJobs(), 200);
        QVERIFY(f.waitForEnd());
        QCOMPARE(f.scheduler->verifiedCount(), 250);
        QCOMPARE(f.scheduler->availableCount(), 0);
        for (int row = 0; row < f.list.Count(); ++row)
            QCOMPARE(f.list.Text(row, ProxyListModel::ColResult), u"[0]无法连接代理服务器;"_s);
    }

    void startWhileRunningDoesNothing() {
        Fixture f;
        SilentPeer silent;
        QVERIFY(silent.start());
        f.add(silent.row());
        f.scheduler->VerifyAll();
        QCOMPARE(f.scheduler->runningJobs(), 1);
        CVerifyProxyThread* worker = f.scheduler->Worker(0);
        f.scheduler->VerifyAll();
        f.scheduler->VerifySelected();
        QCOMPARE(f.begun->count(), 1);
        QCOMPARE(f.scheduler->Worker(0), worker);
        QCOMPARE(f.scheduler->WorkerCount(), 1);
        QCOMPARE(f.scheduler->runningJobs(), 1);
        QVERIFY(f.boxes.texts.isEmpty());
        f.scheduler->StopVerify();
    }

    void refusedStarts() {
        Fixture f;
        f.scheduler->VerifyAll(); // empty list
        f.add(u"127.0.0.1:1"_s);
        f.selectOnly({});
        f.scheduler->VerifySelected(); // nothing selected
        f.config.SetSiteEnabled(0, false);
        f.scheduler->VerifyAll(); // no enabled site
        QCOMPARE(f.begun->count(), 0);
        QCOMPARE(f.scheduler->WorkerCount(), 0);
        QCOMPARE(f.status(0), u"未验证"_s);
    }

    void stopKeepsResultsAndRunsNoEndAction() {
        Fixture f;
        f.config.settings() = VerifySettings{}; // use best, reset favourites ...
        f.config.settings().deleteFailed = 1;
        f.config.settings().threads = 2;
        SilentPeer silent, silent2;
        WorkingProxy working;
        QVERIFY(silent.start() && silent2.start() && working.start());
        f.add(silent.row());
        f.add(working.row());
        f.add(silent2.row());
        f.scheduler->VerifyAll();
        QPointer<CVerifyProxyThread> first = f.scheduler->Worker(0);
        // Row 1 reports; its worker takes row 2, which hangs like row 0.
        QTRY_VERIFY_WITH_TIMEOUT(f.list.Score(1) > 0, 10000);
        QCOMPARE(f.status(2), u"验证中..."_s);
        QPointer<CVerifyProxyThread> second = f.scheduler->Worker(1);
        const QString result = f.list.Text(1, ProxyListModel::ColResult);

        QElapsedTimer clock;
        clock.start();
        f.scheduler->StopVerify();
        QVERIFY(clock.elapsed() < 1000); // never waits for a worker
        QCOMPARE(f.ended->count(), 1);
        QCOMPARE(f.scheduler->runningJobs(), 0);
        QCOMPARE(f.scheduler->WorkerCount(), 0);
        QCOMPARE(f.status(0), u"未验证"_s);
        QCOMPARE(f.status(2), u"未验证"_s);
        QCOMPARE(f.list.Text(1, ProxyListModel::ColResult), result);
        QCOMPARE(f.list.GetProxyText(1, false), working.row()); // not sorted
        QVERIFY(!f.list.IsChecked(1));                          // no favourite reset
        QVERIFY(f.switched.isEmpty());
        // The abandoned workers are cut short and freed once their threads end.
        QTRY_VERIFY_WITH_TIMEOUT(first.isNull() && second.isNull(), 5000);
    }

    void watchdogAbandonsAStalledJob() {
        Fixture f(2);
        f.config.settings().threads = 1;
        // 2 s for the two sites: the silent row's job (7 s of silence before its error) is
        // abandoned, and the working row's job, the slot's next, has ample time on a busy machine.
        f.scheduler->SetWatchdogMsPerSite(1000);
        SilentPeer silent;
        WorkingProxy working;
        QVERIFY(silent.start() && working.start());
        f.add(silent.row());
        f.add(working.row());
        f.scheduler->VerifyAll();
        QCOMPARE(f.scheduler->TimerInterval(IDT_VERIFY_WATCHDOG_BASE), 2000);
        QPointer<CVerifyProxyThread> stalled = f.scheduler->Worker(0);

        QVERIFY(f.waitForEnd());
        // The stalled row is evaluated without success; its slot went on with the next row.
        const int silentRow = f.rowOf(silent.row());
        const int workingRow = f.rowOf(working.row());
        QCOMPARE(f.list.Score(silentRow), 0);
        QCOMPARE(f.status(silentRow), u"不可用"_s);
        QCOMPARE(f.list.Text(silentRow, ProxyListModel::ColResult), u"[0]未验证;未验证;"_s);
        QVERIFY(f.list.Score(workingRow) > 0);
        QCOMPARE(f.scheduler->verifiedCount(), 2);
        QCOMPARE(f.scheduler->availableCount(), 1);
        QCOMPARE(working.server.requestCount(kPage), 2);
        QTRY_VERIFY_WITH_TIMEOUT(stalled.isNull(), 5000);
    }

    void lateReportOfAnAbandonedWorkerIsDropped() {
        Fixture f;
        f.config.settings().threads = 1;
        SilentPeer silent, silent2;
        QVERIFY(silent.start() && silent2.start());
        f.add(silent.row());
        f.add(silent2.row());
        f.scheduler->VerifyAll();
        CVerifyProxyThread* stalled = f.scheduler->Worker(0);
        QTRY_VERIFY(stalled->IsBusy());
        // The watchdog replaces the worker; its successor takes row 1 (and its watchdog runs
        // for 120 s, so nothing else happens meanwhile).
        f.scheduler->OnVerifyWatchdog(0);
        QCOMPARE(f.scheduler->verifiedCount(), 1);
        CVerifyProxyThread* successor = f.scheduler->Worker(0);
        QVERIFY(successor != stalled);

        // A report of the stalled worker arriving now, for its slot and even for the row its
        // successor works on, changes nothing. (The pointer is only compared, never followed.)
        for (int row : {0, 1}) {
            VerifyDoneEvent late(WM_VERIFY_DONE, stalled, JobReport{0, row, 1, {}});
            QCoreApplication::sendEvent(f.scheduler.get(), &late);
        }
        // Nor does one of the successor for a row it was not given, or for a slot it is not in.
        VerifyDoneEvent wrongRow(WM_VERIFY_DONE, successor, JobReport{0, 0, 1, {}});
        QCoreApplication::sendEvent(f.scheduler.get(), &wrongRow);
        VerifyDoneEvent wrongSlot(WM_VERIFY_DONE, successor, JobReport{5, 1, 1, {}});
        QCoreApplication::sendEvent(f.scheduler.get(), &wrongSlot);
        QCOMPARE(f.scheduler->verifiedCount(), 1);
        QCOMPARE(f.scheduler->runningJobs(), 1);
        QCOMPARE(f.status(1), u"验证中..."_s);
        f.scheduler->StopVerify();
    }

    void unparsableRowsGetNoResult() {
        Fixture f;
        WorkingProxy working;
        QVERIFY(working.start());
        f.add(u"127.0.0.1:1@GOPHER"_s);
        f.add(working.row());
        f.add(u"127.0.0.1:2@GOPHER ;kept"_s);
        f.scheduler->VerifyAll();
        QCOMPARE(f.scheduler->WorkerCount(), 3); // one per row ...
        QCOMPARE(f.scheduler->runningJobs(), 1); // ... but only one job
        QVERIFY(f.waitForEnd());
        QCOMPARE(f.scheduler->verifiedCount(), 1);
        const int gopher = f.rowOf(u"127.0.0.1:1@GOPHER"_s);
        QCOMPARE(f.status(gopher), u"未验证"_s);
        QCOMPARE(f.list.Score(gopher), -1);
        QVERIFY(f.list.Score(f.rowOf(working.row())) > 0);
    }

    void runOfOnlyUnparsableRowsEndsAtOnce() {
        Fixture f;
        f.add(u"127.0.0.1:1@GOPHER"_s);
        f.scheduler->VerifyAll();
        QCOMPARE(f.begun->count(), 1);
        QCOMPARE(f.ended->count(), 1);
        QCOMPARE(f.scheduler->WorkerCount(), 0);
        QCOMPARE(f.status(0), u"未验证"_s);
    }

    void jobWithoutAcceptedSitesClosesWithoutSuccess() {
        Fixture f;
        f.config.SetSites(
            {{true, u"gopher://127.0.0.1:9/"_s, u"x"_s}, {false, u"http://127.0.0.1:9/"_s, u"x"_s}});
        f.add(u"127.0.0.1:1@HTTP"_s);
        f.add(u"127.0.0.1:2@HTTP"_s);
        f.scheduler->VerifyAll();
        QVERIFY(f.waitForEnd(1, 5000));
        for (int row = 0; row < 2; ++row) {
            QCOMPARE(f.status(row), u"不可用"_s);
            QCOMPARE(f.list.Text(row, ProxyListModel::ColResult), u"[0]"_s);
        }
        QCOMPARE(f.scheduler->verifiedCount(), 2);
        QCOMPARE(f.scheduler->availableCount(), 0);
    }

    // A run in which no row succeeded fetches its enabled sites directly before its end-of-run
    // actions: where none answers with its verify string, the list keeps its rows and ticks and
    // the user is told once; where one does, the proxies really failed and the actions run. A run
    // with a success fetches nothing.
    void endOfRunActionsNeedAnsweringSites_data() {
        QTest::addColumn<QString>("site"); // with the port of the destination or a refused one
        QTest::addColumn<bool>("oneProxyWorks");
        QTest::addColumn<bool>("actionsRun");
        QTest::addColumn<int>("directFetches");
        QTest::newRow("site refuses connections")
            << u"http://127.0.0.1:{refused}/page"_s << false << false << 0;
        QTest::newRow("site answers without its text")
            << u"http://127.0.0.1:{destination}/plain"_s << false << false << 1;
        QTest::newRow("gopher site no probe fetches")
            << u"gopher://127.0.0.1:{destination}/page"_s << false << false << 0;
        QTest::newRow("site answers, proxies failed")
            << u"http://127.0.0.1:{destination}/page"_s << false << true << 1;
        QTest::newRow("a row succeeded") << u"http://127.0.0.1:{destination}/page"_s << true << true << 0;
    }
    void endOfRunActionsNeedAnsweringSites() {
        QFETCH(QString, site);
        QFETCH(bool, oneProxyWorks);
        QFETCH(bool, actionsRun);
        QFETCH(int, directFetches);
        ScriptedHttpServer destination;
        QVERIFY(destination.start());
        destination.setPage(kPage, "<html>" + kVerifyString.toLatin1() + "</html>");
        destination.setPage("/plain", "<html>another page</html>");
        const quint16 refused = testsupport::FreeLoopbackPort();
        WorkingProxy working;
        QVERIFY(working.start());

        Fixture f;
        VerifySettings& s = f.config.settings();
        s.deleteFailed = 1;
        s.resetFavourites = 1;
        s.useBest = 1;
        site.replace(u"{destination}"_s, QString::number(destination.port()));
        site.replace(u"{refused}"_s, QString::number(refused));
        f.config.SetSites({{true, site, kVerifyString}, {false, destination.url(u"/page"_s), kVerifyString}});
        f.add(u"127.0.0.1:1@HTTP"_s);
        f.add(u"127.0.0.1:2@HTTP"_s);
        f.list.SetChecked(f.rowOf(u"127.0.0.1:2@HTTP"_s), true);
        if (oneProxyWorks)
            f.add(working.row());
        QSignalSpy concluded(f.scheduler.get(), &VerifyScheduler::RunConcluded);
        f.scheduler->VerifyAll();
        QVERIFY(f.waitForEnd());
        QTRY_COMPARE_WITH_TIMEOUT(concluded.count(), 1, 15000);
        QVERIFY(!f.scheduler->IsConcludingRun());

        QCOMPARE(destination.requestCount(kPage) + destination.requestCount("/plain"), directFetches);
        if (actionsRun) {
            QCOMPARE(f.list.Count(), oneProxyWorks ? 1 : 0);
            QVERIFY(f.boxes.texts.isEmpty());
            QCOMPARE(f.switched, oneProxyWorks ? QStringList{working.row()} : QStringList{});
        } else {
            QCOMPARE(f.list.Count(), 2);
            QVERIFY(f.list.IsChecked(f.rowOf(u"127.0.0.1:2@HTTP"_s)));
            QVERIFY(!f.list.IsChecked(f.rowOf(u"127.0.0.1:1@HTTP"_s)));
            QCOMPARE(f.boxes.texts, QStringList{kSitesSilent});
            QVERIFY(f.switched.isEmpty());
        }
        QCOMPARE(f.ended->count(), 1);
    }

    // The sites are fetched on a thread of their own while the run stays open: the
    // user-interface thread goes on, no other run starts, and stop (or the scheduler going away)
    // leaves the actions out without waiting for the fetch.
    void fetchingTheSitesNeverBlocks_data() {
        QTest::addColumn<bool>("stop");
        QTest::newRow("stopped") << true;
        QTest::newRow("scheduler destroyed") << false;
    }
    void fetchingTheSitesNeverBlocks() {
        QFETCH(bool, stop);
        SilentPeer silentSite;
        QVERIFY(silentSite.start());
        QElapsedTimer clock;
        {
            Fixture f;
            f.config.settings().deleteFailed = 1;
            f.config.SetSites(
                {{true, u"http://127.0.0.1:%1/page"_s.arg(silentSite.server.serverPort()), kVerifyString}});
            f.add(u"127.0.0.1:1@HTTP"_s);
            f.scheduler->VerifyAll();
            QTRY_VERIFY(silentSite.server.hasPendingConnections());
            QVERIFY(f.scheduler->IsConcludingRun());
            QCOMPARE(f.scheduler->runningJobs(), 0);
            QCOMPARE(f.scheduler->WorkerCount(), 0);
            QCOMPARE(f.ended->count(), 0); // the controls stay busy until the actions are decided
            f.scheduler->VerifyAll();
            QCOMPARE(f.begun->count(), 1);
            clock.start();
            if (stop) {
                f.scheduler->StopVerify();
                QVERIFY(clock.elapsed() < 1000);
                QCOMPARE(f.ended->count(), 1);
                QVERIFY(!f.scheduler->IsConcludingRun());
                QTest::qWait(100);
                QCOMPARE(f.list.Count(), 1);
                QVERIFY(f.boxes.texts.isEmpty());
                clock.start();
            }
        }
        QVERIFY(clock.elapsed() < 1000);
    }

    void zeroThreadsWaitsForStop() {
        Fixture f;
        f.config.settings().threads = 0;
        f.add(u"127.0.0.1:1"_s);
        f.scheduler->VerifyAll();
        QCOMPARE(f.begun->count(), 1);
        QCOMPARE(f.scheduler->WorkerCount(), 0);
        QCOMPARE(f.ended->count(), 0);
        f.scheduler->StopVerify();
        QCOMPARE(f.ended->count(), 1);
    }

    void selectFavourites() {
        Fixture f;
        for (int row = 0; row < 4; ++row)
            f.add(u"127.0.0.1:%1"_s.arg(row + 1));
        f.list.SetChecked(1, true);
        f.list.SetChecked(3, true);
        f.selectOnly({0, 1});
        f.scheduler->SelectFavourites();
        QCOMPARE(f.list.SelectedRows(), (QList<int>{1, 3}));
    }

    // Only a start that begins a run stops the wait for new proxies; one that finds nothing to
    // verify leaves it, so the new rows are still verified when it runs out.
    void onlyARunThatBeginsStopsTheWaitForNewProxies_data() {
        QTest::addColumn<bool>("selectedRun");
        QTest::addColumn<bool>("selectNone");
        QTest::addColumn<bool>("disableSites");
        QTest::addColumn<bool>("begins");
        QTest::newRow("selected rows, none selected") << true << true << false << false;
        QTest::newRow("selected rows, no site enabled") << true << false << true << false;
        QTest::newRow("all rows, no site enabled") << false << false << true << false;
        QTest::newRow("selected rows, a run begins") << true << false << false << true;
        QTest::newRow("all rows, a run begins") << false << true << false << true;
    }
    void onlyARunThatBeginsStopsTheWaitForNewProxies() {
        QFETCH(bool, selectedRun);
        QFETCH(bool, selectNone);
        QFETCH(bool, disableSites);
        QFETCH(bool, begins);
        Fixture f;
        f.config.settings().verifyNew = 1;
        f.add(u"127.0.0.1:1"_s);
        QVERIFY(f.scheduler->IsTimerActive(IDT_VERIFY_NEW));
        if (selectNone)
            f.selectOnly({});
        if (disableSites)
            f.config.SetSites({{false, u"http://127.0.0.1:9/page"_s, kVerifyString}});
        if (selectedRun)
            f.scheduler->VerifySelected();
        else
            f.scheduler->VerifyAll();
        QCOMPARE(f.begun->count(), begins ? 1 : 0);
        QCOMPARE(f.scheduler->IsTimerActive(IDT_VERIFY_NEW), !begins);
        if (begins)
            QVERIFY(f.waitForEnd());
    }

    void newProxiesAreVerifiedFiveSecondsAfterTheLastAddition() {
        Fixture f;
        WorkingProxy working;
        QVERIFY(working.start());
        f.add(u"127.0.0.1:1"_s);
        QVERIFY(!f.scheduler->IsTimerActive(IDT_VERIFY_NEW)); // "Verify new proxy" is off
        f.config.settings().verifyNew = 1;
        f.selectOnly({});
        f.add(working.row());
        QVERIFY(f.scheduler->IsTimerActive(IDT_VERIFY_NEW));
        QCOMPARE(f.scheduler->TimerInterval(IDT_VERIFY_NEW), 5000);
        // A second of the first wait passes before the next addition restarts it.
        QTest::qWait(1000);
        f.add(u"127.0.0.1:2@GOPHER"_s); // restarts the timer
        QElapsedTimer clock;
        clock.start();
        QVERIFY(f.begun->wait(7000));
        QVERIFY(clock.elapsed() > 4000);
        QVERIFY(f.waitForEnd());
        QCOMPARE(f.scheduler->verifiedCount(), 1); // the two added rows; the GOPHER row has no job
        QVERIFY(f.list.Score(f.rowOf(working.row())) > 0);
        QCOMPARE(f.list.Score(f.rowOf(u"127.0.0.1:1"_s)), -1);
    }

    void destroyingTheSchedulerNeverWaits() {
        QPointer<CVerifyProxyThread> worker;
        SilentPeer silent;
        QVERIFY(silent.start());
        QElapsedTimer clock;
        {
            Fixture f;
            f.add(silent.row());
            f.scheduler->VerifyAll();
            worker = f.scheduler->Worker(0);
            QTRY_VERIFY(!worker.isNull() && worker->IsBusy());
            clock.start();
        }
        QVERIFY(clock.elapsed() < 1000);
        QTRY_VERIFY_WITH_TIMEOUT(worker.isNull(), 5000);
    }
};
TARNWICK_TEST(TestVerifyScheduler)

#include "tst_verify_scheduler.moc"
