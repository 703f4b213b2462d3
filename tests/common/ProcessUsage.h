#pragma once
// What this process has used so far, for memory checks in tests and figures in benchmarks.
#include <QtGlobal>

namespace testsupport {

// Peak resident memory (VmHWM) in KiB; -1 when it cannot be read.
qint64 PeakRssKiB();
// Resident memory now (VmRSS) in KiB; -1 when it cannot be read.
qint64 ResidentKiB();
// User plus system CPU time of the whole process (every thread), in seconds.
double CpuSeconds();

} // namespace testsupport
