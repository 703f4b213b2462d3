#pragma once
// Fetches one URL into a local file, byte for byte, showing the progress in a window.
#include "sysproxy/ProxyLogin.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>

class IDownloadProgressView;

// Result codes of DownloadFile.
constexpr int kDownloadOk = 0;           // the whole body was received and written
constexpr int kDownloadOpenFailed = 1;   // the URL could not be opened (connection, name, protocol)
constexpr int kDownloadCreateFailed = 2; // the local file could not be created
constexpr int kDownloadReadFailed = 3;   // the transfer broke off; the part written stays in the file
constexpr int kDownloadNoSession = 4;    // no network session could be set up
constexpr int kDownloadHttpError = 5;    // the server answered 400 or above; the previous file stays

// The body is read and written in blocks of at most this size; memory does not grow with the file.
constexpr int kDownloadBlockSize = 16384;
// A body larger than this is cut off with kDownloadReadFailed, so that a hostile server cannot
// fill the disk; the first kDownloadMaxBodySize bytes stay in the file.
constexpr std::int64_t kDownloadMaxBodySize = 64 * 1024 * 1024;
// A download that has not ended after this long is stopped (kDownloadOpenFailed before the reply,
// kDownloadReadFailed after it): the stall rule alone lets a server that drips a byte now and then
// hold the one download slot for ever. A list file is small; two minutes is plenty.
constexpr int kDownloadTimeLimitSeconds = 120;

// Downloads `url` into `localPath` (created or truncated) and returns a result code above. The agent
// is "Agent<milliseconds>", the request carries "Accept: */*" and asks every cache to be bypassed,
// and the program's preconfigured proxy is used (DownloadProxyUrl). A final HTTP status of 400 or
// above is kDownloadHttpError and stores nothing. When `window` is given, after every block its control
// `textControlId` shows "%d KB / %d KB @ %1.1f KB/s" (received, total or 0 when the length is
// unknown, average speed) and, when the length is known and `progressControlId` is not 0, that
// progress bar shows the percentage. The calls to `window` are made on the calling thread.
int DownloadFile(IDownloadProgressView* window, int textControlId, int progressControlId, const QString& url,
                 const QString& localPath);
struct DownloadOptions {
    // The transfer stops (kDownloadReadFailed, or kDownloadOpenFailed before the reply) as soon as
    // this becomes true.
    const std::atomic_bool* cancel = nullptr;
    // The libcurl proxy URL to use (empty: direct) instead of DownloadProxyUrl(url); a caller that
    // runs the transfer on another thread reads the desktop's settings on its own thread first.
    std::optional<QString> proxyUrl;
    // The login sent to that proxy (user name and password as options of their own, Basic to an
    // HTTP proxy, user/password to SOCKS5); only with proxyUrl, DownloadProxyFor gives it otherwise.
    ProxyLogin proxyLogin;
    // The whole transfer, connection included, ends after this long.
    int timeLimitMs = kDownloadTimeLimitSeconds * 1000;
};
int DownloadFile(IDownloadProgressView* window, int textControlId, int progressControlId, const QString& url,
                 const QString& localPath, const DownloadOptions& options);

// The result code and, for a failure, its cause: one plain line for the user under
// "下载中发生错误" ("重定向次数过多", "服务器回答 HTTP 404", ...); empty when the download succeeded.
struct DownloadOutcome {
    int result = kDownloadOk;
    QString cause;
};
DownloadOutcome DownloadToFile(IDownloadProgressView* window, int textControlId, int progressControlId,
                               const QString& url, const QString& localPath, const DownloadOptions& options);

// The millisecond clock of the downloads (the agent number and the speed): milliseconds since the
// system started, in 32 bits. Tests replace it; an empty function restores the system clock.
using DownloadClock = std::function<std::uint32_t()>;
void SetDownloadClock(DownloadClock clock);
std::uint32_t DownloadClockNow();

// The progress line shown after a block: received and total in bytes, elapsed in milliseconds.
QString DownloadProgressText(std::uint32_t received, std::uint32_t total, std::uint32_t elapsedMs);
