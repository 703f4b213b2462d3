#include "verify/ProbePool.h"

#include "util/CurlMultiEngine.h"
#include "verify/CVerifyProxyThread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <pthread.h>
#include <thread>

namespace {

const QEvent::Type kReportsEvent = QEvent::Type(QEvent::registerEventType());

// The owner starts this many threads; each of them starts its share of the rest before it probes.
constexpr std::size_t kStarters = 32;

// Pool threads alive in the process. The application's end waits a little for them, so that no
// thread is still inside Qt or libcurl while those are torn down (the command line ends with
// _Exit and never gets there).
std::atomic<int> g_live{0};

void WaitForPoolThreads() {
    for (int waited = 0; g_live.load() > 0 && waited < 2000; waited += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

void CountThread(int change) {
    g_live += change;
}

// One thread's place in the pool. Each has its own mutex, so that ten thousand threads taking and
// reporting jobs do not queue on one lock.
struct Slot {
    std::mutex mutex;                    // guards the fields below
    CVerifyProxyThread* probe = nullptr; // the thread's probe context while it exists
    int job = -1;                        // the job being probed, -1 none
    qint64 startedMs = 0;                // when that job was taken
    bool givenUp = false;                // its job was given up: the thread ends after it
};

} // namespace

struct ProbePool::Shared {
    InternetTimeouts timeouts;
    std::vector<ProbeJob> jobs; // not changed once threads run
    std::atomic<int> next{0};   // the next job to take
    std::atomic<bool> stop{false};
    QElapsedTimer clock;
    // The threads' transfers, kTransfersPerShard threads to a multi handle: about one descriptor a
    // probe rather than three.
    CurlMultiEngine engine;

    std::vector<std::unique_ptr<Slot>> slots; // the first threads' places; not changed once they run
    std::atomic<int> failed{0};               // threads that could not be made

    std::mutex mutex;                                // guards the fields below
    std::vector<std::unique_ptr<Slot>> replacements; // places of the threads that replaced stalled ones
    std::vector<Done> reports;
    QObject* receiver = nullptr; // the pool while it lives
    bool wakePending = false;    // an event is on its way to the receiver

    // Every place, the first threads' and the replacements'; the mutex is held.
    template <typename F> void ForEachSlot(F&& f) {
        for (const auto& slot : slots)
            f(*slot);
        for (const auto& slot : replacements)
            f(*slot);
    }
};

namespace {

struct ThreadStart {
    std::shared_ptr<ProbePool::Shared> shared;
    Slot* slot;
    std::size_t index; // the slot's place in the pool, which gives its transfers' shard
    // The slots this thread starts before it probes: first, first + stride, ... below end.
    std::size_t firstChild;
    std::size_t end;
};

void* PoolThread(void* raw);

bool Launch(ThreadStart* start) {
    pthread_attr_t attributes;
    ::pthread_attr_init(&attributes);
    ::pthread_attr_setstacksize(&attributes, ProbePool::kStackBytes);
    ::pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    CountThread(+1);
    pthread_t thread{};
    const int created = ::pthread_create(&thread, &attributes, &PoolThread, start);
    ::pthread_attr_destroy(&attributes);
    if (created == 0)
        return true;
    delete start;
    CountThread(-1);
    return false;
}

void StartChildren(const ThreadStart& start) {
    ProbePool::Shared& s = *start.shared;
    for (std::size_t child = start.firstChild; child < start.end && !s.stop.load(); child += kStarters) {
        if (!Launch(new ThreadStart{start.shared, s.slots[child].get(), child, 0, 0}))
            ++s.failed;
    }
}

// Takes jobs in list order until none is left, the pool stops or this thread's job was given up.
void RunJobs(ProbePool::Shared& s, Slot& slot, CVerifyProxyThread& probe) {
    while (!s.stop.load()) {
        const int job = s.next.fetch_add(1);
        if (job >= int(s.jobs.size()))
            return;
        {
            const std::lock_guard lock(slot.mutex);
            if (slot.givenUp)
                return;
            slot.job = job;
            slot.startedMs = s.clock.elapsed();
        }
        JobReport report = probe.ProbeJobHere(s.jobs[std::size_t(job)]);
        {
            const std::lock_guard lock(slot.mutex);
            slot.job = -1;
            if (slot.givenUp)
                return;
        }
        const std::lock_guard lock(s.mutex);
        if (s.stop.load())
            return;
        s.reports.push_back({job, std::move(report)});
        if (!s.wakePending && s.receiver != nullptr) {
            s.wakePending = true;
            QCoreApplication::postEvent(s.receiver, new QEvent(kReportsEvent));
        }
    }
}

void* PoolThread(void* raw) {
    std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(raw));
    ProbePool::Shared& s = *start->shared;
    StartChildren(*start);
    {
        CVerifyProxyThread probe;
        probe.SetTimeouts(s.timeouts);
        CurlMultiEngine::UseOnThisThread(&s.engine, int(start->index / CurlMultiEngine::kTransfersPerShard));
        {
            const std::lock_guard lock(start->slot->mutex);
            start->slot->probe = &probe;
            if (s.stop.load())
                probe.StopProbes();
        }
        RunJobs(s, *start->slot, probe);
        CurlMultiEngine::UseOnThisThread(nullptr, 0);
        const std::lock_guard lock(start->slot->mutex);
        start->slot->probe = nullptr;
    }
    // The last use of the pool's state by this thread: it may be freed with this reference.
    start.reset();
    CountThread(-1);
    return nullptr;
}

} // namespace

ProbePool::ProbePool(const InternetTimeouts& timeouts, QObject* parent)
    : QObject(parent), m_shared(std::make_shared<Shared>()) {
    static std::once_flag waitAtTheEnd;
    std::call_once(waitAtTheEnd, [] { qAddPostRoutine(&WaitForPoolThreads); });
    m_shared->timeouts = timeouts;
    m_shared->receiver = this;
}

ProbePool::~ProbePool() {
    Stop();
    const std::lock_guard lock(m_shared->mutex);
    m_shared->receiver = nullptr;
}

bool ProbePool::Start(std::vector<ProbeJob> jobs, int threads) {
    Shared& s = *m_shared;
    const std::size_t count = std::min<std::size_t>(std::size_t(std::max(threads, 0)), jobs.size());
    if (count == 0 || !s.slots.empty())
        return false;
    s.jobs = std::move(jobs);
    s.clock.start();
    for (std::size_t i = 0; i < count; ++i)
        s.slots.push_back(std::make_unique<Slot>());
    const std::size_t starters = std::min(count, kStarters);
    std::size_t started = 0;
    for (std::size_t i = 0; i < starters; ++i) {
        if (Launch(new ThreadStart{m_shared, s.slots[i].get(), i, i + kStarters, count})) {
            ++started;
            continue;
        }
        // The starter's share is started here instead.
        StartChildren(ThreadStart{m_shared, nullptr, i, i + kStarters, count});
        ++s.failed;
    }
    return s.failed.load() < int(count);
}

void ProbePool::Stop() {
    Shared& s = *m_shared;
    const std::lock_guard lock(s.mutex);
    s.stop = true;
    s.reports.clear();
    s.ForEachSlot([](Slot& slot) {
        const std::lock_guard slotLock(slot.mutex);
        if (slot.probe != nullptr)
            slot.probe->StopProbes();
    });
}

int ProbePool::Threads() const {
    // Given-up threads have each been replaced: the count stays that of the start.
    return int(m_shared->slots.size()) - m_shared->failed.load();
}

int ProbePool::Taken() const {
    return std::min(m_shared->next.load(), int(m_shared->jobs.size()));
}

std::vector<ProbePool::Done> ProbePool::TakeReports() {
    std::vector<Done> taken;
    const std::lock_guard lock(m_shared->mutex);
    taken.swap(m_shared->reports);
    m_shared->wakePending = false;
    return taken;
}

std::vector<int> ProbePool::GiveUpJobsOlderThan(qint64 ms) {
    Shared& s = *m_shared;
    std::vector<int> givenUp;
    std::vector<std::pair<Slot*, std::size_t>> fresh;
    {
        const std::lock_guard lock(s.mutex);
        if (s.stop.load())
            return givenUp;
        const qint64 now = s.clock.elapsed();
        std::size_t places = s.slots.size() + s.replacements.size();
        s.ForEachSlot([&](Slot& slot) {
            const std::lock_guard slotLock(slot.mutex);
            if (slot.givenUp || slot.job < 0 || now - slot.startedMs <= ms)
                return;
            slot.givenUp = true;
            givenUp.push_back(slot.job);
            if (slot.probe != nullptr)
                slot.probe->StopProbes();
            fresh.emplace_back(nullptr, places++);
        });
        for (auto& [slot, index] : fresh) {
            s.replacements.push_back(std::make_unique<Slot>());
            slot = s.replacements.back().get();
        }
    }
    for (const auto& [slot, index] : fresh) {
        if (!Launch(new ThreadStart{m_shared, slot, index, 0, 0}))
            ++s.failed;
    }
    return givenUp;
}

bool ProbePool::event(QEvent* e) {
    if (e->type() != kReportsEvent)
        return QObject::event(e);
    Q_EMIT reportsArrived();
    return true;
}
