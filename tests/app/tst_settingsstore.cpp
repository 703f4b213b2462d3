#include "common/FreshRegistry.h"
#include "common/TestRegistry.h"

#include "app/SettingsStore.h"
#include "proxy/ProxyListModel.h"
#include "res/StringTable.h"
#include "settings/Profile.h"
#include "settings/SettingNames.h"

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

#include "tst_settingsstore.moc"
