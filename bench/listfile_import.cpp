// How fast list files are read: the line reader alone on a large file, and a whole import into the
// list model. Prints one line per measurement.
#include "proxy/ListFile.h"
#include "proxy/LocationLookup.h"
#include "proxy/ProxyListModel.h"
#include "util/MessageBox.h"
#include "util/TextLineReader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

QString WriteList(const QString& path, int lines, bool chinese) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    const QByteArray description =
        chinese ? QByteArray(" ;\xB1\xB1\xBE\xA9 \xB5\xE7\xD0\xC5") : QByteArray(" ;office");
    for (int i = 0; i < lines; ++i) {
        const QByteArray line = QByteArray::number(10 + (i >> 16) % 200) + '.' +
                                QByteArray::number((i >> 8) & 255) + '.' + QByteArray::number(i & 255) +
                                ".1:" + QByteArray::number(1024 + i % 50000) + "@HTTP" + description + "\r\n";
        file.write(line);
    }
    return path;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    SetMessageBoxHandler([](const QString&, const QString&, unsigned) { return int(IDOK); });
    QTemporaryDir dir;

    const QString big = WriteList(dir.filePath("big.txt"), 1'000'000, true);
    QElapsedTimer timer;
    timer.start();
    TextLineReader reader;
    qint64 count = 0;
    if (reader.Open(big)) {
        for (QString line; reader.ReadLine(line);)
            ++count;
    }
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    std::printf("line reader, code page 936, %lld lines, %.1f MB: %.3f s (%.1f MB/s)\n", count,
                double(QFile(big).size()) / 1e6, seconds, double(QFile(big).size()) / 1e6 / seconds);

    for (const int lines : {1000, 10000}) {
        const QString path = WriteList(dir.filePath(QStringLiteral("list%1.txt").arg(lines)), lines, false);
        const LocationLookup programFile;
        ProxyListModel model(&programFile);
        timer.restart();
        ImportListFile(model, path, true, false, false);
        std::printf("import of %d lines into an empty list: %.3f s (%d rows)\n", lines,
                    double(timer.nsecsElapsed()) / 1e9, model.Count());
    }
    return 0;
}
