#pragma once
// A verify worker: a thread with its own event loop that checks one proxy at a time. A job
// (ProbeJob) is one proxy and up to five destination sites; the worker fetches every site through
// the proxy, times it, records a result code per site and reports the finished job (JobReport) to
// its report target.
//
// Hand-over rule (no locks on the job): the owner gives the worker a job only while the worker is
// idle (before start, or while it waits inside its own report) and the worker records results only
// while it runs a job. While the worker runs a job the owner touches nothing but Abandon().
//
// Messages to the worker are QEvents of types WM_VERIFY_START and WM_VERIFY_QUIT posted to
// EventTarget() (PostStart() and PostQuit() do it). The report is a VerifyDoneEvent of the type
// the report target was given, sent to the target on the target's thread through a blocking queued
// call: the worker waits until the handler returns, and the handler may give it the next job and
// post the next start.
#include "util/InternetClient.h"
#include "verify/JobReport.h"
#include "verify/ProbeJob.h"

#include <QEvent>
#include <QObject>
#include <QString>
#include <QThread>

#include <atomic>
#include <mutex>

class SiteUrl;

class CVerifyProxyThread : public QThread {
    Q_OBJECT
public:
    // Agent text sent with every probe.
    static const char* const kAgent;

    explicit CVerifyProxyThread(QObject* parent = nullptr);
    // Only for a worker whose thread is not running (never started, or finished); use Abandon()
    // for a running one.
    ~CVerifyProxyThread() override;

    // --- Job set-up, owner's thread, worker idle ---
    void SetReportTarget(QObject* target, QEvent::Type doneMsg);
    void SetJob(const ProbeJob& job) { m_job = job; }
    // Time-outs of every probe (shortened by tests).
    void SetTimeouts(const InternetTimeouts& timeouts) { m_timeouts = timeouts; }

    // --- Messages ---
    QObject* EventTarget() const;
    void PostStart(); // WM_VERIFY_START
    void PostQuit();  // WM_VERIFY_QUIT

    // --- Abandoning, owner's thread, any time ---
    // Detaches the worker for good without waiting for it: raises the stop flag (a pending transfer
    // is cut within a second and no further site is probed), clears the report target (no report
    // is delivered any more, not even one already on its way), ends its event loop and deletes the
    // object once its thread has ended (at once when it is not running). The caller forgets the
    // pointer.
    void Abandon();
    bool IsAbandoned() const { return m_abandoned.load(); }
    // From the first probe of a job until its report has returned (a job without work is never
    // busy); any thread.
    bool IsBusy() const { return m_busy.load(); }

    // --- The job, worker's thread ---
    // Probes the job's sites, reports the job and returns the same report.
    JobReport RunJob();

    // --- As the probe context of a ProbePool thread (the object's own thread never runs) ---
    // Probes `job`'s sites on the calling thread and returns the report without sending it.
    JobReport ProbeJobHere(const ProbeJob& job);
    // Any thread: cuts the pending probe short (within a second) and every later one at once.
    void StopProbes() { m_stop = true; }

protected:
    void run() override;

private:
    class EventReceiver;

    // The sites of m_job in order, up to the first failed connection or a raised stop flag.
    JobReport ProbeSites();
    SiteOutcome ProbeSite(const VerifySite& site) const;
    SiteOutcome ProbeHttp(const InternetProxy& proxy, const SiteUrl& url, const QString& verifyString) const;
    SiteOutcome ProbeFtp(const InternetProxy& proxy, const SiteUrl& url) const;
    InternetClient ProbeClient(const InternetProxy& proxy) const;
    void SendReport(const JobReport& report);
    void ScheduleDelete();

    EventReceiver* m_receiver = nullptr; // lives in the worker's thread; receives the two messages
    ProbeJob m_job;
    InternetTimeouts m_timeouts;
    quint64 m_jobId = 0; // jobs run so far; the report carries it
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_busy{false};
    std::atomic<bool> m_abandoned{false};
    std::atomic<QObject*> m_reportTarget{nullptr};
    QEvent::Type m_doneMsg = QEvent::None;
    // Held by Abandon() while it clears the target and by SendReport() from reading the target
    // until the report is queued on it: a target the owner deletes after abandoning is never used.
    std::mutex m_reportMutex;
    std::atomic<bool> m_deleteScheduled{false};
};
