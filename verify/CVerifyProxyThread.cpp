#include "verify/CVerifyProxyThread.h"

#include "proxy/ProxyParser.h"
#include "res/resource.h"
#include "verify/SitePasswordVault.h"
#include "verify/VerifyDoneEvent.h"
#include "verify/VerifyStringSearch.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMetaObject>
#include <QSemaphore>

#include <memory>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Receives the worker's messages inside the worker's thread.
class WorkerEventReceiver : public QObject {
public:
    explicit WorkerEventReceiver(CVerifyProxyThread* worker) : m_worker(worker) {}

    bool event(QEvent* e) override {
        if (e->type() == static_cast<QEvent::Type>(WM_VERIFY_START)) {
            m_worker->RunJob();
            return true;
        }
        if (e->type() == static_cast<QEvent::Type>(WM_VERIFY_QUIT)) {
            m_worker->m_busy = 0;
            m_worker->exit(0);
            return true;
        }
        return QObject::event(e);
    }

private:
    CVerifyProxyThread* m_worker;
};

bool IsSpace(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

QString TrimLeading(const QString& text) {
    qsizetype begin = 0;
    while (begin < text.size() && IsSpace(text[begin])) {
        ++begin;
    }
    return text.mid(begin);
}

// Percent-encodes what may not stand in a request target (spaces, controls, non-ASCII bytes).
QByteArray EncodePath(const QString& path) {
    QByteArray out;
    const QByteArray utf8 = path.toUtf8();
    for (const char c : utf8) {
        const auto b = static_cast<unsigned char>(c);
        if (b <= 0x20 || b >= 0x7f) {
            out += '%';
            out += QByteArray::number(b, 16).rightJustified(2, '0').toUpper();
        } else {
            out += c;
        }
    }
    return out;
}

// A proxy list text of the kind "scheme=host:port" or "host:port". "socks=" names a SOCKS proxy of
// the job's type; "http=", "ftp=" and a bare address name a proxy that speaks HTTP, which also
// fetches ftp:// URLs. No text ever means going without the proxy.
InternetProxy ProxyFromString(const QString& proxyString, int proxyType) {
    InternetProxy proxy;
    QString address = proxyString;
    QString scheme;
    if (const qsizetype eq = proxyString.indexOf(u'='); eq >= 0) {
        scheme = proxyString.left(eq).toLower();
        address = proxyString.mid(eq + 1);
    }
    const qsizetype colon = address.lastIndexOf(u':');
    proxy.host = address.left(colon);
    proxy.port = address.mid(colon + 1);
    if (scheme == u"socks") {
        proxy.kind = proxyType == ProxyTypeSocks4   ? ProxyKind::Socks4
                     : proxyType == ProxyTypeSocks5 ? ProxyKind::Socks5
                                                    : ProxyKind::SocksAuto;
    } else {
        proxy.kind = ProxyKind::Http;
    }
    return proxy;
}

// The sites a proxy of one type can carry, and the scheme its address is given for.
struct ProbeRoute {
    const char* prefix;
    bool http;
    bool ftp;
};

ProbeRoute RouteOf(int proxyType) {
    switch (proxyType) {
    case ProxyTypeHttp:
    case ProxyTypeHttps: // plain http:// sites through the same kind of proxy
        return {"http=", true, false};
    case ProxyTypeSocks:
    case ProxyTypeSocks4:
    case ProxyTypeSocks5:
        return {"socks=", true, true};
    case ProxyTypeFtp:
        return {"ftp=", false, true};
    default: // ProxyTypeDefault: one proxy for every scheme
        return {"", true, true};
    }
}

} // namespace

const char* const CVerifyProxyThread::kAgent = "Mozilla/4.0 (compatible; MSIE 5.00; Windows 98)";

CVerifyProxyThread::CVerifyProxyThread(QObject* parent) : QThread(parent) {
    m_receiver = new WorkerEventReceiver(this);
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
        m_stop = 1;
        quit();
    }
    wait();
    delete m_receiver;
}

void CVerifyProxyThread::SetReportTarget(QObject* target, int doneMsg, int slot, int row) {
    m_reportWnd = target;
    m_doneMsg = doneMsg;
    m_slot = slot;
    m_row = row;
}

int CVerifyProxyThread::SetProxy(const QString& proxyText) {
    QString host;
    QString port;
    QString type;
    QString description;
    if (!ParseProxy(proxyText, host, port, type, description)) {
        return 0;
    }
    port = port.trimmed();
    bool ok = false;
    const int value = port.toInt(&ok);
    if (!ok || value < 1 || value > 65535) {
        return 0;
    }
    const std::optional<int> code = ProxyTypeCode(type.toUpper());
    if (!code) {
        return 0; // GOPHER
    }
    m_proxyHost = host;
    m_proxyPort = port;
    m_proxyType = *code;
    m_hasProxy = 1;
    return 1;
}

int CVerifyProxyThread::AddSite(const QString& url, const QString& verifyString) {
    if (m_siteCount >= kMaxJobSites) {
        return 0;
    }
    const QString upper = url.toUpper();
    if (!upper.startsWith(u"FTP://") && !upper.startsWith(u"HTTP://")) {
        return 0;
    }
    VerifySite& site = m_sites[m_siteCount];
    site.Reset();
    site.url = url;
    site.verifyString = verifyString;
    ++m_siteCount;
    return 1;
}

void CVerifyProxyThread::PostStart() {
    QCoreApplication::postEvent(m_receiver, new QEvent(static_cast<QEvent::Type>(WM_VERIFY_START)));
}

void CVerifyProxyThread::PostQuit() {
    QCoreApplication::postEvent(m_receiver, new QEvent(static_cast<QEvent::Type>(WM_VERIFY_QUIT)));
}

void CVerifyProxyThread::Abandon() {
    {
        // Waits while the worker queues a report, so that once this returns the worker never
        // touches the old target again and the owner may delete it.
        const std::lock_guard lock(m_reportMutex);
        m_abandoned = true;
        m_reportWnd = nullptr;
    }
    m_stop = 1;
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
    m_stop = 0;
    exec();
    m_stop = 0;
}

void CVerifyProxyThread::RunJob() {
    for (VerifySite& site : m_sites) {
        site.Reset();
    }
    m_currentSite = 0;
    m_stop = 0;
    ++m_jobId;
    if (m_siteCount == 0 || m_hasProxy == 0 || m_slot == kNoSlot) {
        SendReport();
        return;
    }
    m_busy = 1;
    for (; m_currentSite < m_siteCount && m_stop.load() == 0 && !m_abandoned.load(); ++m_currentSite) {
        ProbeSite(m_sites[m_currentSite]);
    }
    SendReport();
    m_busy = 0;
    if (m_stop.load() != 0 || m_abandoned.load()) {
        exit(0);
    }
}

void CVerifyProxyThread::SendReport() {
    // From reading the target until the report is queued on it, the target must stay alive: the
    // owner deletes it only after Abandon(), which takes this mutex. Once queued, a target deleted
    // with the report still pending drops it, and that releases this thread.
    std::unique_lock lock(m_reportMutex);
    QObject* target = m_reportWnd.load();
    if (target == nullptr || m_abandoned.load()) {
        return;
    }
    // Runs on the target's thread. The worker may have been abandoned since the call was queued:
    // then the report is dropped there, where abandoning happens too.
    auto deliver = [this, target] {
        if (m_abandoned.load() || m_reportWnd.load() != target) {
            return;
        }
        VerifyDoneEvent report(m_doneMsg, m_slot, m_row, this, m_jobId);
        QCoreApplication::sendEvent(target, &report);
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

int CVerifyProxyThread::ParseSiteUrl(const QString& url) {
    const QString text = TrimLeading(url);
    m_urlHost.clear();
    m_urlPath.clear();
    m_urlUser.clear();
    m_urlPassword.clear();
    m_urlScheme = 0;
    m_urlPort = 0;
    if (text.isEmpty()) {
        return 0;
    }
    const qsizetype schemeEnd = text.indexOf(u"://");
    if (schemeEnd < 0) {
        return 0;
    }
    const QString scheme = text.left(schemeEnd + 3).toLower();
    m_urlScheme = scheme == u"http://" ? 1 : scheme == u"ftp://" ? 2 : 0;
    const QString rest = text.mid(schemeEnd + 3);
    QString authority = rest;
    if (const qsizetype slash = rest.indexOf(u'/'); slash >= 0) {
        m_urlPath = rest.mid(slash);
        authority = rest.left(slash);
    }
    if (const qsizetype at = authority.indexOf(u'@'); at >= 0) {
        const QString userInfo = authority.left(at);
        authority = authority.mid(at + 1);
        if (const qsizetype colon = userInfo.indexOf(u':'); colon >= 0) {
            m_urlUser = userInfo.left(colon);
            m_urlPassword = userInfo.mid(colon + 1);
        } else {
            m_urlUser = userInfo;
        }
    }
    if (const qsizetype colon = authority.indexOf(u':'); colon >= 0) {
        m_urlHost = authority.left(colon);
        // The leading digits, kept to 16 bits: letters read as 0, and 0 is no port.
        quint16 port = 0;
        for (const QChar c : QStringView(authority).mid(colon + 1)) {
            if (c < u'0' || c > u'9') {
                break;
            }
            port = static_cast<quint16>(port * 10 + (c.unicode() - u'0'));
        }
        if (port == 0) {
            return 0;
        }
        m_urlPort = port;
    } else {
        m_urlHost = authority;
    }
    return 1;
}

void CVerifyProxyThread::ProbeSite(VerifySite& site) {
    if (ParseSiteUrl(site.url) == 0) {
        site.result = VR_BAD_URL;
        return;
    }
    if (SitePasswordVault::IsSealedPassword(m_urlPassword)) {
        // A stored password that did not open under this user's key: no login is sent at all.
        m_urlUser.clear();
        m_urlPassword.clear();
    }
    const bool http = m_urlScheme == 1;
    const bool ftp = m_urlScheme == 2;
    const ProbeRoute route = RouteOf(m_proxyType);
    const QString proxyString = QString::fromLatin1(route.prefix) + m_proxyHost + u':' + m_proxyPort;
    if (http && route.http) {
        ProbeHttp(proxyString, site);
    } else if (ftp && route.ftp) {
        ProbeFtp(proxyString, site);
    } else {
        site.result = VR_UNSUPPORTED;
    }
}

QString CVerifyProxyThread::ProbeHttpUrl() const {
    QString url = u"http://"_s + m_urlHost;
    if (m_urlPort != 0) {
        url += u':' + QString::number(m_urlPort);
    }
    return url + QString::fromLatin1(m_urlPath.isEmpty() ? QByteArray("/") : EncodePath(m_urlPath));
}

void CVerifyProxyThread::ProbeHttp(const QString& proxyString, VerifySite& site) {
    if (!InternetClient::GlobalInit()) {
        site.result = VR_NO_HANDLE;
        return;
    }
    const InternetClient client = ProbeClient(ProxyFromString(proxyString, m_proxyType));
    const QString url = ProbeHttpUrl();
    VerifyStringSearch search(site.verifyString);
    QElapsedTimer clock;
    clock.start();
    const InternetResult r = client.HttpGet(
        url, m_urlUser, m_urlPassword, [&](const char* data, std::size_t size) { search.Feed(data, size); });
    const double seconds = static_cast<double>(clock.elapsed()) * 0.001;
    const bool found = search.Found();
    // A body cut at the limit never ended: no page arrived, whatever it held so far.
    const InternetStatus status = r.ok() && r.truncated ? InternetStatus::Failed : r.status;
    RecordOutcome(status, seconds, found ? VR_OK : VR_MISMATCH, site);
}

void CVerifyProxyThread::ProbeFtp(const QString& proxyString, VerifySite& site) {
    if (!InternetClient::GlobalInit()) {
        site.result = VR_NO_HANDLE;
        return;
    }
    const InternetProxy proxy = ProxyFromString(proxyString, m_proxyType);
    const InternetClient client = ProbeClient(proxy);

    QElapsedTimer clock;
    clock.start();
    InternetResult r;
    bool loginRefused = false;
    if (proxy.kind == ProxyKind::Http) {
        // An HTTP proxy logs in for us; its status tells whether the login succeeded.
        QString url = u"ftp://"_s + m_urlHost;
        if (m_urlPort != 0) {
            url += u':' + QString::number(m_urlPort);
        }
        url += u'/';
        r = client.HttpGet(url, m_urlUser, m_urlPassword, [](const char*, std::size_t) {});
        if (r.ok() && (r.httpStatus < 200 || r.httpStatus > 299)) {
            loginRefused = r.httpStatus == 401;
            r.status = loginRefused ? InternetStatus::LoginRefused : InternetStatus::Failed;
        }
    } else {
        r = client.FtpLogin(m_urlHost, m_urlPort, m_urlUser, m_urlPassword);
    }
    const double seconds = static_cast<double>(clock.elapsed()) * 0.001;
    RecordOutcome(r.status, seconds, VR_OK, site);
}

InternetClient CVerifyProxyThread::ProbeClient(const InternetProxy& proxy) const {
    InternetClient client(QString::fromLatin1(kAgent));
    client.SetProxy(proxy);
    client.SetTimeouts(m_timeouts);
    client.SetStopFlag(&m_stop);
    return client;
}

void CVerifyProxyThread::RecordOutcome(InternetStatus status, double seconds, int answered,
                                       VerifySite& site) {
    switch (status) {
    case InternetStatus::Ok:
        site.seconds = seconds;
        site.result = answered;
        break;
    case InternetStatus::LoginRefused: // only an FTP login: this site fails, the job goes on
        site.result = VR_BAD_PASSWORD;
        break;
    case InternetStatus::Stopped:
        site.result = VR_NOT_VERIFIED;
        break;
    case InternetStatus::NoHandle:
        site.result = VR_NO_HANDLE;
        break;
    case InternetStatus::BadUrl:
        site.result = VR_BAD_URL;
        break;
    default:
        site.result = VR_CONNECT_FAILED;
        m_currentSite = m_siteCount; // the proxy failed: skip the job's remaining sites
        break;
    }
}
