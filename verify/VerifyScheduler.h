#pragma once
// Runs a verification over the proxy list: hands one row at a time to each worker of a pool (up to
// 200 in the desktop program, more for the command line), hands the next row to a worker inside the handling
// of its report, watches every job with a timer (120 s per offered site) and ends the run when every row was
// handed out and every job has reported. Everything here runs on the user-interface thread; the user
// interface only follows the two signals and lets the counters show in the list's status line.
//
// A scheduler whose pool is larger than the desktop's (the command line's, up to 10,000 workers)
// runs each run on a ProbePool instead: its threads take the rows in list order themselves and
// their reports are evaluated here in batches, so that no probe waits for this thread. The probes,
// the evaluation, the end-of-run actions and the signals are the same.
#include "proxy/IVerifyCounters.h"
#include "util/InternetClient.h"
#include "verify/JobReport.h"
#include "verify/VerifyEvaluation.h"

#include <QHash>
#include <QObject>

#include <optional>
#include <vector>

class CVerifyProxyThread;
class ProbePool;
class SiteAnswerCheck;
class ProxyListModel;
class QTimer;
class VerifyConfig;

class VerifyScheduler : public QObject, public IVerifyCounters {
    Q_OBJECT
public:
    // The pool size of the desktop program; the threads setting never goes beyond a scheduler's limit.
    static constexpr int kMaxWorkers = 200;
    static constexpr int kWatchdogMsPerSite = 120000;
    static constexpr int kVerifyNewDelayMs = 5000;

    // `maxWorkers` bounds the pool (at least 1).
    VerifyScheduler(ProxyListModel& list, VerifyConfig& config, QObject* parent = nullptr,
                    int maxWorkers = kMaxWorkers);
    // Abandons every worker still present; never waits for one.
    ~VerifyScheduler() override;

    void VerifyAll();
    void VerifySelected();
    void SelectFavourites();
    void StopVerify();
    // The program is ending: every worker is told to end and is released, without waiting.
    void ReleaseWorkers();

    // A worker's report (also called by the watchdog for the job it replaced).
    void OnVerifyDone(const JobReport& report);
    void OnVerifyWatchdog(int slot);

    // Applies the best proxy at the end of a run; the main window fills it.
    void SetSwitchSystemProxy(SwitchSystemProxyFn fn) { m_switchSystemProxy = std::move(fn); }

    // IVerifyCounters
    int runningJobs() const override { return m_runningJobs; }
    int verifiedCount() const override { return m_verifiedCount; }
    int availableCount() const override { return m_availableCount; }
    int remainingCount() const override { return m_remainingCount; }
    bool IsVerifyAllMode() const { return m_verifyAllMode; }
    // A run in which no row succeeded is fetching its sites directly before its end-of-run
    // actions: its jobs are done, and it ends (EndVerifyRun) once they are decided.
    bool IsConcludingRun() const { return m_siteCheck != nullptr; }
    int MaxWorkers() const { return m_maxWorkers; }
    // Runs go to a ProbePool (a pool larger than the desktop's).
    bool UsesProbePool() const { return m_maxWorkers > kMaxWorkers; }
    // The workers a run starts with now: the threads setting within the pool's limit.
    int ThreadLimit() const;

    // Test seams: the watchdog period per offered site and the workers' probe time-outs.
    void SetWatchdogMsPerSite(int ms) { m_watchdogMsPerSite = ms; }
    void SetWorkerTimeouts(const InternetTimeouts& timeouts) { m_workerTimeouts = timeouts; }
    CVerifyProxyThread* Worker(int slot) const;
    int WorkerCount() const;
    bool IsTimerActive(int timerId) const;
    int TimerInterval(int timerId) const;

Q_SIGNALS:
    // The dialog disables its list and verify controls (enables stop) ...
    void BeginVerifyUi();
    // ... and enables them again (disables stop) when the run ended or was stopped: right before
    // the end-of-run actions (where the sites had to be fetched first, once they were fetched).
    void EndVerifyRun();
    // The row that just received a job, for the list view to scroll to.
    void RowHandedOut(int row);
    // A job was evaluated into its row (before the next row is handed out); `available` when a
    // site succeeded.
    void RowVerified(int row, bool available);
    // The same job's outcome per site, in the job's order, right before RowVerified (for a caller
    // that reports each site, such as the command line's JSON).
    void RowSitesVerified(int row, const QList<SiteOutcome>& sites);
    // A run that verified every row is over: its end-of-run actions ran, or were left out because
    // no row succeeded and none of the sites answered when fetched directly (the user was told).
    void RunConcluded();

protected:
    bool event(QEvent* e) override;

private:
    enum class RunKind { All, Selected };
    void StartRun(RunKind kind);
    // Creates the worker of an empty slot; false (after the message) when that failed.
    bool EnsureWorker(int slot);
    // Gives the slot's worker the job of row `row`; false when the row has no proxy a job carries.
    bool LoadJob(int slot, int row);
    bool StartWorkerThread(int slot);
    void MarkHandedOut(int slot, int row);
    // Hands the next eligible row to the slot's running worker; false when none is left.
    bool HandOutNextRow(int slot);
    bool RowEligible(int row) const;
    // A job's outcome into its row, the counters and RowVerified.
    void EvaluateReport(int row, const QList<SiteOutcome>& sites);
    // --- Runs on a ProbePool ---
    void StartPoolRun(int candidates, int workers);
    void OnPoolReports();
    void OnPoolWatchdog();
    void FinishPoolJob(int job, const QList<SiteOutcome>& sites);
    // Rows the pool's threads took since the last call read "验证中".
    void MarkPoolHandOuts();
    // Rows handed out and not reported read "未验证".
    void MarkPoolJobsNotVerified();
    void ReleasePool();
    void AbandonSlot(int slot);
    // Every watchdog stopped, every job forgotten, every worker abandoned.
    void AbandonAllSlots();
    void EndRun();
    // The end of a run that verified every row: the end-of-run actions, once the sites were found
    // answering where no row succeeded.
    void ConcludeRun();
    bool HasVerdictActions() const;
    void OnSitesChecked(bool anySiteAnswered);
    void AbandonSiteCheck();
    QTimer* Timer(int timerId);
    void StartWatchdog(int slot);

    ProxyListModel& m_list;
    VerifyConfig& m_config;
    SwitchSystemProxyFn m_switchSystemProxy;

    int m_maxWorkers;
    std::vector<CVerifyProxyThread*> m_workers; // by slot, m_maxWorkers of them
    std::vector<int> m_jobRow;                  // row of the job handed to the slot, -1 none
    std::vector<int> m_offeredSites;            // enabled sites offered to the slot's job
    std::vector<int> m_jobSites;                // sites the slot's job took
    int m_runningJobs = 0;
    int m_nextRow = 0;
    bool m_verifyAllMode = true;
    int m_verifiedCount = 0;
    int m_remainingCount = 0;
    int m_availableCount = 0;
    int m_lastJobSiteCount = 0;

    QHash<int, QTimer*> m_timers; // by timer number: IDT_VERIFY_NEW, IDT_VERIFY_WATCHDOG_BASE + slot
    int m_watchdogMsPerSite = kWatchdogMsPerSite;
    std::optional<InternetTimeouts> m_workerTimeouts;
    SiteAnswerCheck* m_siteCheck = nullptr;

    ProbePool* m_pool = nullptr; // the run's pool, while a run on a pool goes on
    QTimer* m_poolWatchdog = nullptr;
    std::vector<int> m_poolRows;  // the row of each job of the pool
    std::vector<char> m_poolDone; // by job: reported, or given up by the watchdog
    int m_poolReported = 0;
    int m_poolMarked = 0; // jobs whose rows read "验证中" (the first of the list)
    int m_poolThreads = 0;
    int m_poolOfferedSites = 0; // enabled sites offered to every job of the pool
    int m_poolJobSites = 0;     // sites every job of the pool took
};
