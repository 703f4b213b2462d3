#include "util/InternetClient.h"

#include "util/CurlBase.h"
#include "util/CurlFiberLoop.h"
#include "util/CurlMultiEngine.h"
#include "util/CurlTransfer.h"
#include "util/TlsTrustStore.h"

#include <QElapsedTimer>
#include <QUrl>

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>

using namespace Qt::StringLiterals;

namespace {

using curlbase::EasyHandle;
using curlbase::HeaderList;

// The state one transfer shares with its libcurl callbacks.
struct Transfer final : CurlTransfer {
    CURL* easy = nullptr;
    const std::atomic<bool>* stop = nullptr;
    const InternetClient::BodySink* sink = nullptr;
    qint64 bodyLimit = 0;
    int idleMs = 0;
    int transferMs = 0;
    bool mayFollow = false;       // a redirect of this response may be followed
    bool mayAuthenticate = false; // a Basic challenge of this response may be answered

    QElapsedTimer clock;
    qint64 lastDataMs = -1;
    bool decided = false;
    bool follow = false;       // this response is a redirect that will be followed: its body is dropped
    bool challenged = false;   // this response asks for the login, which will be sent: body dropped
    bool basicOffered = false; // the latest response head offers Basic authentication
    bool socketOpened = false; // a connection was tried: the URL itself was usable
    bool stopped = false;
    bool expired = false;
    bool truncated = false;
    qint64 received = 0;
    qint64 passedOn = 0;
    curl_socket_t socket = CURL_SOCKET_BAD; // the first connection's socket while it is open
    bool tcpConnected = false;              // that socket's TCP connect completed
    QByteArray location;                    // Location header of the latest response

private:
    size_t OnBody(const char* data, size_t size) override;
    void OnHeaderLine(const char* data, size_t size) override;
    bool OnProgress() override;
};

// A redirect response whose target keeps the request's scheme, http:// or https:// (a relative
// target keeps it): a probe never leaves the kind of page it was asked to fetch.
bool IsFollowableRedirect(CURL* easy, const QByteArray& location) {
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    if (status != 301 && status != 302 && status != 303 && status != 307 && status != 308) {
        return false;
    }
    if (location.isEmpty()) {
        return false;
    }
    const qsizetype scheme = location.indexOf("://");
    const qsizetype firstSlash = location.indexOf('/');
    const bool relative = scheme < 0 || (firstSlash >= 0 && firstSlash < scheme);
    const char* requested = nullptr;
    curl_easy_getinfo(easy, CURLINFO_SCHEME, &requested);
    const QByteArray own = requested != nullptr ? QByteArray(requested) : QByteArray("http");
    return relative || location.first(scheme).compare(own, Qt::CaseInsensitive) == 0;
}

// Keeps the Location header of the latest response head.
void Transfer::OnHeaderLine(const char* data, size_t size) {
    const QByteArray line(data, static_cast<qsizetype>(size));
    lastDataMs = clock.elapsed();
    if (line.startsWith("HTTP/")) {
        location.clear();
        basicOffered = false;
    } else if (line.size() > 17 && line.first(17).compare("www-authenticate:", Qt::CaseInsensitive) == 0) {
        const QByteArray scheme = line.mid(17).trimmed();
        basicOffered = basicOffered ||
                       (scheme.size() >= 5 && scheme.first(5).compare("basic", Qt::CaseInsensitive) == 0 &&
                        (scheme.size() == 5 || scheme[5] == ' '));
    } else if (line.size() > 9 && line.first(9).compare("location:", Qt::CaseInsensitive) == 0) {
        location = line.mid(9).trimmed();
    }
}

// A 401 answer that offers Basic authentication, for a request sent without the login.
bool IsBasicChallenge(const Transfer& t) {
    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    return t.mayAuthenticate && t.basicOffered && status == 401;
}

// Whether the body of this response goes to the caller, decided once per response.
void DecideOnResponse(Transfer* t) {
    if (t->decided)
        return;
    t->decided = true;
    t->follow = t->mayFollow && IsFollowableRedirect(t->easy, t->location);
    t->challenged = !t->follow && IsBasicChallenge(*t);
}

size_t Transfer::OnBody(const char* data, size_t size) {
    DecideOnResponse(this);
    lastDataMs = clock.elapsed();
    // A body declared longer than the limit would be cut at it: it is cut now, unread, since
    // nothing in it could change what the cut means.
    curl_off_t declared = -1;
    curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &declared);
    if (declared > bodyLimit) {
        truncated = true;
        return 0;
    }
    // Past the limit the rest of the body is not read: the transfer ends here.
    const qint64 room = bodyLimit - received;
    const size_t take = static_cast<size_t>(std::clamp<qint64>(room, 0, static_cast<qint64>(size)));
    received += static_cast<qint64>(take);
    if (!follow && !challenged && take > 0 && sink != nullptr && *sink) {
        (*sink)(data, take);
        passedOn += static_cast<qint64>(take);
    }
    if (take < size) {
        truncated = true;
        return 0;
    }
    return size;
}

curl_socket_t OnOpenSocket(void* user, curlsocktype, curl_sockaddr* address) {
    auto* t = static_cast<Transfer*>(user);
    const curl_socket_t fd = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
    t->socketOpened = true;
    if (t->socket == CURL_SOCKET_BAD && !t->tcpConnected) {
        t->socket = fd;
    }
    return fd;
}

int OnCloseSocket(void* user, curl_socket_t fd) {
    auto* t = static_cast<Transfer*>(user);
    if (fd == t->socket) {
        t->socket = CURL_SOCKET_BAD;
    }
    return ::close(fd);
}

// libcurl tells when the whole connection (SOCKS included) is up, not when TCP is: ask the socket.
void NoteTcpConnect(Transfer* t) {
    if (t->tcpConnected || t->socket == CURL_SOCKET_BAD) {
        return;
    }
    sockaddr_storage peer{};
    socklen_t length = sizeof(peer);
    if (::getpeername(t->socket, reinterpret_cast<sockaddr*>(&peer), &length) == 0) {
        t->tcpConnected = true;
    }
}

// True when the transfer must end now: the stop flag, the overall cap, or silence longer than the
// idle limit once the request is on its way.
bool LimitReached(Transfer* t) {
    NoteTcpConnect(t);
    if (t->stop != nullptr && t->stop->load()) {
        t->stopped = true;
        return true;
    }
    const qint64 now = t->clock.elapsed();
    if (now > t->transferMs) {
        t->expired = true;
        return true;
    }
    curl_off_t pretransferUs = 0;
    curl_easy_getinfo(t->easy, CURLINFO_PRETRANSFER_TIME_T, &pretransferUs);
    if (pretransferUs > 0) {
        const qint64 since = std::max<qint64>(t->lastDataMs, static_cast<qint64>(pretransferUs / 1000));
        if (now - since > t->idleMs) {
            t->expired = true;
            return true;
        }
    }
    return false;
}

bool Transfer::OnProgress() {
    return !LimitReached(this);
}

struct MultiDeleter {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
using MultiHandle = std::unique_ptr<CURLM, MultiDeleter>;

// A waiting transfer looks at the stop flag at least this often, and at its limits when they fall due.
constexpr int kStopCheckMs = 500;

// Milliseconds until the next limit of the transfer falls due, at most kStopCheckMs.
int NextCheckMs(Transfer* t) {
    const qint64 now = t->clock.elapsed();
    qint64 due = t->transferMs - now;
    curl_off_t pretransferUs = 0;
    curl_easy_getinfo(t->easy, CURLINFO_PRETRANSFER_TIME_T, &pretransferUs);
    if (pretransferUs > 0) {
        const qint64 since = std::max<qint64>(t->lastDataMs, static_cast<qint64>(pretransferUs / 1000));
        due = std::min(due, since + t->idleMs - now);
    }
    return static_cast<int>(std::clamp<qint64>(due + 1, 1, kStopCheckMs));
}

// Runs one transfer to its end, or until a limit of LimitReached() cuts it short.
CURLcode Perform(CURL* easy, Transfer& t) {
    // A fiber of the command line's probe pool waits for its transfer beside the loop's others.
    if (CurlFiberLoop* loop = CurlFiberLoop::Current()) {
        return loop->Perform(easy, [&t] { return LimitReached(&t); }, [&t] { return NextCheckMs(&t); });
    }
    // A thread given a shared engine runs its transfer on a multi handle with other threads'.
    if (CurlMultiEngine* engine = CurlMultiEngine::OfThisThread()) {
        return engine->Perform(easy, [&t] { return LimitReached(&t); }, [&t] { return NextCheckMs(&t); });
    }
    MultiHandle multi(curl_multi_init());
    if (!multi || curl_multi_add_handle(multi.get(), easy) != CURLM_OK) {
        return CURLE_OUT_OF_MEMORY;
    }
    CURLcode code = CURLE_OK;
    for (;;) {
        int running = 0;
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
            code = CURLE_OUT_OF_MEMORY;
            break;
        }
        if (running == 0) {
            int left = 0;
            while (CURLMsg* message = curl_multi_info_read(multi.get(), &left)) {
                if (message->msg == CURLMSG_DONE) {
                    code = message->data.result;
                }
            }
            break;
        }
        if (LimitReached(&t)) {
            code = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        if (curl_multi_poll(multi.get(), nullptr, 0, NextCheckMs(&t), nullptr) != CURLM_OK) {
            code = CURLE_OUT_OF_MEMORY;
            break;
        }
    }
    curl_multi_remove_handle(multi.get(), easy);
    return code;
}

QByteArray ProxyAddress(const InternetProxy& proxy) {
    return (proxy.host + u':' + proxy.port).toUtf8();
}

long CurlProxyType(ProxyKind kind) {
    switch (kind) {
    case ProxyKind::TlsHttp:
        return CURLPROXY_HTTPS;
    case ProxyKind::Socks4:
        return CURLPROXY_SOCKS4;
    case ProxyKind::Socks4a:
        return CURLPROXY_SOCKS4A;
    case ProxyKind::Socks5:
    case ProxyKind::SocksAuto:
        return CURLPROXY_SOCKS5_HOSTNAME;
    default:
        return CURLPROXY_HTTP;
    }
}

// The TCP connect itself failed (refused, unreachable or timed out): no connection was made.
bool TcpConnectFailed(const Transfer& t, CURLcode code) {
    return (code == CURLE_COULDNT_CONNECT || code == CURLE_OPERATION_TIMEDOUT) && !t.tcpConnected;
}

// The proxy answered the SOCKS5 greeting with something other than SOCKS5 consent (a SOCKS4-only
// server refuses the method list, answers in another version or hangs up).
bool Socks5GreetingRefused(CURL* easy, CURLcode code) {
    if (code != CURLE_PROXY) {
        return false;
    }
    long proxyError = 0;
    curl_easy_getinfo(easy, CURLINFO_PROXY_ERROR, &proxyError);
    return proxyError == CURLPX_BAD_VERSION || proxyError == CURLPX_NO_AUTH || proxyError == CURLPX_CLOSED ||
           proxyError == CURLPX_RECV_CONNECT;
}

// A TLS proxy whose own certificate did not verify: no proxy to talk to, whatever the site is.
bool ProxyCertificateRejected(const Transfer& t) {
    long proxyVerify = 0;
    curl_easy_getinfo(t.easy, CURLINFO_PROXY_SSL_VERIFYRESULT, &proxyVerify);
    return proxyVerify != 0;
}

// The proxy refused the tunnel for want of a (good) login: CONNECT answered 407 (or 401, as
// tinyproxy does to a wrong login; no site takes part in a CONNECT), or the SOCKS5 proxy refused
// the user and password or offered only methods that need a login.
bool ProxyRefusedLogin(const Transfer& t, CURLcode code) {
    if (code == CURLE_OK) {
        return false;
    }
    long connectCode = 0;
    curl_easy_getinfo(t.easy, CURLINFO_HTTP_CONNECTCODE, &connectCode);
    if (connectCode == 407 || connectCode == 401) {
        return true;
    }
    long proxyError = 0;
    curl_easy_getinfo(t.easy, CURLINFO_PROXY_ERROR, &proxyError);
    return code == CURLE_PROXY && (proxyError == CURLPX_USER_REJECTED || proxyError == CURLPX_NO_AUTH);
}

InternetStatus StatusOf(CURLcode code, const Transfer& t) {
    if (t.stopped) {
        return InternetStatus::Stopped;
    }
    if (t.expired) {
        return InternetStatus::TimedOut;
    }
    if (ProxyRefusedLogin(t, code)) {
        return InternetStatus::ProxyLoginRefused;
    }
    switch (code) {
    case CURLE_OK:
        return InternetStatus::Ok;
    case CURLE_WRITE_ERROR:
        return t.truncated ? InternetStatus::Ok : InternetStatus::Failed;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
        // Once a connection was made the URL was fine: what came back was no HTTP (an HTTP/0.9
        // answer, garbage), a failure of the peer.
        return t.socketOpened ? InternetStatus::Failed : InternetStatus::BadUrl;
    case CURLE_OUT_OF_MEMORY:
    case CURLE_FAILED_INIT:
        return InternetStatus::NoHandle;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
        return InternetStatus::ConnectFailed;
    case CURLE_OPERATION_TIMEDOUT:
        return InternetStatus::TimedOut;
    case CURLE_LOGIN_DENIED:
        return InternetStatus::LoginRefused;
    case CURLE_PEER_FAILED_VERIFICATION:
        return ProxyCertificateRejected(t) ? InternetStatus::ConnectFailed
                                           : InternetStatus::CertificateRejected;
    default:
        return InternetStatus::Failed;
    }
}

struct Attempt {
    CURLcode code = CURLE_OK;
    bool retryConnect = false;
    bool socksFallback = false;
};

} // namespace

bool InternetClient::GlobalInit() {
    return curlbase::GlobalInit();
}

void InternetClient::SetTestCaFile(const QString& pemFile) {
    TlsTrustStore::SetTestCaFile(pemFile);
}

InternetClient::InternetClient(const QString& agent) : m_agent(agent) {}

namespace {

// Options every request of a client shares.
struct RequestSetup {
    QByteArray agent;
    InternetProxy proxy;
    ProxyKind kind;
    InternetTimeouts timeouts;
};

void ApplyCommonOptions(CURL* easy, const RequestSetup& s, Transfer& t, char* errorBuffer) {
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https,ftp");
    // Certificates are checked (libcurl's default) against the system's store, loaded once for
    // all probes: a proxy that answers for an https:// site with a certificate of its own fails.
    TlsTrustStore::ApplyTo(easy);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(s.timeouts.connectMs));
    curl_easy_setopt(easy, CURLOPT_SERVER_RESPONSE_TIMEOUT,
                     std::max(1L, long(s.timeouts.connectMs + 999) / 1000));
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // A backstop only: the idle limit itself is kept by LimitReached() to a tenth of a second. It
    // is the same limit (7 s by default, not a second more), so that no route waits longer.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, std::max(1L, long(s.timeouts.idleMs + 999) / 1000));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(s.timeouts.transferMs) + 1000L);
    t.AttachTo(easy);
    curl_easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, &OnOpenSocket);
    curl_easy_setopt(easy, CURLOPT_OPENSOCKETDATA, &t);
    curl_easy_setopt(easy, CURLOPT_CLOSESOCKETFUNCTION, &OnCloseSocket);
    curl_easy_setopt(easy, CURLOPT_CLOSESOCKETDATA, &t);
    if (!s.agent.isEmpty()) {
        curl_easy_setopt(easy, CURLOPT_USERAGENT, s.agent.constData());
    }
    if (s.kind == ProxyKind::Direct) {
        curl_easy_setopt(easy, CURLOPT_PROXY, ""); // no proxy from the environment either
    } else {
        curl_easy_setopt(easy, CURLOPT_PROXY, ProxyAddress(s.proxy).constData()); // libcurl copies it
        curl_easy_setopt(easy, CURLOPT_PROXYTYPE, CurlProxyType(s.kind));
        curl_easy_setopt(easy, CURLOPT_NOPROXY, ""); // the proxy for every host, loopback included
        // Basic with the first request: no round trip for a challenge that would count in the time.
        curlbase::SetProxyLogin(easy, s.proxy.user, s.proxy.password);
    }
}

} // namespace

namespace {

// What one request of an HTTP GET may lead to, and what it led to.
struct Hop {
    bool mayFollow = false;       // an http:// redirect may be followed
    bool mayAuthenticate = false; // a Basic challenge may be answered by sending the login
    QByteArray redirect;          // the target of the redirect to follow, empty when none
    bool challenged = false;      // the response asked for the login
};

// One request with its connect retry and SOCKS fallback; hop, when given, says where it may lead.
InternetResult Run(const RequestSetup& setup, const std::function<void(CURL*)>& configure, Hop* hop,
                   const InternetClient::BodySink* sink, qint64 bodyLimit, const std::atomic<bool>* stop) {
    InternetResult r;
    ProxyKind kind = setup.kind;
    int retriesLeft = setup.timeouts.connectRetries;
    bool fellBack = false;
    for (;;) {
        ++r.attempts;
        EasyHandle easy = curlbase::NewEasyHandle();
        if (!easy) {
            r.status = InternetStatus::NoHandle;
            return r;
        }
        Transfer t;
        t.easy = easy.get();
        t.stop = stop;
        t.sink = sink;
        t.bodyLimit = bodyLimit;
        t.idleMs = setup.timeouts.idleMs;
        t.transferMs = setup.timeouts.transferMs;
        t.mayFollow = hop != nullptr && hop->mayFollow;
        t.mayAuthenticate = hop != nullptr && hop->mayAuthenticate;
        t.clock.start();
        char error[CURL_ERROR_SIZE] = {};
        RequestSetup attempt = setup;
        attempt.kind = kind;
        ApplyCommonOptions(easy.get(), attempt, t, error);
        configure(easy.get());

        const CURLcode code = Perform(easy.get(), t);
        r.curlCode = code;
        r.error = QString::fromUtf8(error);
        r.status = StatusOf(code, t);
        r.bodyBytes = t.passedOn;
        r.truncated = t.truncated;
        r.location = QString::fromUtf8(t.location);
        long reply = 0;
        curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &reply);
        const char* scheme = nullptr;
        curl_easy_getinfo(easy.get(), CURLINFO_SCHEME, &scheme);
        const bool ftp = scheme != nullptr && qstricmp(scheme, "ftp") == 0 && kind != ProxyKind::Http &&
                         kind != ProxyKind::TlsHttp;
        (ftp ? r.ftpReply : r.httpStatus) = reply;
        // An HTTP proxy answers a request it wants a login for with 407 itself.
        if (r.status == InternetStatus::Ok && reply == 407 &&
            (kind == ProxyKind::Http || kind == ProxyKind::TlsHttp)) {
            r.status = InternetStatus::ProxyLoginRefused;
        }

        if (r.status == InternetStatus::Ok) {
            DecideOnResponse(&t); // also for a response without a body
            if (hop != nullptr) {
                if (t.follow) {
                    char* location = nullptr;
                    curl_easy_getinfo(easy.get(), CURLINFO_REDIRECT_URL, &location);
                    hop->redirect = location != nullptr ? QByteArray(location) : QByteArray();
                }
                hop->challenged = t.challenged;
            }
            return r;
        }
        if (r.status == InternetStatus::Stopped || t.expired) {
            return r;
        }
        if (retriesLeft > 0 && TcpConnectFailed(t, code)) {
            --retriesLeft;
            continue;
        }
        if (kind == ProxyKind::SocksAuto && !fellBack && Socks5GreetingRefused(easy.get(), code)) {
            fellBack = true;
            kind = ProxyKind::Socks4;
            continue;
        }
        return r;
    }
}

HeaderList NoCacheHeaders() {
    return curlbase::MakeHeaderList(
        {"Accept: */*", "Pragma: no-cache", "Cache-Control: no-cache", "Expect:"});
}

// What a request gives back when curl could not be set up for it.
InternetResult NoHandleResult() {
    InternetResult r;
    r.status = InternetStatus::NoHandle;
    return r;
}

QString HostOf(const QString& url) {
    return QUrl(url).host().toLower();
}

} // namespace

InternetResult InternetClient::HttpGet(const QString& url, const QString& user, const QString& password,
                                       const BodySink& sink) const {
    if (!GlobalInit()) {
        return NoHandleResult();
    }
    const RequestSetup setup{m_agent.toUtf8(), m_proxy, m_proxy.kind, m_timeouts};
    const HeaderList headers = NoCacheHeaders();
    if (!headers) {
        return NoHandleResult();
    }
    InternetResult r;
    QString current = url;
    QString currentUser = user;
    QString currentPassword = password;
    int attempts = 0;
    QStringList followed;
    // The login goes out only once the site asked for it, so that a proxy on the way never sees a
    // password the site did not need.
    bool sendLogin = false;
    for (int redirects = 0;;) {
        const bool ftp = current.startsWith(u"ftp://", Qt::CaseInsensitive);
        QByteArray target = current.toUtf8();
        if (ftp && !currentUser.isEmpty()) {
            // An HTTP proxy takes the FTP login from the URL it is asked for.
            target = "ftp://" + QUrl::toPercentEncoding(currentUser) + ':' +
                     QUrl::toPercentEncoding(currentPassword) + '@' + target.mid(6);
        }
        const QByteArray userBytes = currentUser.toUtf8();
        const QByteArray passwordBytes = currentPassword.toUtf8();
        auto configure = [&](CURL* easy) {
            curl_easy_setopt(easy, CURLOPT_URL, target.constData());
            curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
            curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_0));
            curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers.get());
            if (!ftp && sendLogin && !userBytes.isEmpty()) {
                curl_easy_setopt(easy, CURLOPT_USERNAME, userBytes.constData());
                curl_easy_setopt(easy, CURLOPT_PASSWORD, passwordBytes.constData());
                curl_easy_setopt(easy, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC));
            }
        };
        Hop hop;
        hop.mayFollow = !ftp && redirects < kMaxRedirects;
        hop.mayAuthenticate = !ftp && !sendLogin && !currentUser.isEmpty();
        r = Run(setup, configure, &hop, &sink, m_bodyLimit, m_stop);
        attempts += r.attempts;
        r.attempts = attempts;
        r.redirects = redirects;
        r.followed = followed;
        if (r.ok() && hop.challenged) {
            sendLogin = true; // the same address again, now with the login
            continue;
        }
        if (!r.ok() || hop.redirect.isEmpty()) {
            return r;
        }
        const QString nextUrl = QString::fromUtf8(hop.redirect);
        followed.append(nextUrl);
        // Credentials go only to the host they were given for.
        if (HostOf(nextUrl) != HostOf(current)) {
            currentUser.clear();
            currentPassword.clear();
            sendLogin = false;
        }
        current = nextUrl;
        ++redirects;
    }
}

InternetResult InternetClient::FtpLogin(const QString& host, quint16 port, const QString& user,
                                        const QString& password) const {
    if (!GlobalInit()) {
        return NoHandleResult();
    }
    const RequestSetup setup{m_agent.toUtf8(), m_proxy, m_proxy.kind, m_timeouts};
    QString url = u"ftp://"_s + host;
    if (port != 0) {
        url += u':' + QString::number(port);
    }
    url += u'/';
    const QByteArray target = url.toUtf8();
    const QByteArray userBytes = user.toUtf8();
    const QByteArray passwordBytes = password.toUtf8();
    auto configure = [&](CURL* easy) {
        curl_easy_setopt(easy, CURLOPT_URL, target.constData());
        // Log in and nothing else: no directory change, no listing, no transfer.
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
        curl_easy_setopt(easy, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_NOCWD));
        if (!userBytes.isEmpty()) {
            curl_easy_setopt(easy, CURLOPT_USERNAME, userBytes.constData());
            curl_easy_setopt(easy, CURLOPT_PASSWORD, passwordBytes.constData());
        }
    };
    return Run(setup, configure, nullptr, nullptr, m_bodyLimit, m_stop);
}
