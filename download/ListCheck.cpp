#include "download/ListCheck.h"

#include "download/DownloadFile.h"
#include "proxy/ListFile.h"
#include "proxy/ProxyListModel.h"
#include "proxy/ProxyParser.h"
#include "util/TextLineReader.h"
#include "util/TextRules.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

constexpr qint64 kSniffBytes = 64 * 1024;

// Raises `cancel` when the time limit passes before Finish().
class Watchdog {
public:
    Watchdog(std::atomic_bool& cancel, int limitMs)
        : m_thread([this, &cancel, limitMs] {
              std::unique_lock lock(m_mutex);
              if (!m_done.wait_for(lock, std::chrono::milliseconds(limitMs), [this] { return m_finished; }))
                  cancel = true;
          }) {}
    ~Watchdog() {
        {
            std::lock_guard lock(m_mutex);
            m_finished = true;
        }
        m_done.notify_all();
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    std::thread m_thread; // last: starts once the members above exist
};

bool LooksLikePlainText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(kSniffBytes);
    if (head.contains('\0'))
        return false;
    const QByteArray start = head.trimmed();
    return !start.startsWith('<'); // an HTML page, an XML error document
}

void CountLines(const QString& path, ListCheckResult& r) {
    TextLineReader reader;
    if (!reader.Open(path))
        return;
    QString line;
    while (reader.ReadLine(line)) {
        qsizetype start = 0;
        while (start < line.size() && IsWhiteSpace(line.at(start)))
            ++start;
        if (start == line.size() || line.at(start) == QLatin1Char(';') || IsProxyCommentLine(line))
            continue;
        ++r.dataLines;
        QString host, port, type, description;
        if (ParseProxy(line.mid(start), host, port, type, description))
            ++r.proxyLines;
    }
}

QString DownloadFailureText(int code) {
    switch (code) {
    case kDownloadOpenFailed:
        return QCoreApplication::translate("ListCheck", "cannot be reached (connection, name or address)");
    case kDownloadCreateFailed:
        return QCoreApplication::translate("ListCheck", "no temporary file could be written");
    case kDownloadReadFailed:
        return QCoreApplication::translate("ListCheck", "the transfer broke off");
    case kDownloadHttpError:
        return QCoreApplication::translate("ListCheck",
                                           "the server answered with an HTTP error status (400 or above)");
    default:
        return QCoreApplication::translate("ListCheck", "no network session could be set up");
    }
}

} // namespace

bool ListCheckResult::Good() const {
    return downloadResult == kDownloadOk && plainText && accepted && proxyLines > 0;
}

QString ListCheckResult::Summary(int timeLimitMs) const {
    const QString time =
        QCoreApplication::translate("ListCheck", "%1 s").arg(QString::asprintf("%.2f", seconds));
    // Between the parts of the summary.
    const QString comma = QCoreApplication::translate("ListCheck", ", ");
    if (timedOut)
        return QCoreApplication::translate("ListCheck", "not complete within the time limit (%1 s), %2 bytes")
            .arg(double(timeLimitMs) / 1000.0)
            .arg(bytes);
    if (downloadResult != kDownloadOk)
        return DownloadFailureText(downloadResult) + comma + time;
    QStringList parts;
    parts << QCoreApplication::translate("ListCheck", "reached, %1 bytes").arg(bytes);
    if (!plainText)
        parts << QCoreApplication::translate("ListCheck", "NOT plain text (a web page or binary data)");
    else
        parts << QCoreApplication::translate("ListCheck", "plain text");
    parts << QCoreApplication::translate("ListCheck", "%1 of %2 data lines are proxy lines")
                 .arg(proxyLines)
                 .arg(dataLines);
    if (accepted)
        parts << QCoreApplication::translate("ListCheck", "%1 proxies imported").arg(distinctProxies);
    else
        parts << QCoreApplication::translate(
            "ListCheck", "the importer REJECTS it (its first data line does not begin with a digit)");
    parts << time;
    return parts.join(comma);
}

ListCheckResult CheckListAddress(const QString& url, int timeLimitMs) {
    ListCheckResult r;
    QTemporaryDir folder;
    if (!folder.isValid()) {
        r.downloadResult = kDownloadCreateFailed;
        return r;
    }
    const QString path = folder.filePath(QStringLiteral("Download.txt"));
    std::atomic_bool cancel = false;
    DownloadOptions options;
    options.cancel = &cancel;
    options.proxyUrl = QString(); // directly
    QElapsedTimer clock;
    clock.start();
    {
        Watchdog watchdog(cancel, timeLimitMs);
        r.downloadResult = DownloadFile(nullptr, 0, 0, url, path, options);
    }
    r.seconds = double(clock.elapsed()) * 0.001;
    r.timedOut = cancel.load();
    r.bytes = QFile(path).size();
    if (r.downloadResult != kDownloadOk || r.timedOut)
        return r;

    r.plainText = LooksLikePlainText(path);
    CountLines(path, r);
    ProxyListModel model;
    r.accepted = ImportListFile(model, path, false, false, false, nullptr);
    r.distinctProxies = model.Count();
    return r;
}
