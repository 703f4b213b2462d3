#include "verify/VerifyScheduler.h"

#include "proxy/ProxyListModel.h"
#include "res/StringTable.h"
#include "res/resource.h"
#include "util/MessageBox.h"
#include "verify/CVerifyProxyThread.h"
#include "verify/ProbeJob.h"
#include "verify/ProbePool.h"
#include "verify/SiteAnswerCheck.h"
#include "verify/VerifyConfig.h"
#include "verify/VerifyDoneEvent.h"

#include <QTimer>

#include <algorithm>
#include <climits>
#include <new>
#include <utility>

namespace {

const QString kVerifying = LoadResSourceString(IDS_VERIFYING);
const QString kNotVerified = LoadResSourceString(IDS_NOT_VERIFIED);
const char* const kCreateFailedText = QT_TRANSLATE_NOOP("VerifyScheduler", "创建验证线程中发生异常");
const char* const kCreateFailedCaption = QT_TRANSLATE_NOOP("VerifyScheduler", "验证失败");
const char* const kSitesSilentText = QT_TRANSLATE_NOOP(
    "VerifyScheduler", "验证站点都没有回应，本次验证结果没有用于删除代理、取消常用代理或切换代理。");

} // namespace

VerifyScheduler::VerifyScheduler(ProxyListModel& list, VerifyConfig& config, QObject* parent, int maxWorkers)
    : QObject(parent), m_list(list), m_config(config), m_maxWorkers(std::max(maxWorkers, 1)),
      m_workers(size_t(m_maxWorkers), nullptr), m_jobRow(size_t(m_maxWorkers), -1),
      m_offeredSites(size_t(m_maxWorkers), 0), m_jobSites(size_t(m_maxWorkers), 0) {
    m_list.SetVerifyCounters(this);
    // libcurl (and the TLS library under it) is set up here, on this thread, before any worker
    // runs, rather than by whichever worker probes first.
    InternetClient::GlobalInit();
    // New rows are selected by the list; a burst of additions is verified 5 s after the last one.
    connect(&m_list, &ProxyListModel::proxyAdded, this, [this] {
        if (m_config.settings().verifyNew)
            Timer(IDT_VERIFY_NEW)->start(kVerifyNewDelayMs);
    });
}

VerifyScheduler::~VerifyScheduler() {
    ReleaseWorkers();
    AbandonSiteCheck();
    m_list.SetVerifyCounters(nullptr);
}

QTimer* VerifyScheduler::Timer(int timerId) {
    QTimer*& timer = m_timers[timerId];
    if (timer)
        return timer;
    timer = new QTimer(this);
    timer->setSingleShot(true);
    if (timerId == IDT_VERIFY_NEW) {
        connect(timer, &QTimer::timeout, this, &VerifyScheduler::VerifySelected);
    } else {
        const int slot = timerId - IDT_VERIFY_WATCHDOG_BASE;
        connect(timer, &QTimer::timeout, this, [this, slot] { OnVerifyWatchdog(slot); });
    }
    return timer;
}

bool VerifyScheduler::IsTimerActive(int timerId) const {
    const QTimer* timer = m_timers.value(timerId);
    return timer && timer->isActive();
}

int VerifyScheduler::TimerInterval(int timerId) const {
    const QTimer* timer = m_timers.value(timerId);
    return timer ? timer->interval() : 0;
}

CVerifyProxyThread* VerifyScheduler::Worker(int slot) const {
    return slot >= 0 && slot < m_maxWorkers ? m_workers[size_t(slot)] : nullptr;
}

int VerifyScheduler::WorkerCount() const {
    if (UsesProbePool())
        return m_pool ? m_pool->Threads() : 0;
    return int(std::count_if(m_workers.cbegin(), m_workers.cend(), [](auto* w) { return w != nullptr; }));
}

int VerifyScheduler::ThreadLimit() const {
    return std::clamp(m_config.settings().threads, 0, m_maxWorkers);
}

void VerifyScheduler::VerifyAll() {
    StartRun(RunKind::All);
}

void VerifyScheduler::VerifySelected() {
    StartRun(RunKind::Selected);
}

void VerifyScheduler::SelectFavourites() {
    for (int row = 0; row < m_list.Count(); ++row)
        m_list.SetSelected(row, m_list.IsChecked(row));
}

bool VerifyScheduler::RowEligible(int row) const {
    return m_verifyAllMode || m_list.IsSelected(row);
}

void VerifyScheduler::StartRun(RunKind kind) {
    if (m_runningJobs != 0 || IsConcludingRun())
        return; // a run is in progress
    const int rowCount = m_list.Count();
    const QList<int> selected = kind == RunKind::Selected ? m_list.SelectedRows() : QList<int>{};
    if (kind == RunKind::Selected && selected.isEmpty())
        return;
    m_nextRow = kind == RunKind::Selected ? selected.first() : 0;
    if (rowCount == 0 || m_config.sites().isEmpty() || m_config.EnabledSiteCount() == 0)
        return;

    // The run covers the rows the wait for new proxies would verify; a start that finds nothing to
    // verify leaves the wait running.
    Timer(IDT_VERIFY_NEW)->stop();
    Q_EMIT BeginVerifyUi();
    // The mode decides which rows the hand-out considers, so it is set before the first job.
    m_verifyAllMode = kind == RunKind::All;
    const int candidates = kind == RunKind::All ? rowCount : int(selected.size());
    const int workers = std::min(candidates, ThreadLimit());
    if (UsesProbePool()) {
        StartPoolRun(candidates, workers);
        return;
    }
    for (int slot = 0; slot < workers; ++slot) {
        if (!EnsureWorker(slot)) {
            if (kind == RunKind::All)
                EndRun();
            else
                StopVerify();
            return;
        }
    }

    QList<int> started;
    for (int slot = 0; slot < workers; ++slot) {
        while (m_nextRow < rowCount) {
            const int row = m_nextRow;
            if (!RowEligible(row) || !LoadJob(slot, row)) {
                m_nextRow = std::max(m_nextRow, row + 1);
                continue;
            }
            if (!StartWorkerThread(slot))
                continue; // costs this row's attempt; the next row is tried for the same slot
            MarkHandedOut(slot, row);
            // The worker begins while the next threads are made (its report waits for this
            // thread, which sets the counters below first): 2,000 threads take a tenth of a second.
            m_workers[size_t(slot)]->PostStart();
            started << slot;
            break;
        }
    }
    m_remainingCount = candidates;
    m_verifiedCount = 0;
    m_availableCount = 0;

    // Rows whose proxy text is refused get no job. When no row got one, no report will ever come:
    // end the run at once instead of leaving the controls disabled (no end-of-run action runs).
    // With no worker at all (a threads setting of 0) the run stays open until the user stops it.
    if (workers > 0 && started.isEmpty())
        EndRun();
    m_list.UpdateStatusText();
}

bool VerifyScheduler::EnsureWorker(int slot) {
    if (m_workers[size_t(slot)])
        return true;
    CVerifyProxyThread* worker = new (std::nothrow) CVerifyProxyThread();
    if (!worker) {
        ShowMessageBox(tr(kCreateFailedText), tr(kCreateFailedCaption), MB_OK);
        return false;
    }
    if (m_workerTimeouts)
        worker->SetTimeouts(*m_workerTimeouts);
    worker->SetReportTarget(this, WM_VERIFY_DONE);
    m_workers[size_t(slot)] = worker;
    return true;
}

bool VerifyScheduler::LoadJob(int slot, int row) {
    m_nextRow = row + 1;
    std::optional<ProxyEndpoint> proxy = m_list.Endpoint(row);
    if (!proxy)
        return false;
    ProbeJob job(std::move(proxy), slot, row);
    int offered = 0;
    for (const DestinationSite& site : m_config.sites()) {
        if (!site.enabled)
            continue;
        job.AddSite(site.url, site.verifyString);
        ++offered;
    }
    m_offeredSites[size_t(slot)] = offered;
    m_jobSites[size_t(slot)] = job.SiteCount();
    m_workers[size_t(slot)]->SetJob(job);
    return true;
}

bool VerifyScheduler::StartWorkerThread(int slot) {
    CVerifyProxyThread* worker = m_workers[size_t(slot)];
    if (!worker->isRunning())
        worker->start();
    return worker->isRunning();
}

void VerifyScheduler::MarkHandedOut(int slot, int row) {
    m_list.SetText(row, ProxyListModel::ColStatus, kVerifying);
    m_jobRow[size_t(slot)] = row;
    StartWatchdog(slot);
    ++m_runningJobs;
}

void VerifyScheduler::StartWatchdog(int slot) {
    const qint64 period = qint64(m_watchdogMsPerSite) * m_offeredSites[size_t(slot)];
    Timer(IDT_VERIFY_WATCHDOG_BASE + slot)->start(int(std::clamp<qint64>(period, 0, INT_MAX)));
}

bool VerifyScheduler::HandOutNextRow(int slot) {
    while (m_nextRow < m_list.Count()) {
        const int row = m_nextRow;
        if (!RowEligible(row)) {
            ++m_nextRow;
            continue;
        }
        if (!LoadJob(slot, row))
            continue;
        MarkHandedOut(slot, row);
        Q_EMIT RowHandedOut(row);
        m_workers[size_t(slot)]->PostStart(); // found by the worker when its report returns
        return true;
    }
    return false;
}

bool VerifyScheduler::event(QEvent* e) {
    if (e->type() != VerifyDoneEvent::kType)
        return QObject::event(e);
    const auto* report = static_cast<VerifyDoneEvent*>(e);
    // Only the worker that holds the slot now, for the row it was given, may report: a late report
    // of an abandoned worker is dropped even when its slot holds a successor.
    const int slot = report->slot();
    if (Worker(slot) == nullptr || Worker(slot) != report->worker() ||
        m_jobRow[size_t(slot)] != report->row())
        return true;
    OnVerifyDone(report->report());
    return true;
}

void VerifyScheduler::OnVerifyDone(const JobReport& report) {
    const int slot = report.slot;
    const int row = report.row;
    if (slot < 0 || slot >= ThreadLimit() || !m_workers[size_t(slot)] || m_jobRow[size_t(slot)] < 0)
        return;
    Timer(IDT_VERIFY_WATCHDOG_BASE + slot)->stop();
    m_jobRow[size_t(slot)] = -1;
    --m_runningJobs;
    EvaluateReport(row, report.sites);

    HandOutNextRow(slot);
    if (m_nextRow >= m_list.Count() && m_runningJobs == 0)
        ConcludeRun();
}

void VerifyScheduler::EvaluateReport(int row, const QList<SiteOutcome>& sites) {
    --m_remainingCount;
    ++m_verifiedCount;
    // A job in which no site was accepted (every enabled URL refused) reports without sites; it is
    // evaluated like any other, as a job without success, so that the run can end.
    m_lastJobSiteCount = int(sites.size());
    const bool available = EvaluateJob(sites, m_list, row);
    if (available)
        ++m_availableCount;
    m_list.UpdateStatusText(); // again, with the available count of this job
    Q_EMIT RowSitesVerified(row, sites);
    Q_EMIT RowVerified(row, available);
}

void VerifyScheduler::StartPoolRun(int candidates, int workers) {
    // Every job of the run is made now, in list order; they differ only in their proxy and row.
    ProbeJob sites;
    int offered = 0;
    for (const DestinationSite& site : m_config.sites()) {
        if (!site.enabled)
            continue;
        sites.AddSite(site.url, site.verifyString);
        ++offered;
    }
    std::vector<ProbeJob> jobs;
    m_poolRows.clear();
    const int rowCount = m_list.Count();
    for (int row = m_nextRow; row < rowCount; ++row) {
        if (!RowEligible(row))
            continue;
        std::optional<ProxyEndpoint> proxy = m_list.Endpoint(row);
        if (!proxy)
            continue;
        jobs.emplace_back(std::move(proxy), sites.Sites(), 0, row);
        m_poolRows.push_back(row);
    }
    m_nextRow = rowCount;
    m_remainingCount = candidates;
    m_verifiedCount = 0;
    m_availableCount = 0;
    m_poolDone.assign(m_poolRows.size(), 0);
    m_poolReported = 0;
    m_poolMarked = 0;
    m_poolOfferedSites = offered;
    m_poolJobSites = sites.SiteCount();
    // As with the desktop's workers: no job at all ends the run at once, no worker leaves it open.
    if (workers > 0 && jobs.empty()) {
        EndRun();
        m_list.UpdateStatusText();
        return;
    }
    if (workers > 0) {
        m_pool = new ProbePool(m_workerTimeouts.value_or(InternetTimeouts{}), this);
        connect(m_pool, &ProbePool::reportsArrived, this, &VerifyScheduler::OnPoolReports);
        if (!m_pool->Start(std::move(jobs), workers)) {
            ShowMessageBox(tr(kCreateFailedText), tr(kCreateFailedCaption), MB_OK);
            EndRun();
            return;
        }
        m_poolThreads = std::min(workers, int(m_poolRows.size()));
        m_runningJobs = m_poolThreads;
        if (!m_poolWatchdog) {
            m_poolWatchdog = new QTimer(this);
            connect(m_poolWatchdog, &QTimer::timeout, this, &VerifyScheduler::OnPoolWatchdog);
        }
        const qint64 period = qint64(m_watchdogMsPerSite) * m_poolOfferedSites;
        m_poolWatchdog->start(int(std::clamp<qint64>(period / 4, 50, 1000)));
        MarkPoolHandOuts();
    }
    m_list.UpdateStatusText();
}

void VerifyScheduler::MarkPoolHandOuts() {
    const int taken = m_pool ? m_pool->Taken() : m_poolMarked;
    for (; m_poolMarked < taken; ++m_poolMarked) {
        const int row = m_poolRows[size_t(m_poolMarked)];
        if (m_poolDone[size_t(m_poolMarked)])
            continue;
        m_list.SetText(row, ProxyListModel::ColStatus, kVerifying);
        Q_EMIT RowHandedOut(row);
    }
}

void VerifyScheduler::MarkPoolJobsNotVerified() {
    const int taken = m_pool ? m_pool->Taken() : 0;
    for (int job = 0; job < taken; ++job) {
        const int row = m_poolRows[size_t(job)];
        if (!m_poolDone[size_t(job)] && row >= 0 && row < m_list.Count())
            m_list.SetText(row, ProxyListModel::ColStatus, kNotVerified);
    }
}

void VerifyScheduler::OnPoolReports() {
    if (!m_pool)
        return;
    MarkPoolHandOuts();
    for (const ProbePool::Done& done : m_pool->TakeReports()) {
        FinishPoolJob(done.job, done.report.sites);
        if (!m_pool)
            return; // the run ended, or a handler stopped it
    }
}

void VerifyScheduler::OnPoolWatchdog() {
    if (!m_pool)
        return;
    MarkPoolHandOuts();
    // A job given up has the site count of every job, each site not verified, as the job of a
    // stalled worker has.
    const qint64 period = qint64(m_watchdogMsPerSite) * m_poolOfferedSites;
    for (const int job : m_pool->GiveUpJobsOlderThan(period)) {
        FinishPoolJob(job, JobReport::NotVerified(0, m_poolRows[size_t(job)], m_poolJobSites).sites);
        if (!m_pool)
            return;
    }
}

void VerifyScheduler::FinishPoolJob(int job, const QList<SiteOutcome>& sites) {
    if (job < 0 || size_t(job) >= m_poolDone.size() || m_poolDone[size_t(job)])
        return;
    m_poolDone[size_t(job)] = 1;
    ++m_poolReported;
    const int jobs = int(m_poolRows.size());
    m_runningJobs = std::min(m_poolThreads, jobs - m_poolReported);
    EvaluateReport(m_poolRows[size_t(job)], sites);
    if (m_pool && m_poolReported == jobs) {
        ReleasePool();
        ConcludeRun();
    }
}

void VerifyScheduler::ReleasePool() {
    if (m_poolWatchdog)
        m_poolWatchdog->stop();
    if (!m_pool)
        return;
    // Its threads end by themselves; the object goes once the event it may be handling returned.
    m_pool->Stop();
    m_pool->disconnect(this);
    m_pool->deleteLater();
    m_pool = nullptr;
}

bool VerifyScheduler::HasVerdictActions() const {
    const VerifySettings& s = m_config.settings();
    return s.deleteFailed || s.resetFavourites || (s.useBest && m_switchSystemProxy);
}

void VerifyScheduler::ConcludeRun() {
    if (m_availableCount > 0 || !HasVerdictActions()) {
        EndRun();
        FinishVerifyRun(m_list, m_config.settings(), m_lastJobSiteCount, m_switchSystemProxy);
        Q_EMIT RunConcluded();
        return;
    }
    // Not one proxy succeeded: either they all failed, or the sites answer nobody (down, or a
    // scheme no probe fetches). Fetched directly once, on a thread, the sites tell which. The
    // run stays open meanwhile (the stop button leaves the actions out), its workers released.
    AbandonAllSlots();
    QList<DestinationSite> enabled;
    for (const DestinationSite& site : m_config.sites())
        if (site.enabled)
            enabled.append(site);
    m_siteCheck = new SiteAnswerCheck(enabled, m_workerTimeouts.value_or(InternetTimeouts{}), this);
    connect(m_siteCheck, &SiteAnswerCheck::answered, this, &VerifyScheduler::OnSitesChecked);
    m_siteCheck->start();
}

void VerifyScheduler::OnSitesChecked(bool anySiteAnswered) {
    m_siteCheck->deleteLater();
    m_siteCheck = nullptr;
    Q_EMIT EndVerifyRun();
    if (anySiteAnswered) {
        FinishVerifyRun(m_list, m_config.settings(), m_lastJobSiteCount, m_switchSystemProxy);
    } else {
        // The verdicts say nothing about the proxies: the list keeps its rows and ticks.
        m_list.SortList(ProxyListModel::ColStatus, 1);
        m_list.UpdateStatusText();
        ShowMessageBox(tr(kSitesSilentText), {}, MB_OK | MB_ICONWARNING);
    }
    Q_EMIT RunConcluded();
}

void VerifyScheduler::AbandonSiteCheck() {
    if (!m_siteCheck)
        return;
    m_siteCheck->Abandon();
    m_siteCheck = nullptr;
}

void VerifyScheduler::OnVerifyWatchdog(int slot) {
    if (slot < 0 || slot >= m_maxWorkers)
        return;
    Timer(IDT_VERIFY_WATCHDOG_BASE + slot)->stop();
    CVerifyProxyThread* stalled = m_workers[size_t(slot)];
    if (!stalled)
        return;
    // The stalled worker's results are its own thread's to write: the report of the job it
    // stalled in only has the job's site count, every site not verified.
    const JobReport report = JobReport::NotVerified(slot, m_jobRow[size_t(slot)], m_jobSites[size_t(slot)]);
    stalled->Abandon();
    m_workers[size_t(slot)] = nullptr;

    if (!EnsureWorker(slot)) {
        StopVerify();
        return;
    }
    if (!StartWorkerThread(slot)) {
        ShowMessageBox(tr(kCreateFailedText), tr(kCreateFailedCaption), MB_OK);
        StopVerify();
        return;
    }
    OnVerifyDone(report);
}

void VerifyScheduler::AbandonSlot(int slot) {
    CVerifyProxyThread*& worker = m_workers[size_t(slot)];
    if (!worker)
        return;
    worker->PostQuit();
    worker->Abandon(); // deletes itself once its thread has ended
    worker = nullptr;
}

void VerifyScheduler::StopVerify() {
    MarkPoolJobsNotVerified();
    ReleasePool();
    for (int slot = 0; slot < m_maxWorkers; ++slot) {
        // Every job handed out and not reported, whether its worker has begun it or not.
        const int row = m_jobRow[size_t(slot)];
        if (row >= 0 && row < m_list.Count())
            m_list.SetText(row, ProxyListModel::ColStatus, kNotVerified);
        m_jobRow[size_t(slot)] = -1;
        AbandonSlot(slot);
    }
    m_runningJobs = 0;
    AbandonSiteCheck(); // a stopped run has no end-of-run action
    EndRun();
    m_list.UpdateStatusText();
}

void VerifyScheduler::EndRun() {
    AbandonAllSlots();
    Q_EMIT EndVerifyRun();
}

void VerifyScheduler::ReleaseWorkers() {
    AbandonAllSlots();
    AbandonSiteCheck();
    m_runningJobs = 0;
}

void VerifyScheduler::AbandonAllSlots() {
    ReleasePool();
    for (int slot = 0; slot < m_maxWorkers; ++slot) {
        if (QTimer* timer = m_timers.value(IDT_VERIFY_WATCHDOG_BASE + slot))
            timer->stop();
        m_jobRow[size_t(slot)] = -1;
        AbandonSlot(slot);
    }
}
