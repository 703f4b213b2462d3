// How long the location tool takes to make the location file from the country database, and how
// large the file is. Targets: under 5 s, under 8 MB. The size is the number of ranges times the
// record length: neighbouring blocks of one country are already one range, and 47 bytes is as close
// as records can lie, so the file can only shrink by leaving out data.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr qint64 kTimeLimitMs = 5000;
constexpr qint64 kSizeLimitBytes = 8'000'000; // 8 MB

// The record count and record length from the file's header (offsets 4 and 10, little-endian).
bool readHeader(const QString& path, quint32& count, quint32& length) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = file.read(12);
    if (header.size() != 12)
        return false;
    const auto byte = [&](int i) { return quint32(quint8(header[i])); };
    count = byte(4) | byte(5) << 8 | byte(6) << 16 | byte(7) << 24;
    length = byte(10) | byte(11) << 8;
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString output = dir.filePath(QStringLiteral("wry.dll"));
    qint64 best = -1;
    for (int run = 0; run < 3; ++run) {
        QProcess tool;
        tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QElapsedTimer clock;
        clock.start();
        tool.start(QStringLiteral(TARNWICK_BINARY_DIR "/tools/tarnwick-mklocation"),
                   {QStringLiteral("--geoip"), output});
        if (!tool.waitForFinished(120000) || tool.exitStatus() != QProcess::NormalExit ||
            tool.exitCode() != 0) {
            std::printf("location file: the tool failed\n");
            return 1;
        }
        const qint64 ms = clock.elapsed();
        best = best < 0 ? ms : qMin(best, ms);
    }
    const qint64 bytes = QFileInfo(output).size();
    const double megabytes = double(bytes) / 1e6;
    quint32 count = 0, length = 0;
    if (!readHeader(output, count, length)) {
        std::printf("location file: the tool wrote no readable header\n");
        return 1;
    }
    std::printf("location file from the country database (best of three)\n");
    std::printf("  %-40s %8lld ms   %s (limit %lld ms)\n", "make the file", static_cast<long long>(best),
                best < kTimeLimitMs ? "ok" : "TOO SLOW", static_cast<long long>(kTimeLimitMs));
    std::printf("  %-40s %8.2f MB   %s (limit %lld bytes)\n", "size of the file", megabytes,
                bytes < kSizeLimitBytes ? "ok" : "TOO LARGE", static_cast<long long>(kSizeLimitBytes));
    // Records 0 and N are fillers; the ranges lie between them.
    std::printf("  %lld bytes: %u ranges in records of %u bytes\n", static_cast<long long>(bytes),
                count > 0 ? count - 1 : 0, length);
    return 0;
}
