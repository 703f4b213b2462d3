#include "verify/ProbePool.h"

#include "util/CurlFiberLoop.h"
#include "verify/CVerifyProxyThread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <pthread.h>
#include <thread>
#include <vector>

namespace {

const QEvent::Type kReportsEvent = QEvent::Type(QEvent::registerEventType());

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

// One fiber's place in the pool. Each has its own mutex, so that ten thousand fibers taking and
// reporting jobs do not queue on one lock.
struct Slot {
    std::mutex mutex;                    // guards the fields below
    CVerifyProxyThread* probe = nullptr; // the fiber's probe context while it exists
    int job = -1;                        // the job being probed, -1 none
    qint64 startedMs = 0;                // when that job was taken
    bool givenUp = false;                // its job was given up: the fiber ends after it
};

} // namespace

struct ProbePool::Shared {
    InternetTimeouts timeouts;
    std::vector<ProbeJob> jobs; // not changed once threads run
    std::atomic<int> next{0};   // the next job to take
    std::atomic<bool> stop{false};
    QElapsedTimer clock;

    std::vector<std::unique_ptr<Slot>> slots; // the first threads' places; not changed once they run
    std::atomic<int> failed{0};               // fibers that could not be made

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

// The fibers one loop thread carries. A loop turns its multi handle over only the transfers whose
// sockets are ready, but looks at every transfer that falls due: a few hundred keep each turn short.
constexpr std::size_t kFibersPerLoop = 256;

// Allocator room made for a loop thread before its fibers begin (about what 256 probe contexts and
// their transfers take), in blocks small enough to come from the thread's own arena.
constexpr std::size_t kArenaRoomBytes = 8 * 1024 * 1024;
constexpr std::size_t kArenaRoomBlockBytes = 96 * 1024;

// glibc grows a thread's allocator arena a few pages at a time, each step a change of the
// process's address space under the lock that every page fault of every thread takes too: ten
// thousand fibers setting up at once spent most of their start waiting on it. Growing the arena
// in 96 KiB steps first and handing the room back leaves it made (only its pages are given
// back to the kernel), so the fibers' own allocations no longer change the address space.
void MakeArenaRoom() {
    std::vector<void*> blocks;
    blocks.reserve(kArenaRoomBytes / kArenaRoomBlockBytes);
    for (std::size_t made = 0; made < kArenaRoomBytes; made += kArenaRoomBlockBytes)
        blocks.push_back(std::malloc(kArenaRoomBlockBytes));
    for (auto at = blocks.rbegin(); at != blocks.rend(); ++at)
        std::free(*at);
}

// What a loop thread is started with.
struct LoopStart {
    std::shared_ptr<ProbePool::Shared> shared;
    std::vector<Slot*> slots; // one fiber each
};

// Takes jobs in list order until none is left, the pool stops or this fiber's job was given up.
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

// One fiber's life: a probe context of its own, jobs in list order until none is left.
void RunFiber(ProbePool::Shared& s, Slot& slot) {
    CVerifyProxyThread probe;
    probe.SetTimeouts(s.timeouts);
    {
        const std::lock_guard lock(slot.mutex);
        slot.probe = &probe;
        if (s.stop.load())
            probe.StopProbes();
    }
    RunJobs(s, slot, probe);
    const std::lock_guard lock(slot.mutex);
    slot.probe = nullptr;
}

void* LoopThread(void* raw) {
    std::unique_ptr<LoopStart> start(static_cast<LoopStart*>(raw));
    ProbePool::Shared& s = *start->shared;
    MakeArenaRoom();
    {
        CurlFiberLoop loop;
        for (Slot* slot : start->slots) {
            if (!loop.Spawn([&s, slot] { RunFiber(s, *slot); }))
                ++s.failed;
        }
        loop.Run();
    }
    // The last use of the pool's state by this thread: it may be freed with this reference.
    start.reset();
    CountThread(-1);
    return nullptr;
}

// Starts a loop thread for `slots`; false (and every slot counted as failed) when it could not.
bool LaunchLoop(const std::shared_ptr<ProbePool::Shared>& shared, std::vector<Slot*> slots) {
    const int count = int(slots.size());
    auto* start = new LoopStart{shared, std::move(slots)};
    pthread_attr_t attributes;
    ::pthread_attr_init(&attributes);
    ::pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    CountThread(+1);
    pthread_t thread{};
    const int created = ::pthread_create(&thread, &attributes, &LoopThread, start);
    ::pthread_attr_destroy(&attributes);
    if (created == 0)
        return true;
    delete start;
    CountThread(-1);
    shared->failed += count;
    return false;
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
    for (std::size_t first = 0; first < count; first += kFibersPerLoop) {
        std::vector<Slot*> share;
        for (std::size_t i = first; i < std::min(count, first + kFibersPerLoop); ++i)
            share.push_back(s.slots[i].get());
        LaunchLoop(m_shared, std::move(share));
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
    std::vector<Slot*> fresh;
    {
        const std::lock_guard lock(s.mutex);
        if (s.stop.load())
            return givenUp;
        const qint64 now = s.clock.elapsed();
        s.ForEachSlot([&](Slot& slot) {
            const std::lock_guard slotLock(slot.mutex);
            if (slot.givenUp || slot.job < 0 || now - slot.startedMs <= ms)
                return;
            slot.givenUp = true;
            givenUp.push_back(slot.job);
            if (slot.probe != nullptr)
                slot.probe->StopProbes();
            fresh.push_back(nullptr);
        });
        for (Slot*& slot : fresh) {
            s.replacements.push_back(std::make_unique<Slot>());
            slot = s.replacements.back().get();
        }
    }
    // Each replacement on a loop of its own: the loops already running take no new fibers.
    for (Slot* slot : fresh)
        LaunchLoop(m_shared, {slot});
    return givenUp;
}

bool ProbePool::event(QEvent* e) {
    if (e->type() != kReportsEvent)
        return QObject::event(e);
    Q_EMIT reportsArrived();
    return true;
}
