// How long the location tool takes to make the location file from the country database, and how
// large the file is. Targets: under 5 s, under 8 MB.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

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
    std::printf("location file: made from the country database in %lld ms (best of 3; target under 5000 ms), "
                "%lld bytes = %.1f MB (target under 8 MB)\n",
                static_cast<long long>(best), static_cast<long long>(bytes),
                double(bytes) / (1024.0 * 1024.0));
    return 0;
}
