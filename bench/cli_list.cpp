// tarnwick-cli list over a stored list of 100,000 proxies, the real executable in a private XDG
// tree: the wall time and the peak memory of `list --format json` (written row by row), against
// the CSV and the table of the same list. JSON must stay under the table's peak memory.
//   bench_cli_list
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

constexpr int kRows = 100000;
// The table's peak before JSON was written row by row (a whole QJsonDocument took 330 MiB).
constexpr qint64 kJsonLimitKiB = 160 * 1024;

struct Measured {
    qint64 ms = -1;
    qint64 peakKiB = 0;
    qint64 outputBytes = 0;
    int status = -1;
};

// The list file: every row typed, most with a description, as a downloaded and located list is.
QByteArray MakeList() {
    QByteArray list;
    list.reserve(kRows * 40);
    for (int i = 0; i < kRows; ++i) {
        list += "10." + QByteArray::number((i >> 16) & 255) + '.' + QByteArray::number((i >> 8) & 255) + '.' +
                QByteArray::number(i & 255) + ':' + QByteArray::number(1024 + i % 60000);
        list += i % 3 == 0 ? "@HTTP" : i % 3 == 1 ? "@SOCKS5" : "@HTTPS";
        if (i % 4 != 0)
            list += " ;北京市 电信";
        list += "\r\n";
    }
    return list;
}

// Runs tarnwick-cli with the arguments, its standard output into `output`, and measures its wall
// time and its own peak memory.
Measured RunCli(const QList<QByteArray>& args, const QByteArray& output) {
    const QByteArray program = TARNWICK_BINARY_DIR "/tarnwick-cli";
    std::vector<char*> argv{const_cast<char*>(program.constData())};
    for (const QByteArray& arg : args)
        argv.push_back(const_cast<char*>(arg.constData()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, 1, output.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    Measured m;
    QElapsedTimer clock;
    clock.start();
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, program.constData(), &actions, nullptr, argv.data(), environ);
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
    m.outputBytes = QFile(QString::fromLocal8Bit(output)).size();
    return m;
}

// The best time and the highest peak of three runs.
Measured BestOfThree(const QList<QByteArray>& args, const QByteArray& output) {
    Measured best;
    for (int run = 0; run < 3; ++run) {
        const Measured m = RunCli(args, output);
        if (m.status != 0)
            return m;
        best.ms = best.ms < 0 ? m.ms : std::min(best.ms, m.ms);
        best.peakKiB = std::max(best.peakKiB, m.peakKiB);
        best.outputBytes = m.outputBytes;
        best.status = 0;
    }
    return best;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    for (const char* name : {"config", "data", "runtime"}) {
        const QByteArray path = QFile::encodeName(dir.filePath(QString::fromLatin1(name)));
        if (!dir.isValid() || ::mkdir(path.constData(), 0700) != 0) {
            std::printf("cli list: cannot make the private folders\n");
            return 1;
        }
    }
    ::setenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("config"))).constData(), 1);
    ::setenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data"))).constData(), 1);
    ::setenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.filePath(QStringLiteral("runtime"))).constData(), 1);
    for (const char* name : {"XDG_CURRENT_DESKTOP", "KDE_FULL_SESSION", "KDE_SESSION_VERSION", "DISPLAY"})
        ::unsetenv(name);

    const QByteArray listFile = QFile::encodeName(dir.filePath(QStringLiteral("list.txt")));
    {
        QFile file(QString::fromLocal8Bit(listFile));
        if (!file.open(QIODevice::WriteOnly) || file.write(MakeList()) < 0) {
            std::printf("cli list: cannot write the list file\n");
            return 1;
        }
    }
    const QByteArray output = QFile::encodeName(dir.filePath(QStringLiteral("out")));
    const Measured imported = RunCli({"import", listFile}, output);
    if (imported.status != 0) {
        std::printf("cli list: the import failed\n");
        return 1;
    }
    std::printf("tarnwick-cli list over %d stored proxies (import %lld ms, peak %.1f MiB; best of three)\n",
                kRows, static_cast<long long>(imported.ms), double(imported.peakKiB) / 1024.0);

    const struct {
        const char* format;
        bool limited;
    } formats[] = {{"json", true}, {"csv", false}, {"table", false}};
    for (const auto& f : formats) {
        const Measured m = BestOfThree({"list", "--format", f.format}, output);
        if (m.status != 0) {
            std::printf("cli list: list --format %s failed\n", f.format);
            return 1;
        }
        std::printf("  list --format %-6s %8lld ms  peak %7.1f MiB  output %6.1f MB", f.format,
                    static_cast<long long>(m.ms), double(m.peakKiB) / 1024.0, double(m.outputBytes) / 1e6);
        if (f.limited)
            std::printf("  %s (limit %lld MiB)", m.peakKiB < kJsonLimitKiB ? "ok" : "TOO MUCH",
                        static_cast<long long>(kJsonLimitKiB / 1024));
        std::printf("\n");
    }
    return 0;
}
