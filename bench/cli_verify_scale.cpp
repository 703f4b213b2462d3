// tarnwick-cli verify, the real executable, at the command line's largest pools: 20,008 loopback
// proxies of which 6,000 (30 %) accept and never answer, at 2,000 and at 10,000 workers. The
// answering ones are asyncio peers that answer every request with a small page, on two loopback
// addresses (127.0.0.2 and 127.0.0.3, so that 10,000 ports below the ephemeral range make 20,000
// proxies), plus four tinyproxy and four microsocks instances in front of a page server.
//
// Each run is set against the list-order bound: the rows handed out in list order, each to the
// first worker that is free, every probe taking its time alone (the never-answering ones' 7 s idle
// time-out above all). In the same run the same list goes through a plain libcurl client (one multi
// handle, the same options, the same concurrency) and through `xargs -P` of curl. Prints the wall
// times and ratios, when the first result line came, the CPU time per working probe, the peak
// memory, descriptors and threads of the command line, and the load average.
//   bench_cli_verify_scale [WORKERS...]
#include "common/LoopbackPorts.h"
#include "common/MicroSocksPeer.h"
#include "common/PeerProcess.h"
#include "common/TinyProxyPeer.h"
#include "proxy/ProxyEndpoint.h"
#include "res/resource.h"
#include "verify/CVerifyProxyThread.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <curl/curl.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <queue>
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

constexpr int kAnsweringPorts = 7000;
constexpr int kSilentPorts = 3000;
constexpr int kPortsPerPeer = 500;
constexpr int kRealProxies = 4; // of each kind
const char* const kHosts[] = {"127.0.0.2", "127.0.0.3"};
const QByteArray kPage = "<html><head><title>Loopback page</title></head><body>verify me</body></html>";
const QByteArray kVerify = "verify me";
// An xargs curl takes about 1.6 MB of memory of its own.
constexpr qint64 kCurlProcessKiB = 1600;

struct Entry {
    QByteArray host;
    quint16 port = 0;
    bool socks = false;
    bool silent = false;
    QByteArray Line() const { return host + ':' + QByteArray::number(port) + (socks ? "@SOCKS5" : "@HTTP"); }
    QByteArray ProxyUrl() const {
        return (socks ? "socks5h://" : "http://") + host + ':' + QByteArray::number(port);
    }
};

volatile std::sig_atomic_t g_interrupted = 0;

void OnInterrupt(int signal) {
    g_interrupted = signal;
}

void EndEarlyOnInterrupt() {
    struct sigaction action{};
    action.sa_handler = OnInterrupt;
    ::sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        ::sigaction(signal, &action, nullptr);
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

bool FreeOn(const char* host, int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int reuse = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(port));
    ::inet_pton(AF_INET, host, &address.sin_addr);
    const bool free = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return free;
}

// Ports below the kernel's ephemeral range that are free on every address of kHosts.
std::vector<quint16> FreePorts(int count) {
    std::vector<quint16> ports;
    for (int port = 20000; port < 32768 && int(ports.size()) < count; ++port) {
        if (std::all_of(std::begin(kHosts), std::end(kHosts),
                        [port](const char* h) { return FreeOn(h, port); }))
            ports.push_back(quint16(port));
    }
    return ports;
}

bool WaitReady(PeerProcess& peer) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 60000 && g_interrupted == 0) {
        QCoreApplication::processEvents();
        if (peer.Output().contains(QLatin1String("ready")))
            return true;
        if (!peer.IsRunning())
            return false;
        QThread::msleep(20);
    }
    return false;
}

double ProbeSeconds(const Entry& entry, const QString& site) {
    CVerifyProxyThread worker;
    ProbeJob job(ProxyEndpoint::FromProxyLine(QString::fromLatin1(entry.Line())), 0, 0);
    job.AddSite(site, QString::fromLatin1(kVerify));
    worker.SetJob(job);
    worker.SetReportTarget(nullptr, WM_VERIFY_DONE);
    QElapsedTimer clock;
    clock.start();
    worker.RunJob();
    return double(clock.nsecsElapsed()) * 1e-9;
}

// The rows handed out in list order, each to the worker that is free first.
double ListOrderBound(const std::vector<Entry>& entries, int workers, double ok, double silent) {
    std::priority_queue<double, std::vector<double>, std::greater<>> freeAt;
    for (int i = 0; i < workers; ++i)
        freeAt.push(0.0);
    double end = 0;
    for (const Entry& e : entries) {
        const double done = freeAt.top() + (e.silent ? silent : ok);
        freeAt.pop();
        freeAt.push(done);
        end = std::max(end, done);
    }
    return end;
}

double CpuSeconds(const rusage& usage) {
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

int CountEntries(const QString& folder) {
    return int(QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System).size());
}

struct CliMeasure {
    double seconds = 0;
    double firstLine = -1;
    double cpuSeconds = 0;
    long peakKiB = 0;
    int status = -1;
    int lines = 0;
    int unavailable = 0;
    int peakFiles = 0;
    int peakThreads = 0;
};

// The command line with its output on a pipe, read as it comes.
CliMeasure RunCli(const QByteArray& program, const std::vector<QByteArray>& args, const QString& errFile) {
    CliMeasure m;
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        qFatal("pipe");
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    const QByteArray err = errFile.toUtf8();
    ::posix_spawn_file_actions_addopen(&actions, 2, err.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> argv{const_cast<char*>(program.constData())};
    for (const QByteArray& a : args)
        argv.push_back(const_cast<char*>(a.constData()));
    argv.push_back(nullptr);
    QElapsedTimer clock;
    clock.start();
    pid_t pid = 0;
    if (::posix_spawn(&pid, program.constData(), &actions, nullptr, argv.data(), environ) != 0)
        qFatal("cannot start %s", program.constData());
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    const QString proc = QStringLiteral("/proc/%1/").arg(pid);
    QByteArray pending;
    char buffer[65536];
    qint64 lastSample = -1000;
    for (;;) {
        if (g_interrupted != 0)
            ::kill(pid, SIGKILL);
        pollfd p{out[0], POLLIN, 0};
        ::poll(&p, 1, 100);
        if (clock.elapsed() - lastSample >= 100) {
            lastSample = clock.elapsed();
            m.peakFiles = std::max(m.peakFiles, CountEntries(proc + QStringLiteral("fd")));
            m.peakThreads = std::max(m.peakThreads, CountEntries(proc + QStringLiteral("task")));
        }
        if ((p.revents & (POLLIN | POLLHUP)) == 0)
            continue;
        const ssize_t got = ::read(out[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        if (m.firstLine < 0 && std::memchr(buffer, '\n', size_t(got)) != nullptr)
            m.firstLine = double(clock.nsecsElapsed()) * 1e-9;
        pending.append(buffer, got);
        qsizetype end = 0;
        for (qsizetype nl = pending.indexOf('\n'); nl >= 0; nl = pending.indexOf('\n', end)) {
            const QByteArray line = pending.mid(end, nl - end);
            ++m.lines;
            if (line.contains("不可用"))
                ++m.unavailable;
            end = nl + 1;
        }
        pending.remove(0, end);
    }
    ::close(out[0]);
    int status = 0;
    rusage usage{};
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    m.seconds = double(clock.nsecsElapsed()) * 1e-9;
    m.cpuSeconds = CpuSeconds(usage);
    m.peakKiB = usage.ru_maxrss;
    m.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return m;
}

struct ClientMeasure {
    double seconds = 0;
    double cpuSeconds = 0;
    int passed = 0;
    int concurrency = 0;
};

struct PlainTransfer {
    QByteArray body;
};

size_t KeepBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<PlainTransfer*>(user);
    if (t->body.size() < 65536)
        t->body.append(data, qsizetype(size * count));
    return size * count;
}

// A plain libcurl client: one multi handle, `concurrency` transfers at once, the same request and
// limits as a probe.
ClientMeasure PlainCurl(const std::vector<Entry>& entries, int concurrency, const QByteArray& site) {
    ClientMeasure m;
    m.concurrency = concurrency;
    CURLM* multi = curl_multi_init();
    curl_slist* headers = nullptr;
    for (const char* h : {"Accept: */*", "Pragma: no-cache", "Cache-Control: no-cache"})
        headers = curl_slist_append(headers, h);
    std::vector<std::unique_ptr<PlainTransfer>> transfers(entries.size());
    std::vector<QByteArray> proxies(entries.size());
    size_t next = 0;
    int active = 0;
    auto add = [&] {
        const size_t i = next++;
        transfers[i] = std::make_unique<PlainTransfer>();
        proxies[i] = entries[i].ProxyUrl();
        CURL* easy = curl_easy_init();
        curl_easy_setopt(easy, CURLOPT_URL, site.constData());
        curl_easy_setopt(easy, CURLOPT_PROXY, proxies[i].constData());
        curl_easy_setopt(easy, CURLOPT_NOPROXY, "");
        curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_0));
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(easy, CURLOPT_USERAGENT, CVerifyProxyThread::kAgent);
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
        curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, 5000L);
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, 7L);
        curl_easy_setopt(easy, CURLOPT_TIMEOUT, 60L);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &KeepBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfers[i].get());
        curl_easy_setopt(easy, CURLOPT_PRIVATE, transfers[i].get());
        curl_multi_add_handle(multi, easy);
        ++active;
    };
    rusage before{};
    ::getrusage(RUSAGE_SELF, &before);
    QElapsedTimer clock;
    clock.start();
    while (next < entries.size() && active < concurrency)
        add();
    while (active > 0 && g_interrupted == 0) {
        int running = 0;
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg != CURLMSG_DONE)
                continue;
            PlainTransfer* t = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &t);
            if (message->data.result == CURLE_OK && t->body.contains(kVerify))
                ++m.passed;
            curl_multi_remove_handle(multi, message->easy_handle);
            curl_easy_cleanup(message->easy_handle);
            t->body.clear();
            --active;
            if (next < entries.size())
                add();
        }
        curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    m.seconds = double(clock.nsecsElapsed()) * 1e-9;
    rusage after{};
    ::getrusage(RUSAGE_SELF, &after);
    m.cpuSeconds = CpuSeconds(after) - CpuSeconds(before);
    curl_slist_free_all(headers);
    curl_multi_cleanup(multi);
    return m;
}

ClientMeasure XargsCurl(const QString& argsFile, int concurrency) {
    ClientMeasure m;
    m.concurrency = concurrency;
    const QByteArray command =
        "xargs -P " + QByteArray::number(concurrency) + " -L 1 curl < '" + argsFile.toUtf8() + "'";
    const char* argv[] = {"/bin/sh", "-c", command.constData(), nullptr};
    QElapsedTimer clock;
    clock.start();
    pid_t pid = 0;
    if (::posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0)
        qFatal("cannot start xargs");
    int status = 0;
    rusage usage{};
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
        if (g_interrupted != 0)
            ::kill(pid, SIGKILL);
    }
    m.seconds = double(clock.nsecsElapsed()) * 1e-9;
    rusage children{};
    ::getrusage(RUSAGE_CHILDREN, &children);
    m.cpuSeconds = CpuSeconds(children); // the caller subtracts what came before
    return m;
}

qint64 AvailableMemoryKiB() {
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (!meminfo.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : meminfo.readAll().split('\n')) {
        if (line.startsWith("MemAvailable:"))
            return line.mid(13).trimmed().split(' ').first().toLongLong();
    }
    return 0;
}

QByteArray LoadAverage() {
    double load[3] = {0, 0, 0};
    ::getloadavg(load, 3);
    return QByteArray::number(load[0], 'f', 2) + ' ' + QByteArray::number(load[1], 'f', 2) + ' ' +
           QByteArray::number(load[2], 'f', 2);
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
    curl_global_init(CURL_GLOBAL_DEFAULT);
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i)
        counts.push_back(std::atoi(argv[i]));
    if (counts.empty())
        counts = {2000, 10000};

    std::printf("cli_verify_scale: load average %s; starting the peers...\n", LoadAverage().constData());
    std::fflush(stdout);
    const QString bodyFile = root.filePath(QStringLiteral("page.html"));
    {
        QFile body(bodyFile);
        if (!body.open(QIODevice::WriteOnly) || body.write(kPage) != kPage.size())
            qFatal("cannot write the page");
    }
    const QString script = QStringLiteral(TARNWICK_SOURCE_DIR "/tests/common/misbehaving_peers.py");
    std::vector<std::unique_ptr<PeerProcess>> peers;
    // The site: the real proxies fetch it; the page peers answer by themselves.
    const quint16 destinationPort = FreeLoopbackPort();
    peers.push_back(std::make_unique<PeerProcess>());
    if (!peers.back()->Start(kSystemPython,
                             {script, QStringLiteral("page"), QStringLiteral("--body-file"), bodyFile,
                              QString::number(destinationPort)},
                             {destinationPort}, 20000))
        qFatal("destination: %s", qPrintable(peers.back()->Output()));
    const QString site = QStringLiteral("http://127.0.0.1:%1/").arg(destinationPort);

    const std::vector<quint16> ports = FreePorts(kAnsweringPorts + kSilentPorts);
    if (int(ports.size()) < kAnsweringPorts + kSilentPorts)
        qFatal("only %d ports are free on both addresses below the ephemeral range", int(ports.size()));
    std::vector<Entry> entries;
    const QString hosts = QStringLiteral("%1,%2").arg(QLatin1String(kHosts[0]), QLatin1String(kHosts[1]));
    for (int first = 0; first < kAnsweringPorts + kSilentPorts; first += kPortsPerPeer) {
        const bool silent = first >= kAnsweringPorts;
        QStringList arguments = {script, silent ? QStringLiteral("silent") : QStringLiteral("page")};
        if (!silent)
            arguments << QStringLiteral("--body-file") << bodyFile;
        arguments << QStringLiteral("--hosts") << hosts;
        for (int i = first; i < first + kPortsPerPeer; ++i) {
            arguments << QString::number(ports[size_t(i)]);
            for (const char* host : kHosts)
                entries.push_back({QByteArray(host), ports[size_t(i)], false, silent});
        }
        peers.push_back(std::make_unique<PeerProcess>());
        if (!peers.back()->Start(kSystemPython, arguments, {}, 20000) || !WaitReady(*peers.back()))
            qFatal("peers: %s", qPrintable(peers.back()->Output()));
    }
    std::vector<std::unique_ptr<TinyProxyPeer>> tinyproxies;
    std::vector<std::unique_ptr<MicroSocksPeer>> microsocks;
    for (int i = 0; i < kRealProxies; ++i) {
        tinyproxies.push_back(std::make_unique<TinyProxyPeer>());
        if (!tinyproxies.back()->Start())
            qFatal("tinyproxy: %s", qPrintable(tinyproxies.back()->Output()));
        entries.push_back({"127.0.0.1", tinyproxies.back()->Port(), false, false});
        microsocks.push_back(std::make_unique<MicroSocksPeer>());
        if (!microsocks.back()->Start())
            qFatal("microsocks: %s", qPrintable(microsocks.back()->Output()));
        entries.push_back({"127.0.0.1", microsocks.back()->Port(), true, false});
    }
    if (g_interrupted != 0)
        return 1;
    QRandomGenerator random(4045);
    std::shuffle(entries.begin(), entries.end(), random);
    const int silentCount =
        int(std::count_if(entries.cbegin(), entries.cend(), [](const Entry& e) { return e.silent; }));
    const int working = int(entries.size()) - silentCount;

    const QString listFile = root.filePath(QStringLiteral("list.txt"));
    const QString curlArgs = root.filePath(QStringLiteral("curl-args"));
    {
        QFile list(listFile);
        QFile args(curlArgs);
        if (!list.open(QIODevice::WriteOnly) || !args.open(QIODevice::WriteOnly))
            qFatal("cannot write the lists");
        for (const Entry& e : entries) {
            list.write(e.Line() + "\r\n");
            args.write("-s -o /dev/null --http1.0 -H \"Accept: */*\" -H \"Pragma: no-cache\" -A \"" +
                       QByteArray(CVerifyProxyThread::kAgent) +
                       "\" --connect-timeout 5 --speed-limit 1 --speed-time 7 -m 60 -x " + e.ProxyUrl() +
                       ' ' + site.toUtf8() + '\n');
        }
    }

    // Single probes alone, for the bound.
    const auto answering = std::find_if(entries.cbegin(), entries.cend(), [](const Entry& e) {
        return !e.silent && !e.socks && e.host != "127.0.0.1";
    });
    const auto stalling =
        std::find_if(entries.cbegin(), entries.cend(), [](const Entry& e) { return e.silent; });
    double silentTime = 0;
    std::thread silentProbe([&] { silentTime = ProbeSeconds(*stalling, site); });
    std::vector<double> okTimes;
    for (int i = 0; i < 15; ++i)
        okTimes.push_back(ProbeSeconds(*answering, site));
    silentProbe.join();
    std::sort(okTimes.begin(), okTimes.end());
    const double okTime = okTimes[okTimes.size() / 2];
    std::printf("cli_verify_scale: %d proxies (%d answering, %d never answering), one site each\n",
                int(entries.size()), working, silentCount);
    std::printf("  single probes alone: answering %.4f s, never answering %.3f s\n", okTime, silentTime);
    std::fflush(stdout);

    const QByteArray cli = QByteArray(TARNWICK_BINARY_DIR "/tarnwick-cli");
    int failures = 0;
    for (const int workers : counts) {
        if (g_interrupted != 0)
            break;
        const double bound = ListOrderBound(entries, workers, okTime, silentTime);
        std::printf("  %d workers (load average %s): list-order bound %.2f s\n", workers,
                    LoadAverage().constData(), bound);
        const CliMeasure run = RunCli(cli,
                                      {"verify", listFile.toUtf8(), "--threads", QByteArray::number(workers),
                                       "--site", site.toUtf8(), "--expect", kVerify},
                                      root.filePath(QStringLiteral("err-%1.txt").arg(workers)));
        if (g_interrupted != 0)
            break;
        std::printf(
            "    tarnwick-cli      %6.2f s  ratio %.3f (target <= %s)  exit %d, %d lines, %d unavailable\n",
            run.seconds, run.seconds / bound, workers >= 10000 ? "1.05" : "1.03", run.status, run.lines,
            run.unavailable);
        std::printf(
            "                      first result line after %.3f s (target 0.3 s); CPU %.2f s, %.3f ms per "
            "working probe (target 0.6 ms)\n",
            run.firstLine, run.cpuSeconds, run.cpuSeconds * 1000.0 / working);
        std::printf(
            "                      peak memory %.1f MB (target < 600 MB), peak %d descriptors, %d threads\n",
            double(run.peakKiB) / 1024.0, run.peakFiles, run.peakThreads);
        std::fflush(stdout);
        if (run.status != 0 || run.lines != int(entries.size()) || run.unavailable != silentCount)
            ++failures;

        const ClientMeasure plain = PlainCurl(entries, workers, site.toUtf8());
        std::printf(
            "    plain libcurl     %6.2f s  ratio %.3f  (one multi handle, %d at once; %d passed); CPU "
            "%.3f ms per working probe\n",
            plain.seconds, plain.seconds / bound, plain.concurrency, plain.passed,
            plain.cpuSeconds * 1000.0 / working);
        std::fflush(stdout);
        if (g_interrupted != 0)
            break;

        // Every curl of xargs is a process of its own: as many at once as half the free memory holds.
        const int processes = int(std::min<qint64>(workers, AvailableMemoryKiB() / 2 / kCurlProcessKiB));
        rusage before{};
        ::getrusage(RUSAGE_CHILDREN, &before);
        ClientMeasure curl = XargsCurl(curlArgs, processes);
        curl.cpuSeconds -= CpuSeconds(before);
        std::printf(
            "    xargs -P %d curl %6.2f s  ratio %.3f to the bound of %d workers; CPU %.3f ms per working "
            "probe\n",
            curl.concurrency, curl.seconds, curl.seconds / bound, workers,
            curl.cpuSeconds * 1000.0 / working);
        std::fflush(stdout);
    }
    std::printf("cli_verify_scale: load average %s at the end\n", LoadAverage().constData());
    if (g_interrupted != 0) {
        std::printf("cli_verify_scale: interrupted\n");
        return 1;
    }
    return failures == 0 ? 0 : 1;
}
