#include "verify/VerifyRun.h"

#include "proxy/ProxyListModel.h"
#include "verify/VerifyConfig.h"
#include "verify/VerifyScheduler.h"

#include <QTimer>

VerifyRun::VerifyRun(VerifyScheduler& scheduler, ProxyListModel& list, const VerifyConfig& config,
                     QObject* parent)
    : QObject(parent), m_scheduler(scheduler), m_list(list), m_config(config) {
    connect(&m_scheduler, &VerifyScheduler::RowVerified, this, [this](int row, bool available) {
        if (!m_running)
            return;
        ++m_progress.done;
        if (!available)
            ++m_progress.failed;
        Q_EMIT rowVerified(row, available);
    });
    connect(&m_scheduler, &VerifyScheduler::EndVerifyRun, this, &VerifyRun::OnSchedulerEnded);
}

VerifyRun::StartResult VerifyRun::Start(bool favouritesOnly) {
    if (m_running || m_scheduler.runningJobs() != 0)
        return StartResult::AlreadyRunning;
    if (m_config.EnabledSiteCount() == 0)
        return StartResult::NoSites;
    if (m_scheduler.ThreadLimit() <= 0)
        return StartResult::NoWorkers; // the run would wait for a stop that never comes
    int total = m_list.Count();
    if (favouritesOnly) {
        m_scheduler.SelectFavourites();
        total = int(m_list.SelectedRows().size());
    }
    if (total == 0)
        return StartResult::NoProxies;

    m_progress = Progress{};
    m_progress.total = total;
    m_stopped = false;
    m_running = true;
    m_clock.start();
    if (favouritesOnly)
        m_scheduler.VerifySelected();
    else
        m_scheduler.VerifyAll();
    return StartResult::Started;
}

void VerifyRun::Stop() {
    if (!m_running)
        return;
    m_stopped = true;
    m_scheduler.StopVerify();
}

VerifyRun::Progress VerifyRun::CurrentProgress() const {
    if (!m_running)
        return m_progress;
    Progress p = m_progress;
    p.working = m_scheduler.runningJobs();
    p.elapsedMs = m_clock.elapsed();
    return p;
}

void VerifyRun::OnSchedulerEnded() {
    if (!m_running)
        return;
    // The scheduler ends the run before its end-of-run actions, in the same call, or after them
    // where it fetched the sites first: the run is over once that call has returned.
    QTimer::singleShot(0, this, [this] {
        if (!m_running)
            return;
        m_running = false;
        m_progress.elapsedMs = m_clock.elapsed();
        Q_EMIT finished(m_stopped);
    });
}
