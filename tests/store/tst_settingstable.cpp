// The settings table: what each value reads as in an empty store, and the exact section and value
// names a write through it puts into the store file, numbered families included.
#include "common/FreshRegistry.h"
#include "common/TestFiles.h"
#include "common/TestRegistry.h"

#include "platform/Registry.h"
#include "settings/Profile.h"
#include "settings/SettingNames.h"

#include <QTest>

#include <map>

namespace {

const std::map<QString, const settings::IntSetting*>& intSettings() {
    static const std::map<QString, const settings::IntSetting*> table{
        {QStringLiteral("window left"), &settings::kWindowPosLeftSetting},
        {QStringLiteral("window top"), &settings::kWindowPosTopSetting},
        {QStringLiteral("favourite count"), &settings::kFavoriteProxyCountSetting},
        {QStringLiteral("normal count"), &settings::kUnfavoriteProxyCountSetting},
        {QStringLiteral("favourite site count"), &settings::kFavoriteSites.count},
        {QStringLiteral("other site count"), &settings::kUnfavoriteSites.count},
        {QStringLiteral("download at start"), &settings::kAutoDownloadAtStartSetting},
        {QStringLiteral("download interval"), &settings::kAutoDownloadIntervalSetting},
        {QStringLiteral("downloads favourite"), &settings::kAddToFavoriteAfterDownloadSetting},
        {QStringLiteral("downloads appended"), &settings::kAppendDownloadProxiesSetting},
        {QStringLiteral("other list URL count"), &settings::kOtherListUrlCountSetting},
        {QStringLiteral("browser only"), &settings::kBrowserOnlySetting},
        {QStringLiteral("tray icon"), &settings::kTrayIconSetting},
    };
    return table;
}

const std::map<QString, const settings::NumberedTextSetting*>& families() {
    static const std::map<QString, const settings::NumberedTextSetting*> table{
        {QStringLiteral("favourite proxies"), &settings::kFavoriteProxyLines},
        {QStringLiteral("normal proxies"), &settings::kUnfavoriteProxyLines},
        {QStringLiteral("other list URLs"), &settings::kOtherListUrls},
        {QStringLiteral("favourite site URLs"), &settings::kFavoriteSites.urls},
        {QStringLiteral("favourite site strings"), &settings::kFavoriteSites.verifyStrings},
        {QStringLiteral("other site URLs"), &settings::kUnfavoriteSites.urls},
        {QStringLiteral("other site strings"), &settings::kUnfavoriteSites.verifyStrings},
    };
    return table;
}

QByteArray storeText(const testsupport::FreshRegistry& registry) {
    Registry::instance().flush();
    return testsupport::readFile(registry.storeFile());
}

QByteArray sectionHeader(const QString& section) {
    return "[HKEY_CURRENT_USER\\Software\\Quillmoor\\Tarnwick\\" + section.toUtf8() + "]\n";
}

} // namespace

class TestSettingsTable : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void numbersOfAnEmptyStore_data() {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("defaultValue");
        const auto row = [](const char* setting, const char* section, const char* name, int defaultValue) {
            QTest::newRow(setting) << QString::fromUtf8(setting) << QString::fromUtf8(section)
                                   << QString::fromUtf8(name) << defaultValue;
        };
        row("window left", "Window Position", "WindowPosLeft", 730);
        row("window top", "Window Position", "WindowPosTop", 38);
        row("favourite count", "Proxy List", "FavoriteProxy", 0);
        row("normal count", "Proxy List", "UnfavoriteProxy", 0);
        row("favourite site count", "Destination Sites", "Favorite site", 0);
        row("other site count", "Destination Sites", "Unfavorite site", 0);
        row("download at start", "Download Settings", "Auto download Proxy List when start", 0);
        row("download interval", "Download Settings", "Auto download interval", 0);
        row("downloads favourite", "Download Settings", "Add to favorite after download", 0);
        row("downloads appended", "Download Settings", "Append download proxies into list", 1);
        row("other list URL count", "Download Settings", "Number of other Proxy File List URL", 0);
        row("browser only", "Advanced Settings", "Only visible when using Explorer", 0);
        row("tray icon", "Advanced Settings", "Place icon on systray", 1);
    }
    // Missing, a number reads as its default; written through the table, it is a dword under its
    // section and name, and reads back as written.
    void numbersOfAnEmptyStore() {
        QFETCH(QString, setting);
        QFETCH(QString, section);
        QFETCH(QString, name);
        QFETCH(int, defaultValue);
        const testsupport::FreshRegistry registry;
        const settings::IntSetting& entry = *intSettings().at(setting);
        QCOMPARE(GetProfileInt(entry), defaultValue);
        QVERIFY(WriteProfileInt(entry, 0x2da));
        QCOMPARE(GetProfileInt(entry), 0x2da);
        const QByteArray text = storeText(registry);
        const qsizetype header = text.indexOf(sectionHeader(section));
        QVERIFY2(header >= 0, text.constData());
        QVERIFY2(text.indexOf("\n\"" + name.toUtf8() + "\"=dword:000002da\n", header) > header,
                 text.constData());
    }

    // Missing, a text reads as its default; the list URL's is the built-in list.
    void textsOfAnEmptyStore() {
        const testsupport::FreshRegistry registry;
        QCOMPARE(GetProfileString(settings::kProxyFileListUrlSetting), settings::kDefaultBuiltInListUrl);
        QCOMPARE(GetProfileString(settings::kProxyFileListUrlSetting.WithDefault(QStringLiteral("x"))),
                 QStringLiteral("x"));
        QCOMPARE(GetProfileString(settings::kBuiltInListHostSetting), QString());
        QCOMPARE(GetProfileString(settings::kSwitchNoticeShownSetting), QString());
        QVERIFY(WriteProfileString(settings::kSwitchNoticeShownSetting, QStringLiteral("store:GNOME")));
        QCOMPARE(GetProfileString(settings::kSwitchNoticeShownSetting), QStringLiteral("store:GNOME"));
        const QByteArray text = storeText(registry);
        QVERIFY2(text.contains(sectionHeader(QStringLiteral("Advanced Settings")) +
                               "\"Proxy switch notice shown\"=\"store:GNOME\"\n"),
                 text.constData());
    }

    void familyNames_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("name");
        const auto row = [](const char* family, int number, const char* section, const char* name) {
            QTest::addRow("%s %d", family, number) << QString::fromUtf8(family) << number
                                                   << QString::fromUtf8(section) << QString::fromUtf8(name);
        };
        row("favourite proxies", 0, "Proxy List", "FavoriteProxy_000");
        row("favourite proxies", 1000, "Proxy List", "FavoriteProxy_1000");
        row("normal proxies", 7, "Proxy List", "UnfavoriteProxy_007");
        row("other list URLs", 5, "Download Settings", "Proxy File List URL (05)");
        row("other list URLs", 100, "Download Settings", "Proxy File List URL (100)");
        row("favourite site URLs", 3, "Destination Sites", "Favorite site_003_URL");
        row("favourite site strings", 3, "Destination Sites", "Favorite site_003_VerifyString");
        row("other site URLs", 12, "Destination Sites", "Unfavorite site_012_URL");
        row("other site strings", 999, "Destination Sites", "Unfavorite site_999_VerifyString");
    }
    // Each member of a family under its exact name, missing it reads as empty, and the family's
    // numbers in use are those written.
    void familyNames() {
        QFETCH(QString, family);
        QFETCH(int, number);
        QFETCH(QString, section);
        QFETCH(QString, name);
        const testsupport::FreshRegistry registry;
        const settings::NumberedTextSetting& entry = *families().at(family);
        QCOMPARE(entry.NameOf(number), name);
        QCOMPARE(GetProfileString(entry.At(number)), QString());
        QVERIFY(WriteProfileString(entry.At(number), QStringLiteral("10.0.0.1:80")));
        QCOMPARE(GetProfileString(section, name), QStringLiteral("10.0.0.1:80"));
        QCOMPARE(GetProfileNumbersInUse(entry, number + 1), QList<int>({number}));
        QCOMPARE(GetProfileNumbersInUse(entry, number), QList<int>());
        const QByteArray text = storeText(registry);
        QVERIFY2(text.contains(sectionHeader(section) + "\"" + name.toUtf8() + "\"=\"10.0.0.1:80\"\n"),
                 text.constData());
    }

    // The name helpers the tests and the fuzz targets use name what the families name.
    void familiesAgreeWithTheNameHelpers() {
        for (const int number : {0, 9, 42, 999, 1000, 12345}) {
            QCOMPARE(settings::kFavoriteProxyLines.NameOf(number),
                     settings::NumberedName(settings::kFavoriteProxyLine, number));
            QCOMPARE(settings::kUnfavoriteProxyLines.NameOf(number),
                     settings::NumberedName(settings::kUnfavoriteProxyLine, number));
            QCOMPARE(settings::kFavoriteSites.urls.NameOf(number),
                     settings::SiteUrlName(settings::kFavoriteSiteCount, number));
            QCOMPARE(settings::kFavoriteSites.verifyStrings.NameOf(number),
                     settings::SiteVerifyStringName(settings::kFavoriteSiteCount, number));
            QCOMPARE(settings::kUnfavoriteSites.urls.NameOf(number),
                     settings::SiteUrlName(settings::kUnfavoriteSiteCount, number));
            QCOMPARE(settings::kUnfavoriteSites.verifyStrings.NameOf(number),
                     settings::SiteVerifyStringName(settings::kUnfavoriteSiteCount, number));
        }
    }
};
TARNWICK_TEST(TestSettingsTable)

#include "tst_settingstable.moc"
