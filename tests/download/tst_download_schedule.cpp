#include "common/FreshRegistry.h"
#include "common/ScriptedHttpServer.h"
#include "common/TestRegistry.h"

#include "app/ProgramState.h"
#include "download/DownloadFile.h"
#include "res/resource.h"
#include "settings/Profile.h"
#include "settings/SettingNames.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <memory>

// Automatic downloads as the program runs them: at its start and on the hour ticks of
// IDT_SCHEDULED_DOWNLOAD, with the stored download settings, into the proxy list.
class TestDownloadSchedule : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::FreshRegistry> m_registry;
    ScriptedHttpServer m_server;

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_server.start());
        m_server.setPage("/proxy/proxy_update/proxy.txt", "127.0.0.1:8080\r\n127.0.0.2:8080\r\n");
    }
    void init() {
        m_registry = std::make_unique<testsupport::FreshRegistry>();
        m_server.clearRequests();
    }
    // Destroys the old registry before init builds the next one; the assignment there would
    // otherwise construct the new one while the old still exists.
    void cleanup() { m_registry.reset(); }

    void startupAndHourlyTicks_data() {
        QTest::addColumn<int>("autoDownload");
        QTest::addColumn<int>("interval");
        QTest::addColumn<QString>("expected"); // start-up, then hour ticks 1..7: 1 when a download starts
        QTest::newRow("interval 0") << 1 << 0 << QStringLiteral("1 1111111");
        QTest::newRow("interval 3") << 1 << 3 << QStringLiteral("1 0010010");
        QTest::newRow("auto download off") << 0 << 3 << QStringLiteral("0 0000000");
        QTest::newRow("auto download off, interval 0") << 0 << 0 << QStringLiteral("0 0000000");
    }
    void startupAndHourlyTicks() {
        QFETCH(int, autoDownload);
        QFETCH(int, interval);
        QFETCH(QString, expected);
        const QString url = m_server.url(QStringLiteral("/proxy/proxy_update/proxy.txt"));
        WriteProfileString(settings::kDownloadSettings, settings::kProxyFileListUrl, url);
        WriteProfileInt(settings::kDownloadSettings, settings::kAutoDownloadAtStart, autoDownload);
        WriteProfileInt(settings::kDownloadSettings, settings::kAutoDownloadInterval, interval);

        ProgramState state;
        state.Start();
        ListDownloader& downloader = state.Downloader();
        QSignalSpy handled(&downloader, &ListDownloader::downloadHandled);
        // Each start runs its download to the end before the next tick.
        const auto startedNow = [&] {
            const bool pending = downloader.Job().isPending();
            if (pending && !handled.wait(10000))
                return QLatin1Char('?');
            return pending ? QLatin1Char('1') : QLatin1Char('0');
        };
        QString seen(startedNow());
        seen += QLatin1Char(' ');
        for (int tick = 0; tick < 7; ++tick) {
            state.OnHourTick();
            seen += startedNow();
        }
        QCOMPARE(seen, expected);
        QCOMPARE(m_server.requests().size(), int(expected.count(QLatin1Char('1'))));
        if (!autoDownload) {
            QCOMPARE(state.Counters().HourCounter(), 7); // it counts on while the feature is off
            return;
        }
        for (const QVariantList& arguments : std::as_const(handled))
            QCOMPARE(arguments, (QVariantList{kDownloadOk, 0}));
        QCOMPARE(downloader.Job().url(), url);
        QCOMPARE(downloader.Job().localPath(), ListDownloader::LocalListPath());
        QCOMPARE(state.Model().Count(), 2); // the list kept, the duplicates not added again
    }
};
TARNWICK_TEST(TestDownloadSchedule)

#include "tst_download_schedule.moc"
