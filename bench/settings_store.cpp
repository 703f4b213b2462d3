// How long the end-of-run save and the start-up load of a large proxy list take, and how many times
// the settings file is written for it. Prints one line per measurement.
#include "app/SettingsStore.h"
#include "platform/RegFileRegistry.h"
#include "proxy/ProxyListModel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
    Registry::reset();

    for (const int entries : {1500, 10000}) {
        ProxyListModel model;
        for (int i = 0; i < entries; ++i)
            model.AddProxy(QStringLiteral("10.%1.%2.%3:8080@HTTP ;测试 %4")
                               .arg(i / 65536)
                               .arg(i / 256 % 256)
                               .arg(i % 256)
                               .arg(i),
                           i % 10 == 0);

        QElapsedTimer clock;
        clock.start();
        settingsstore::SaveProxyList(model);
        Registry::instance().flush();
        const qint64 saveMs = clock.elapsed();
        const auto* store = dynamic_cast<RegFileRegistry*>(&Registry::instance());
        const int writes = store ? store->saveCount() : -1;
        const qint64 bytes = store ? QFileInfo(store->filePath()).size() : -1;

        Registry::reset();
        clock.restart();
        ProxyListModel loaded;
        settingsstore::LoadProxyList(loaded);
        const qint64 loadMs = clock.elapsed();
        std::printf("settings store: %d entries: save %lld ms (%d file write, %lld bytes), read file and "
                    "load %lld ms "
                    "(%d entries)\n",
                    entries, static_cast<long long>(saveMs), writes, static_cast<long long>(bytes),
                    static_cast<long long>(loadMs), loaded.Count());
        Registry::reset();
        QFile::remove(dir.filePath(QStringLiteral("Quillmoor/Tarnwick/registry.reg")));
        Registry::reset();
    }
    return 0;
}
