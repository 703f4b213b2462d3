#include "util/CurlFiberLoop.h"

#include <QtGlobal>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <deque>
#include <sys/epoll.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace {

// A loop looks at its transfers' limits at least this often.
constexpr int kLongestWaitMs = 500;
// Fiber stacks made at once, in one mapping of at most kChunkBytes (or of one stack).
constexpr std::size_t kStacksPerChunk = 64;
constexpr std::size_t kChunkBytes = 16 * 1024 * 1024;
// Written at the bottom of every fiber stack.
constexpr std::uint64_t kCanary = 0x5441524e5749434bULL;
// Fibers run between two turns of the multi handle.
constexpr int kFibersPerRound = 32;

qint64 NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

struct Fiber;

// A transfer of a fiber that waits for it.
struct Request {
    CURL* easy = nullptr;
    Fiber* fiber = nullptr;
    const std::function<bool()>* limitReached = nullptr;
    const std::function<int()>* nextCheckMs = nullptr;
    qint64 dueMs = 0;     // when its limits are to be looked at next
    bool touched = false; // libcurl worked on it since they were looked at
    CURLcode result = CURLE_OK;
};

struct Fiber {
    ucontext_t context{};
    char* stack = nullptr; // its lowest address
    std::function<void()> body;
    bool done = false;
};

// One mapping of fiber stacks.
struct Chunk {
    void* base;
    std::size_t bytes;
};

thread_local CurlFiberLoop* t_loop = nullptr; // the loop of the running fiber
thread_local Fiber* t_fiber = nullptr;        // the running fiber

} // namespace

class CurlFiberLoop::Impl {
public:
    explicit Impl(std::size_t stackBytes)
        : m_stackBytes(RoundedToPages(stackBytes)), m_multi(curl_multi_init()),
          m_epoll(::epoll_create1(EPOLL_CLOEXEC)) {
        if (!IsUsable())
            return;
        curl_multi_setopt(m_multi, CURLMOPT_SOCKETFUNCTION, &Impl::OnSocket);
        curl_multi_setopt(m_multi, CURLMOPT_SOCKETDATA, this);
        curl_multi_setopt(m_multi, CURLMOPT_TIMERFUNCTION, &Impl::OnTimer);
        curl_multi_setopt(m_multi, CURLMOPT_TIMERDATA, this);
    }
    ~Impl() {
        for (const auto* queue : {&m_ready, &m_woken}) {
            for (Fiber* fiber : *queue)
                delete fiber;
        }
        for (const Chunk& chunk : m_chunks)
            ::munmap(chunk.base, chunk.bytes);
        if (m_multi != nullptr)
            curl_multi_cleanup(m_multi);
        if (m_epoll >= 0)
            ::close(m_epoll);
    }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    bool IsUsable() const { return m_multi != nullptr && m_epoll >= 0; }

    bool Spawn(std::function<void()> body) {
        char* stack = TakeStack();
        if (stack == nullptr)
            return false;
        auto* fiber = new Fiber;
        fiber->stack = stack;
        fiber->body = std::move(body);
        // The lowest word of the stack: a fiber that ran past its end is caught when it is
        // switched out (see Resume()).
        std::memcpy(stack, &kCanary, sizeof kCanary);
        ::getcontext(&fiber->context);
        fiber->context.uc_stack.ss_sp = stack;
        fiber->context.uc_stack.ss_size = m_stackBytes;
        fiber->context.uc_link = &m_scheduler;
        ::makecontext(&fiber->context, &Impl::Enter, 0);
        ++m_live;
        m_ready.push_back(fiber);
        return true;
    }

    void Run(CurlFiberLoop* owner) {
        CurlFiberLoop* const outerLoop = t_loop;
        Fiber* const outerFiber = t_fiber;
        while (m_live > 0) {
            // Fibers whose transfers ended go on first, so that results come while the last new
            // fibers still wait to begin; new ones a few at a time, so that the transfers of the
            // first ones are under way while the next ones set theirs up.
            while (!m_woken.empty()) {
                Fiber* fiber = m_woken.front();
                m_woken.pop_front();
                Resume(owner, fiber);
            }
            for (int i = 0; i < kFibersPerRound && !m_ready.empty() && m_woken.empty(); ++i) {
                Fiber* fiber = m_ready.front();
                m_ready.pop_front();
                Resume(owner, fiber);
            }
            if (m_live > 0)
                Turn();
        }
        t_loop = outerLoop;
        t_fiber = outerFiber;
    }

    CURLcode Perform(CURL* easy, const std::function<bool()>& limitReached,
                     const std::function<int()>& nextCheckMs) {
        Fiber* fiber = t_fiber;
        // As with a multi handle of its own: nothing another transfer looked up, verified or agreed
        // on is reused (names, the certificate store, TLS sessions).
        curl_easy_setopt(easy, CURLOPT_DNS_CACHE_TIMEOUT, 0L);
        curl_easy_setopt(easy, CURLOPT_CA_CACHE_TIMEOUT, 0L);
        curl_easy_setopt(easy, CURLOPT_SSL_SESSIONID_CACHE, 0L);
        Request request;
        request.easy = easy;
        request.fiber = fiber;
        request.limitReached = &limitReached;
        request.nextCheckMs = &nextCheckMs;
        request.dueMs = NowMs();
        if (curl_multi_add_handle(m_multi, easy) != CURLM_OK)
            return CURLE_OUT_OF_MEMORY;
        m_active.push_back(&request);
        m_byEasy[easy] = &request;
        // Back to the loop; it switches here again once the transfer has ended.
        ::swapcontext(&fiber->context, &m_scheduler);
        return request.result;
    }

private:
    static void Enter() {
        Fiber* fiber = t_fiber;
        fiber->body();
        fiber->body = nullptr; // what the body holds goes while the fiber's stack is still there
        fiber->done = true;
        // Returning switches to uc_link, the loop.
    }

    void Resume(CurlFiberLoop* owner, Fiber* fiber) {
        t_loop = owner;
        t_fiber = fiber;
        ::swapcontext(&m_scheduler, &fiber->context);
        t_loop = nullptr;
        t_fiber = nullptr;
        if (std::memcmp(fiber->stack, &kCanary, sizeof kCanary) != 0)
            qFatal("a fiber of a curl fiber loop ran past the end of its %zu-byte stack", m_stackBytes);
        if (fiber->done) {
            Free(fiber);
            --m_live;
        }
    }

    void Free(Fiber* fiber) {
        m_freeStacks.push_back(fiber->stack);
        delete fiber;
    }

    static std::size_t RoundedToPages(std::size_t bytes) {
        const long page = ::sysconf(_SC_PAGESIZE);
        const std::size_t pageBytes = page > 0 ? std::size_t(page) : 4096;
        return (std::max(bytes, pageBytes) + pageBytes - 1) / pageBytes * pageBytes;
    }

    // A stack of an ended fiber, or one of a new chunk. Stacks come several to a mapping:
    // each mapping changes the process's address space under a lock that every page fault of
    // every thread takes too, and ten thousand of them at once are felt.
    char* TakeStack() {
        if (m_freeStacks.empty()) {
            const std::size_t stacks =
                std::clamp<std::size_t>(kChunkBytes / m_stackBytes, 1, kStacksPerChunk);
            const std::size_t bytes = m_stackBytes * stacks;
            void* base = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                                MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
            if (base == MAP_FAILED)
                return nullptr;
            m_chunks.push_back({base, bytes});
            for (std::size_t i = stacks; i-- > 0;)
                m_freeStacks.push_back(static_cast<char*>(base) + i * m_stackBytes);
        }
        char* stack = m_freeStacks.back();
        m_freeStacks.pop_back();
        return stack;
    }

    static int OnSocket(CURL* easy, curl_socket_t socket, int what, void* self, void*) {
        auto* loop = static_cast<Impl*>(self);
        if (what == CURL_POLL_REMOVE) {
            ::epoll_ctl(loop->m_epoll, EPOLL_CTL_DEL, socket, nullptr);
            loop->m_owners.erase(socket);
            return 0;
        }
        epoll_event event{};
        event.events = (what & CURL_POLL_IN ? EPOLLIN : 0u) | (what & CURL_POLL_OUT ? EPOLLOUT : 0u);
        event.data.fd = socket;
        const auto [at, added] = loop->m_owners.insert_or_assign(socket, easy);
        ::epoll_ctl(loop->m_epoll, added ? EPOLL_CTL_ADD : EPOLL_CTL_MOD, socket, &event);
        return 0;
    }

    static int OnTimer(CURLM*, long timeoutMs, void* self) {
        static_cast<Impl*>(self)->m_timerDueMs = timeoutMs < 0 ? -1 : NowMs() + timeoutMs;
        return 0;
    }

    // Ends the active transfer at `index` with `code`; its fiber goes on at the next round.
    void Finish(std::size_t index, CURLcode code) {
        Request* request = m_active[index];
        curl_multi_remove_handle(m_multi, request->easy);
        m_byEasy.erase(request->easy);
        m_active[index] = m_active.back();
        m_active.pop_back();
        request->result = code;
        m_woken.push_back(request->fiber);
    }

    void FinishReported() {
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(m_multi, &left)) {
            if (message->msg != CURLMSG_DONE)
                continue;
            const auto at = std::find(m_active.cbegin(), m_active.cend(), RequestOf(message->easy_handle));
            if (at != m_active.cend())
                Finish(std::size_t(at - m_active.cbegin()), message->data.result);
        }
    }

    Request* RequestOf(CURL* easy) const {
        const auto at = m_byEasy.find(easy);
        return at != m_byEasy.end() ? at->second : nullptr;
    }

    // Each transfer libcurl worked on, and each whose limits fall due, is asked whether a limit cut
    // it; returns the wait until the next look is due.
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

    // One turn of the multi handle: its time-outs, the ready sockets, the limits.
    void Turn() {
        if (m_timerDueMs >= 0 && NowMs() >= m_timerDueMs)
            OnTimeout();
        FinishReported();
        // With fibers waiting to go on, only the sockets already ready: the answers of the first
        // transfers come in while the later fibers still set theirs up.
        const int limitWait = CheckLimits();
        const int wait = !m_ready.empty() || !m_woken.empty() ? 0 : limitWait;
        epoll_event events[256];
        const int count = ::epoll_wait(m_epoll, events, 256, wait);
        for (int i = 0; i < count; ++i) {
            const int fd = events[i].data.fd;
            const std::uint32_t ready = events[i].events;
            const int mask = (ready & EPOLLIN ? CURL_CSELECT_IN : 0) |
                             (ready & EPOLLOUT ? CURL_CSELECT_OUT : 0) |
                             (ready & (EPOLLERR | EPOLLHUP) ? CURL_CSELECT_ERR : 0);
            const auto owner = m_owners.find(fd);
            Request* request = owner != m_owners.end() ? RequestOf(owner->second) : nullptr;
            int running = 0;
            curl_multi_socket_action(m_multi, fd, mask, &running);
            if (request != nullptr)
                request->touched = true;
        }
        FinishReported();
    }

    std::size_t m_stackBytes;
    std::vector<Chunk> m_chunks;
    std::vector<char*> m_freeStacks;
    CURLM* m_multi;
    int m_epoll;
    ucontext_t m_scheduler{};
    int m_live = 0;
    std::deque<Fiber*> m_ready; // new fibers, not yet begun
    std::deque<Fiber*> m_woken; // fibers whose transfers have ended
    std::vector<Request*> m_active;
    std::unordered_map<CURL*, Request*> m_byEasy;
    std::unordered_map<curl_socket_t, CURL*> m_owners; // each socket libcurl watches, by transfer
    qint64 m_timerDueMs = -1;
};

CurlFiberLoop::CurlFiberLoop(std::size_t stackBytes) : m_impl(std::make_unique<Impl>(stackBytes)) {}

CurlFiberLoop::~CurlFiberLoop() = default;

bool CurlFiberLoop::IsUsable() const {
    return m_impl->IsUsable();
}

bool CurlFiberLoop::Spawn(std::function<void()> body) {
    return m_impl->IsUsable() && m_impl->Spawn(std::move(body));
}

void CurlFiberLoop::Run() {
    m_impl->Run(this);
}

CurlFiberLoop* CurlFiberLoop::Current() {
    return t_fiber != nullptr ? t_loop : nullptr;
}

CURLcode CurlFiberLoop::Perform(CURL* easy, const std::function<bool()>& limitReached,
                                const std::function<int()>& nextCheckMs) {
    return m_impl->Perform(easy, limitReached, nextCheckMs);
}
