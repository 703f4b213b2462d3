#include "app/ProgramState.h"

#include "app/SettingsStore.h"
#include "download/ProxyListImport.h"
#include "platform/Registry.h"
#include "sysproxy/ProxyMenuBuilder.h"
#include "sysproxy/SystemProxy.h"

#include <utility>

ProgramState::ProgramState(QObject* parent, int maxVerifyWorkers)
    : QObject(parent), m_model(&m_location), m_scheduler(m_model, m_verifyConfig, nullptr, maxVerifyWorkers) {
    // The end of a verification run applies the best proxy.
    m_scheduler.SetSwitchSystemProxy([this](const QString& text) {
        const QString before = CurrentProxy();
        if (SwitchSystemProxy(text) && CurrentProxy() != before)
            m_runSwitchedTo = CurrentProxy();
    });
    connect(&m_scheduler, &VerifyScheduler::RunConcluded, this, &ProgramState::AnnounceRunEnd);
    connect(&m_proxySwitcher, &SystemProxySwitcher::iconChanged, this, &ProgramState::proxyIconChanged);
    connect(&m_proxySwitcher, &SystemProxySwitcher::currentProxyChanged, this,
            &ProgramState::currentProxyChanged);
    connect(&m_proxySwitcher, &SystemProxySwitcher::currentProxyChanged, &m_model,
            &ProxyListModel::SetProxyInUse);
    connect(&m_notices, &DesktopNotifications::notShown, this, &ProgramState::noticeNotShown);
}

QString ProgramState::RunNoticeBody(int verified, int available, const QString& switchedTo) {
    QString body = tr("共验证 %1 个代理，其中 %2 个可用。").arg(verified).arg(available);
    if (!switchedTo.isEmpty())
        body += tr("\n桌面的代理已切换为 %1。").arg(switchedTo);
    return body;
}

void ProgramState::AnnounceRunEnd() {
    const QString switchedTo = std::exchange(m_runSwitchedTo, QString());
    if (!m_announceRuns)
        return;
    const QString summary = switchedTo.isEmpty() ? tr("代理验证完毕") : tr("代理验证完毕，已切换代理");
    m_notices.Notify(summary,
                     RunNoticeBody(m_scheduler.verifiedCount(), m_scheduler.availableCount(), switchedTo));
}

ProgramState::~ProgramState() {
    QuitVerifyWorkers();
}

void ProgramState::Start() {
    LoadSettingSections();
    LoadSettings();
    if (CurrentScheduleSettings().autoDownload)
        StartListDownload(false);
}

void ProgramState::LoadSettingSections() {
    if (m_sectionsLoaded)
        return;
    m_sectionsLoaded = true;
    m_verifyConfig.LoadVerifySettings();
    m_listDownloader.Settings().LoadDownloadSettings();
    m_runSettings.LoadRunSettings();
    m_listDownloader.SetImporter(MakeProxyListImporter(m_model, m_listDownloader.Settings()));
}

void ProgramState::LoadSettings() {
    SystemProxy& desktop = m_proxySwitcher.Backend();
    const settingsstore::SystemProxy system = settingsstore::ParseSystemProxy(
        desktop.ReadProxyServer(), QString::number(desktop.ReadProxyEnable()));
    if (!system.serverText.isEmpty()) {
        const QString saved = settingsstore::SavedLineOfProxy(system.serverText);
        settingsstore::AddSavedLine(m_model, saved.isEmpty() ? system.serverText : saved, true);
    }
    m_proxySwitcher.RestoreCurrentProxy(system.enabled ? system.serverText : QString());

    settingsstore::LoadProxyList(m_model);
    m_model.UpdateStatusText();
}

QPoint ProgramState::LoadWindowPosition(const QRect& workArea) const {
    return settingsstore::LoadWindowPosition(workArea);
}

bool ProgramState::SaveSettings(const QPoint& windowPosition) {
    settingsstore::SaveWindowPosition(windowPosition);
    settingsstore::SaveProxyList(m_model);
    return Registry::instance().flush();
}

bool ProgramState::SaveProxyList() {
    settingsstore::SaveProxyList(m_model);
    return Registry::instance().flush();
}

namespace {

// The login of the list's entry for the proxy of `text`; none when the list has no such entry.
ProxyLogin ListLoginOf(const ProxyListModel& model, const QString& text) {
    ProxyLineParts parts;
    if (!ReadProxyLine(text, parts))
        return {};
    const QString key = MakeProxyKey(parts.host, parts.port, parts.type);
    if (!model.ContainsKey(key))
        return {};
    for (int row = 0; row < model.Count(); ++row) {
        if (!model.HasLogin(row))
            continue;
        const std::optional<ProxyEndpoint> endpoint = model.Endpoint(row);
        if (endpoint && !endpoint->user.isEmpty() &&
            MakeProxyKey(endpoint->HostText(), endpoint->port, ProxyTypeText(endpoint->kind)) == key)
            return {endpoint->user, endpoint->password};
    }
    return {};
}

} // namespace

bool ProgramState::SwitchSystemProxy(const QString& text) {
    return m_proxySwitcher.SwitchSystemProxy(text, ListLoginOf(m_model, text));
}

bool ProgramState::UseNoProxy() {
    m_proxySwitcher.SetCurrentProxy(QString());
    return m_proxySwitcher.SwitchSystemProxy(QString());
}

void ProgramState::SetSystemProxyBackend(SystemProxy* backend) {
    m_proxySwitcher.SetBackend(backend);
}

bool ProgramState::OnProxyMenuCommand(int command) {
    return ::OnProxyMenuCommand(command, m_model, [this](const QString& text) { SwitchSystemProxy(text); });
}

ScheduleSettings ProgramState::CurrentScheduleSettings() const {
    ScheduleSettings schedule;
    const VerifySettings& verify = m_verifyConfig.settings();
    schedule.reverify = verify.reverify != 0;
    schedule.reverifyInterval = verify.reverifyInterval;
    schedule.favouritesOnly = verify.favouritesOnly != 0;
    m_listDownloader.FillScheduleSettings(schedule);
    return schedule;
}

bool ProgramState::OnHourTick() {
    if (!m_counters.HourTick(CurrentScheduleSettings()))
        return false;
    StartListDownload(false);
    return true;
}

bool ProgramState::OnMinuteTick() {
    const ScheduleSettings schedule = CurrentScheduleSettings();
    if (!m_counters.MinuteTick(schedule))
        return false;
    if (schedule.favouritesOnly) {
        SelectFavourites();
        VerifySelected();
    } else {
        VerifyAll();
    }
    return true;
}

void ProgramState::StartListDownload(bool interactive) {
    m_listDownloader.StartListDownload(interactive);
}
