#pragma once
// Many transfers of synchronous code on one thread. Each body given to Spawn() runs on a fiber of
// its own (a small stack of its own, switched to and from on the loop's thread); when its code
// reaches a transfer (InternetClient's Perform), the transfer joins the loop's one libcurl multi
// handle and the fiber is put aside until it has ended, so that a waiting transfer holds neither a
// thread nor a stack of the kernel's. The code that sets a transfer up, takes its data and decides
// what came of it is the caller's own and the same as on a thread of its own: a fiber only
// changes where the waiting happens.
//
// The multi handle is driven through libcurl's socket interface on an epoll set; the limit check
// of each transfer is called on the loop's own stack whenever it falls due and after every turn
// that worked on the transfer, as a transfer of its own multi handle calls it after each of its
// turns.
#include <curl/curl.h>

#include <cstddef>
#include <functional>
#include <memory>

class CurlFiberLoop {
public:
    // Stack of each fiber unless the loop is given another size: the probe code itself uses a few
    // KiB of it, the libcurl work of its transfers runs on the loop thread's stack. There is no
    // guard page below a stack (ten thousand of them would cost more than the probes); a fiber that
    // ran past the end of its stack ends the program when it is next switched out.
    static constexpr std::size_t kDefaultStackBytes = 256 * 1024;

    explicit CurlFiberLoop(std::size_t stackBytes = kDefaultStackBytes);
    // Every fiber must have ended (Run() returned).
    ~CurlFiberLoop();
    CurlFiberLoop(const CurlFiberLoop&) = delete;
    CurlFiberLoop& operator=(const CurlFiberLoop&) = delete;

    // False when the loop could not get its multi handle or epoll set.
    bool IsUsable() const;
    // Adds a fiber that runs `body` once Run() runs; false when its stack could not be made.
    // Only before Run() or from a fiber of this loop.
    bool Spawn(std::function<void()> body);
    // Runs the fibers and their transfers on the calling thread until every fiber has ended.
    void Run();

    // The loop whose fiber runs on the calling thread, or nullptr outside a fiber.
    static CurlFiberLoop* Current();

    // From a fiber of this loop: runs `easy` to its end while the loop's other fibers run.
    // `limitReached` ends the transfer when it returns true (the result is then
    // CURLE_ABORTED_BY_CALLBACK); `nextCheckMs` says when it wants to be asked next.
    CURLcode Perform(CURL* easy, const std::function<bool()>& limitReached,
                     const std::function<int()>& nextCheckMs);

    class Impl;

private:
    std::unique_ptr<Impl> m_impl;
};
