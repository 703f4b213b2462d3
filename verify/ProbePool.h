#pragma once
// The engine of the command line's large runs: up to ten thousand threads with small stacks probe
// the jobs of one run in list order. A thread takes the next job itself and leaves its report in a
// shared batch; the owner's thread is woken once per batch, not once per job, and nothing it does
// holds up a probe. The probes are the desktop worker's own: each thread probes through a
// CVerifyProxyThread of its own whose thread never runs (ProbeJobHere).
//
// The threads are started by a few starter threads, so that the owner's thread returns at once and
// the first probes begin while the last threads are made. Nothing ever waits for a pool thread; a
// pool that is stopped or deleted leaves its threads to end by themselves (a pending probe is cut
// within a second), and the application's end waits a little for them.
#include "util/InternetClient.h"
#include "verify/JobReport.h"
#include "verify/ProbeJob.h"

#include <QObject>

#include <cstddef>
#include <memory>
#include <vector>

class ProbePool : public QObject {
    Q_OBJECT
public:
    // Stack of each pool thread: a probe uses a few dozen KiB of it.
    static constexpr std::size_t kStackBytes = 512 * 1024;

    struct Done {
        int job = 0; // index of the job in the list given to Start()
        JobReport report;
    };

    explicit ProbePool(const InternetTimeouts& timeouts, QObject* parent = nullptr);
    // Stops the pool (see Stop()) without waiting for its threads.
    ~ProbePool() override;

    // Probes `jobs` in their order on `threads` threads (at most one per job). False when not even
    // one thread could be started.
    bool Start(std::vector<ProbeJob> jobs, int threads);
    // Every thread's pending probe is cut short and no further job is taken; reports not yet taken
    // are dropped.
    void Stop();

    // Threads the pool was started with, less those that could not be made.
    int Threads() const;
    // Jobs handed out so far: always the first Taken() of the list.
    int Taken() const;
    // The reports that arrived since the last call, in no particular order.
    std::vector<Done> TakeReports();
    // Gives up every job that has been probed for longer than `ms`: its index is returned once and
    // its report, should it still come, is dropped. A fresh thread takes the stalled one's place.
    std::vector<int> GiveUpJobsOlderThan(qint64 ms);

Q_SIGNALS:
    // Reports are waiting for TakeReports(); sent once for every batch.
    void reportsArrived();

public:
    // What the pool's threads share with it; they keep it alive as long as they run.
    struct Shared;

protected:
    bool event(QEvent* e) override;

private:
    std::shared_ptr<Shared> m_shared;
};
