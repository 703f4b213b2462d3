#include "app/ScheduleCounters.h"

bool ScheduleCounters::HourTick(const ScheduleSettings& settings) {
    ++m_hourCounter;
    if (!settings.autoDownload || m_hourCounter < settings.autoDownloadInterval)
        return false;
    m_hourCounter = 0;
    return true;
}

bool ScheduleCounters::MinuteTick(const ScheduleSettings& settings) {
    ++m_minuteCounter;
    if (!settings.reverify || m_minuteCounter < settings.reverifyInterval)
        return false;
    m_minuteCounter = 0;
    return true;
}
