// How fast a list downloads from a loopback server, and in how many blocks (each at most 16,384
// bytes) it reaches the file. Prints one line per measurement.
#include "common/ScriptedHttpServer.h"
#include "download/DownloadFile.h"
#include "download/IDownloadProgressView.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Counts the progress lines: one per block written.
class CountingView : public IDownloadProgressView {
public:
    void SetControlText(int, const QString&) override { ++blocks; }
    void SetProgressPosition(int, int) override {}
    void CloseProgressDialog() override {}
    long blocks = 0;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    ScriptedHttpServer server;
    if (!server.start())
        qFatal("cannot start the loopback server");

    for (const int megabytes : {1, 16, 60}) {
        ScriptedResponse response;
        response.body = QByteArray(megabytes * 1024 * 1024, '7');
        response.pieceSize = 1024 * 1024;
        server.setResponse("/list.txt", response);
        const QString path = dir.filePath(QStringLiteral("Download.txt"));
        CountingView view;
        QElapsedTimer timer;
        timer.start();
        const int result = DownloadFile(&view, 1014, 0, server.url(QStringLiteral("/list.txt")), path);
        const double seconds = double(timer.nsecsElapsed()) * 1e-9;
        const qint64 size = QFileInfo(path).size();
        std::printf("download %3d MiB: result %d, %.3f s, %.0f MiB/s, %ld blocks, mean block %.0f bytes\n",
                    megabytes, result, seconds, megabytes / seconds, view.blocks,
                    view.blocks ? double(size) / double(view.blocks) : 0.0);
    }
    return 0;
}
