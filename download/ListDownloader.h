#pragma once
// The program's proxy list downloads: the download settings, the one download job, and what happens
// when a job ends (the import of the downloaded file). The main window's hourly timer and its hour
// counter decide when automatic downloads start (app/ScheduleCounters.h), from the settings that
// FillScheduleSettings() gives them.
//
// It is the job's WM_DOWNLOAD_FINISHED receiver: on result 0 the importer reads the local file with
// keep old list = m_keepOldList, show messages = the job's interactive flag and favourite =
// m_favourite; on any other result the list stays as it was, and a download the user started ends
// with the message "下载中发生错误" and, on a second line, the cause of the failure.
#include "DownloadJob.h"
#include "DownloadSettings.h"
#include "settings/ScheduleCounters.h"

#include <QObject>

#include <functional>

class ListDownloader : public QObject {
    Q_OBJECT
public:
    using Importer =
        std::function<bool(const QString& path, bool keepOldList, bool showMessages, bool favourite)>;

    explicit ListDownloader(QObject* parent = nullptr);

    DownloadSettings& Settings() { return m_settings; }
    const DownloadSettings& Settings() const { return m_settings; }
    DownloadJob& Job() { return m_job; }

    // How a downloaded file reaches the proxy list; without one a download is only stored.
    void SetImporter(Importer importer) { m_importer = std::move(importer); }

    // "Download.txt" in the per-user data folder: every download overwrites it.
    static QString LocalListPath();

    // Starting a list download: the list URL and the local path into the job, and its wait
    // (re)starts. `interactive` for a download the user asked for.
    void StartListDownload(bool interactive);

    // Puts auto download and its interval, as the hourly timer reads them, into `schedule`.
    void FillScheduleSettings(ScheduleSettings& schedule) const;

    // The completion handling of WM_DOWNLOAD_FINISHED (result, interactive flag, cause).
    void OnDownloadFinished(int result, int interactive, const QString& cause = {});

    // "下载中发生错误", and the cause on a second line when there is one.
    static QString FailureMessage(const QString& cause);

Q_SIGNALS:
    // A download the user asked for is about to be started: its progress is to be shown.
    void interactiveDownloadStarting();
    // After the completion handling, the import included.
    void downloadHandled(int result, int interactive);

protected:
    bool event(QEvent* event) override;

private:
    DownloadSettings m_settings;
    DownloadJob m_job;
    Importer m_importer;
};
