#include "platform/OpenFileLimit.h"

#include <algorithm>
#include <sys/resource.h>

namespace {

// Per worker: the probe's socket, the worker's event loop wake-up, libcurl's resolver and wake-up
// pair; the program keeps the rest for its own files, the store and standard streams.
constexpr quint64 kPerWorker = 4;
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

quint64 DescriptorsForWorkers(int workers) {
    return kReserve + kPerWorker * quint64(std::max(workers, 0));
}

int WorkersForDescriptors(quint64 limit) {
    if (limit <= kReserve + kPerWorker)
        return 1;
    return int(std::min<quint64>((limit - kReserve) / kPerWorker, quint64(1) << 30));
}
