#include "util/CurlMultiEngine.h"

#include <QtGlobal>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace {

thread_local CurlMultiEngine* t_engine = nullptr;
thread_local int t_shard = 0;

// One transfer handed to a shard: the caller waits on it until `done`.
struct Request {
    CURL* easy = nullptr;
    const std::function<bool()>* limitReached = nullptr;
    const std::function<int()>* nextCheckMs = nullptr;
    qint64 dueMs = 0;     // when its limits are to be looked at next
    bool touched = false; // libcurl worked on it since they were looked at
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    CURLcode result = CURLE_OK;
};

// A shard waits at most this long between two looks at its transfers' limits.
constexpr int kLongestWaitMs = 500;

qint64 NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

// One multi handle driven through libcurl's socket interface on an epoll set, so that a turn works
// only on the transfers whose sockets are ready (a multi handle of many transfers asked with
// curl_multi_perform() would look at every one of them every time).
class CurlMultiEngine::Shard {
public:
    Shard()
        : m_multi(curl_multi_init()), m_epoll(::epoll_create1(EPOLL_CLOEXEC)),
          m_wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
        if (m_multi == nullptr || m_epoll < 0 || m_wake < 0)
            return;
        epoll_event wake{};
        wake.events = EPOLLIN;
        wake.data.fd = m_wake;
        ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_wake, &wake);
        curl_multi_setopt(m_multi, CURLMOPT_SOCKETFUNCTION, &Shard::OnSocket);
        curl_multi_setopt(m_multi, CURLMOPT_SOCKETDATA, this);
        curl_multi_setopt(m_multi, CURLMOPT_TIMERFUNCTION, &Shard::OnTimer);
        curl_multi_setopt(m_multi, CURLMOPT_TIMERDATA, this);
        m_thread = std::thread([this] { Run(); });
        m_running = true;
    }
    ~Shard() {
        {
            const std::lock_guard lock(m_mutex);
            m_quit = true;
        }
        if (m_running) {
            Wake();
            m_thread.join();
        }
        if (m_multi != nullptr)
            curl_multi_cleanup(m_multi);
        for (const int fd : {m_epoll, m_wake}) {
            if (fd >= 0)
                ::close(fd);
        }
    }
    Shard(const Shard&) = delete;
    Shard& operator=(const Shard&) = delete;

    CURLcode Perform(Request& request) {
        if (!m_running)
            return CURLE_OUT_OF_MEMORY;
        {
            const std::lock_guard lock(m_mutex);
            m_incoming.push_back(&request);
        }
        Wake();
        std::unique_lock lock(request.mutex);
        request.ended.wait(lock, [&request] { return request.done; });
        return request.result;
    }

private:
    void Wake() {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(m_wake, &one, sizeof one);
    }

    static int OnSocket(CURL* easy, curl_socket_t socket, int what, void* self, void*) {
        auto* shard = static_cast<Shard*>(self);
        if (what == CURL_POLL_REMOVE) {
            ::epoll_ctl(shard->m_epoll, EPOLL_CTL_DEL, socket, nullptr);
            shard->m_owners.erase(socket);
            return 0;
        }
        epoll_event event{};
        event.events = (what & CURL_POLL_IN ? EPOLLIN : 0u) | (what & CURL_POLL_OUT ? EPOLLOUT : 0u);
        event.data.fd = socket;
        const bool known = shard->m_owners.count(socket) != 0;
        shard->m_owners[socket] = easy;
        ::epoll_ctl(shard->m_epoll, known ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, socket, &event);
        return 0;
    }

    static int OnTimer(CURLM*, long timeoutMs, void* self) {
        static_cast<Shard*>(self)->m_timerDueMs = timeoutMs < 0 ? -1 : NowMs() + timeoutMs;
        return 0;
    }

    Request* RequestOf(CURL* easy) const {
        const auto at = std::find_if(m_active.cbegin(), m_active.cend(),
                                     [easy](const Request* r) { return r->easy == easy; });
        return at != m_active.cend() ? *at : nullptr;
    }

    // Ends the active transfer at `index` with `code` and wakes its caller.
    void Finish(std::size_t index, CURLcode code) {
        Request* request = m_active[index];
        curl_multi_remove_handle(m_multi, request->easy);
        m_active[index] = m_active.back();
        m_active.pop_back();
        // Woken while the lock is held: the caller cannot return (and free the request) before.
        const std::lock_guard lock(request->mutex);
        request->result = code;
        request->done = true;
        request->ended.notify_one();
    }

    // False when the shard is to end.
    bool TakeIncoming() {
        std::vector<Request*> added;
        {
            const std::lock_guard lock(m_mutex);
            added.swap(m_incoming);
            if (m_quit && added.empty() && m_active.empty())
                return false;
        }
        for (Request* request : added) {
            // As with a multi handle of its own: nothing another transfer looked up, verified or
            // agreed on is reused (names, the certificate store, TLS sessions).
            curl_easy_setopt(request->easy, CURLOPT_DNS_CACHE_TIMEOUT, 0L);
            curl_easy_setopt(request->easy, CURLOPT_CA_CACHE_TIMEOUT, 0L);
            curl_easy_setopt(request->easy, CURLOPT_SSL_SESSIONID_CACHE, 0L);
            request->dueMs = NowMs();
            m_active.push_back(request);
            if (curl_multi_add_handle(m_multi, request->easy) != CURLM_OK)
                Finish(m_active.size() - 1, CURLE_OUT_OF_MEMORY);
        }
        return true;
    }

    void FinishReported() {
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(m_multi, &left)) {
            if (message->msg != CURLMSG_DONE)
                continue;
            const auto at = std::find_if(m_active.cbegin(), m_active.cend(), [message](const Request* r) {
                return r->easy == message->easy_handle;
            });
            if (at != m_active.cend())
                Finish(std::size_t(at - m_active.cbegin()), message->data.result);
        }
    }

    // Each transfer libcurl worked on, and each whose limits fall due, is asked whether a limit cut
    // it (as a transfer of its own multi handle is after each of its turns); returns the wait
    // until the next look is due.
    int CheckLimits() {
        const qint64 now = NowMs();
        qint64 next = now + kLongestWaitMs;
        for (std::size_t i = 0; i < m_active.size();) {
            Request* request = m_active[i];
            if (request->touched || now >= request->dueMs) {
                request->touched = false;
                if ((*request->limitReached)()) {
                    Finish(i, CURLE_ABORTED_BY_CALLBACK);
                    continue;
                }
                request->dueMs = now + (*request->nextCheckMs)();
            }
            next = std::min(next, request->dueMs);
            ++i;
        }
        if (m_timerDueMs >= 0)
            next = std::min(next, m_timerDueMs);
        return int(std::clamp<qint64>(next - now, 0, kLongestWaitMs));
    }

    void OnTimeout() {
        m_timerDueMs = -1;
        int running = 0;
        curl_multi_socket_action(m_multi, CURL_SOCKET_TIMEOUT, 0, &running);
        for (Request* request : m_active)
            request->touched = true;
    }

    void Run() {
        epoll_event events[64];
        while (TakeIncoming()) {
            if (m_timerDueMs >= 0 && NowMs() >= m_timerDueMs)
                OnTimeout();
            FinishReported();
            const int wait = CheckLimits();
            const int count = ::epoll_wait(m_epoll, events, 64, wait);
            for (int i = 0; i < count; ++i) {
                const int fd = events[i].data.fd;
                if (fd == m_wake) {
                    std::uint64_t ignored = 0;
                    [[maybe_unused]] const ssize_t got = ::read(m_wake, &ignored, sizeof ignored);
                    continue;
                }
                const auto owner = m_owners.find(fd);
                Request* request = owner != m_owners.end() ? RequestOf(owner->second) : nullptr;
                const std::uint32_t ready = events[i].events;
                const int mask = (ready & EPOLLIN ? CURL_CSELECT_IN : 0) |
                                 (ready & EPOLLOUT ? CURL_CSELECT_OUT : 0) |
                                 (ready & (EPOLLERR | EPOLLHUP) ? CURL_CSELECT_ERR : 0);
                int running = 0;
                curl_multi_socket_action(m_multi, fd, mask, &running);
                if (request != nullptr)
                    request->touched = true;
            }
            FinishReported();
        }
    }

    CURLM* m_multi;
    int m_epoll;
    int m_wake;
    bool m_running = false;
    std::thread m_thread;
    std::mutex m_mutex;
    std::vector<Request*> m_incoming; // under m_mutex
    bool m_quit = false;              // under m_mutex
    // The shard's thread only:
    std::vector<Request*> m_active;
    std::unordered_map<curl_socket_t, CURL*> m_owners; // each socket libcurl watches, by transfer
    qint64 m_timerDueMs = -1;                          // when libcurl wants its time-outs run
};

CurlMultiEngine::CurlMultiEngine() = default;

CurlMultiEngine::~CurlMultiEngine() = default;

void CurlMultiEngine::UseOnThisThread(CurlMultiEngine* engine, int shard) {
    t_engine = engine;
    t_shard = shard;
}

CurlMultiEngine* CurlMultiEngine::OfThisThread() {
    return t_engine;
}

CurlMultiEngine::Shard& CurlMultiEngine::ShardOf(int index) {
    const std::lock_guard lock(m_mutex);
    std::unique_ptr<Shard>& shard = m_shards[index];
    if (!shard)
        shard = std::make_unique<Shard>();
    return *shard;
}

CURLcode CurlMultiEngine::Perform(CURL* easy, const std::function<bool()>& limitReached,
                                  const std::function<int()>& nextCheckMs) {
    Request request;
    request.easy = easy;
    request.limitReached = &limitReached;
    request.nextCheckMs = &nextCheckMs;
    return ShardOf(t_shard).Perform(request);
}
