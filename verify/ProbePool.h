#pragma once
// The engine of the command line's large runs: up to ten thousand probes at once work through the
// jobs of one run in list order. Each probe is a fiber (a small stack of its own) on one of a few
// loop threads, kFibersPerLoop to a thread; a fiber takes the next job itself and leaves its report
// in a shared batch, and the owner's thread is woken once per batch, not once per job. The probes
// are the desktop worker's own: each fiber probes through a CVerifyProxyThread of its own whose
// thread never runs (ProbeJobHere), and when that code reaches a transfer the fiber is put aside
// until the transfer has ended (CurlFiberLoop), so that a probe waiting out a stalled peer holds no
// thread.
//
// Nothing ever waits for a loop thread; a pool that is stopped or deleted leaves them to end by
// themselves (a pending probe is cut within a second), and the application's end waits a little
// for them.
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
    struct Done {
        int job = 0; // index of the job in the list given to Start()
        JobReport report;
    };

    explicit ProbePool(const InternetTimeouts& timeouts, QObject* parent = nullptr);
    // Stops the pool (see Stop()) without waiting for its threads.
    ~ProbePool() override;

    // Probes `jobs` in their order with `threads` probes at once (at most one per job). False when
    // not even one could be started.
    bool Start(std::vector<ProbeJob> jobs, int threads);
    // Every pending probe is cut short and no further job is taken; reports not yet taken
    // are dropped.
    void Stop();

    // Probes the pool was started with, less those that could not be made.
    int Threads() const;
    // Jobs handed out so far: always the first Taken() of the list.
    int Taken() const;
    // The reports that arrived since the last call, in no particular order.
    std::vector<Done> TakeReports();
    // Gives up every job that has been probed for longer than `ms`: its index is returned once and
    // its report, should it still come, is dropped. A fresh probe takes the stalled one's place.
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
