#include "platform/OpenFileLimit.h"

#include <algorithm>
#include <sys/resource.h>

namespace {

// A worker with a multi handle of its own: the probe's socket, the worker's event loop wake-up and
// libcurl's wake-up pair. Workers sharing a handle: each its socket, each handle its wake-up pair.
// The program keeps the rest for its own files, the store and standard streams.
constexpr quint64 kOwnHandleWorker = 4;
constexpr quint64 kSocket = 1;
constexpr quint64 kSharedHandle = 2;
constexpr quint64 kReserve = 64;

} // namespace

OpenFileLimit RaiseOpenFileLimit() {
    OpenFileLimit result;
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) != 0)
        return result;
    result.before = files.rlim_cur;
    result.hard = files.rlim_max;
    result.now = files.rlim_cur;
    if (files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        if (::setrlimit(RLIMIT_NOFILE, &files) == 0)
            result.now = files.rlim_cur;
    }
    return result;
}

quint64 DescriptorsForWorkers(int workers, int workersPerHandle) {
    const quint64 count = quint64(std::max(workers, 0));
    if (workersPerHandle <= 1)
        return kReserve + kOwnHandleWorker * count;
    const quint64 perHandle = quint64(workersPerHandle);
    return kReserve + kSocket * count + kSharedHandle * ((count + perHandle - 1) / perHandle);
}

int WorkersForDescriptors(quint64 limit, int workersPerHandle) {
    constexpr quint64 kMost = quint64(1) << 30;
    if (limit <= DescriptorsForWorkers(1, workersPerHandle))
        return 1;
    // A first guess from the cost of one worker, then the exact count around it.
    const quint64 perWorker = workersPerHandle <= 1 ? kOwnHandleWorker : kSocket;
    quint64 workers = std::min<quint64>((limit - kReserve) / perWorker, kMost);
    while (workers > 1 && DescriptorsForWorkers(int(workers), workersPerHandle) > limit)
        --workers;
    return int(workers);
}
