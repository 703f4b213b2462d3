#include "common/FreshRegistry.h"
#include "common/TestRegistry.h"

#include "download/DownloadSettings.h"
#include "settings/Profile.h"
#include "settings/SettingNames.h"

#include <QTest>

#include <memory>

namespace {

const QString kBuiltIn =
    QStringLiteral("https://raw.githubusercontent.com/TheSpeedX/PROXY-List/master/http.txt");
// What the list offers before anything is stored: the built-in address first.
const QStringList kOffered = {
    kBuiltIn,
    QStringLiteral("https://raw.githubusercontent.com/monosans/proxy-list/main/proxies/http.txt"),
    QStringLiteral("https://raw.githubusercontent.com/roosterkid/openproxylist/main/HTTPS_RAW.txt"),
    QStringLiteral("https://raw.githubusercontent.com/mmpx12/proxy-list/master/http.txt"),
};
const QString kA = QStringLiteral("http://a.test/list-a.txt");
const QString kB = QStringLiteral("http://b.test/list-b.txt");

QString stored(const QString& name) {
    return GetProfileString(settings::kDownloadSettings, name, QStringLiteral("<none>"));
}
// None of the tests stores -1, so it marks a missing number.
int storedNumber(const QString& name) {
    return GetProfileInt(settings::kDownloadSettings, name, -1);
}

DownloadSettings loaded() {
    DownloadSettings settings;
    settings.LoadDownloadSettings();
    return settings;
}

} // namespace

// The download settings against a real registry file in a temporary folder.
class TestDownloadSettings : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::FreshRegistry> m_registry;

private Q_SLOTS:
    void init() { m_registry = std::make_unique<testsupport::FreshRegistry>(); }
    void cleanup() { m_registry.reset(); }

    void emptyRegistryDefaults() {
        QCOMPARE(DownloadSettings::BuiltInListUrl(), kBuiltIn);
        QCOMPARE(DownloadSettings::OfferedListUrls(), kOffered);
        const DownloadSettings settings = loaded();
        QCOMPARE(settings.m_urlList, kOffered);
        QCOMPARE(settings.m_listUrl, kBuiltIn);
        QCOMPARE(settings.m_autoDownload, false);
        QCOMPARE(settings.m_interval, 0);
        QCOMPARE(settings.m_favourite, false);
        QCOMPARE(settings.m_keepOldList, true);
        QCOMPARE(settings.m_urlCount, 0);
    }

    void builtInHostIsASetting() {
        WriteProfileString(settings::kDownloadSettings, settings::kBuiltInListHost,
                           QStringLiteral(" mirror.test "));
        QCOMPARE(DownloadSettings::BuiltInListUrl(),
                 QStringLiteral("http://mirror.test/proxy/proxy_update/proxy.txt"));
        QCOMPARE(loaded().m_urlList.first(),
                 QStringLiteral("http://mirror.test/proxy/proxy_update/proxy.txt"));
        // A host of spaces only is no host.
        WriteProfileString(settings::kDownloadSettings, settings::kBuiltInListHost, QStringLiteral("  "));
        QCOMPARE(DownloadSettings::BuiltInListUrl(), kBuiltIn);
    }

    void savedListComesBackReordered() {
        DownloadSettings settings = loaded();
        QVERIFY(settings.AddListUrl(kA));
        QVERIFY(settings.AddListUrl(kB));
        settings.m_listUrl = QStringLiteral("  ") + kB + QStringLiteral("\t");
        settings.SaveDownloadSettings();
        QCOMPARE(settings.m_urlCount, 6);
        QCOMPARE(stored(settings::kProxyFileListUrl), kB);
        QCOMPARE(storedNumber(settings::kOtherListUrlCount), 6);
        QCOMPARE(stored(QStringLiteral("Proxy File List URL (00)")), kBuiltIn);
        QCOMPARE(stored(QStringLiteral("Proxy File List URL (03)")), kOffered[3]);
        QCOMPARE(stored(QStringLiteral("Proxy File List URL (04)")), kA);
        QCOMPARE(stored(QStringLiteral("Proxy File List URL (05)")), kB);

        Registry::reset(); // a new start reads the store file again
        const DownloadSettings again = loaded();
        QCOMPARE(again.m_urlList,
                 (kOffered + QStringList{kB, kA})); // the list URL before the numbered entries
        QCOMPARE(again.m_listUrl, kB);
        QCOMPARE(again.m_urlCount, 1); // only A was new among the numbered entries
    }

    // The list address, as typed and as stored, is trimmed of the six white-space characters only:
    // a no-break space or an ideographic space stays part of it.
    void listUrlsAreTrimmedOfTheSixWhiteSpaces_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("trimmed");
        QTest::newRow("six white spaces")
            << QStringLiteral(" \t\n\v\f\r") << QStringLiteral("\r\n\t") << true;
        QTest::newRow("no-break spaces") << QStringLiteral("\u00A0") << QStringLiteral("\u00A0") << false;
        QTest::newRow("ideographic space") << QString() << QStringLiteral("\u3000") << false;
    }
    void listUrlsAreTrimmedOfTheSixWhiteSpaces() {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(bool, trimmed);
        const auto typed = [&](const QString& url) { return before + url + after; };
        const auto kept = [&](const QString& url) { return trimmed ? url : typed(url); };
        DownloadSettings settings = loaded();
        settings.m_listUrl = typed(kA);
        QVERIFY(settings.AddListUrl(typed(kB)));
        settings.SaveDownloadSettings();
        QCOMPARE(settings.m_listUrl, kept(kA));
        QCOMPARE(stored(settings::kProxyFileListUrl), kept(kA));
        QCOMPARE(stored(QStringLiteral("Proxy File List URL (04)")), kept(kB));

        WriteProfileString(settings::kDownloadSettings, settings::kProxyFileListUrl, typed(kA));
        WriteProfileString(settings::kDownloadSettings, QStringLiteral("Proxy File List URL (04)"),
                           typed(kB));
        const DownloadSettings again = loaded();
        QCOMPARE(again.m_listUrl, kept(kA));
        QCOMPARE(again.m_urlList, (kOffered + QStringList{kept(kA), kept(kB)}));
    }

    void equalInOtherCaseIsNotAddedTwice() {
        WriteProfileString(settings::kDownloadSettings, settings::kProxyFileListUrl, kA);
        WriteProfileInt(settings::kDownloadSettings, settings::kOtherListUrlCount, 5);
        WriteProfileString(settings::kDownloadSettings, QStringLiteral("Proxy File List URL (00)"),
                           kA.toUpper());
        WriteProfileString(settings::kDownloadSettings, QStringLiteral("Proxy File List URL (01)"),
                           QStringLiteral("   "));
        WriteProfileString(settings::kDownloadSettings, QStringLiteral("Proxy File List URL (02)"),
                           QStringLiteral(" ") + kB + QStringLiteral(" "));
        WriteProfileString(settings::kDownloadSettings, QStringLiteral("Proxy File List URL (03)"),
                           kBuiltIn.toUpper());
        // (04) is missing: read as empty and skipped
        DownloadSettings settings = loaded();
        QCOMPARE(settings.m_urlList, (kOffered + QStringList{kA, kB}));
        QCOMPARE(settings.m_urlCount, 1);

        IListUrlSink& sink = settings;
        sink.AppendListUrl(kB.toUpper());
        QCOMPARE(sink.ListUrls(), (kOffered + QStringList{kA, kB}));
        sink.AppendListUrl(QStringLiteral("http://c.test/c.txt"));
        QCOMPARE(settings.m_urlList.last(), QStringLiteral("http://c.test/c.txt"));
        QVERIFY(settings.ContainsListUrl(QStringLiteral("HTTP://C.TEST/C.TXT")));
    }

    void loadingAgainAppendsNothingTwice() {
        DownloadSettings settings = loaded();
        settings.AddListUrl(kA); // from a ";ProxyList:" line, not yet saved
        settings.m_interval = 77;
        settings.LoadDownloadSettings(); // a cancelled dialog
        QCOMPARE(settings.m_urlList, (kOffered + QStringList{kA}));
        QCOMPARE(settings.m_interval, 0);
    }

    // Each value differs from its default, so one that was not saved or not loaded would show up.
    void valuesRoundTrip() {
        DownloadSettings settings = loaded();
        settings.m_autoDownload = true;
        settings.m_interval = 2400;
        settings.m_favourite = true;
        settings.m_keepOldList = false;
        settings.SaveDownloadSettings();
        QCOMPARE(storedNumber(settings::kAutoDownloadAtStart), 1);
        QCOMPARE(storedNumber(settings::kAutoDownloadInterval), 2400);
        QCOMPARE(storedNumber(settings::kAddToFavoriteAfterDownload), 1);
        QCOMPARE(storedNumber(settings::kAppendDownloadProxies), 0);
        Registry::reset(); // a new start reads the store file again
        const DownloadSettings again = loaded();
        QCOMPARE(again.m_autoDownload, true);
        QCOMPARE(again.m_interval, 2400);
        QCOMPARE(again.m_favourite, true);
        QCOMPARE(again.m_keepOldList, false);
    }

    void entriesBeyondTheCountAreIgnored() {
        DownloadSettings settings = loaded();
        settings.AddListUrl(kA);
        settings.AddListUrl(kB);
        settings.SaveDownloadSettings();
        settings.m_urlList = QStringList{kBuiltIn, QStringLiteral("  ")};
        settings.m_listUrl = kBuiltIn;
        settings.SaveDownloadSettings();
        QCOMPARE(storedNumber(settings::kOtherListUrlCount), 1);
        QCOMPARE(stored(QStringLiteral("Proxy File List URL (05)")), kB); // still there, not valid
        Registry::reset();                      // a new start reads the store file again
        QCOMPARE(loaded().m_urlList, kOffered); // the offered addresses come back whatever is stored
    }
};
TARNWICK_TEST(TestDownloadSettings)

#include "tst_download_settings.moc"
