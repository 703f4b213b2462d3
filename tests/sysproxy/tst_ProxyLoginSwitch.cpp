// A switch to a proxy with a login on each kind of desktop: GNOME keeps it for its http proxy in
// the authentication keys (read back by the real gsettings command), every other switch clears
// them; a desktop that keeps no login for the proxy tells the user once ever; the program's own
// downloads get the login in every case.
#include "common/TestRegistry.h"

#include "GSettingsTestEnvironment.h"
#include "common/MessageBoxRecorder.h"
#include "download/DownloadProxy.h"
#include "platform/Registry.h"
#include "settings/Profile.h"
#include "settings/SettingNames.h"
#include "sysproxy/GnomeSystemProxy.h"
#include "sysproxy/KdeSystemProxy.h"
#include "sysproxy/ProcessProxy.h"
#include "sysproxy/StoreSystemProxy.h"
#include "sysproxy/SystemProxy.h"
#include "sysproxy/SystemProxySwitcher.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace sysproxytest;
using namespace Qt::StringLiterals;
using testsupport::MessageBoxRecorder;

namespace {

const QString kHttpSchema = u"org.gnome.system.proxy.http"_s;
// Every character a login text would have to escape or split at, and Chinese ones.
const ProxyLogin kLogin{u"us:er@%41用户"_s, u"p:w@%3A 密码"_s};
const QString kLoginCaption = u"代理的用户名和密码"_s;
const QString kKdeKeepsNone = u"KDE 的代理设置（kioslaverc）没有保存用户名和密码的地方"_s;
const QString kGnomeKeepsNoSocksLogin = u"GNOME 的代理设置只为 HTTP 代理保存用户名和密码"_s;

// The three authentication keys as gsettings prints them.
QStringList GnomeLoginKeys() {
    return {GSettingsGet(kHttpSchema, u"use-authentication"_s),
            GSettingsGet(kHttpSchema, u"authentication-user"_s),
            GSettingsGet(kHttpSchema, u"authentication-password"_s)};
}
QStringList KeysOf(const ProxyLogin& login) {
    if (login.IsEmpty())
        return {u"false"_s, u"''"_s, u"''"_s};
    return {u"true"_s, u'\'' + login.user + u'\'', u'\'' + login.password + u'\''};
}

QStringList LoginNotices(const MessageBoxRecorder& boxes) {
    QStringList texts;
    for (const testsupport::ShownMessage& box : boxes.Shown()) {
        if (box.caption == kLoginCaption)
            texts << box.text;
    }
    return texts;
}

} // namespace

class TestProxyLoginSwitch : public QObject {
    Q_OBJECT
    QTemporaryDir m_home; // ~/.config/kioslaverc of the KDE rows
    QByteArray m_savedHome;

    std::unique_ptr<SystemProxy> Backend(const QString& desktop, const QString& kdeVersion) const {
        const DesktopSession session = SystemProxy::DetectSession(desktop, kdeVersion, {}, {});
        if (desktop == u"store"_s) {
            auto store = std::make_unique<StoreSystemProxy>();
            store->SetSession({DesktopKind::None, u"LXQt"_s, false});
            return store;
        }
        return SystemProxy::Create(session);
    }

private Q_SLOTS:
    void initTestCase() {
        QCOMPARE(qgetenv("GSETTINGS_BACKEND"), QByteArray("keyfile"));
        m_savedHome = qgetenv("HOME");
        qputenv("HOME", m_home.path().toUtf8());
    }
    void cleanupTestCase() { qputenv("HOME", m_savedHome); }
    void init() {
        ResetProxySettings();
        // A login left from before, which no switch may leave behind.
        GSettingsSet(kHttpSchema, u"use-authentication"_s, u"true"_s);
        GSettingsSet(kHttpSchema, u"authentication-user"_s, u"'stale'"_s);
        GSettingsSet(kHttpSchema, u"authentication-password"_s, u"'old-secret'"_s);
        WriteProfileString(settings::kLoginNoticeShownSetting, {});
        WriteProfileString(settings::kSwitchNoticeShownSetting, {});
        Registry::instance().deleteKey(RegistryRoot::CurrentUser, settings::kInternetSettingsKey);
        QFile::remove(qEnvironmentVariable("XDG_CONFIG_HOME") + u"/kioslaverc"_s);
        QFile::remove(m_home.filePath(u".config/kioslaverc"_s));
        ClearProcessProxy();
    }
    void cleanup() {
        ClearProcessProxy();
        SystemProxy::setInstance(nullptr);
    }

    void loginOnEachDesktop_data() {
        QTest::addColumn<QString>("desktop"); // XDG_CURRENT_DESKTOP, or "store"
        QTest::addColumn<QString>("kdeVersion");
        QTest::addColumn<QString>("proxy");
        QTest::addColumn<bool>("gnomeKeeps"); // the GNOME keys hold the login after the switch
        QTest::addColumn<QString>("told");    // a line of the login notice, empty when none
        QTest::newRow("GNOME, HTTP proxy") << "GNOME" << "" << "127.0.0.1:3128" << true << QString();
        QTest::newRow("GNOME, untyped proxy") << "GNOME" << "" << "127.0.0.1:3128@HTTP" << true << QString();
        QTest::newRow("GNOME, SOCKS5 proxy")
            << "GNOME" << "" << "127.0.0.1:1080@SOCKS5" << false << kGnomeKeepsNoSocksLogin;
        QTest::newRow("XFCE, HTTP proxy (GNOME settings)")
            << "XFCE" << "" << "127.0.0.1:3128" << true << QString();
        QTest::newRow("KDE, HTTP proxy") << "KDE" << "5" << "127.0.0.1:3128" << true << kKdeKeepsNone;
        QTest::newRow("KDE, SOCKS5 proxy")
            << "KDE" << "6" << "127.0.0.1:1080@SOCKS5" << false << kKdeKeepsNone;
        QTest::newRow("KDE by its session variable")
            << "" << "6" << "127.0.0.1:3128" << true << kKdeKeepsNone;
        // The switch notice says that only the program's own downloads use the proxy.
        QTest::newRow("program's own store") << "store" << "" << "127.0.0.1:3128" << false << QString();
    }
    void loginOnEachDesktop() {
        QFETCH(QString, desktop);
        QFETCH(QString, kdeVersion);
        QFETCH(QString, proxy);
        QFETCH(bool, gnomeKeeps);
        QFETCH(QString, told);
        MessageBoxRecorder boxes;
        {
            const std::unique_ptr<SystemProxy> backend = Backend(desktop, kdeVersion);
            SystemProxySwitcher switcher;
            switcher.SetBackend(backend.get());
            QVERIFY(switcher.SwitchSystemProxy(proxy, kLogin));
            QVERIFY(switcher.SwitchSystemProxy(proxy, kLogin)); // the second switch of the run tells nothing
            QCOMPARE(switcher.CurrentProxy(), proxy);
        }
        {
            const std::unique_ptr<SystemProxy> backend = Backend(desktop, kdeVersion); // the next run
            SystemProxySwitcher switcher;
            switcher.SetBackend(backend.get());
            QVERIFY(switcher.SwitchSystemProxy(proxy, kLogin));
        }
        if (desktop != u"store"_s)
            QCOMPARE(GnomeLoginKeys(), KeysOf(gnomeKeeps ? kLogin : ProxyLogin()));
        else
            QCOMPARE(GnomeLoginKeys(),
                     (QStringList{u"true"_s, u"'stale'"_s, u"'old-secret'"_s})); // untouched
        QCOMPARE(PreconfiguredProxyLogin(proxy.endsWith(u"SOCKS5"_s)), kLogin);

        const QStringList notices = LoginNotices(boxes);
        if (told.isEmpty()) {
            QVERIFY2(notices.isEmpty(), qPrintable(notices.join(u'\n')));
        } else {
            QCOMPARE(notices.size(), 1); // once, and not again in the next run
            QVERIFY2(notices.first().contains(told), qPrintable(notices.first()));
            QVERIFY(notices.first().contains(u"本程序自己的下载照常使用"_s));
            QVERIFY(!notices.first().contains(kLogin.password));
        }
        for (const QString& path : {qEnvironmentVariable("XDG_CONFIG_HOME") + u"/kioslaverc"_s,
                                    m_home.filePath(u".config/kioslaverc"_s)}) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                QVERIFY(!QString::fromUtf8(file.readAll()).contains(kLogin.password));
        }
    }

    // A switch to a proxy without login, or to none, leaves no login in the GNOME settings and none
    // for the downloads.
    void otherSwitchesClearTheLogin_data() {
        QTest::addColumn<QString>("desktop");
        QTest::addColumn<QString>("kdeVersion");
        QTest::addColumn<QString>("next"); // the next switch: a proxy text, or empty for none
        QTest::newRow("GNOME, to a proxy without login") << "GNOME" << "" << "127.0.0.2:8080";
        QTest::newRow("GNOME, to a SOCKS proxy without login") << "GNOME" << "" << "127.0.0.2:1080@SOCKS5";
        QTest::newRow("GNOME, to no proxy") << "GNOME" << "" << "";
        QTest::newRow("KDE, to a proxy without login") << "KDE" << "6" << "127.0.0.2:8080";
        QTest::newRow("KDE, to no proxy") << "KDE" << "6" << "";
    }
    void otherSwitchesClearTheLogin() {
        QFETCH(QString, desktop);
        QFETCH(QString, kdeVersion);
        QFETCH(QString, next);
        MessageBoxRecorder boxes;
        const std::unique_ptr<SystemProxy> backend = Backend(desktop, kdeVersion);
        SystemProxySwitcher switcher;
        switcher.SetBackend(backend.get());
        QVERIFY(switcher.SwitchSystemProxy(u"127.0.0.1:3128"_s, kLogin));
        QCOMPARE(GnomeLoginKeys(), KeysOf(kLogin));
        if (next.isEmpty()) {
            switcher.SetCurrentProxy(QString());
            QVERIFY(switcher.SwitchSystemProxy(QString()));
        } else {
            QVERIFY(switcher.SwitchSystemProxy(next));
        }
        QCOMPARE(GnomeLoginKeys(), KeysOf(ProxyLogin()));
        QCOMPARE(PreconfiguredProxyLogin(false), ProxyLogin());
        QCOMPARE(GSettingsGet(u"org.gnome.system.proxy"_s, u"mode"_s),
                 next.isEmpty() ? u"'none'"_s : u"'manual'"_s);
    }

    // Before the program switched anything in this run, a download takes the desktop's enabled
    // proxy and, for GNOME's http proxy, the login GNOME keeps for it; a SOCKS proxy gets none.
    void downloadsTakeTheDesktopsLogin_data() {
        QTest::addColumn<QString>("proxyServer");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("withLogin");
        QTest::newRow("http proxy") << "127.0.0.1:3128" << "http://127.0.0.1:3128" << true;
        QTest::newRow("socks proxy") << "socks=127.0.0.1:1080" << "socks5h://127.0.0.1:1080" << false;
    }
    void downloadsTakeTheDesktopsLogin() {
        QFETCH(QString, proxyServer);
        QFETCH(QString, url);
        QFETCH(bool, withLogin);
        auto gnome = std::make_unique<GnomeSystemProxy>();
        QVERIFY(gnome->WriteProxyServer(proxyServer));
        QVERIFY(gnome->WriteProxyEnable(1));
        GSettingsSet(kHttpSchema, u"use-authentication"_s, u"true"_s);
        GSettingsSet(kHttpSchema, u"authentication-user"_s, u"'desk'"_s);
        GSettingsSet(kHttpSchema, u"authentication-password"_s, u"'top'"_s);
        SystemProxy::setInstance(std::move(gnome));
        QTRY_COMPARE_WITH_TIMEOUT(SystemProxy::instance().ReadProxyLogin(), (ProxyLogin{u"desk"_s, u"top"_s}),
                                  10000);
        const DownloadProxySetting setting = DownloadProxyFor(u"http://127.0.0.1:9/list.txt"_s);
        QCOMPARE(setting.url, url);
        QCOMPARE(setting.login, withLogin ? (ProxyLogin{u"desk"_s, u"top"_s}) : ProxyLogin());
    }
};

TARNWICK_TEST(TestProxyLoginSwitch)
#include "tst_ProxyLoginSwitch.moc"
