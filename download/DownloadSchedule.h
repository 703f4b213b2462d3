#pragma once
// When automatic list downloads happen: at start-up when auto download is on, and on the hourly
// tick once the hour counter has reached the interval. The counter counts every tick, whatever the
// settings, and goes back to 0 only when a download is started; so with auto download off the
// interval has no effect, an interval of 0 or 1 downloads at every tick, and switching auto
// download on after a long time downloads at the next tick.
class DownloadSettings;

class DownloadSchedule {
public:
    // True when the program's start is to start an automatic download.
    static bool DownloadAtStartup(const DownloadSettings& settings);
    // Counts one tick of the hourly timer; true when an automatic download is due now.
    bool OnHourTick(const DownloadSettings& settings);

    int hourCounter() const { return m_hourCounter; }

private:
    int m_hourCounter = 0; // ticks since the last scheduled download
};
