#pragma once
// One verification run driven to its end for a caller that is not the manager dialog (the command
// line): starts the scheduler over the whole list or its favourites, counts what finished, and
// tells when the run is over, after the end-of-run actions (delete, sort, favourites, best proxy;
// where no row succeeded, after the scheduler fetched the sites directly to decide on them).
// Stop() is the stop button: jobs not reported are abandoned and their rows read "未验证" again.
#include <QElapsedTimer>
#include <QObject>

class ProxyListModel;
class VerifyConfig;
class VerifyScheduler;

class VerifyRun : public QObject {
    Q_OBJECT
public:
    enum class StartResult { Started, NoProxies, NoSites, NoWorkers, AlreadyRunning };

    struct Progress {
        int done = 0;    // jobs reported
        int total = 0;   // rows the run covers
        int working = 0; // jobs handed out and not reported
        int failed = 0;  // reported without any site succeeding
        qint64 elapsedMs = 0;
    };

    VerifyRun(VerifyScheduler& scheduler, ProxyListModel& list, const VerifyConfig& config,
              QObject* parent = nullptr);

    // The whole list, or only its ticked rows (which become the selection, as the scheduled run of
    // favourites does).
    StartResult Start(bool favouritesOnly);
    void Stop();

    bool IsRunning() const { return m_running; }
    bool WasStopped() const { return m_stopped; }
    Progress CurrentProgress() const;

Q_SIGNALS:
    // A job was evaluated into `row` (the row's texts and score are final for this run).
    void rowVerified(int row, bool available);
    // The run ended: every row was verified and the end-of-run actions ran, or it was stopped.
    void finished(bool stopped);

private:
    void OnSchedulerEnded();

    VerifyScheduler& m_scheduler;
    ProxyListModel& m_list;
    const VerifyConfig& m_config;
    QElapsedTimer m_clock;
    Progress m_progress;
    bool m_running = false;
    bool m_stopped = false;
};
