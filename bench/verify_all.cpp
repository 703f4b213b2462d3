// A whole VerifyAll run of the real scheduler over 1,000 loopback proxies with 200 workers and the
// probes' real time-outs: 600 working (tinyproxy, microsocks and `ssh -D` instances in front of an
// HTTP destination), 200 refusing (closed ports) and 200 that accept and never answer. Prints the
// wall time, the ideal bound of the mix (every probe's time alone, spread over the 200 workers:
// the never-answering probes' time-outs plus the rest), their ratio, the same probes through
// `xargs -P 200 curl` with the same time-outs and our speed-up over it, the CPU time per probe and
// the peak memory.
//
// With --https the destination is an https:// one with a CA made for the run: the HTTP proxies
// tunnel with CONNECT, the SOCKS ones carry TLS, and every probe checks the certificate against
// the system's bundle with that CA added (as curl does, given the same bundle). A worker count
// after the options replaces the 200.
//   bench_verify_all [--https] [WORKERS]
#include "common/HttpDestinationPeer.h"
#include "common/LoopbackPorts.h"
#include "common/MicroSocksPeer.h"
#include "common/MisbehavingPeer.h"
#include "common/ProcessUsage.h"
#include "common/SshSocksPeer.h"
#include "common/TestCertificates.h"
#include "common/TinyProxyPeer.h"
#include "common/TlsPeer.h"
#include "proxy/ProxyEndpoint.h"
#include "proxy/ProxyListModel.h"
#include "res/resource.h"
#include "util/InternetClient.h"
#include "verify/CVerifyProxyThread.h"
#include "verify/VerifyConfig.h"
#include "verify/VerifyScheduler.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

using namespace testsupport;

namespace {

constexpr int kWorking = 600;
constexpr int kRefusing = 200;
constexpr int kSilent = 200;
int g_threads = 200;
constexpr int kTinyProxies = 50; // two entries each: @HTTP and @HTTPS
constexpr int kMicroSocks = 100; // one entry each: @SOCKS5
constexpr int kSshPorts = 200;   // per ssh -D client, two of them: @SOCKS4 and @SOCKS5 entries
const QByteArray kPage =
    "<html><head><title>Loopback destination</title></head><body>verify me</body></html>";
const QString kVerify = QStringLiteral("verify me");

struct Entry {
    QString text;      // the list entry
    QString curlProxy; // the same proxy for curl's -x
    int kind;          // 0 working, 1 refusing, 2 silent
};

// One probe of an entry on a thread of its own, timed; the worker is run directly.
double ProbeSeconds(const QString& proxy, const QString& url) {
    CVerifyProxyThread worker;
    ProbeJob job(ProxyEndpoint::FromProxyLine(proxy), 0, 0);
    job.AddSite(url, kVerify);
    worker.SetJob(job);
    worker.SetReportTarget(nullptr, WM_VERIFY_DONE);
    QElapsedTimer clock;
    clock.start();
    worker.RunJob();
    return double(clock.nsecsElapsed()) * 1e-9;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void UsePrivateFolders(const QString& root) {
    for (const char* name :
         {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
        const QString dir = root + QLatin1Char('/') + QString::fromLatin1(name).toLower();
        QDir().mkpath(dir);
        qputenv(name, dir.toUtf8());
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("GSETTINGS_BACKEND", "memory");
}

// The system's CA bundle with the run's CA after it.
bool WriteBundle(const QString& path, const QString& caFile) {
    QFile system(QStringLiteral("/etc/ssl/certs/ca-certificates.crt"));
    QFile ca(caFile);
    QFile bundle(path);
    if (!system.open(QIODevice::ReadOnly) || !ca.open(QIODevice::ReadOnly) ||
        !bundle.open(QIODevice::WriteOnly))
        return false;
    return bundle.write(system.readAll() + '\n' + ca.readAll()) > 0;
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir root;
    UsePrivateFolders(root.path());
    // 200 workers with a socket, a wake-up pair and an event loop each, plus curl's 200 at once.
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
    QCoreApplication app(argc, argv);

    bool https = false;
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--https")
            https = true;
        else
            g_threads = std::max(1, std::atoi(argv[i]));
    }
    std::printf("verify_all: starting the loopback peers...\n");
    std::fflush(stdout);
    HttpDestinationPeer destination;
    TestCertificates certificates;
    TlsPeer httpsDestination;
    const QString bundle = root.filePath(QStringLiteral("bundle.pem"));
    QString site;
    if (https) {
        if (!certificates.Make() || !WriteBundle(bundle, certificates.CaFile())) {
            qFatal("certificates: %s", qPrintable(certificates.Error()));
        }
        InternetClient::SetTestCaFile(bundle);
        if (!httpsDestination.Start(TlsPeer::Mode::Page, certificates, kPage)) {
            qFatal("destination: %s", qPrintable(httpsDestination.Output()));
        }
        site = httpsDestination.Url(QStringLiteral("/"));
    } else {
        if (!destination.Start(kPage)) {
            qFatal("destination: %s", qPrintable(destination.Output()));
        }
        site = destination.Url(QStringLiteral("/"));
    }
    const quint16 destinationPort = https ? httpsDestination.Port() : destination.Port();
    std::vector<std::unique_ptr<TinyProxyPeer>> tinyproxies;
    std::vector<std::unique_ptr<MicroSocksPeer>> microsocks;
    SshSocksPeer ssh4;
    SshSocksPeer ssh5;
    MisbehavingPeer silent;
    std::vector<Entry> entries;
    QSet<quint16> used;
    for (int i = 0; i < kTinyProxies; ++i) {
        auto peer = std::make_unique<TinyProxyPeer>();
        if (!peer->Start()) {
            qFatal("tinyproxy: %s", qPrintable(peer->Output()));
        }
        used.insert(peer->Port());
        const QString curl = QStringLiteral("http://") + peer->Address();
        entries.push_back({peer->Address() + QStringLiteral("@HTTP"), curl, 0});
        entries.push_back({peer->Address() + QStringLiteral("@HTTPS"), curl, 0});
        tinyproxies.push_back(std::move(peer));
    }
    for (int i = 0; i < kMicroSocks; ++i) {
        auto peer = std::make_unique<MicroSocksPeer>();
        if (!peer->Start()) {
            qFatal("microsocks: %s", qPrintable(peer->Output()));
        }
        used.insert(peer->Port());
        entries.push_back(
            {peer->Address() + QStringLiteral("@SOCKS5"), QStringLiteral("socks5h://") + peer->Address(), 0});
        microsocks.push_back(std::move(peer));
    }
    if (!ssh4.StartOnPorts(kSshPorts) || !ssh5.StartOnPorts(kSshPorts)) {
        qFatal("ssh -D: %s %s", qPrintable(ssh4.Output()), qPrintable(ssh5.Output()));
    }
    for (const quint16 port : ssh4.Ports()) {
        used.insert(port);
        entries.push_back({QStringLiteral("127.0.0.1:%1@SOCKS4").arg(port),
                           QStringLiteral("socks4://127.0.0.1:%1").arg(port), 0});
    }
    for (const quint16 port : ssh5.Ports()) {
        used.insert(port);
        entries.push_back({QStringLiteral("127.0.0.1:%1@SOCKS5").arg(port),
                           QStringLiteral("socks5h://127.0.0.1:%1").arg(port), 0});
    }
    if (!silent.Start(MisbehavingPeer::Mode::Silent, kSilent)) {
        qFatal("silent peers: %s", qPrintable(silent.Output()));
    }
    for (const quint16 port : silent.Ports()) {
        used.insert(port);
        entries.push_back({QStringLiteral("127.0.0.1:%1@HTTP").arg(port),
                           QStringLiteral("http://127.0.0.1:%1").arg(port), 2});
    }
    used.insert(destinationPort);
    while (int(entries.size()) < kWorking + kSilent + kRefusing) {
        const quint16 port = FreeLoopbackPort();
        if (port == 0 || used.contains(port)) {
            continue;
        }
        used.insert(port);
        entries.push_back({QStringLiteral("127.0.0.1:%1@HTTP").arg(port),
                           QStringLiteral("http://127.0.0.1:%1").arg(port), 1});
    }
    // The list in a fixed but mixed order.
    QRandomGenerator random(4045);
    std::shuffle(entries.begin(), entries.end(), random);

    // Calibration: one probe of each kind, alone (the three kinds side by side), for the bound.
    std::vector<double> okTimes;
    std::vector<double> refusedTimes;
    double silentTime = 0;
    {
        const Entry* ok = nullptr;
        const Entry* refused = nullptr;
        const Entry* quiet = nullptr;
        for (const Entry& e : entries) {
            (e.kind == 0 ? ok : e.kind == 1 ? refused : quiet) = &e;
        }
        std::thread silentProbe([&] { silentTime = ProbeSeconds(quiet->text, site); });
        for (int i = 0; i < 9; ++i) {
            okTimes.push_back(ProbeSeconds(entries[size_t(i) * 7 % entries.size()].kind == 0
                                               ? entries[size_t(i) * 7 % entries.size()].text
                                               : ok->text,
                                           site));
            refusedTimes.push_back(ProbeSeconds(refused->text, site));
        }
        silentProbe.join();
    }
    const double okTime = Median(okTimes);
    const double refusedTime = Median(refusedTimes);

    // The run.
    ProxyListModel list;
    for (const Entry& e : entries) {
        if (list.AddProxy(e.text, false) != 1) {
            qFatal("entry not added: %s", qPrintable(e.text));
        }
    }
    VerifyConfig config;
    config.settings() = VerifySettings{};
    config.settings().threads = g_threads;
    config.settings().deleteFailed = 0;
    config.SetSites({{true, site, kVerify}});
    VerifyScheduler scheduler(list, config);
    scheduler.SetSwitchSystemProxy([](const QString&) {}); // the desktop's proxy stays as it is
    bool ended = false;
    QObject::connect(&scheduler, &VerifyScheduler::EndVerifyRun, [&] {
        ended = true;
        app.quit();
    });
    // When the last never-answering probe started: the run cannot end before it times out.
    double lastSilentStart = 0;
    QElapsedTimer sinceStart;
    QObject::connect(&scheduler, &VerifyScheduler::RowHandedOut, [&](int row) {
        if (entries[size_t(row)].kind == 2) {
            lastSilentStart = double(sinceStart.nsecsElapsed()) * 1e-9;
        }
    });
    sinceStart.start();
    const double cpuBefore = CpuSeconds();
    QElapsedTimer wall;
    wall.start();
    scheduler.VerifyAll();
    if (!ended) {
        app.exec();
    }
    const double runSeconds = double(wall.nsecsElapsed()) * 1e-9;
    const double cpuPerProbeMs = (CpuSeconds() - cpuBefore) * 1000.0 / double(entries.size());
    const int available = scheduler.availableCount();
    const qint64 peakKiB = PeakRssKiB();

    // The same probes through curl, 200 at a time, with the same time-outs.
    QFile argsFile(root.filePath(QStringLiteral("curl-args")));
    if (!argsFile.open(QIODevice::WriteOnly)) {
        qFatal("cannot write the curl arguments");
    }
    for (const Entry& e : entries) {
        argsFile.write(QStringLiteral("-s -o /dev/null --http1.0 -H \"Accept: */*\" -H \"Pragma: no-cache\" "
                                      "-H \"Cache-Control: no-cache\" -A \"%1\" --connect-timeout 5 "
                                      "--speed-limit 1 --speed-time 7 -m 60 -x %2 %3%4\n")
                           .arg(QString::fromLatin1(CVerifyProxyThread::kAgent), e.curlProxy, site,
                                https ? QStringLiteral(" --cacert ") + bundle : QString())
                           .toUtf8());
    }
    argsFile.close();
    const QByteArray command =
        "xargs -P " + QByteArray::number(g_threads) + " -L 1 curl < '" + argsFile.fileName().toUtf8() + "'";
    wall.restart();
    const int curlStatus = std::system(command.constData());
    const double curlSeconds = double(wall.nsecsElapsed()) * 1e-9;

    const double workSeconds = kSilent * silentTime + kWorking * okTime + kRefusing * refusedTime;
    const double ideal = std::max(silentTime, workSeconds / g_threads);
    std::printf("verify_all: %d proxies (%d working, %d refusing, %d never answering), %d threads, %s site\n",
                int(entries.size()), kWorking, kRefusing, kSilent, g_threads, https ? "https://" : "http://");
    std::printf("  single probes alone: working %.4f s, refusing %.4f s, never answering %.3f s\n", okTime,
                refusedTime, silentTime);
    std::printf("  VerifyAll wall time        %.3f s  (%d usable found; the last never-answering probe "
                "started at %.3f s)\n",
                runSeconds, available, lastSilentStart);
    std::printf("  ideal bound of the mix     %.3f s  (%d x %.3f s time-outs + the rest, over %d workers)\n",
                ideal, kSilent, silentTime, g_threads);
    std::printf("  ratio                      %.3f  (target <= 1.10)\n", runSeconds / ideal);
    std::printf("  xargs -P %d curl           %.3f s  (xargs status %d: the failing probes fail there too)\n",
                g_threads, curlSeconds, WEXITSTATUS(curlStatus));
    std::printf("  speed-up over curl         %.2f x  (target >= 1.4)\n", curlSeconds / runSeconds);
    std::printf("  CPU time per probe         %.3f ms  (target <= 2 ms)\n", cpuPerProbeMs);
    std::printf("  peak memory                %.1f MB  (target <= 150 MB)\n", double(peakKiB) / 1024.0);
    return available == kWorking ? 0 : 1;
}
