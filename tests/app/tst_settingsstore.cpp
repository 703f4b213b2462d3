#include "common/FreshRegistry.h"
#include "common/MessageBoxRecorder.h"
#include "common/TestRegistry.h"

#include "app/SettingsStore.h"
#include "proxy/ProxyListModel.h"
#include "res/StringTable.h"
#include "settings/Profile.h"
#include "settings/SettingNames.h"
#include "verify/SitePasswordVault.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace settingsstore;

namespace {

QString listKey() {
    return ProfileRootKey() + QStringLiteral("\\Proxy List");
}

QStringList entries(const ProxyListModel& model) {
    QStringList lines;
    for (int row = 0; row < model.Count(); ++row)
        lines << (model.IsChecked(row) ? QStringLiteral("+") : QStringLiteral("-")) +
                     model.GetProxyText(row, true);
    return lines;
}

} // namespace

class TestSystemProxyText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parse_data() {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("enable");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("socks scheme") << "socks=10.0.0.1:1080"
                                      << "1"
                                      << "10.0.0.1:1080@SOCKS" << true;
        QTest::newRow("first of several schemes") << "http=10.0.0.1:80;https=10.0.0.2:443"
                                                  << "1"
                                                  << "10.0.0.1:80@HTTP" << true;
        QTest::newRow("disabled") << "10.0.0.1:3128"
                                  << "0"
                                  << "10.0.0.1:3128" << false;
        QTest::newRow("plain, enabled") << "  10.0.0.1:3128  "
                                        << "1"
                                        << "10.0.0.1:3128" << true;
        QTest::newRow("scheme in any case, blanks") << " Https = 10.0.0.9:443 "
                                                    << "7"
                                                    << "10.0.0.9:443@HTTPS" << true;
        QTest::newRow("ftp and gopher") << "ftp=h:21"
                                        << "1"
                                        << "h:21@FTP" << true;
        QTest::newRow("gopher") << "gopher=h:70"
                                << "1"
                                << "h:70@GOPHER" << true;
        QTest::newRow("unknown scheme stays") << "wais=h:1"
                                              << "1"
                                              << "wais=h:1" << true;
        QTest::newRow("empty server is never in use") << ""
                                                      << "1"
                                                      << "" << false;
        QTest::newRow("missing enable") << "10.0.0.1:80"
                                        << ""
                                        << "10.0.0.1:80" << false;
        QTest::newRow("enable not a number") << "10.0.0.1:80"
                                             << "yes"
                                             << "10.0.0.1:80" << false;
        QTest::newRow("enable with trailing text") << "10.0.0.1:80"
                                                   << "1x"
                                                   << "10.0.0.1:80" << true;
        QTest::newRow("only the part before ';' counts") << "10.0.0.1:80 ;socks=10.0.0.2:1080"
                                                         << "1"
                                                         << "10.0.0.1:80" << true;
    }
    void parse() {
        QFETCH(QString, server);
        QFETCH(QString, enable);
        QFETCH(QString, text);
        QFETCH(bool, enabled);
        const SystemProxy proxy = ParseSystemProxy(server, enable);
        QCOMPARE(proxy.serverText, text);
        QCOMPARE(proxy.enabled, enabled);
    }

    void clamp_data() {
        QTest::addColumn<QPoint>("saved");
        QTest::addColumn<QRect>("workArea");
        QTest::addColumn<QPoint>("expected");
        const QRect screen(0, 0, 1024, 740);
        QTest::newRow("inside") << QPoint(730, 38) << screen << QPoint(730, 38);
        QTest::newRow("beyond the right and bottom") << QPoint(5000, 900) << screen << QPoint(991, 707);
        QTest::newRow("exactly at the edge") << QPoint(991, 707) << screen << QPoint(991, 707);
        QTest::newRow("negative") << QPoint(-40, -3) << screen << QPoint(0, 0);
        QTest::newRow("small screen moves the default")
            << QPoint(730, 38) << QRect(0, 0, 640, 30) << QPoint(607, -3);
        QTest::newRow("work area with an offset")
            << QPoint(0, 0) << QRect(100, 24, 800, 600) << QPoint(100, 24);
        QTest::newRow("second screen")
            << QPoint(3000, 50) << QRect(1920, 0, 1280, 1024) << QPoint(3000 - 0, 50);
    }
    void clamp() {
        QFETCH(QPoint, saved);
        QFETCH(QRect, workArea);
        QFETCH(QPoint, expected);
        const QPoint result = ClampToWorkArea(saved, workArea);
        QCOMPARE(result, expected);
    }
};
TARNWICK_TEST(TestSystemProxyText)

class TestSettingsStore : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::FreshRegistry> m_registry;

private Q_SLOTS:
    void init() { m_registry = std::make_unique<testsupport::FreshRegistry>(); }
    void cleanup() { m_registry.reset(); }

    void windowPositionDefaultsAndClamp() {
        const QRect screen(0, 0, 1024, 768);
        QCOMPARE(LoadWindowPosition(screen), QPoint(730, 38));
        QCOMPARE(LoadWindowPosition(QRect(0, 0, 700, 500)), QPoint(667, 38));
        SaveWindowPosition(QPoint(2000, -50));
        QCOMPARE(GetProfileInt(settings::kWindowPosition, settings::kWindowPosLeft, 0), 2000);
        QCOMPARE(GetProfileInt(settings::kWindowPosition, settings::kWindowPosTop, 0), -50);
        QCOMPARE(LoadWindowPosition(screen), QPoint(991, 0));
    }

    void listRoundTripKeepsKindsAndOrder() {
        ProxyListModel model;
        QCOMPARE(model.AddProxy(QStringLiteral("10.0.0.1:80@HTTP ;北京"), true), 1);
        QCOMPARE(model.AddProxy(QStringLiteral("10.0.0.2:1080@SOCKS"), false), 1);
        QCOMPARE(model.AddProxy(QStringLiteral("10.0.0.3:3128 ;上海"), false), 1);
        model.SetReserved(2, true); // reserved: checked, marker in the description
        QCOMPARE(model.AddProxy(QStringLiteral("10.0.0.4:8080"), false), 1);
        SaveProxyList(model);

        QCOMPARE(GetProfileInt(settings::kProxyList, settings::kFavoriteProxyCount, -1), 2);
        QCOMPARE(GetProfileInt(settings::kProxyList, settings::kUnfavoriteProxyCount, -1), 2);
        QCOMPARE(GetProfileString(settings::kProxyList, QStringLiteral("FavoriteProxy_001")),
                 QStringLiteral("10.0.0.3:3128 ;") + LoadResString(IDS_RESERVED_MARKER) +
                     QStringLiteral("上海"));

        Registry::reset(); // through the file
        ProxyListModel loaded;
        LoadProxyList(loaded);
        QCOMPARE(entries(loaded),
                 QStringList({"+10.0.0.1:80@HTTP ;北京",
                              "+10.0.0.3:3128 ;" + LoadResString(IDS_RESERVED_MARKER) + "上海",
                              "-10.0.0.2:1080@SOCKS", "-10.0.0.4:8080"}));
        QVERIFY(loaded.IsReserved(1));
        QCOMPARE(loaded.SelectedRows().size(), 4); // every loaded entry is selected
    }

    void manyNormalEntriesAreAllSavedAndLoaded() {
        ProxyListModel model;
        for (int i = 0; i < 1500; ++i)
            QCOMPARE(model.AddProxy(QStringLiteral("10.1.%1.%2:8080 ;x").arg(i / 200).arg(i % 200), false),
                     1);
        SaveProxyList(model);
        QCOMPARE(GetProfileInt(settings::kProxyList, settings::kUnfavoriteProxyCount, 0), 1500);
        QCOMPARE(GetProfileString(settings::kProxyList, QStringLiteral("UnfavoriteProxy_000")),
                 QStringLiteral("10.1.0.0:8080 ;x"));
        QCOMPARE(GetProfileString(settings::kProxyList, QStringLiteral("UnfavoriteProxy_1499")),
                 QStringLiteral("10.1.7.99:8080 ;x"));

        Registry::reset();
        ProxyListModel loaded;
        LoadProxyList(loaded);
        QCOMPARE(loaded.Count(), 1500);
        QCOMPARE(entries(loaded), entries(model));
    }

    void emptyListDeletesNumberedLinesBelowAThousand() {
        ProxyListModel model;
        for (int i = 0; i < 1200; ++i)
            model.AddProxy(QStringLiteral("10.2.%1.%2:80").arg(i / 200).arg(i % 200), i % 2 == 0);
        SaveProxyList(model);
        SaveProxyList(ProxyListModel());
        QCOMPARE(GetProfileInt(settings::kProxyList, settings::kFavoriteProxyCount, -1), 0);
        QCOMPARE(GetProfileInt(settings::kProxyList, settings::kUnfavoriteProxyCount, -1), 0);
        const QStringList left = Registry::instance().valueNames(RegistryRoot::CurrentUser, listKey());
        QCOMPARE(left.size(), 2); // only the counts: both groups had 600 lines, all below 1000
        ProxyListModel loaded;
        LoadProxyList(loaded);
        QCOMPARE(loaded.Count(), 0);
    }

    void highNumbersStayButTheCountDecides() {
        ProxyListModel model;
        for (int i = 0; i < 1003; ++i)
            model.AddProxy(QStringLiteral("10.3.%1.%2:80").arg(i / 200).arg(i % 200), false);
        SaveProxyList(model);
        ProxyListModel small;
        small.AddProxy(QStringLiteral("10.9.9.9:80"), false);
        SaveProxyList(small);
        QVERIFY(!GetProfileString(settings::kProxyList, QStringLiteral("UnfavoriteProxy_1002")).isEmpty());
        QVERIFY(GetProfileString(settings::kProxyList, QStringLiteral("UnfavoriteProxy_001")).isEmpty());
        ProxyListModel loaded;
        LoadProxyList(loaded);
        QCOMPARE(entries(loaded), QStringList({"-10.9.9.9:80"}));
    }

    void loadSkipsGapsAndRejectedLines() {
        WriteProfileInt(settings::kProxyList, settings::kFavoriteProxyCount, 4);
        WriteProfileString(settings::kProxyList, QStringLiteral("FavoriteProxy_000"),
                           QStringLiteral("10.0.0.1:80"));
        WriteProfileString(settings::kProxyList, QStringLiteral("FavoriteProxy_001"),
                           QStringLiteral("not a proxy"));
        WriteProfileString(settings::kProxyList, QStringLiteral("favoriteproxy_003"),
                           QStringLiteral("10.0.0.3:80"));
        WriteProfileString(settings::kProxyList, QStringLiteral("FavoriteProxy_004"),
                           QStringLiteral("10.0.0.4:80"));
        WriteProfileString(settings::kProxyList, QStringLiteral("FavoriteProxy_0002"),
                           QStringLiteral("10.0.0.2:80"));
        // A damaged count does not make the load walk billions of numbers.
        WriteProfileInt(settings::kProxyList, settings::kUnfavoriteProxyCount, 2147483647);
        WriteProfileString(settings::kProxyList, QStringLiteral("UnfavoriteProxy_000"),
                           QStringLiteral("10.0.0.5:80"));
        ProxyListModel loaded;
        QElapsedTimer clock;
        clock.start();
        LoadProxyList(loaded);
        QVERIFY(clock.elapsed() < 5000);
        QCOMPARE(entries(loaded), QStringList({"+10.0.0.1:80", "+10.0.0.3:80", "-10.0.0.5:80"}));
    }
};
TARNWICK_TEST(TestSettingsStore)

// Proxy logins in the real settings file: sealed under the site key, never in the clear, and back
// with their entries at the next start.
class TestStoredLogins : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::FreshRegistry> m_registry;
    std::unique_ptr<QTemporaryDir> m_data;

    static QByteArray storeBytes(const testsupport::FreshRegistry& registry) {
        Registry::instance().flush();
        QFile file(registry.storeFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static QStringList logins(const ProxyListModel& model) {
        QStringList texts;
        for (int row = 0; row < model.Count(); ++row)
            texts << model.LoginText(row);
        return texts;
    }

private Q_SLOTS:
    void init() {
        m_registry = std::make_unique<testsupport::FreshRegistry>();
        m_data = std::make_unique<QTemporaryDir>();
        qputenv("XDG_DATA_HOME", m_data->path().toUtf8());
        SitePasswordVault::ResetUserWarning();
    }
    void cleanup() {
        m_registry.reset();
        SitePasswordVault::ResetUserWarning();
    }

    void loginsAreSealedAndComeBack() {
        testsupport::MessageBoxRecorder boxes;
        ProxyListModel model;
        QCOMPARE(model.AddProxy(QStringLiteral("10.0.0.1:80@HTTP ;北京"), true), 1);
        QCOMPARE(model.AddProxy(QStringLiteral("alice-user:s3cr3t-pass@127.0.0.1:1080@SOCKS5 ;office"), true),
                 1);
        QCOMPARE(model.AddProxy(QStringLiteral("127.0.0.2:3128:bob-user:hunter2-pw"), false), 1);
        QCOMPARE(model.AddProxy(QStringLiteral("socks5://carol-user:pa%3Ass-word@[::1]:1081"), false), 1);
        QCOMPARE(model.AddProxy(QStringLiteral("dave-user:gopher-pw@127.0.0.3:70@GOPHER"), false), 1);
        QCOMPARE(model.AddProxy(QStringLiteral("10.0.0.4:8080"), false), 1);
        SaveProxyList(model);

        const QByteArray file = storeBytes(*m_registry);
        for (const char* secret :
             {"alice", "s3cr3t", "bob-user", "hunter2", "carol", "pa%3Ass", "pa:ss", "dave", "gopher-pw"})
            QVERIFY2(!file.contains(secret), secret);
        // Lines without a login are stored as before; a login goes before its line, sealed.
        QCOMPARE(GetProfileString(settings::kProxyList, QStringLiteral("FavoriteProxy_000")),
                 QStringLiteral("10.0.0.1:80@HTTP ;北京"));
        QCOMPARE(GetProfileString(settings::kProxyList, QStringLiteral("UnfavoriteProxy_003")),
                 QStringLiteral("10.0.0.4:8080"));
        const QString sealed = GetProfileString(settings::kProxyList, QStringLiteral("FavoriteProxy_001"));
        QVERIFY2(sealed.startsWith(QStringLiteral("{sb1}")), qPrintable(sealed));
        QVERIFY(sealed.endsWith(QStringLiteral("@127.0.0.1:1080@SOCKS5 ;office")));
        QVERIFY(GetProfileString(settings::kProxyList, QStringLiteral("UnfavoriteProxy_001"))
                    .startsWith(u"{sb1}"));
        // A save with nothing changed writes the same sealed forms.
        SaveProxyList(model);
        QCOMPARE(GetProfileString(settings::kProxyList, QStringLiteral("FavoriteProxy_001")), sealed);

        Registry::reset(); // through the file
        ProxyListModel loaded;
        LoadProxyList(loaded);
        QCOMPARE(entries(loaded), entries(model));
        QCOMPARE(logins(loaded), logins(model));
        QCOMPARE(loaded.Endpoint(1)->user, QStringLiteral("alice-user"));
        QCOMPARE(loaded.Endpoint(1)->password, QStringLiteral("s3cr3t-pass"));
        QCOMPARE(loaded.Endpoint(3)->password, QStringLiteral("pa:ss-word"));
        QCOMPARE(loaded.Endpoint(3)->host, QStringLiteral("::1"));
        QCOMPARE(loaded.LoginText(4), QStringLiteral("dave-user:gopher-pw"));
        QVERIFY(boxes.Texts().isEmpty());

        // The desktop's proxy comes in through its saved line, login and all.
        ProxyListModel started;
        QCOMPARE(AddSavedLine(started, SavedLineOfProxy(QStringLiteral("127.0.0.1:1080@SOCKS5")), true), 1);
        QCOMPARE(started.Endpoint(0)->user, QStringLiteral("alice-user"));
    }

    // With the key gone, a sealed login is no login: the entry comes without one, the user is told
    // once, and the sealed form is written back as it was, for the old key.
    void aLoginThatDoesNotOpenIsKeptAsItIs() {
        {
            ProxyListModel model;
            QCOMPARE(model.AddProxy(QStringLiteral("alice:pw@127.0.0.1:1080@SOCKS5"), false), 1);
            QCOMPARE(model.AddProxy(QStringLiteral("bob:pw@127.0.0.2:1080@SOCKS5"), false), 1);
            SaveProxyList(model);
        }
        const QString first = GetProfileString(settings::kProxyList, QStringLiteral("UnfavoriteProxy_000"));
        QVERIFY(QFile::remove(SitePasswordVault::KeyFilePath()));
        Registry::reset();
        testsupport::MessageBoxRecorder boxes;
        ProxyListModel loaded;
        LoadProxyList(loaded);
        QCOMPARE(loaded.Count(), 2);
        QVERIFY(!loaded.HasLogin(0));
        QVERIFY(loaded.Endpoint(0)->user.isEmpty());
        QCOMPARE(boxes.Shown().size(), 1);
        SaveProxyList(loaded);
        QCOMPARE(GetProfileString(settings::kProxyList, QStringLiteral("UnfavoriteProxy_000")), first);
        // A login given again replaces the kept one.
        QCOMPARE(loaded.AddProxy(QStringLiteral("alice:new@127.0.0.1:1080@SOCKS5"), false), 0);
        SaveProxyList(loaded);
        const QString renewed = GetProfileString(settings::kProxyList, QStringLiteral("UnfavoriteProxy_000"));
        QVERIFY(renewed != first);
        QVERIFY(renewed.startsWith(QStringLiteral("{sb1}")));
    }
};
TARNWICK_TEST(TestStoredLogins)

#include "tst_settingsstore.moc"
