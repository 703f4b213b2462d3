#include "ListDownloader.h"

#include "DownloadFile.h"
#include "DownloadFinishedEvent.h"
#include "platform/ShellHelpers.h"
#include "res/StringTable.h"
#include "util/MessageBox.h"

ListDownloader::ListDownloader(QObject* parent) : QObject(parent) {
    m_job.SetFinishedReceiver(this);
}

QString ListDownloader::LocalListPath() {
    return GetUserDataFolder() + QStringLiteral("Download.txt");
}

void ListDownloader::StartListDownload(bool interactive) {
    if (interactive)
        Q_EMIT interactiveDownloadStarting();
    m_job.Start(m_settings.m_listUrl, LocalListPath(), interactive);
}

void ListDownloader::FillScheduleSettings(ScheduleSettings& schedule) const {
    schedule.autoDownload = m_settings.m_autoDownload;
    schedule.autoDownloadInterval = m_settings.m_interval;
}

QString ListDownloader::FailureMessage(const QString& cause) {
    const QString message = LoadResString(IDS_DOWNLOAD_ERROR);
    return cause.isEmpty() ? message : message + QLatin1Char('\n') + cause;
}

void ListDownloader::OnDownloadFinished(int result, int interactive, const QString& cause) {
    if (result == kDownloadOk) {
        if (m_importer)
            m_importer(LocalListPath(), m_settings.m_keepOldList, interactive != 0, m_settings.m_favourite);
    } else if (interactive != 0) {
        // The user waited for this download; an automatic one fails silently.
        ShowMessageBox(FailureMessage(cause), tr("错误"), MB_OK | MB_ICONERROR);
    }
    Q_EMIT downloadHandled(result, interactive);
}

bool ListDownloader::event(QEvent* event) {
    if (event->type() != DownloadFinishedEvent::kType)
        return QObject::event(event);
    const auto* finished = static_cast<DownloadFinishedEvent*>(event);
    OnDownloadFinished(finished->result(), finished->interactive(), finished->cause());
    return true;
}

#include "moc_ListDownloader.cpp"
