// How long the location tool takes, and how much memory it needs, to make the location file from a
// "start,end,country" CSV of the size of DB-IP's monthly IP-to-Country Lite file (about 320,000
// IPv4 and 280,000 IPv6 rows, 25 MB). The CSV is made here: address-ordered ranges of random sizes
// over the public IPv4 space, neighbours of different countries as in the published file, a few
// stretches of unknown space ("ZZ"), then the IPv6 rows. Targets: under 2 s, under 128 MiB.
#include "proxy/CountryNames.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

namespace {

constexpr int kIpv4Rows = 320'000;
constexpr int kIpv6Rows = 280'000;
constexpr qint64 kTimeLimitMs = 2000;
constexpr qint64 kMemoryLimitKiB = 128 * 1024;

QStringList countryCodes() {
    QFile file(CountryNames::DefaultCodesFile());
    QStringList codes;
    if (!file.open(QIODevice::ReadOnly))
        return codes;
    const QJsonArray list =
        QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("3166-1")).toArray();
    for (const QJsonValue& value : list)
        codes << value.toObject().value(QStringLiteral("alpha_2")).toString();
    return codes;
}

QByteArray dotted(quint32 address) {
    return QByteArray::number(address >> 24) + '.' + QByteArray::number((address >> 16) & 0xFF) + '.' +
           QByteArray::number((address >> 8) & 0xFF) + '.' + QByteArray::number(address & 0xFF);
}

QByteArray ipv6Text(quint64 high, quint64 low) {
    Q_IPV6ADDR bytes;
    for (int i = 0; i < 8; ++i) {
        bytes[i] = quint8(high >> (56 - 8 * i));
        bytes[8 + i] = quint8(low >> (56 - 8 * i));
    }
    return QHostAddress(bytes).toString().toLatin1();
}

// The next code, never the one before it: the published file merges neighbours of one country.
QByteArray nextCode(QRandomGenerator& random, const QStringList& codes, QByteArray& previous) {
    QByteArray code;
    do {
        code =
            random.bounded(50) == 0 ? QByteArray("ZZ") : codes[random.bounded(int(codes.size()))].toLatin1();
    } while (code == previous);
    previous = code;
    return code;
}

QByteArray makeCsv(const QStringList& codes) {
    QRandomGenerator random(20270101);
    QByteArray csv;
    csv.reserve(26'000'000);
    QByteArray previous;
    // 1.0.0.0 to 223.255.255.255 in kIpv4Rows ranges of about the average size, from one address
    // to several thousand times it, as the real file's are.
    const quint64 first = 0x01000000, last = 0xDFFFFFFF;
    const quint64 average = (last - first + 1) / kIpv4Rows;
    quint64 start = first;
    for (int row = 0; row < kIpv4Rows && start <= last; ++row) {
        const quint64 size =
            row == kIpv4Rows - 1 ? last - start + 1 : 1 + random.bounded(quint32(2 * average - 1));
        const quint64 end = qMin(last, start + size - 1);
        csv += dotted(quint32(start)) + ',' + dotted(quint32(end)) + ',' + nextCode(random, codes, previous) +
               '\n';
        start = end + 1;
    }
    // The IPv6 rows from 2001:200::, each a few /48 to a few /32.
    quint64 high = 0x2001020000000000ull;
    for (int row = 0; row < kIpv6Rows; ++row) {
        const quint64 size = quint64(1 + random.bounded(1u << 16)) << 16; // in units of 2^64
        csv += ipv6Text(high, 0) + ',' + ipv6Text(high + size - 1, ~quint64(0)) + ',' +
               nextCode(random, codes, previous) + '\n';
        high += size;
    }
    return csv;
}

struct Measured {
    qint64 ms = 0;
    qint64 peakKiB = 0;
    int status = -1;
};

// Runs the tool and measures its wall time and its own peak memory.
Measured runTool(const QByteArray& csv, const QByteArray& output) {
    const QByteArray tool = TARNWICK_BINARY_DIR "/tools/tarnwick-mklocation";
    const char* argv[] = {tool.constData(), "--country-csv", csv.constData(), output.constData(), nullptr};
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    Measured m;
    QElapsedTimer clock;
    clock.start();
    pid_t pid = 0;
    const int spawned =
        ::posix_spawn(&pid, tool.constData(), &actions, nullptr, const_cast<char* const*>(argv), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return m;
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid)
        return m;
    m.ms = clock.elapsed();
    m.peakKiB = usage.ru_maxrss;
    m.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return m;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList codes = countryCodes();
    if (codes.size() < 200) {
        std::printf("location CSV: no ISO 3166-1 list (iso-codes)\n");
        return 1;
    }
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("dbip-country-lite.csv"));
    const QString output = dir.filePath(QStringLiteral("wry.dll"));
    {
        QFile file(csv);
        if (!file.open(QIODevice::WriteOnly) || file.write(makeCsv(codes)) < 0) {
            std::printf("location CSV: cannot write the CSV\n");
            return 1;
        }
    }
    qint64 best = -1, peak = 0;
    for (int run = 0; run < 3; ++run) {
        const Measured m = runTool(QFile::encodeName(csv), QFile::encodeName(output));
        if (m.status != 0) {
            std::printf("location CSV: the tool failed\n");
            return 1;
        }
        best = best < 0 ? m.ms : qMin(best, m.ms);
        peak = qMax(peak, m.peakKiB);
    }
    std::printf("location file from a %d + %d row country CSV of %.1f MB (best of three)\n", kIpv4Rows,
                kIpv6Rows, double(QFileInfo(csv).size()) / 1e6);
    std::printf("  %-40s %8lld ms   %s (limit %lld ms)\n", "make the file", static_cast<long long>(best),
                best < kTimeLimitMs ? "ok" : "TOO SLOW", static_cast<long long>(kTimeLimitMs));
    std::printf("  %-40s %8.1f MiB  %s (limit %lld MiB)\n", "peak memory of the tool", double(peak) / 1024.0,
                peak < kMemoryLimitKiB ? "ok" : "TOO MUCH", static_cast<long long>(kMemoryLimitKiB / 1024));
    QFile made(output);
    const QByteArray header = made.open(QIODevice::ReadOnly) ? made.read(8) : QByteArray();
    const auto byte = [&](int i) { return quint32(quint8(header.at(i))); };
    // Records 0 and N are fillers; the ranges lie between them.
    const quint32 count = header.size() == 8 ? byte(4) | byte(5) << 8 | byte(6) << 16 | byte(7) << 24 : 0;
    std::printf("  %-40s %8.2f MB   %u ranges\n", "size of the file", double(QFileInfo(output).size()) / 1e6,
                count > 0 ? count - 1 : 0);
    return 0;
}
