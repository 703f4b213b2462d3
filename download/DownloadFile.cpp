#include "DownloadFile.h"

#include "DownloadProxy.h"
#include "IDownloadProgressView.h"
#include "util/CurlBase.h"
#include "util/CurlTransfer.h"

#include <QCoreApplication>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include <chrono>

namespace {

// Without a time-out of their own a stalled server would hold the one download slot for ever;
// these match the usual defaults of a system's HTTP stack.
constexpr long kConnectTimeoutSeconds = 60;
constexpr long kStallSeconds = 60;
constexpr long kMaxRedirects = 10;
constexpr std::uint32_t kMinimumElapsedMs = 10;
// The transfer checks its overall limit itself, on libcurl's progress calls (at least one a
// second), so that the end is told apart from a stall; libcurl's own time-out, this much later,
// only backs that up.
constexpr int kTimeLimitBackupMs = 5000;

const char* const kCreateFailedCause = QT_TRANSLATE_NOOP("DownloadFile", "本地文件无法创建");
const char* const kWriteFailedCause = QT_TRANSLATE_NOOP("DownloadFile", "本地文件无法写入");
const char* const kProxyLoginCause =
    QT_TRANSLATE_NOOP("DownloadFile", "代理服务器不接受登录（用户名或密码不对，或者没有给出）");

QMutex& clockMutex() {
    static QMutex mutex;
    return mutex;
}

DownloadClock& clockOverride() {
    static DownloadClock clock;
    return clock;
}

std::uint32_t systemMilliseconds() {
    using namespace std::chrono;
    return static_cast<std::uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

class Transfer final : public CurlTransfer {
public:
    Transfer(CURL* curl, IDownloadProgressView* window, int textControlId, int progressControlId,
             const QString& localPath, const std::atomic_bool* cancel, DownloadClock clock, int timeLimitMs)
        : m_curl(curl), m_window(window), m_textControlId(textControlId),
          m_progressControlId(progressControlId), m_cancel(cancel), m_clock(std::move(clock)),
          m_timeLimit(timeLimitMs), m_started(std::chrono::steady_clock::now()) {
        m_file.setFileName(localPath);
    }

    // Maps what libcurl and the callbacks saw to the result code and its cause.
    DownloadOutcome finish(CURLcode code) {
        if (code == CURLE_OK) {
            if (!m_file.isOpen() && !openLocalFile())
                return {kDownloadCreateFailed,
                        QCoreApplication::translate(
                            "DownloadFile", kCreateFailedCause)}; // an empty body still creates the file
            m_file.close();
            if (m_file.error() != QFileDevice::NoError)
                return {kDownloadReadFailed, QCoreApplication::translate("DownloadFile", kWriteFailedCause)};
            return {};
        }
        switch (m_failure) {
        case Failure::Create:
            return {kDownloadCreateFailed, QCoreApplication::translate("DownloadFile", kCreateFailedCause)};
        case Failure::Write:
            return {kDownloadReadFailed, QCoreApplication::translate("DownloadFile", kWriteFailedCause)};
        case Failure::TooLarge:
            return {kDownloadReadFailed, QCoreApplication::translate("DownloadFile", "文件超过 %1 MB 的上限")
                                             .arg(kDownloadMaxBodySize >> 20)};
        case Failure::None:
        case Failure::TimedOut:
            break;
        }
        if (code == CURLE_HTTP_RETURNED_ERROR) {
            long status = 0;
            curl_easy_getinfo(m_curl, CURLINFO_RESPONSE_CODE, &status);
            if (status == 407) // only a proxy asks for its own login
                return {kDownloadHttpError, QCoreApplication::translate("DownloadFile", kProxyLoginCause)};
            return {kDownloadHttpError,
                    QCoreApplication::translate("DownloadFile", "服务器回答 HTTP %1").arg(status)};
        }
        if (proxyRefusedLogin(code))
            return {kDownloadOpenFailed, QCoreApplication::translate("DownloadFile", kProxyLoginCause)};
        const QString cause = causeOf(code);
        if (!m_file.isOpen() && !m_replyStarted)
            return {kDownloadOpenFailed, cause};
        if (!m_file.isOpen() && !openLocalFile())
            return {kDownloadCreateFailed, QCoreApplication::translate("DownloadFile", kCreateFailedCause)};
        return {kDownloadReadFailed, cause}; // the reply broke off after it began; what arrived stays
    }

private:
    enum class Failure { None, Create, Write, TooLarge, TimedOut };

    // Why libcurl ended the transfer, as the user is told it.
    QString causeOf(CURLcode code) const {
        const bool replyBegun = m_replyStarted || m_file.isOpen();
        if (m_failure == Failure::TimedOut || (code == CURLE_OPERATION_TIMEDOUT && timeLimitReached()))
            return QCoreApplication::translate("DownloadFile", "下载超过 %1 秒仍未完成")
                .arg((m_timeLimit.count() + 999) / 1000);
        switch (code) {
        case CURLE_OPERATION_TIMEDOUT:
            if (replyBegun)
                return QCoreApplication::translate("DownloadFile", "服务器 %1 秒没有送来数据")
                    .arg(kStallSeconds);
            return connected() ? QCoreApplication::translate("DownloadFile", "服务器 %1 秒没有回答")
                                     .arg(kStallSeconds)
                               : QCoreApplication::translate("DownloadFile", "%1 秒内连不上服务器")
                                     .arg(kConnectTimeoutSeconds);
        case CURLE_TOO_MANY_REDIRECTS:
            return QCoreApplication::translate("DownloadFile", "重定向次数过多");
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_URL_MALFORMAT:
            return m_sawReply ? QCoreApplication::translate("DownloadFile", "重定向到了不能下载的地址")
                              : QCoreApplication::translate("DownloadFile", "下载地址无效");
        case CURLE_COULDNT_RESOLVE_HOST:
            return QCoreApplication::translate("DownloadFile", "找不到服务器");
        case CURLE_COULDNT_RESOLVE_PROXY:
            return QCoreApplication::translate("DownloadFile", "找不到代理服务器");
        case CURLE_COULDNT_CONNECT:
            return QCoreApplication::translate("DownloadFile", "无法连接服务器");
        case CURLE_ABORTED_BY_CALLBACK:
            if (cancelled())
                return QCoreApplication::translate("DownloadFile", "下载已停止");
            break;
        default:
            break;
        }
        return replyBegun ? QCoreApplication::translate("DownloadFile", "下载的内容不完整")
                          : QCoreApplication::translate("DownloadFile", "服务器没有正常回答");
    }

    // The tunnel was refused for want of a (good) login: CONNECT answered 407 (or 401, as tinyproxy
    // does to a wrong login), or the SOCKS5 proxy refused the user and password or wants a login it
    // was not given.
    bool proxyRefusedLogin(CURLcode code) const {
        long connectCode = 0;
        curl_easy_getinfo(m_curl, CURLINFO_HTTP_CONNECTCODE, &connectCode);
        long proxyError = 0;
        curl_easy_getinfo(m_curl, CURLINFO_PROXY_ERROR, &proxyError);
        return connectCode == 407 || connectCode == 401 ||
               (code == CURLE_PROXY && (proxyError == CURLPX_USER_REJECTED || proxyError == CURLPX_NO_AUTH));
    }

    bool connected() const {
        curl_off_t connectTime = 0;
        return curl_easy_getinfo(m_curl, CURLINFO_CONNECT_TIME_T, &connectTime) == CURLE_OK &&
               connectTime > 0;
    }

    size_t OnBody(const char* data, size_t size) override { return writeBlock(data, size); }

    void OnHeaderLine(const char* data, size_t size) override {
        noteHeaderLine(QByteArray::fromRawData(data, qsizetype(size)));
    }

    bool OnProgress() override {
        if (cancelled())
            return false;
        if (timeLimitReached()) {
            m_failure = Failure::TimedOut;
            return false;
        }
        return true;
    }

    bool timeLimitReached() const { return std::chrono::steady_clock::now() - m_started >= m_timeLimit; }

    bool cancelled() const { return m_cancel && m_cancel->load(); }

    // The URL is open once the final reply's head is complete: create the file, take the length
    // and start the clock, as a transfer that opens and then reads does.
    bool openLocalFile() {
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
            m_failure = Failure::Create;
            return false;
        }
        curl_off_t length = -1;
        if (curl_easy_getinfo(m_curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK &&
            length > 0 && length <= curl_off_t(UINT32_MAX))
            m_total = static_cast<std::uint32_t>(length);
        m_start = m_clock();
        m_elapsed = kMinimumElapsedMs;
        return true;
    }

    size_t writeBlock(const char* data, size_t size) {
        if (cancelled())
            return 0;
        if (!m_file.isOpen() && !openLocalFile())
            return 0;
        const std::int64_t room = kDownloadMaxBodySize - std::int64_t(m_received);
        const size_t kept = std::int64_t(size) > room ? size_t(room) : size;
        if (kept > 0 && m_file.write(data, qint64(kept)) != qint64(kept)) {
            m_failure = Failure::Write;
            return 0;
        }
        m_received += static_cast<std::uint32_t>(kept);
        showProgress();
        if (kept < size) {
            m_failure = Failure::TooLarge;
            return 0;
        }
        const std::uint32_t elapsed = m_clock() - m_start;
        m_elapsed = elapsed == 0 ? kMinimumElapsedMs : elapsed;
        return size;
    }

    void showProgress() {
        if (!m_window)
            return;
        if (m_total != 0 && m_progressControlId != 0)
            m_window->SetProgressPosition(m_progressControlId,
                                          int(std::uint64_t(m_received) * 100 / m_total));
        m_window->SetControlText(m_textControlId, DownloadProgressText(m_received, m_total, m_elapsed));
    }

    // Tells the head of the reply that is the download from the heads of redirects that are followed.
    void noteHeaderLine(const QByteArray& line) {
        if (line.startsWith("HTTP/")) {
            m_sawReply = true;
            m_replyStarted = false;
            m_hasLocation = false;
            return;
        }
        if (line.size() > 9 && qstrnicmp(line.constData(), "location:", 9) == 0) {
            m_hasLocation = true;
            return;
        }
        if (line != "\r\n" && line != "\n")
            return;
        long status = 0;
        curl_easy_getinfo(m_curl, CURLINFO_RESPONSE_CODE, &status);
        const bool followed = m_hasLocation && (status == 301 || status == 302 || status == 303 ||
                                                status == 307 || status == 308);
        m_replyStarted = status >= 200 && !followed;
    }

    CURL* m_curl;
    IDownloadProgressView* m_window;
    int m_textControlId;
    int m_progressControlId;
    const std::atomic_bool* m_cancel;
    DownloadClock m_clock;
    QFile m_file;
    Failure m_failure = Failure::None;
    bool m_replyStarted = false; // the head of the final reply is complete
    bool m_hasLocation = false;  // the reply being read names a redirect target
    bool m_sawReply = false;     // some reply (a redirect perhaps) has begun
    std::uint32_t m_total = 0;
    std::uint32_t m_received = 0;
    std::uint32_t m_start = 0;
    std::uint32_t m_elapsed = kMinimumElapsedMs;
    std::chrono::milliseconds m_timeLimit;
    std::chrono::steady_clock::time_point m_started;
};

} // namespace

void SetDownloadClock(DownloadClock clock) {
    QMutexLocker lock(&clockMutex());
    clockOverride() = std::move(clock);
}

std::uint32_t DownloadClockNow() {
    QMutexLocker lock(&clockMutex());
    return clockOverride() ? clockOverride()() : systemMilliseconds();
}

QString DownloadProgressText(std::uint32_t received, std::uint32_t total, std::uint32_t elapsedMs) {
    const double speed = double(received) / (double(elapsedMs) * 0.001) / 1024.0;
    return QString::asprintf("%d KB / %d KB @ %1.1f KB/s", int(received / 1024), int(total / 1024), speed);
}

int DownloadFile(IDownloadProgressView* window, int textControlId, int progressControlId, const QString& url,
                 const QString& localPath) {
    return DownloadFile(window, textControlId, progressControlId, url, localPath, DownloadOptions{});
}

int DownloadFile(IDownloadProgressView* window, int textControlId, int progressControlId, const QString& url,
                 const QString& localPath, const DownloadOptions& options) {
    return DownloadToFile(window, textControlId, progressControlId, url, localPath, options).result;
}

DownloadOutcome DownloadToFile(IDownloadProgressView* window, int textControlId, int progressControlId,
                               const QString& url, const QString& localPath, const DownloadOptions& options) {
    const DownloadOutcome noSession{kDownloadNoSession,
                                    QCoreApplication::translate("DownloadFile", "无法建立网络连接")};
    const curlbase::EasyHandle curl = curlbase::NewEasyHandle();
    if (!curl)
        return noSession;

    const QByteArray agent = "Agent" + QByteArray::number(DownloadClockNow());
    const QByteArray address = url.toUtf8();
    const DownloadProxySetting chosen = options.proxyUrl
                                            ? DownloadProxySetting{*options.proxyUrl, options.proxyLogin}
                                            : DownloadProxyFor(url);
    const QByteArray proxy = chosen.url.toUtf8();
    const curlbase::HeaderList headers =
        curlbase::MakeHeaderList({"Accept: */*", "Pragma: no-cache", "Cache-Control: no-cache"});
    if (!headers)
        return noSession;

    Transfer transfer(
        curl.get(), window, textControlId, progressControlId, localPath, options.cancel,
        [] { return DownloadClockNow(); }, options.timeLimitMs);
    CURL* h = curl.get();
    curl_easy_setopt(h, CURLOPT_URL, address.constData());
    curl_easy_setopt(h, CURLOPT_USERAGENT, agent.constData());
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    // Only network schemes: a list address comes from settings and downloaded files, and must never
    // read a local file or talk to some other service.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https,ftp");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, kMaxRedirects);
    // An empty proxy also keeps libcurl from taking one from the environment.
    curl_easy_setopt(h, CURLOPT_PROXY, proxy.constData());
    if (!proxy.isEmpty())
        curlbase::SetProxyLogin(h, chosen.login.user, chosen.login.password);
    curl_easy_setopt(h, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_easy_setopt(h, CURLOPT_BUFFERSIZE, long(kDownloadBlockSize));
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, long(options.timeLimitMs) + kTimeLimitBackupMs);
    // An error page is no list: it is not stored over the last good download.
    curl_easy_setopt(h, CURLOPT_FAILONERROR, 1L);
    transfer.AttachTo(h);

    return transfer.finish(curl_easy_perform(h));
}
