// tarnwick-cli verify, the real executable, over 10,000 loopback proxies of which 4,000 accept and
// never answer, at 200 and at 2,000 workers. Each run is set against its ideal bound (the probes'
// times alone, the never-answering ones' time-outs above all, divided over the workers) and against
// `xargs -P` of curl with the same time-outs at the same concurrency. Prints the wall times, the
// ratios, the CPU time per probe and the peak memory of the command line.
//
// With --https the site is an https:// one: each answering proxy takes the CONNECT and plays the
// site itself with a certificate of a CA made for the run (tests/common/tls_peers.py), so every
// probe makes a full TLS handshake and checks the certificate. The command line trusts only the
// system's store: it runs in a mount namespace of its own (`unshare -rm`) in which the system's
// bundle, /etc/ssl/certs/ca-certificates.crt, is that bundle with the run's CA added; curl and the
// calibration probes get the same bundle.
//   bench_cli_verify [--https] [WORKERS...]
#include "common/PeerProcess.h"

#include "common/LoopbackPorts.h"
#include "common/TestCertificates.h"
#include "proxy/ProxyEndpoint.h"
#include "res/resource.h"
#include "util/InternetClient.h"
#include "verify/CVerifyProxyThread.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

using namespace testsupport;

namespace {

constexpr int kAnswering = 6000;
constexpr int kSilent = 4000;
constexpr int kPortsPerPeer = 1000;
const QByteArray kPage = "<html><head><title>Loopback page</title></head><body>verify me</body></html>";
const QString kVerify = QStringLiteral("verify me");
// Never fetched: every proxy of the bench answers (or not) by itself.
const QString kHttpSite = QStringLiteral("http://127.0.0.1:9/");
const QString kHttpsSite = QStringLiteral("https://127.0.0.1:9/");
QString g_site = kHttpSite;
const char* const kSystemBundle = "/etc/ssl/certs/ca-certificates.crt";

struct Entry {
    quint16 port;
    bool silent;
};

struct Measured {
    double seconds = 0;
    double cpuSeconds = 0;
    long peakKiB = 0;
    int status = -1;
};

// Ports outside the kernel's ephemeral range, so that the test ports other processes pick never
// collide with them and the clients' own ports never run short.
std::vector<quint16> FreePortsBelowEphemeral(int count) {
    std::vector<quint16> ports;
    for (int port = 20000; port < 32768 && int(ports.size()) < count; ++port) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // As the peers bind: a port whose last connections wait in TIME_WAIT is free for them.
        const int reuse = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(quint16(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
            ports.push_back(quint16(port));
        ::close(fd);
    }
    return ports;
}

double ProbeSeconds(quint16 port) {
    CVerifyProxyThread worker;
    ProbeJob job(ProxyEndpoint::FromProxyLine(QStringLiteral("127.0.0.1:%1@HTTP").arg(port)), 0, 0);
    job.AddSite(g_site, kVerify);
    worker.SetJob(job);
    worker.SetReportTarget(nullptr, WM_VERIFY_DONE);
    QElapsedTimer clock;
    clock.start();
    worker.RunJob();
    return double(clock.nsecsElapsed()) * 1e-9;
}

double ChildCpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// The signal that asked the benchmark to end early (Ctrl-C, SIGTERM), or 0.
volatile std::sig_atomic_t g_interrupted = 0;

void OnInterrupt(int signal) {
    g_interrupted = signal;
}

// An interrupted benchmark ends what it started and returns, so that the peers are stopped and the
// temporary folder is removed.
void EndEarlyOnInterrupt() {
    struct sigaction action{};
    action.sa_handler = OnInterrupt;
    ::sigemptyset(&action.sa_mask);
    action.sa_flags = 0; // no SA_RESTART: the wait for a run returns at once
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}

// Runs `/bin/sh -c command` in a process group of its own and measures it: wall time, CPU time of
// it and everything it waited for, and its own peak memory. An interrupt ends the whole group.
Measured RunMeasured(const QByteArray& command) {
    Measured m;
    const double cpuBefore = ChildCpuSeconds();
    const char* argv[] = {"/bin/sh", "-c", command.constData(), nullptr};
    posix_spawnattr_t attributes;
    ::posix_spawnattr_init(&attributes);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    ::posix_spawnattr_setpgroup(&attributes, 0);
    QElapsedTimer clock;
    clock.start();
    pid_t pid = 0;
    const int spawned =
        ::posix_spawn(&pid, "/bin/sh", nullptr, &attributes, const_cast<char* const*>(argv), environ);
    ::posix_spawnattr_destroy(&attributes);
    if (spawned != 0)
        qFatal("cannot start %s", command.constData());
    int status = 0;
    rusage usage{};
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
        if (g_interrupted != 0)
            ::kill(-pid, SIGKILL);
    }
    m.seconds = double(clock.nsecsElapsed()) * 1e-9;
    m.cpuSeconds = ChildCpuSeconds() - cpuBefore;
    m.peakKiB = usage.ru_maxrss;
    m.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return m;
}

void UsePrivateFolders(const QString& root) {
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME",
                             "XDG_RUNTIME_DIR"}) {
        const QString dir = root + QLatin1Char('/') + QString::fromLatin1(name).toLower();
        QDir().mkpath(dir);
        qputenv(name, dir.toUtf8());
    }
    qunsetenv("XDG_CURRENT_DESKTOP");
    qputenv("GSETTINGS_BACKEND", "memory");
}

// The system's CA bundle with the run's CA after it.
bool WriteBundle(const QString& path, const QString& caFile) {
    QFile system(QString::fromLatin1(kSystemBundle));
    QFile ca(caFile);
    QFile bundle(path);
    if (!system.open(QIODevice::ReadOnly) || !ca.open(QIODevice::ReadOnly) ||
        !bundle.open(QIODevice::WriteOnly))
        return false;
    return bundle.write(system.readAll() + '\n' + ca.readAll()) > 0;
}

// `command` run where the system's bundle is `bundle`: a user and mount namespace of its own.
QByteArray WithBundle(const QByteArray& command, const QString& bundle) {
    return "unshare -rm sh -c 'mount --bind \"" + bundle.toUtf8() + "\" " + kSystemBundle + " && exec " +
           QByteArray(command).replace('\'', "'\\''") + "'";
}

int CountLines(const QString& path, const QByteArray& containing) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    int count = 0;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (!line.isEmpty() && line.contains(containing))
            ++count;
    }
    return count;
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir root;
    UsePrivateFolders(root.path());
    rlimit files{};
    ::getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &files);
    QCoreApplication app(argc, argv);
    EndEarlyOnInterrupt();
    // The worker counts to measure: the arguments, or 200 and 2,000; --https for an https:// site.
    bool https = false;
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--https")
            https = true;
        else
            counts.push_back(std::atoi(argv[i]));
    }
    if (counts.empty())
        counts = {200, 2000};
    TestCertificates certificates;
    const QString bundle = root.filePath(QStringLiteral("bundle.pem"));
    if (https) {
        g_site = kHttpsSite;
        if (!certificates.Make() || !WriteBundle(bundle, certificates.CaFile()))
            qFatal("certificates: %s", qPrintable(certificates.Error()));
        InternetClient::SetTestCaFile(bundle); // the calibration probes, in this process
        if (RunMeasured(WithBundle("true", bundle)).status != 0)
            qFatal("unshare -rm cannot bind-mount a CA bundle here");
    }

    std::printf("cli_verify: starting %d loopback proxies (%d never answering)...\n", kAnswering + kSilent,
                kSilent);
    std::fflush(stdout);
    const std::vector<quint16> ports = FreePortsBelowEphemeral(kAnswering + kSilent);
    if (int(ports.size()) < kAnswering + kSilent)
        qFatal("only %d free ports below the ephemeral range", int(ports.size()));
    const QString bodyFile = root.filePath(QStringLiteral("page.html"));
    {
        QFile body(bodyFile);
        if (!body.open(QIODevice::WriteOnly) || body.write(kPage) != kPage.size())
            qFatal("cannot write the page");
    }
    const QString script = QStringLiteral(TARNWICK_SOURCE_DIR "/tests/common/misbehaving_peers.py");
    const QString tlsScript = QStringLiteral(TARNWICK_SOURCE_DIR "/tests/common/tls_peers.py");
    std::vector<std::unique_ptr<PeerProcess>> peers;
    std::vector<Entry> entries;
    for (int first = 0; first < kAnswering + kSilent; first += kPortsPerPeer) {
        const bool silent = first >= kAnswering;
        QStringList arguments;
        if (silent)
            arguments = {script, QStringLiteral("silent")};
        else if (https)
            arguments = {tlsScript,
                         QStringLiteral("intercept"),
                         QStringLiteral("--cert"),
                         certificates.CertFile(),
                         QStringLiteral("--key"),
                         certificates.KeyFile(),
                         QStringLiteral("--body-file"),
                         bodyFile};
        else
            arguments = {script, QStringLiteral("page"), QStringLiteral("--body-file"), bodyFile};
        QList<quint16> own;
        for (int i = first; i < first + kPortsPerPeer; ++i) {
            own.append(ports[size_t(i)]);
            arguments << QString::number(ports[size_t(i)]);
            entries.push_back({ports[size_t(i)], silent});
        }
        peers.push_back(std::make_unique<PeerProcess>());
        if (!peers.back()->Start(kSystemPython, arguments, own, 60000))
            qFatal("peers: %s", qPrintable(peers.back()->Output()));
        if (g_interrupted != 0)
            return 1;
    }
    QRandomGenerator random(4045);
    std::shuffle(entries.begin(), entries.end(), random);

    const QString listFile = root.filePath(QStringLiteral("list.txt"));
    const QString curlArgs = root.filePath(QStringLiteral("curl-args"));
    {
        QFile list(listFile);
        QFile args(curlArgs);
        if (!list.open(QIODevice::WriteOnly) || !args.open(QIODevice::WriteOnly))
            qFatal("cannot write the lists");
        for (const Entry& e : entries) {
            list.write(QByteArray("127.0.0.1:") + QByteArray::number(e.port) + "@HTTP\r\n");
            args.write(
                QStringLiteral("-s -o /dev/null --http1.0 -H \"Accept: */*\" -A \"%1\" --connect-timeout 5 "
                               "--speed-limit 1 --speed-time 7 -m 60 -x http://127.0.0.1:%2 %3%4\n")
                    .arg(QString::fromLatin1(CVerifyProxyThread::kAgent))
                    .arg(e.port)
                    .arg(g_site, https ? QStringLiteral(" --cacert ") + bundle : QString())
                    .toUtf8());
        }
    }

    // Single probes alone, for the bound.
    quint16 answeringPort = 0;
    quint16 silentPort = 0;
    for (const Entry& e : entries)
        (e.silent ? silentPort : answeringPort) = e.port;
    double silentTime = 0;
    std::thread silentProbe([&] { silentTime = ProbeSeconds(silentPort); });
    std::vector<double> okTimes;
    for (int i = 0; i < 15; ++i)
        okTimes.push_back(ProbeSeconds(answeringPort));
    silentProbe.join();
    std::sort(okTimes.begin(), okTimes.end());
    const double okTime = okTimes[okTimes.size() / 2];

    const QByteArray cli = QByteArray(TARNWICK_BINARY_DIR "/tarnwick-cli");
    std::printf("cli_verify: %d proxies (%d answering, %d never answering), one %s site each\n",
                kAnswering + kSilent, kAnswering, kSilent, https ? "https://" : "http://");
    std::printf("  single probes alone: answering %.4f s, never answering %.3f s\n", okTime, silentTime);
    int failures = 0;
    for (const int workers : counts) {
        if (g_interrupted != 0)
            break;
        const QString out = root.filePath(QStringLiteral("out-%1.txt").arg(workers));
        const QByteArray verify = cli + " verify '" + listFile.toUtf8() + "' --threads " +
                                  QByteArray::number(workers) + " --site " + g_site.toUtf8() + " --expect '" +
                                  kVerify.toUtf8() + "' > '" + out.toUtf8() + "'";
        const Measured run = RunMeasured(https ? WithBundle(verify, bundle) : verify);
        if (g_interrupted != 0)
            break;
        const Measured curl = RunMeasured("xargs -P " + QByteArray::number(workers) + " -L 1 curl < '" +
                                          curlArgs.toUtf8() + "'");
        const double bound = (kSilent * silentTime + kAnswering * okTime) / workers;
        const int lines = CountLines(out, "\t");
        const int unavailable = CountLines(out, "不可用");
        const double cpuPerProbeMs = run.cpuSeconds * 1000.0 / double(kAnswering + kSilent);
        const double peakMB = double(run.peakKiB) / 1024.0;
        std::printf("  %4d workers: tarnwick-cli %.2f s (exit %d; %d lines, %d unavailable)\n", workers,
                    run.seconds, run.status, lines, unavailable);
        std::printf("                ideal bound  %.2f s  ratio %.3f (target <= 1.05)\n", bound,
                    run.seconds / bound);
        std::printf(
            "                xargs -P %d curl %.2f s  ratio %.3f to the bound; tarnwick-cli %.2f x faster\n",
            workers, curl.seconds, curl.seconds / bound, curl.seconds / run.seconds);
        std::printf(
            "                CPU per probe %.3f ms (target < 2 ms; curl %.3f ms)  peak memory %.1f MB%s\n",
            cpuPerProbeMs, curl.cpuSeconds * 1000.0 / double(kAnswering + kSilent), peakMB,
            workers == 2000 ? " (target < 400 MB)" : "");
        std::fflush(stdout);
        if (run.status != 0 || lines != kAnswering + kSilent || unavailable != kSilent)
            ++failures;
    }
    if (g_interrupted != 0) {
        std::printf("cli_verify: interrupted\n");
        return 1;
    }
    return failures == 0 ? 0 : 1;
}
