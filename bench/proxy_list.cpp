// Speed and memory of the proxy list: adding, duplicates, sorting, with and without a location
// file. Prints each figure for 10,000 and 100,000 entries and their ratio, which stays near 10
// when the cost grows linearly.
#include "common/ProcessUsage.h"
#include "proxy/IpLocation.h"
#include "proxy/LocationFileBuilder.h"
#include "proxy/LocationLookup.h"
#include "proxy/ProxyListModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

QStringList distinctLines(int count) {
    QStringList lines;
    lines.reserve(count);
    const char* types[] = {"", "@HTTP", "@SOCKS5", "@HTTPS"};
    for (int i = 0; i < count; ++i) {
        const int a = 1 + (i * 7) % 223, b = (i >> 8) & 0xFF, c = i & 0xFF;
        lines << QStringLiteral("%1.%2.%3.%4:%5%6")
                     .arg(a)
                     .arg(b)
                     .arg(c)
                     .arg(i % 250)
                     .arg(80 + i % 7)
                     .arg(QLatin1String(types[i % 4]));
    }
    return lines;
}

double seconds(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e9;
}

struct Figures {
    double add = 0, sortScore = 0, sortHost = 0, duplicates = 0, select = 0;
};

Figures measure(int count) {
    const QStringList lines = distinctLines(count);
    Figures f;
    const LocationLookup programFile;
    ProxyListModel model(&programFile);
    f.add = seconds([&] {
        for (const QString& line : lines)
            model.AddProxy(line, false);
        model.UpdateStatusText();
    });
    QRandomGenerator random(1);
    for (int row = 0; row < model.Count(); ++row)
        model.SetScore(row, int(random.bounded(3000)) - 1);
    f.sortScore = seconds([&] { model.SortList(ProxyListModel::ColStatus, 1); });
    f.sortHost = seconds([&] { model.SortList(ProxyListModel::ColHost, 1); });
    f.duplicates = seconds([&] {
        for (const QString& line : lines)
            model.AddProxy(line + QStringLiteral(" ;again"), false);
    });
    // Every other row selected, as "verify the favourites" does, read back row by row and handed
    // to the selection model that a view shares.
    f.select = seconds([&] {
        for (int row = 0; row < model.Count(); ++row)
            model.SetSelected(row, row % 2 == 0);
        int selected = 0;
        for (int row = 0; row < model.Count(); ++row)
            selected += model.IsSelected(row) ? 1 : 0;
        model.selectionModel();
        if (selected != (model.Count() + 1) / 2)
            std::printf("selection lost\n");
    });
    return f;
}

// The best of three runs, so that one slow run does not distort the ratios.
Figures best(int count) {
    Figures f = measure(count);
    for (int run = 0; run < 2; ++run) {
        QCoreApplication::processEvents(); // a new burst: the location file is looked for again
        const Figures again = measure(count);
        f.add = std::min(f.add, again.add);
        f.sortScore = std::min(f.sortScore, again.sortScore);
        f.sortHost = std::min(f.sortHost, again.sortHost);
        f.duplicates = std::min(f.duplicates, again.duplicates);
        f.select = std::min(f.select, again.select);
    }
    return f;
}

void report(const char* title, double addLimit, const Figures& small, const Figures& large) {
    auto row = [](const char* what, double s, double l, double limit) {
        std::printf("  %-32s %8.3f s %8.3f s   ratio %5.1f   %s (limit %.1f s)\n", what, s, l,
                    s > 0 ? l / s : 0.0, l < limit ? "ok" : "TOO SLOW", limit);
    };
    std::printf("%s                     10,000    100,000\n", title);
    row("add distinct lines", small.add, large.add, addLimit);
    row("sort by score (column 3)", small.sortScore, large.sortScore, 0.5);
    row("sort by host (column 0)", small.sortHost, large.sortHost, 0.5);
    row("add duplicates of every entry", small.duplicates, large.duplicates, 2.0);
    row("select every other row", small.select, large.select, 0.5);
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir dir;
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_DATA_DIRS", dir.filePath(QStringLiteral("none")).toUtf8());
    QCoreApplication app(argc, argv);

    {
        const qint64 before = testsupport::ResidentKiB();
        ProxyListModel model;
        for (const QString& line : distinctLines(100000))
            model.AddProxy(line + QStringLiteral(" ;北京市 电信"), true);
        const qint64 after = testsupport::ResidentKiB();
        std::printf("memory for 100,000 entries: %.1f MB (limit 100 MB)\n", double(after - before) / 1024.0);
    }

    report("without location file", 1.0, best(10000), best(100000));

    // A location file about the size of the real ones, where the program looks for it.
    QList<LocationRange> ranges;
    for (quint32 n = 0; n < 400000; ++n) {
        LocationRange r;
        r.start = (n << 10) + 0x01000000u;
        r.end = r.start + 1000;
        r.region = QStringLiteral("省份%1").arg(n % 34);
        r.area = QStringLiteral("城市 电信 %1").arg(n);
        ranges.append(r);
    }
    QByteArray file;
    QString error;
    if (!BuildLocationFile(ranges, file, error))
        return 1;
    QDir().mkpath(dir.filePath(QStringLiteral("data/Tarnwick")));
    QFile out(dir.filePath(QStringLiteral("data/Tarnwick/wry.dll")));
    if (!out.open(QIODevice::WriteOnly) || out.write(file) != file.size())
        return 1;
    out.close();
    QCoreApplication::processEvents(); // the search for the file is repeated once per burst
    QString region, area;
    if (!LookupIpLocation(QStringLiteral("1.0.4.1"), region, area)) {
        std::printf("the location file is not found\n");
        return 1;
    }
    report("with location file (400,000 ranges)", 2.0, best(10000), best(100000));
    return 0;
}
