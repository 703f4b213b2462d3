// A process sharing one settings store with others, for the race test of tst_store:
//   store_race_peer write FILE SAVES SECONDS
//     saves FILE up to SAVES times (each with a changed value), for at most SECONDS, and prints
//     "saves N failed F";
//   store_race_peer read FILE
//     loads FILE over and over, as every reader does (tarnwick-cli list among them), until its
//     standard input ends, and prints "loads N damaged D" (D: loads that found no readable store;
//     the store is to exist before the readers start).
#include "platform/RegFileRegistry.h"
#include "util/MessageBox.h"

#include <QElapsedTimer>
#include <QFile>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <unistd.h>

namespace {

const QString kKey = QStringLiteral("Software\\Quillmoor\\Tarnwick\\Race");

bool inputEnded() {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    return ::poll(&input, 1, 0) != 0; // data, end of file or a hang-up all say stop
}

int saveOften(const QString& file, int saves, int seconds) {
    RegFileRegistry store(file, 60000);
    const QString name = QStringLiteral("Writer %1").arg(::getpid());
    QElapsedTimer clock;
    clock.start();
    int done = 0;
    int failed = 0;
    for (; done < saves && clock.elapsed() < seconds * 1000LL; ++done) {
        store.setValue(RegistryRoot::CurrentUser, kKey, name, RegistryValue::fromDword(quint32(done)));
        if (!store.flush())
            ++failed;
    }
    std::printf("saves %d failed %d\n", done, failed);
    return 0;
}

int loadOften(const QString& file) {
    int loads = 0;
    int damaged = 0;
    bool told = false;
    SetMessageBoxHandler([&told](const QString&, const QString&, unsigned) {
        told = true;
        return int(IDOK);
    });
    while (!inputEnded()) {
        told = false;
        RegFileRegistry store(file, 60000);
        store.KeepChangesInMemory();
        ++loads;
        if (told || !store.setAsideFilePath().isEmpty() || !store.keyExists(RegistryRoot::CurrentUser, kKey))
            ++damaged;
    }
    std::printf("loads %d damaged %d\n", loads, damaged);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (mode == QLatin1String("write") && argc == 5)
        return saveOften(QFile::decodeName(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]));
    if (mode == QLatin1String("read") && argc == 3)
        return loadOften(QFile::decodeName(argv[2]));
    std::fprintf(stderr, "usage: store_race_peer write FILE SAVES SECONDS | read FILE\n");
    return 2;
}
