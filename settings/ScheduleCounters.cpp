#include "settings/ScheduleCounters.h"

namespace {

// One more tick of a counter; true, and the counter starts again, when the feature is on and the
// interval has passed.
bool CountTick(int& counter, bool enabled, int interval) {
    ++counter;
    if (!enabled || counter < interval)
        return false;
    counter = 0;
    return true;
}

} // namespace

bool ScheduleCounters::HourTick(const ScheduleSettings& settings) {
    return CountTick(m_hourCounter, settings.autoDownload, settings.autoDownloadInterval);
}

bool ScheduleCounters::MinuteTick(const ScheduleSettings& settings) {
    return CountTick(m_minuteCounter, settings.reverify, settings.reverifyInterval);
}
