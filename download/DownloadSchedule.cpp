#include "DownloadSchedule.h"

#include "DownloadSettings.h"

bool DownloadSchedule::DownloadAtStartup(const DownloadSettings& settings) {
    return settings.m_autoDownload;
}

bool DownloadSchedule::OnHourTick(const DownloadSettings& settings) {
    ++m_hourCounter;
    if (!settings.m_autoDownload || m_hourCounter < settings.m_interval)
        return false;
    m_hourCounter = 0;
    return true;
}
