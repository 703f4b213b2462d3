// The worker as a thread: messages in, the blocking report out, the next job loaded inside the
// report, abandoning (stop within a second, no report, freed after its thread ends).
#include "WorkerTestSupport.h"
#include "common/LoopbackPorts.h"
#include "common/MisbehavingPeer.h"
#include "common/ScriptedHttpServer.h"
#include "common/TestRegistry.h"
#include "common/TinyProxyPeer.h"
#include "res/resource.h"
#include "verify/CVerifyProxyThread.h"
#include "verify/VerifyDoneEvent.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

using namespace testsupport;

namespace {

struct Report {
    int slot;
    int row;
    CVerifyProxyThread* worker;
    quint64 jobId;
    QList<int> results;
    bool onOwnThread;
    bool workerBusy;
};

// Stands in for the scheduler: records every report; onReport may load the next job.
class ReportTarget : public QObject {
public:
    QList<Report> reports;
    std::function<void(const VerifyDoneEvent&)> onReport;

    bool event(QEvent* e) override {
        if (e->type() != VerifyDoneEvent::kType) {
            return QObject::event(e);
        }
        const auto* done = static_cast<VerifyDoneEvent*>(e);
        const Report r{done->slot(),
                       done->row(),
                       done->worker(),
                       done->jobId(),
                       ResultsOf(done->report()),
                       thread() == QThread::currentThread(),
                       done->worker()->IsBusy()};
        reports.append(r);
        if (onReport) {
            onReport(*done);
        }
        return true;
    }
};

} // namespace

class TestWorkerThread : public QObject {
    Q_OBJECT
    ScriptedHttpServer m_destination;
    TinyProxyPeer m_proxy;
    MisbehavingPeer m_silent;

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_destination.start());
        m_destination.setPage("/page", "hello from the destination");
        QVERIFY2(m_proxy.Start(), qPrintable(m_proxy.Output()));
        QVERIFY2(m_silent.Start(MisbehavingPeer::Mode::Silent), qPrintable(m_silent.Output()));
    }

    // The report arrives on the target's thread while the worker waits in it; the handler loads
    // the next job and posts its start, which the worker runs once the report returns.
    void reportAndNextJob() {
        ReportTarget target;
        auto* worker = new CVerifyProxyThread;
        worker->SetTimeouts(FastTimeouts());
        worker->SetReportTarget(&target, WM_VERIFY_DONE);
        ProbeJob job = JobFor(m_proxy.Address(), 17, 3);
        QVERIFY(job.Proxy());
        QVERIFY(job.AddSite(m_destination.url(u"/page"_s), u"hello"_s));
        worker->SetJob(job);
        target.onReport = [&](const VerifyDoneEvent& done) {
            if (done.row() != 3) {
                return;
            }
            ProbeJob next(job.Proxy(), 17, 4);
            next.AddSite(m_destination.url(u"/page"_s), u"absent"_s);
            next.AddSite(m_destination.url(u"/page"_s), u"hello"_s);
            done.worker()->SetJob(next);
            done.worker()->PostStart();
        };
        worker->start();
        worker->PostStart();
        QTRY_COMPARE_WITH_TIMEOUT(target.reports.size(), 2, 10000);
        const Report& first = target.reports[0];
        QCOMPARE(first.slot, 17);
        QCOMPARE(first.row, 3);
        QCOMPARE(first.worker, worker);
        QCOMPARE(first.jobId, quint64(1));
        QCOMPARE(first.results, QList<int>{VR_OK});
        QVERIFY(first.onOwnThread);
        QVERIFY(first.workerBusy); // still inside its job: the next job is the handler's to give
        const Report& second = target.reports[1];
        QCOMPARE(second.row, 4);
        QCOMPARE(second.jobId, quint64(2));
        QCOMPARE(second.results, (QList<int>{VR_MISMATCH, VR_OK}));
        QTRY_VERIFY(!worker->IsBusy());

        worker->PostQuit();
        QVERIFY(worker->wait(5000));
        delete worker;
    }

    // Without sites, proxy or slot the job reports at once and probes nothing.
    void jobWithoutWorkReportsAtOnce_data() {
        QTest::addColumn<bool>("withSite");
        QTest::addColumn<bool>("withProxy");
        QTest::addColumn<int>("slot");
        QTest::newRow("no site") << false << true << 0;
        QTest::newRow("no proxy") << true << false << 0;
        QTest::newRow("no slot") << true << true << int(kNoSlot);
    }
    void jobWithoutWorkReportsAtOnce() {
        QFETCH(bool, withSite);
        QFETCH(bool, withProxy);
        QFETCH(int, slot);
        ReportTarget target;
        CVerifyProxyThread worker;
        worker.SetReportTarget(&target, WM_VERIFY_DONE);
        ProbeJob job = withProxy ? JobFor(m_silent.Address(), slot, 9) : ProbeJob(std::nullopt, slot, 9);
        QCOMPARE(job.Proxy().has_value(), withProxy);
        if (withSite) {
            QVERIFY(job.AddSite(m_destination.url(u"/page"_s), u"hello"_s));
        }
        worker.SetJob(job);
        QElapsedTimer clock;
        clock.start();
        worker.start();
        worker.PostStart();
        QTRY_COMPARE(target.reports.size(), 1);
        QVERIFY(clock.elapsed() < 1000); // the silent proxy was never asked
        QVERIFY(!target.reports[0].workerBusy);
        QCOMPARE(target.reports[0].results, withSite ? QList<int>{VR_NOT_VERIFIED} : QList<int>{});
        worker.PostQuit();
        QVERIFY(worker.wait(5000));
    }

    // A stop request cuts a pending transfer within a second; the abandoned worker reports
    // nothing and frees itself once its thread has ended.
    void abandonCutsTransferShort() {
        ReportTarget target;
        auto* worker = new CVerifyProxyThread; // default time-outs: 7 s of silence before an error
        worker->SetReportTarget(&target, WM_VERIFY_DONE);
        ProbeJob job = JobFor(m_silent.Address() + u"@HTTP"_s);
        QVERIFY(job.Proxy());
        QVERIFY(job.AddSite(m_destination.url(u"/page"_s), u"hello"_s));
        QVERIFY(job.AddSite(m_destination.url(u"/page"_s), u"hello"_s));
        worker->SetJob(job);
        QPointer<CVerifyProxyThread> alive(worker);
        const int heldBefore = EstablishedConnections(m_silent.Port());
        worker->start();
        worker->PostStart();
        QTRY_VERIFY(worker->IsBusy());
        // Inside the transfer: the silent proxy has taken the worker's connection.
        QTRY_VERIFY_WITH_TIMEOUT(EstablishedConnections(m_silent.Port()) > heldBefore, 10000);
        QElapsedTimer clock;
        clock.start();
        worker->Abandon();
        QVERIFY(worker->IsAbandoned());
        QTRY_VERIFY_WITH_TIMEOUT(alive.isNull(), 3000);
        QVERIFY2(clock.elapsed() < 1500, qPrintable(QString::number(clock.elapsed())));
        QTest::qWait(200); // a report would come as a posted event: none does
        QVERIFY(target.reports.isEmpty());
    }

    // A report already on its way when the worker is abandoned is dropped: the target never
    // sees it, although the worker had finished its job.
    void lateReportIsDropped() {
        ReportTarget target;
        auto* worker = new CVerifyProxyThread;
        worker->SetReportTarget(&target, WM_VERIFY_DONE);
        ProbeJob job = JobFor(u"127.0.0.1:%1"_s.arg(FreeLoopbackPort()), 5, 1); // refuses at once
        QVERIFY(job.Proxy());
        QVERIFY(job.AddSite(m_destination.url(u"/page"_s), u"hello"_s));
        worker->SetJob(job);
        QPointer<CVerifyProxyThread> alive(worker);
        worker->start();
        worker->PostStart();
        // Keep this thread from handling the report: the worker is blocked in it meanwhile.
        QThread::msleep(700);
        QVERIFY(worker->IsBusy());
        worker->Abandon();
        QTRY_VERIFY_WITH_TIMEOUT(alive.isNull(), 3000);
        QVERIFY(target.reports.isEmpty());
    }

    // Abandoning a worker whose thread never started frees it too.
    void abandonBeforeStart() {
        auto* worker = new CVerifyProxyThread;
        QPointer<CVerifyProxyThread> alive(worker);
        worker->Abandon();
        QTRY_VERIFY(alive.isNull());
    }

    // The target going away releases a worker waiting in its report.
    void targetDestroyedWhileReporting() {
        auto* target = new ReportTarget;
        CVerifyProxyThread worker;
        worker.SetReportTarget(target, WM_VERIFY_DONE);
        ProbeJob job = JobFor(u"127.0.0.1:%1"_s.arg(FreeLoopbackPort()));
        QVERIFY(job.Proxy());
        QVERIFY(job.AddSite(m_destination.url(u"/page"_s), u"hello"_s));
        worker.SetJob(job);
        worker.start();
        worker.PostStart();
        QThread::msleep(500);
        QVERIFY(worker.IsBusy());
        delete target;
        QTRY_VERIFY(!worker.IsBusy());
        worker.PostQuit();
        QVERIFY(worker.wait(5000));
    }

    // The owner abandons its workers and deletes the target at once, as the scheduler does when it
    // goes away, while the workers are about to report: no report may reach the deleted target
    // (a bare object, whose freed memory a late report crashes on more often than not).
    void targetDeletedRightAfterAbandoning() {
        const QString proxy = u"127.0.0.1:%1"_s.arg(FreeLoopbackPort()); // refused: quick reports
        QList<QPointer<CVerifyProxyThread>> all;
        for (int round = 0; round < 300; ++round) {
            auto* target = new QObject;
            QList<CVerifyProxyThread*> workers;
            for (int i = 0; i < 40; ++i) {
                auto* worker = new CVerifyProxyThread;
                worker->SetReportTarget(target, WM_VERIFY_DONE);
                ProbeJob job = JobFor(proxy);
                QVERIFY(job.Proxy());
                QVERIFY(job.AddSite(m_destination.url(u"/page"_s), u"hello"_s));
                worker->SetJob(job);
                worker->start();
                worker->PostStart();
                workers << worker;
                all << worker;
            }
            QThread::usleep(QRandomGenerator::global()->bounded(4000)); // reports at every stage
            for (CVerifyProxyThread* worker : workers) {
                worker->Abandon();
            }
            delete target;
            QCoreApplication::processEvents();
        }
        QTRY_VERIFY_WITH_TIMEOUT(
            std::all_of(all.cbegin(), all.cend(), [](const auto& w) { return w.isNull(); }), 10000);
    }
};

TARNWICK_TEST(TestWorkerThread)
#include "tst_WorkerThread.moc"
