#pragma once
// Shared libcurl multi handles for the transfers of many threads. A transfer of its own multi
// handle holds three descriptors (its socket and the multi handle's wake-up pair); here up to
// kTransfersPerShard transfers share one multi handle and one thread, so that ten thousand
// transfers at once need little more than ten thousand descriptors.
//
// The calling thread hands its easy handle over and sleeps until the transfer has ended; the
// shard's thread runs it and calls the caller's limit check (on the shard's thread, while the caller
// sleeps) whenever it falls due and after every turn of the multi handle, just as a transfer of its
// own multi handle would. What a transfer does and how it ends are the caller's code either way.
#include <curl/curl.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>

class CurlMultiEngine {
public:
    static constexpr int kTransfersPerShard = 32;

    CurlMultiEngine();
    // Ends the shards' threads; every transfer must have ended.
    ~CurlMultiEngine();
    CurlMultiEngine(const CurlMultiEngine&) = delete;
    CurlMultiEngine& operator=(const CurlMultiEngine&) = delete;

    // The calling thread's transfers go to shard `shard` of `engine` (nullptr: their own multi
    // handle again). The engine must outlive the thread's use of it.
    static void UseOnThisThread(CurlMultiEngine* engine, int shard);
    // The engine of the calling thread, or nullptr.
    static CurlMultiEngine* OfThisThread();

    // Runs `easy` to its end on the calling thread's shard. `limitReached` ends the transfer when
    // it returns true (the result is then CURLE_ABORTED_BY_CALLBACK); `nextCheckMs` says when it
    // wants to be asked next.
    CURLcode Perform(CURL* easy, const std::function<bool()>& limitReached,
                     const std::function<int()>& nextCheckMs);

    class Shard;

private:
    Shard& ShardOf(int index);

    std::mutex m_mutex;
    std::map<int, std::unique_ptr<Shard>> m_shards;
};
