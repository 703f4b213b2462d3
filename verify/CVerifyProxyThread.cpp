#include "verify/CVerifyProxyThread.h"

#include "res/resource.h"
#include "verify/SiteUrl.h"
#include "verify/VerifyDoneEvent.h"
#include "verify/VerifyStringSearch.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMetaObject>
#include <QSemaphore>

#include <memory>

using namespace Qt::StringLiterals;

// Receives the worker's messages inside the worker's thread.
class CVerifyProxyThread::EventReceiver : public QObject {
public:
    explicit EventReceiver(CVerifyProxyThread* worker) : m_worker(worker) {}

    bool event(QEvent* e) override {
        if (e->type() == WM_VERIFY_START) {
            m_worker->RunJob();
            return true;
        }
        if (e->type() == WM_VERIFY_QUIT) {
            m_worker->m_busy = false;
            m_worker->exit(0);
            return true;
        }
        return QObject::event(e);
    }

private:
    CVerifyProxyThread* m_worker;
};

namespace {

// The sites a proxy of one type can carry, and how a probe talks to it. A SOCKS proxy of the job's
// type carries every scheme (https:// as TLS over the SOCKS connection); an HTTP, HTTPS, TLS, FTP
// or untyped proxy is spoken to in HTTP, tunnels https:// pages with CONNECT, and an FTP or
// untyped one also fetches ftp:// URLs.
struct ProbeRoute {
    bool http;
    bool https;
    bool ftp;
    ProxyKind kind;
};

ProbeRoute RouteOf(ProxyType type) {
    switch (type) {
    case ProxyTypeHttp:
    case ProxyTypeHttps: // plain http:// sites through the same kind of proxy
        return {true, true, false, ProxyKind::Http};
    case ProxyTypeTls:
        return {true, true, false, ProxyKind::TlsHttp};
    case ProxyTypeSocks:
        return {true, true, true, ProxyKind::SocksAuto};
    case ProxyTypeSocks4:
        return {true, true, true, ProxyKind::Socks4};
    case ProxyTypeSocks4a:
        return {true, true, true, ProxyKind::Socks4a};
    case ProxyTypeSocks5:
        return {true, true, true, ProxyKind::Socks5};
    case ProxyTypeFtp:
        return {false, false, true, ProxyKind::Http};
    default: // ProxyTypeDefault: one proxy for every scheme
        return {true, true, true, ProxyKind::Http};
    }
}

// The proxy failed: the job's remaining sites are not probed.
bool EndsJob(const SiteOutcome& outcome) {
    return outcome.result == VR_CONNECT_FAILED;
}

// A site's outcome for a finished request; `answered` is the result when it was answered.
SiteOutcome OutcomeOf(InternetStatus status, double seconds, int answered) {
    switch (status) {
    case InternetStatus::Ok:
        return {answered, seconds};
    case InternetStatus::LoginRefused: // only an FTP login: this site fails, the job goes on
        return {VR_BAD_PASSWORD};
    case InternetStatus::Stopped:
        return {VR_NOT_VERIFIED};
    case InternetStatus::NoHandle:
        return {VR_NO_HANDLE};
    case InternetStatus::BadUrl:
        return {VR_BAD_URL};
    case InternetStatus::CertificateRejected: // the proxy answered for the site: it can read it
        return {VR_CERT_UNTRUSTED};
    case InternetStatus::ProxyLoginRefused: // no site gets through such a proxy: it failed
        return {VR_CONNECT_FAILED};
    default:
        return {VR_CONNECT_FAILED};
    }
}

double SecondsOf(const QElapsedTimer& clock) {
    return static_cast<double>(clock.elapsed()) * 0.001;
}

} // namespace

const char* const CVerifyProxyThread::kAgent = "Mozilla/4.0 (compatible; MSIE 5.00; Windows 98)";

CVerifyProxyThread::CVerifyProxyThread(QObject* parent) : QThread(parent) {
    m_receiver = new EventReceiver(this);
    m_receiver->moveToThread(this);
    // An abandoned worker deletes itself once its thread has ended; the signal comes from the
    // ending thread and is handled on the owner's.
    connect(
        this, &QThread::finished, this,
        [this] {
            if (m_abandoned.load()) {
                ScheduleDelete();
            }
        },
        Qt::QueuedConnection);
}

CVerifyProxyThread::~CVerifyProxyThread() {
    // Owners delete only workers whose thread is not running; the thread may still be leaving
    // its last function here, which takes no time.
    if (isRunning()) {
        m_stop = true;
        quit();
    }
    wait();
    delete m_receiver;
}

void CVerifyProxyThread::SetReportTarget(QObject* target, QEvent::Type doneMsg) {
    m_reportTarget = target;
    m_doneMsg = doneMsg;
}

QObject* CVerifyProxyThread::EventTarget() const {
    return m_receiver;
}

void CVerifyProxyThread::PostStart() {
    QCoreApplication::postEvent(m_receiver, new QEvent(WM_VERIFY_START));
}

void CVerifyProxyThread::PostQuit() {
    QCoreApplication::postEvent(m_receiver, new QEvent(WM_VERIFY_QUIT));
}

void CVerifyProxyThread::Abandon() {
    {
        // Waits while the worker queues a report, so that once this returns the worker never
        // touches the old target again and the owner may delete it.
        const std::lock_guard lock(m_reportMutex);
        m_abandoned = true;
        m_reportTarget = nullptr;
    }
    m_stop = true;
    quit();
    if (!isRunning()) {
        ScheduleDelete();
    }
}

void CVerifyProxyThread::ScheduleDelete() {
    if (!m_deleteScheduled.exchange(true)) {
        deleteLater();
    }
}

void CVerifyProxyThread::run() {
    if (m_abandoned.load()) {
        return;
    }
    m_stop = false;
    exec();
    m_stop = false;
}

JobReport CVerifyProxyThread::RunJob() {
    m_stop = false;
    if (!m_job.HasWork()) {
        const JobReport report = ProbeSites();
        SendReport(report);
        return report;
    }
    m_busy = true;
    const JobReport report = ProbeSites();
    // The owner may give this worker its next job inside the report: m_job is not read after it.
    SendReport(report);
    m_busy = false;
    if (m_stop.load() || m_abandoned.load()) {
        exit(0);
    }
    return report;
}

JobReport CVerifyProxyThread::ProbeJobHere(const ProbeJob& job) {
    m_job = job;
    return ProbeSites();
}

JobReport CVerifyProxyThread::ProbeSites() {
    ++m_jobId;
    JobReport report{m_job.Slot(), m_job.Row(), m_jobId, QList<SiteOutcome>(m_job.SiteCount())};
    if (!m_job.HasWork()) {
        return report;
    }
    for (qsizetype i = 0; i < report.sites.size() && !m_stop.load() && !m_abandoned.load(); ++i) {
        report.sites[i] = ProbeSite(m_job.Sites()[i]);
        if (EndsJob(report.sites[i])) {
            break;
        }
    }
    return report;
}

void CVerifyProxyThread::SendReport(const JobReport& report) {
    // From reading the target until the report is queued on it, the target must stay alive: the
    // owner deletes it only after Abandon(), which takes this mutex. Once queued, a target deleted
    // with the report still pending drops it, and that releases this thread.
    std::unique_lock lock(m_reportMutex);
    QObject* target = m_reportTarget.load();
    if (target == nullptr || m_abandoned.load()) {
        return;
    }
    // Runs on the target's thread. The worker may have been abandoned since the call was queued:
    // then the report is dropped there, where abandoning happens too.
    auto deliver = [this, target, doneMsg = m_doneMsg, report] {
        if (m_abandoned.load() || m_reportTarget.load() != target) {
            return;
        }
        VerifyDoneEvent event(doneMsg, this, report);
        QCoreApplication::sendEvent(target, &event);
    };
    if (target->thread() == QThread::currentThread()) {
        lock.unlock();
        deliver();
        return;
    }
    // A blocking queued call, split so that the mutex is let go between queuing and waiting (the
    // owner may be abandoning this worker meanwhile): the semaphore is released when the queued
    // call is destroyed, after it has run or when it was dropped unrun.
    QSemaphore done;
    auto release = std::shared_ptr<QSemaphore>(&done, [](QSemaphore* s) { s->release(); });
    QMetaObject::invokeMethod(target, [deliver, release] { deliver(); }, Qt::QueuedConnection);
    release.reset();
    lock.unlock();
    done.acquire();
}

SiteOutcome CVerifyProxyThread::ProbeSite(const VerifySite& site) const {
    const SiteUrl url(site.url);
    if (!url.IsReadable()) {
        return {VR_BAD_URL};
    }
    const ProxyEndpoint& endpoint = *m_job.Proxy();
    const ProbeRoute route = RouteOf(endpoint.kind);
    const InternetProxy proxy{route.kind, endpoint.HostText(), endpoint.port, endpoint.user,
                              endpoint.password};
    if ((url.GetScheme() == SiteUrl::Scheme::Http && route.http) ||
        (url.GetScheme() == SiteUrl::Scheme::Https && route.https)) {
        return ProbeHttp(proxy, url, site.verifyString);
    }
    if (url.GetScheme() == SiteUrl::Scheme::Ftp && route.ftp) {
        return ProbeFtp(proxy, url);
    }
    return {VR_UNSUPPORTED};
}

SiteOutcome CVerifyProxyThread::ProbeHttp(const InternetProxy& proxy, const SiteUrl& url,
                                          const QString& verifyString) const {
    if (!InternetClient::GlobalInit()) {
        return {VR_NO_HANDLE};
    }
    const InternetClient client = ProbeClient(proxy);
    const QString address = url.HttpRequestUrl();
    VerifyStringSearch search(verifyString);
    QElapsedTimer clock;
    clock.start();
    const InternetResult r =
        client.HttpGet(address, url.User(), url.Password(),
                       [&](const char* data, std::size_t size) { search.Feed(data, size); });
    const double seconds = SecondsOf(clock);
    // A body cut at the limit never ended: no page arrived, whatever it held so far.
    const InternetStatus status = r.ok() && r.truncated ? InternetStatus::Failed : r.status;
    return OutcomeOf(status, seconds, search.Found() ? VR_OK : VR_MISMATCH);
}

SiteOutcome CVerifyProxyThread::ProbeFtp(const InternetProxy& proxy, const SiteUrl& url) const {
    if (!InternetClient::GlobalInit()) {
        return {VR_NO_HANDLE};
    }
    const InternetClient client = ProbeClient(proxy);
    QElapsedTimer clock;
    clock.start();
    InternetResult r;
    if (proxy.kind == ProxyKind::Http) {
        // An HTTP proxy logs in for us; its status tells whether the login succeeded.
        const QString address = url.FtpGatewayUrl();
        r = client.HttpGet(address, url.User(), url.Password(), [](const char*, std::size_t) {});
        if (r.ok() && (r.httpStatus < 200 || r.httpStatus > 299)) {
            r.status = r.httpStatus == 401 ? InternetStatus::LoginRefused : InternetStatus::Failed;
        }
    } else {
        r = client.FtpLogin(url.Host(), url.Port(), url.User(), url.Password());
    }
    return OutcomeOf(r.status, SecondsOf(clock), VR_OK);
}

InternetClient CVerifyProxyThread::ProbeClient(const InternetProxy& proxy) const {
    InternetClient client(QString::fromLatin1(kAgent));
    client.SetProxy(proxy);
    client.SetTimeouts(m_timeouts);
    client.SetStopFlag(&m_stop);
    return client;
}
