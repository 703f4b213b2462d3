#pragma once
// A verify worker: a thread with its own event loop that checks one proxy at a time. A job is one
// proxy and up to five destination sites; the worker fetches every site through the proxy, times
// it, records a result code per site and reports the finished job to its report target.
//
// Hand-over rule (no locks on the job): the owner writes the job fields only while the worker is
// idle (before start, or while it waits inside its own report) and the worker writes results only
// while it runs a job. While the worker runs a job the owner touches nothing but Abandon().
//
// Messages to the worker are QEvents of types WM_VERIFY_START and WM_VERIFY_QUIT posted to
// EventTarget() (PostStart() and PostQuit() do it). The report is a VerifyDoneEvent of type
// m_doneMsg sent to m_reportWnd on the target's thread through a blocking queued call: the worker
// waits until the handler returns, and the handler may load the next job and post the next start.
#include "util/InternetClient.h"
#include "verify/VerifyResult.h"

#include <QObject>
#include <QString>
#include <QThread>

#include <atomic>
#include <mutex>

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
    void SetReportTarget(QObject* target, int doneMsg, int slot, int row);
    // host:port[@TYPE] without description; 1 when accepted, 0 otherwise.
    int SetProxy(const QString& proxyText);
    void ClearSites() { m_siteCount = 0; }
    // 1 when the http:// or ftp:// site was appended, 0 when refused (sixth site, other scheme).
    int AddSite(const QString& url, const QString& verifyString);
    // Time-outs of every probe (shortened by tests).
    void SetTimeouts(const InternetTimeouts& timeouts) { m_timeouts = timeouts; }

    // --- Messages ---
    QObject* EventTarget() const { return m_receiver; }
    void PostStart(); // WM_VERIFY_START
    void PostQuit();  // WM_VERIFY_QUIT

    // --- Abandoning, owner's thread, any time ---
    // Detaches the worker for good without waiting for it: raises m_stop (a pending transfer is cut
    // within a second and no further site is probed), clears m_reportWnd (no report is delivered
    // any more, not even one already on its way), ends its event loop and deletes the object once
    // its thread has ended (at once when it is not running). The caller forgets the pointer.
    void Abandon();
    bool IsAbandoned() const { return m_abandoned.load(); }

    // --- The job, worker's thread ---
    void RunJob();
    // Fills the m_url* fields from a site URL; 1 when it parses, 0 otherwise.
    int ParseSiteUrl(const QString& url);
    // The address an http:// probe asks for, from the m_url* fields: no user part, the path
    // percent-encoded where it has to be, "/" for an empty path.
    QString ProbeHttpUrl() const;
    void ProbeHttp(const QString& proxyString, VerifySite& site);
    void ProbeFtp(const QString& proxyString, VerifySite& site);

    // --- Job fields ---
    int m_hasProxy = 0;
    QString m_proxyHost;
    QString m_proxyPort;
    int m_proxyType = 0; // 0 "", 1 HTTP, 2 HTTPS, 3 SOCKS, 4 SOCKS4, 5 SOCKS5, 6 FTP
    VerifySite m_sites[kMaxJobSites];
    int m_siteCount = 0;
    std::atomic<QObject*> m_reportWnd{nullptr};
    int m_doneMsg = 0;
    int m_slot = kNoSlot;
    int m_row = 0;

    // --- Working fields ---
    int m_currentSite = 0;
    std::atomic<int> m_stop{0};
    std::atomic<int> m_busy{0};
    quint64 m_jobId = 0; // jobs run so far; the report carries it
    int m_urlScheme = 0; // 1 http://, 2 ftp://, 0 other
    QString m_urlHost;
    QString m_urlPath;
    QString m_urlUser;
    QString m_urlPassword;
    quint16 m_urlPort = 0; // 0 = the protocol's default port

protected:
    void run() override;

private:
    void ProbeSite(VerifySite& site);
    InternetClient ProbeClient(const InternetProxy& proxy) const;
    // The site's result for a finished request; `answered` is the result when it was answered.
    void RecordOutcome(InternetStatus status, double seconds, int answered, VerifySite& site);
    void SendReport();
    void ScheduleDelete();

    QObject* m_receiver = nullptr; // lives in the worker's thread; receives the two messages
    InternetTimeouts m_timeouts;
    std::atomic<bool> m_abandoned{false};
    // Held by Abandon() while it clears the target and by SendReport() from reading the target
    // until the report is queued on it: a target the owner deletes after abandoning is never used.
    std::mutex m_reportMutex;
    std::atomic<bool> m_deleteScheduled{false};
};
