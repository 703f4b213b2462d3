#include "common/TestRegistry.h"

#include "platform/Registry.h"
#include "settings/Profile.h"
#include "settings/SettingNames.h"
#include "verify/SitePasswordVault.h"
#include "verify/SiteUrl.h"
#include "verify/VerifyConfig.h"

#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Every file below the configuration folder, as bytes: the registry file is one of them.
QByteArray AllConfigBytes() {
    Registry::instance().flush();
    QByteArray all;
    QDirIterator it(qEnvironmentVariable("XDG_CONFIG_HOME"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly))
            all += f.readAll();
    }
    return all;
}

DestinationSite Site(bool enabled, const char* url, const char* verify) {
    return {enabled, QString::fromUtf8(url), QString::fromUtf8(verify)};
}

} // namespace

class TestVerifySettings : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_config;
    std::unique_ptr<QTemporaryDir> m_data;

private Q_SLOTS:
    // Each case gets an empty registry and an empty data folder (no site key yet).
    void init() {
        m_config = std::make_unique<QTemporaryDir>();
        m_data = std::make_unique<QTemporaryDir>();
        qputenv("XDG_CONFIG_HOME", m_config->path().toUtf8());
        qputenv("XDG_DATA_HOME", m_data->path().toUtf8());
        Registry::reset();
    }
    void cleanup() { Registry::reset(); }

    void emptyStoreGivesDefaultsAndWritesBothSections() {
        VerifyConfig config;
        config.LoadVerifySettings();
        QCOMPARE(config.settings(), VerifySettings{});
        QCOMPARE(config.sites(), DefaultDestinationSites());
        QCOMPARE(config.sites().size(), 6);
        QCOMPARE(config.EnabledSiteCount(), 2);
        QVERIFY(config.sites()[0].enabled);
        QVERIFY(config.sites()[4].enabled);

        QCOMPARE(GetProfileString(settings::kVerifySettings, settings::kTimeLessThan), u"4.500000 seconds"_s);
        QCOMPARE(GetProfileInt(settings::kVerifySettings, settings::kVerifyThreads, -1), 30);
        QCOMPARE(GetProfileInt(settings::kVerifySettings, settings::kAddFtpProxies, -1), 0);
        QCOMPARE(GetProfileInt(settings::kDestinationSites, settings::kFavoriteSiteCount, -1), 2);
        QCOMPARE(GetProfileInt(settings::kDestinationSites, settings::kUnfavoriteSiteCount, -1), 4);
        QCOMPARE(GetProfileString(settings::kDestinationSites, u"Favorite site_001_URL"_s),
                 DefaultDestinationSites()[4].url);
        QCOMPARE(GetProfileString(settings::kDestinationSites, u"Unfavorite site_003_VerifyString"_s),
                 DefaultDestinationSites()[5].verifyString);
    }

    // Both abilities of a proxy are rated by the enabled defaults: an https:// page through its
    // tunnel and a plain http:// page.
    void defaultSitesAreHomePagesWithTextsNotInTheirAddress() {
        int enabledHttps = 0;
        int enabledHttp = 0;
        for (const DestinationSite& site : DefaultDestinationSites()) {
            const bool https = site.url.startsWith(u"https://"_s);
            QVERIFY2(https || site.url.startsWith(u"http://"_s), qPrintable(site.url));
            QVERIFY(SiteUrl::IsJobSite(site.url));
            QVERIFY(!site.verifyString.isEmpty());
            QVERIFY2(!site.url.contains(site.verifyString), qPrintable(site.url));
            if (site.enabled)
                ++(https ? enabledHttps : enabledHttp);
        }
        QVERIFY(enabledHttps >= 1);
        QVERIFY(enabledHttp >= 1);
    }

    // Home pages that answer plain http:// with a redirect to https://, which a probe does not
    // follow: one of them as an http:// default fails every proxy on a first verification, and
    // with "reset favourites" on unticks every favourite.
    void defaultSitesAvoidHomePagesThatMovedToHttps_data() {
        QTest::addColumn<QString>("host");
        for (const char* host :
             {"www.yahoo.com", "www.msn.com", "www.aol.com", "www.microsoft.com", "www.hotmail.com",
              "outlook.live.com", "mail.google.com", "www.apple.com", "www.sina.com.cn", "www.163.com",
              "www.sohu.com", "www.qq.com", "news.baidu.com"})
            QTest::newRow(host) << QString::fromLatin1(host);
    }
    void defaultSitesAvoidHomePagesThatMovedToHttps() {
        QFETCH(QString, host);
        for (const DestinationSite& site : DefaultDestinationSites()) {
            if (site.url.startsWith(u"http://"_s))
                QVERIFY2(QUrl(site.url).host().compare(host, Qt::CaseInsensitive) != 0, qPrintable(site.url));
        }
    }

    void roundTripKeepsEveryValue() {
        VerifyConfig config;
        VerifySettings& s = config.settings();
        s = {7, 1, 0, 15, 1, 0, 1, 0, 0, 3, 1, 2.25, 0, 0, 0, 1};
        config.SetSites({Site(true, "http://127.0.0.1:8080/a?b=1", "ok page"),
                         Site(false, "ftp://127.0.0.1/", ""), Site(true, "http://localhost/", "同学录")});
        config.SaveVerifySettings();
        QCOMPARE(GetProfileString(settings::kVerifySettings, settings::kTimeLessThan), u"2.250000 seconds"_s);

        VerifyConfig reloaded;
        reloaded.LoadVerifySettings();
        QCOMPARE(reloaded.settings(), s);
        QCOMPARE(reloaded.sites(),
                 (QList<DestinationSite>{config.sites()[0], config.sites()[2], config.sites()[1]}));
        QCOMPARE(reloaded.EnabledSiteCount(), 2);
    }

    void alternatingSitesReloadEnabledFirst() {
        VerifyConfig config;
        config.SetSites({Site(true, "http://e1/", "1"), Site(false, "http://d1/", "2"),
                         Site(true, "http://e2/", "3"), Site(false, "http://d2/", "4"),
                         Site(true, "http://e3/", "5")});
        config.SaveVerifySettings();
        VerifyConfig reloaded;
        reloaded.LoadVerifySettings();
        QStringList urls;
        for (const DestinationSite& site : reloaded.sites())
            urls << site.url + (site.enabled ? u"+"_s : u"-"_s);
        QCOMPARE(urls, (QStringList{u"http://e1/+"_s, u"http://e2/+"_s, u"http://e3/+"_s, u"http://d1/-"_s,
                                    u"http://d2/-"_s}));
    }

    void noEnabledSiteBringsTheDefaultsBack() {
        VerifyConfig config;
        config.SetSites({Site(false, "http://mine/", "x")});
        config.SaveVerifySettings();
        config.LoadVerifySettings();
        QCOMPARE(config.sites().size(), 7);
        QCOMPARE(config.sites()[0].url, u"http://mine/"_s);
        QCOMPARE(config.EnabledSiteCount(), 2);
        // saved again with the defaults: two enabled, five disabled
        QCOMPARE(GetProfileInt(settings::kDestinationSites, settings::kUnfavoriteSiteCount, -1), 5);
    }

    void blankAndPaddedStoredSites() {
        WriteProfileInt(settings::kDestinationSites, settings::kFavoriteSiteCount, 3);
        WriteProfileString(settings::kDestinationSites, u"Favorite site_000_URL"_s, u"   "_s);
        WriteProfileString(settings::kDestinationSites, u"Favorite site_001_URL"_s, u"  http://x/  "_s);
        WriteProfileString(settings::kDestinationSites, u"Favorite site_001_VerifyString"_s, u" v "_s);
        // index 2 is missing altogether
        VerifyConfig config;
        config.LoadVerifySettings();
        QCOMPARE(config.sites(), (QList<DestinationSite>{Site(true, "http://x/", "v")}));
        QCOMPARE(config.EnabledSiteCount(), 1);
    }

    void timeText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<double>("loaded"); // brought into 0.0..50.0 when the settings are read
        QTest::newRow("stored form") << u"4.500000 seconds"_s << 4.5 << 4.5;
        QTest::newRow("2.25") << u"2.25 seconds"_s << 2.25 << 2.25;
        QTest::newRow("letters") << u"abc"_s << 0.0 << 0.0;
        QTest::newRow("empty") << QString() << 0.0 << 0.0;
        QTest::newRow("leading blanks") << u"  3.5s"_s << 3.5 << 3.5;
        QTest::newRow("no integer part") << u".5 seconds"_s << 0.5 << 0.5;
        QTest::newRow("negative") << u"-1.5 seconds"_s << -1.5 << 0.0;
        QTest::newRow("exponent") << u"1e1 seconds"_s << 10.0 << 10.0;
        QTest::newRow("not a number") << u"nan seconds"_s << 0.0 << 0.0;
        QTest::newRow("infinite") << u"inf"_s << 0.0 << 0.0;
        QTest::newRow("comma is no decimal point") << u"2,5 seconds"_s << 2.0 << 2.0;
        QTest::newRow("the largest allowed") << u"50.000000 seconds"_s << 50.0 << 50.0;
        QTest::newRow("far above the range") << u"100000000 seconds"_s << 1e8 << 50.0;
        QTest::newRow("huge exponent") << u"1e300"_s << 1e300 << 50.0;
    }
    void timeText() {
        QFETCH(QString, text);
        QFETCH(double, seconds);
        QFETCH(double, loaded);
        QCOMPARE(ReadTimeLimitText(text), seconds);
        WriteProfileString(settings::kVerifySettings, settings::kTimeLessThan, text);
        VerifyConfig config;
        config.LoadVerifySettings();
        QCOMPARE(config.settings().timeLimit, loaded);
    }

    void passwordIsStoredProtectedOnly() {
        const QString url = u"http://alice:s3cr:et!@127.0.0.1:81/a/b?x=1"_s;
        VerifyConfig config;
        config.SetSites({Site(true, "http://127.0.0.1/", "x"), {true, url, u"ok"_s}});
        config.SaveVerifySettings();

        const QString stored = GetProfileString(settings::kDestinationSites, u"Favorite site_001_URL"_s);
        QVERIFY2(stored.startsWith(u"http://alice:{sb1}"_s), qPrintable(stored));
        QVERIFY(stored.endsWith(u"@127.0.0.1:81/a/b?x=1"_s));
        QVERIFY(!AllConfigBytes().contains("s3cr:et!"));
        QCOMPARE(GetProfileString(settings::kDestinationSites, u"Favorite site_000_URL"_s),
                 u"http://127.0.0.1/"_s);

        QFile key(SitePasswordVault::KeyFilePath());
        QVERIFY(key.exists());
        QCOMPARE(key.size(), 32);
        QCOMPARE(key.permissions() &
                     ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
                 QFile::Permissions{});

        VerifyConfig reloaded;
        reloaded.LoadVerifySettings();
        QCOMPARE(reloaded.sites()[1].url, url);
        // Saving twice does not wrap the protected form again.
        reloaded.SaveVerifySettings();
        VerifyConfig again;
        again.LoadVerifySettings();
        QCOMPARE(again.sites()[1].url, url);
    }

    void plainStoredPasswordIsReadAndProtectedAtTheNextSave() {
        WriteProfileInt(settings::kDestinationSites, settings::kFavoriteSiteCount, 2);
        WriteProfileString(settings::kDestinationSites, u"Favorite site_000_URL"_s,
                           u"ftp://bob:plainpw@ftp.test/"_s);
        // a plain password that merely looks like the protected form
        WriteProfileString(settings::kDestinationSites, u"Favorite site_001_URL"_s,
                           u"ftp://eve:{sb1}AAAA@ftp.test/"_s);
        VerifyConfig config;
        config.LoadVerifySettings();
        QCOMPARE(config.sites()[0].url, u"ftp://bob:plainpw@ftp.test/"_s);
        QCOMPARE(config.sites()[1].url, u"ftp://eve:{sb1}AAAA@ftp.test/"_s);
        QVERIFY(AllConfigBytes().contains("plainpw"));

        config.SaveVerifySettings();
        QVERIFY(!AllConfigBytes().contains("plainpw"));
        QVERIFY(!AllConfigBytes().contains("{sb1}AAAA@"));
        VerifyConfig reloaded;
        reloaded.LoadVerifySettings();
        QCOMPARE(reloaded.sites(), config.sites());
    }

    void protectedPasswordUnderAnotherKeyIsKeptAsStored() {
        VerifyConfig config;
        config.SetSites({Site(true, "http://u:pw@h/", "x")});
        config.SaveVerifySettings();
        const QString stored = GetProfileString(settings::kDestinationSites, u"Favorite site_000_URL"_s);
        QVERIFY(QFile::remove(SitePasswordVault::KeyFilePath()));
        VerifyConfig reloaded;
        reloaded.LoadVerifySettings();
        QCOMPARE(reloaded.sites()[0].url, stored);
    }

    void urlsWithoutPasswordStayReadable_data() {
        QTest::addColumn<QString>("url");
        QTest::newRow("no user") << u"http://host/"_s;
        QTest::newRow("user only") << u"ftp://anonymous@host/"_s;
        QTest::newRow("empty password") << u"ftp://user:@host/"_s;
        QTest::newRow("at sign in the path") << u"http://host/a@b"_s;
        QTest::newRow("port, at sign in the query") << u"http://host:81/?mail=a@b"_s;
        QTest::newRow("colon and at sign in the path") << u"ftp://host/x:y@z/"_s;
    }
    void urlsWithoutPasswordStayReadable() {
        QFETCH(QString, url);
        QCOMPARE(SitePasswordVault::ProtectSiteUrl(url), url);
        QCOMPARE(SitePasswordVault::RevealSiteUrl(url), url);
    }
};
TARNWICK_TEST(TestVerifySettings)

#include "tst_verify_settings.moc"
