#pragma once
// The owner of everything the program knows and does without a window: the proxy list, the verify
// and download settings, the verification runs, the list downloads, the hour and minute schedule,
// the desktop's proxy and the loading and saving of the settings store. The floating window and the
// dialogs hold a reference to one and show it; the command-line program holds one without widgets.
#include "download/ListDownloader.h"
#include "platform/DesktopNotifications.h"
#include "proxy/LocationLookup.h"
#include "proxy/ProxyListModel.h"
#include "settings/RunSettings.h"
#include "settings/ScheduleCounters.h"
#include "sysproxy/SystemProxySwitcher.h"
#include "verify/VerifyConfig.h"
#include "verify/VerifyScheduler.h"

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>

class SystemProxy;

class ProgramState : public QObject {
    Q_OBJECT
public:
    // `maxVerifyWorkers` bounds the verification's pool (the desktop program keeps 200).
    explicit ProgramState(QObject* parent = nullptr, int maxVerifyWorkers = VerifyScheduler::kMaxWorkers);
    // Every worker still held is told to end; nothing waits for it.
    ~ProgramState() override;

    ProxyListModel& Model() { return m_model; }
    const ProxyListModel& Model() const { return m_model; }
    VerifyConfig& Verify() { return m_verifyConfig; }
    const VerifyConfig& Verify() const { return m_verifyConfig; }
    VerifyScheduler& Scheduler() { return m_scheduler; }
    ListDownloader& Downloader() { return m_listDownloader; }
    const ListDownloader& Downloader() const { return m_listDownloader; }
    const ScheduleCounters& Counters() const { return m_counters; }
    // The run settings: browser-only visibility, the tray icon ("Place icon on systray"; its
    // signal trayIconApplied tells the window to add or remove the icon), the desktop shortcut and
    // the start with the session.
    RunSettings& Run() { return m_runSettings; }
    const RunSettings& Run() const { return m_runSettings; }

    // The program starts: every settings section, the desktop's proxy and the saved list are read,
    // and the list download starts when "Auto download Proxy List when start" is on.
    void Start();
    // Reads the verify, download and run settings (once; later calls do nothing).
    void LoadSettingSections();
    // The start-up read: the desktop's current proxy (added to the list as a favourite) and the
    // saved proxy list.
    void LoadSettings();
    // The window position saved beside the list, read with the work area it must lie in.
    QPoint LoadWindowPosition(const QRect& workArea) const;
    // Writes the window position and the list, and the store at once (the session may end now);
    // false when the store was not written. The changes then stay pending: the program's exit
    // tries once more and reports a failure there.
    bool SaveSettings(const QPoint& windowPosition);
    // Writes the list alone, and the store at once; false when the store was not written.
    bool SaveProxyList();

    // The desktop's proxy: the entry text applied (empty for none), switching and the icon that
    // shows whether a proxy is in use (IDI_PROXY_ON or IDI_PROXY_OFF).
    QString CurrentProxy() const { return m_proxySwitcher.CurrentProxy(); }
    // True when the text was a proxy (or empty) and the desktop kept both values. The login of the
    // list's entry of that proxy goes with it (SystemProxySwitcher::SwitchSystemProxy).
    bool SwitchSystemProxy(const QString& text);
    bool UseNoProxy();
    int ProxyIconId() const { return m_proxySwitcher.IconId(); }
    // Where the desktop's proxy is written and read (tests and the command line choose one).
    void SetSystemProxyBackend(SystemProxy* backend);
    SystemProxy& SystemProxyBackend() const { return m_proxySwitcher.Backend(); }
    // Commands ID_PROXY_FIRST .. ID_PROXY_LAST of the proxy menu; false for any other command.
    bool OnProxyMenuCommand(int command);

    // The settings the two scheduled actions read at every tick.
    ScheduleSettings CurrentScheduleSettings() const;
    // IDT_SCHEDULED_DOWNLOAD: counts the hour; starts a list download when one is due. True when it
    // started one.
    bool OnHourTick();
    // IDT_SCHEDULED_REVERIFY: counts the minute; starts the re-verification when one is due. True
    // when it did.
    bool OnMinuteTick();
    // A list download of the configured list URL into "Download.txt"; `interactive` for one the user
    // asked for (its progress and messages are shown).
    void StartListDownload(bool interactive = false);

    void VerifyAll() { m_scheduler.VerifyAll(); }
    void VerifySelected() { m_scheduler.VerifySelected(); }
    void SelectFavourites() { m_scheduler.SelectFavourites(); }
    // The program is ending: every worker is told to end and is released, without waiting.
    void QuitVerifyWorkers() { m_scheduler.ReleaseWorkers(); }

    // The desktop program tells the user what it did on its own: the end of every run, with its
    // counts and the proxy a run switched the desktop to, goes to the desktop's notifications
    // (noticeNotShown where none are shown). The command line says it on its own streams.
    void AnnounceRuns(bool on) { m_announceRuns = on; }
    DesktopNotifications& Notices() { return m_notices; }
    // "共验证 N 个代理，其中 M 个可用。", then "桌面的代理已切换为 X。" when the run switched.
    static QString RunNoticeBody(int verified, int available, const QString& switchedTo);

Q_SIGNALS:
    // The floating icon to show: a proxy is in use or not.
    void proxyIconChanged(int iconId);
    // The proxy in use now, empty for none.
    void currentProxyChanged(const QString& currentProxy);
    // A notice the desktop's notification service did not take.
    void noticeNotShown(const QString& summary, const QString& body);

private:
    LocationLookup m_location; // the program's location file, for the model's new entries
    ProxyListModel m_model;
    // The verify settings and sites and the scheduler that runs verifications over m_model;
    // declared after the model, which they use.
    VerifyConfig m_verifyConfig;
    VerifyScheduler m_scheduler;
    ListDownloader m_listDownloader;
    SystemProxySwitcher m_proxySwitcher; // the one record of the proxy in use
    ScheduleCounters m_counters;
    RunSettings m_runSettings;
    bool m_sectionsLoaded = false;
    void AnnounceRunEnd();
    DesktopNotifications m_notices;
    bool m_announceRuns = false;
    QString m_runSwitchedTo; // the proxy the run being concluded switched the desktop to
};
