/*
 * Reads memory figures from the kernel's status text for this process, and adds user and system
 * time for the CPU figure.
 */
#include "ProcessUsage.h"

#include <QByteArray>
#include <QFile>

#include <sys/resource.h>

namespace testsupport {
namespace {

// A "Name:   1234 kB" line of /proc/self/status.
qint64 StatusKiB(const QByteArray& name) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // The colon keeps a longer name from matching; after "VmRSS:" the rest trims to "5120 kB",
        // say, whose first word gives 5120.
        if (line.startsWith(name + ':'))
            return line.mid(name.size() + 1).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

} // namespace

qint64 PeakRssKiB() {
    return StatusKiB("VmHWM");
}

qint64 ResidentKiB() {
    return StatusKiB("VmRSS");
}

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

} // namespace testsupport
