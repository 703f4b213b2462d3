// A whole VerifyAll run over 1,000 loopback proxies with 200 workers and the probes' real
// time-outs: 600 working (tinyproxy and microsocks in front of a real HTTP destination), 200
// refusing (closed ports) and 200 that accept and never answer. Prints the run's wall time, the
// ideal bound of the mix (the never-answering probes' idle time-out spread over 200 workers, plus a
// run of the other 800 alone), their ratio, the same 1,000 probes through `xargs -P 200 curl` with
// the same time-outs and our speed-up over it, CPU time per probe and peak memory.
#include "common/LoopbackPorts.h"
#include "common/MicroSocksPeer.h"
#include "common/MisbehavingPeer.h"
#include "common/PeerProcess.h"
#include "common/TinyProxyPeer.h"

#include "proxy/ProxyListModel.h"
#include "util/InternetClient.h"
#include "verify/CVerifyProxyThread.h"
#include "verify/VerifyConfig.h"
#include "verify/VerifyScheduler.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>
#include <memory>
#include <vector>

using namespace testsupport;

namespace {

constexpr int kWorkers = 200;
constexpr int kTinyProxies = 6; // 6 x 2 types x 35 spellings = 420 working HTTP entries
constexpr int kHttpSpellings = 35;
constexpr int kSocksProxies = 4; // 4 x 45 spellings = 180 working SOCKS5 entries
constexpr int kSocksSpellings = 45;
constexpr int kClosedPorts = 20; // 20 x 10 spellings = 200 refusing entries
constexpr int kClosedSpellings = 10;
constexpr int kSilentPeers = 200;
const QByteArray kVerifyText = "benchmark destination page";

// The destination: answers every request at once with a small page; a large listen backlog.
const char* const kDestinationScript = R"PY(
import asyncio, sys
BODY = b"<html><body>benchmark destination page</body></html>"
async def serve(reader, writer):
    try:
        while True:
            line = await reader.readline()
            if not line or line in (b"\r\n", b"\n"):
                break
        writer.write(b"HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: %d\r\n\r\n" % len(BODY) + BODY)
        await writer.drain()
    except Exception:
        pass
    finally:
        writer.close()
async def main():
    server = await asyncio.start_server(serve, "127.0.0.1", int(sys.argv[1]), backlog=2048, reuse_address=True)
    print("ready", flush=True)
    await server.serve_forever()
asyncio.run(main())
)PY";

// Distinct list entries for one proxy port: its number written with 0..n-1 leading zeros.
QString Spelling(quint16 port, int zeros) {
    return QString(zeros, QLatin1Char('0')) + QString::number(port);
}

struct Entry {
    QString text;     // list entry
    QString curlArgs; // the same probe for curl
};

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

long PeakRssMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

struct RunResult {
    double seconds = 0;
    int verified = 0;
    int available = 0;
};

RunResult RunVerifyAll(const QList<Entry>& entries, const QString& site) {
    ProxyListModel list;
    for (const Entry& e : entries)
        if (list.AddProxy(e.text, false) != ProxyListModel::AddAdded)
            qFatal("entry not added: %s", qPrintable(e.text));
    VerifyConfig config;
    config.settings().threads = kWorkers;
    config.settings().useBest = 0;
    config.SetSites({{true, site, QString::fromLatin1(kVerifyText)}});
    VerifyScheduler scheduler(list, config);
    QEventLoop loop;
    QObject::connect(&scheduler, &VerifyScheduler::EndVerifyRun, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    clock.start();
    scheduler.VerifyAll();
    if (scheduler.runningJobs() > 0)
        loop.exec();
    return {double(clock.nsecsElapsed()) * 1e-9, scheduler.verifiedCount(), scheduler.availableCount()};
}

double RunCurl(const QList<Entry>& entries, const QString& site, const QString& folder, int& succeeded) {
    QFile list(folder + QStringLiteral("/probes.txt"));
    if (!list.open(QIODevice::WriteOnly))
        qFatal("cannot write the curl probe list");
    const QString common =
        QStringLiteral("-s -o /dev/null -w \"%{http_code}\\n\" -0 -A \"%1\" -H \"Accept: */*\" "
                       "-H \"Pragma: no-cache\" --connect-timeout 5 --speed-limit 1 "
                       "--speed-time 7 --max-time 60 ")
            .arg(QString::fromLatin1(CVerifyProxyThread::kAgent));
    for (const Entry& e : entries)
        list.write((common + e.curlArgs + QLatin1Char(' ') + site + QLatin1Char('\n')).toUtf8());
    list.close();
    QProcess xargs;
    xargs.setStandardInputFile(list.fileName());
    QElapsedTimer clock;
    clock.start();
    xargs.start(QStringLiteral("xargs"), {QStringLiteral("-P"), QString::number(kWorkers),
                                          QStringLiteral("-L"), QStringLiteral("1"), QStringLiteral("curl")});
    xargs.waitForFinished(600000);
    const double seconds = double(clock.nsecsElapsed()) * 1e-9;
    succeeded = int(xargs.readAllStandardOutput().count("200\n"));
    return seconds;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (!InternetClient::GlobalInit())
        qFatal("libcurl cannot be initialised");
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);

    PeerProcess destination;
    const quint16 destinationPort = FreeLoopbackPort();
    QFile script(destination.WorkFile(QStringLiteral("destination.py")));
    if (!script.open(QIODevice::WriteOnly) || script.write(kDestinationScript) < 0)
        qFatal("cannot write the destination script");
    script.close();
    if (!destination.Start(kSystemPython, {script.fileName(), QString::number(destinationPort)},
                           {destinationPort}))
        qFatal("destination did not start: %s", qPrintable(destination.Output()));
    const QString site = QStringLiteral("http://127.0.0.1:%1/").arg(destinationPort);

    std::vector<std::unique_ptr<TinyProxyPeer>> tinyproxies;
    std::vector<std::unique_ptr<MicroSocksPeer>> socksProxies;
    QList<Entry> working;
    for (int i = 0; i < kTinyProxies; ++i) {
        tinyproxies.push_back(std::make_unique<TinyProxyPeer>());
        if (!tinyproxies.back()->Start())
            qFatal("tinyproxy did not start: %s", qPrintable(tinyproxies.back()->Output()));
        const quint16 port = tinyproxies.back()->Port();
        for (int z = 0; z < kHttpSpellings; ++z)
            for (const char* type : {"HTTP", "HTTPS"})
                working.append({QStringLiteral("127.0.0.1:%1@%2").arg(Spelling(port, z), QLatin1String(type)),
                                QStringLiteral("-x http://127.0.0.1:%1").arg(port)});
    }
    for (int i = 0; i < kSocksProxies; ++i) {
        socksProxies.push_back(std::make_unique<MicroSocksPeer>());
        if (!socksProxies.back()->Start())
            qFatal("microsocks did not start: %s", qPrintable(socksProxies.back()->Output()));
        const quint16 port = socksProxies.back()->Port();
        for (int z = 0; z < kSocksSpellings; ++z)
            working.append({QStringLiteral("127.0.0.1:%1@SOCKS5").arg(Spelling(port, z)),
                            QStringLiteral("--socks5-hostname 127.0.0.1:%1").arg(port)});
    }
    MisbehavingPeer silent;
    if (!silent.Start(MisbehavingPeer::Mode::Silent, kSilentPeers))
        qFatal("silent peers did not start: %s", qPrintable(silent.Output()));
    QList<Entry> silentEntries;
    for (quint16 port : silent.Ports())
        silentEntries.append({QStringLiteral("127.0.0.1:%1@HTTP").arg(port),
                              QStringLiteral("-x http://127.0.0.1:%1").arg(port)});

    QList<Entry> refusing;
    {
        std::vector<std::unique_ptr<QTcpServer>> holders; // distinct free ports, closed again below
        for (int i = 0; i < kClosedPorts; ++i) {
            holders.push_back(std::make_unique<QTcpServer>());
            if (!holders.back()->listen(QHostAddress::LocalHost))
                qFatal("no free port");
            const quint16 port = holders.back()->serverPort();
            for (int z = 0; z < kClosedSpellings; ++z)
                refusing.append({QStringLiteral("127.0.0.1:%1@HTTP").arg(Spelling(port, z)),
                                 QStringLiteral("-x http://127.0.0.1:%1").arg(port)});
        }
    }
    // The mix in list order: three working, one refusing, one silent, and so on.
    QList<Entry> fast;
    QList<Entry> mix;
    for (int i = 0; i < 200; ++i) {
        for (int k = 0; k < 3; ++k)
            mix.append(working[3 * i + k]);
        mix.append(refusing[i]);
        mix.append(silentEntries[i]);
    }
    fast = working + refusing;

    const RunResult fastRun = RunVerifyAll(fast, site);
    std::printf("run of the 800 working and refusing proxies alone: %.2f s, %d verified, %d usable\n",
                fastRun.seconds, fastRun.verified, fastRun.available);

    const double cpuBefore = CpuSeconds();
    const RunResult run = RunVerifyAll(mix, site);
    const double cpu = CpuSeconds() - cpuBefore;
    const double idleSeconds = InternetTimeouts{}.idleMs / 1000.0;
    const double ideal = idleSeconds * ((kSilentPeers + kWorkers - 1) / kWorkers) + fastRun.seconds;
    std::printf("VerifyAll over 1000 proxies with %d workers: %.2f s, %d verified, %d usable\n", kWorkers,
                run.seconds, run.verified, run.available);
    std::printf("ideal bound of the mix: %.2f s (%.1f s idle time-out x %d round + the other 800 alone)\n",
                ideal, idleSeconds, (kSilentPeers + kWorkers - 1) / kWorkers);
    std::printf("ratio to the ideal bound: %.3f (target <= 1.10)\n", run.seconds / ideal);
    std::printf("CPU time per probe: %.3f ms (target <= 2 ms)\n", cpu * 1000.0 / 1000);

    QTemporaryDir folder;
    int curlSucceeded = 0;
    const double curlSeconds = RunCurl(mix, site, folder.path(), curlSucceeded);
    std::printf("the same probes through xargs -P %d curl: %.2f s, %d answered 200\n", kWorkers, curlSeconds,
                curlSucceeded);
    std::printf("speed-up over xargs curl: %.2f (target >= 1.4)\n", curlSeconds / run.seconds);
    std::printf("peak memory: %ld MiB (target <= 150 MB)\n", PeakRssMiB());
    return 0;
}
