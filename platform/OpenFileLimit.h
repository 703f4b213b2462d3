#pragma once
// The process's limit of open files. Every verify worker holds a descriptor or more (its socket,
// its event loop's wake-up descriptor, libcurl's own), so a large pool needs more than the usual
// 1,024.
#include <QtGlobal>

struct OpenFileLimit {
    quint64 before = 0; // the soft limit found
    quint64 now = 0;    // the soft limit after raising it
    quint64 hard = 0;   // the most the system allows this process
};

// Raises the soft limit to the hard limit and tells what it was, is and could be.
OpenFileLimit RaiseOpenFileLimit();

// Descriptors a pool of `workers` verify workers needs besides the program's own.
// `workersPerHandle` is how many workers share one libcurl multi handle: 1 where each has its own
// (a desktop worker, a judge fetch), more in the command line's probe pool.
quint64 DescriptorsForWorkers(int workers, int workersPerHandle = 1);
// The largest pool that fits in `limit` open files (at least 1).
int WorkersForDescriptors(quint64 limit, int workersPerHandle = 1);
