#pragma once
// The hour and minute counters of the main window. They count every tick, whether or not their
// feature is on, and go back to 0 only when their action fires.

// The settings that the two scheduled actions read at every tick.
struct ScheduleSettings {
    bool autoDownload = false;    // "Auto download Proxy List when start"
    int autoDownloadInterval = 0; // "Auto download interval", hours
    bool reverify = false;        // "Reverify by time"
    int reverifyInterval = 0;     // "Reverify interval", minutes
    bool favouritesOnly = false;  // "Only verify favorite proxies"
};

class ScheduleCounters {
public:
    // IDT_SCHEDULED_DOWNLOAD: true when a list download is due now.
    bool HourTick(const ScheduleSettings& settings);
    // IDT_SCHEDULED_REVERIFY: true when a re-verification is due now.
    bool MinuteTick(const ScheduleSettings& settings);

    int HourCounter() const { return m_hourCounter; }
    int MinuteCounter() const { return m_minuteCounter; }

private:
    int m_hourCounter = 0;
    int m_minuteCounter = 0;
};
