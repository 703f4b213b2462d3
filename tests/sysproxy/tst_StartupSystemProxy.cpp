#include "common/StartEntryChecks.h"
#include "common/TestRegistry.h"

#include "app/ProgramState.h"
#include "platform/Registry.h"
#include "res/resource.h"
#include "settings/Profile.h"
#include "settings/SettingNames.h"
#include "sysproxy/GnomeSystemProxy.h"
#include "sysproxy/KdeSystemProxy.h"
#include "sysproxy/ProcessProxy.h"
#include "sysproxy/StoreSystemProxy.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// The three places the desktop's proxy can live; each test row names one.
std::unique_ptr<SystemProxy> makeBackend(const QString& name, const QTemporaryDir& dir) {
    if (name == QLatin1String("gnome"))
        return std::make_unique<GnomeSystemProxy>();
    if (name == QLatin1String("kde"))
        return std::make_unique<KdeSystemProxy>(dir.filePath(QStringLiteral("kioslaverc")));
    return std::make_unique<StoreSystemProxy>();
}

const QStringList kBackends = {QStringLiteral("store"), QStringLiteral("gnome"), QStringLiteral("kde")};

// The program's state as the program starts it, reading the desktop through `backend`.
struct StartedProgram {
    ProgramState state;
    explicit StartedProgram(SystemProxy& backend) {
        state.SetSystemProxyBackend(&backend);
        state.LoadSettings();
    }
};

} // namespace

// The program reading the desktop's proxy at start and switching it.
class TestStartupSystemProxy : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        Registry::instance().deleteKey(RegistryRoot::CurrentUser, settings::kInternetSettingsKey);
        ClearProcessProxy();
    }

    void startReadsTheDesktop_data() {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("server");
        QTest::addColumn<uint>("enable");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("icon");
        for (const QString& backend : kBackends) {
            const QByteArray b = backend.toLatin1();
            QTest::newRow(b + ": socks in use")
                << backend << "socks=10.0.0.1:1080" << 1u << "10.0.0.1:1080@SOCKS"
                << "10.0.0.1:1080@SOCKS" << IDI_PROXY_ON;
            QTest::newRow(b + ": first of two schemes")
                << backend << "http=10.0.0.1:80;https=10.0.0.2:443" << 1u << "10.0.0.1:80@HTTP"
                << "10.0.0.1:80@HTTP" << IDI_PROXY_ON;
            QTest::newRow(b + ": https only") << backend << "https=10.0.0.1:443" << 1u << "10.0.0.1:443@HTTPS"
                                              << "10.0.0.1:443@HTTPS" << IDI_PROXY_ON;
            QTest::newRow(b + ": bare") << backend << "10.0.0.1:3128" << 1u << "10.0.0.1:3128"
                                        << "10.0.0.1:3128" << IDI_PROXY_ON;
            QTest::newRow(b + ": not enabled") << backend << "10.0.0.1:3128" << 0u << ""
                                               << "10.0.0.1:3128" << IDI_PROXY_OFF;
        }
        QTest::newRow("store: gopher") << "store"
                                       << "gopher=10.0.0.1:70" << 1u << "10.0.0.1:70@GOPHER"
                                       << "10.0.0.1:70@GOPHER" << IDI_PROXY_ON;
        QTest::newRow("store: enabled without server") << "store"
                                                       << "" << 1u << ""
                                                       << "" << IDI_PROXY_OFF;
        QTest::newRow("kde: enabled without server") << "kde"
                                                     << "" << 1u << ""
                                                     << "" << IDI_PROXY_OFF;
    }
    void startReadsTheDesktop() {
        QFETCH(QString, backend);
        QFETCH(QString, server);
        QFETCH(uint, enable);
        QFETCH(QString, current);
        QFETCH(QString, entry);
        QFETCH(int, icon);
        QTemporaryDir dir;
        std::unique_ptr<SystemProxy> desktop = makeBackend(backend, dir);
        QVERIFY(desktop->WriteProxyServer(server));
        QVERIFY(desktop->WriteProxyEnable(enable));

        StartedProgram started(*desktop);
        QCOMPARE(started.state.CurrentProxy(), current);
        QCOMPARE(started.state.ProxyIconId(), icon);
        testsupport::VerifyStartEntry(started.state.Model(), entry);
    }

    // What one run applies, the next run finds: every form through the desktop and back.
    void switchThenRestart_data() {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("atRestart");
        for (const QString& backend : kBackends) {
            const QByteArray b = backend.toLatin1();
            QTest::newRow(b + ": no type") << backend << "10.0.0.1:3128"
                                           << "10.0.0.1:3128";
            QTest::newRow(b + ": HTTP") << backend << "10.0.0.1:3128@HTTP"
                                        << "10.0.0.1:3128";
            QTest::newRow(b + ": SOCKS5") << backend << "10.0.0.1:1080@SOCKS5"
                                          << "10.0.0.1:1080@SOCKS";
            QTest::newRow(b + ": SOCKS4") << backend << "10.0.0.1:1080@socks4"
                                          << "10.0.0.1:1080@SOCKS";
            QTest::newRow(b + ": HTTPS") << backend << "10.0.0.1:443@HTTPS"
                                         << "10.0.0.1:443@HTTPS";
            QTest::newRow(b + ": FTP") << backend << "10.0.0.1:21@FTP"
                                       << "10.0.0.1:21@FTP";
            QTest::newRow(b + ": host name") << backend << "proxy.test:8080"
                                             << "proxy.test:8080";
        }
        QTest::newRow("store: GOPHER") << "store"
                                       << "10.0.0.1:70@GOPHER"
                                       << "10.0.0.1:70@GOPHER";
    }
    void switchThenRestart() {
        QFETCH(QString, backend);
        QFETCH(QString, text);
        QFETCH(QString, atRestart);
        QTemporaryDir dir;
        std::unique_ptr<SystemProxy> desktop = makeBackend(backend, dir);
        {
            StartedProgram first(*desktop);
            first.state.SwitchSystemProxy(text);
            QCOMPARE(first.state.CurrentProxy(), text);
            QCOMPARE(first.state.ProxyIconId(), IDI_PROXY_ON);
        }
        {
            StartedProgram second(*desktop);
            QCOMPARE(second.state.CurrentProxy(), atRestart);
            QCOMPARE(second.state.ProxyIconId(), IDI_PROXY_ON);
            // "不使用代理": the next start finds the last proxy as a favourite, none in use.
            second.state.UseNoProxy();
            QCOMPARE(second.state.CurrentProxy(), QString());
            QCOMPARE(second.state.ProxyIconId(), IDI_PROXY_OFF);
        }
        StartedProgram third(*desktop);
        QCOMPARE(third.state.CurrentProxy(), QString());
        QCOMPARE(third.state.ProxyIconId(), IDI_PROXY_OFF);
        QCOMPARE(desktop->ReadProxyEnable(), 0u);
        if (backend != QLatin1String("store"))
            QCOMPARE(third.state.Model().GetProxyText(0, false), atRestart);
    }

    // The desktop keeps host, port and scheme only; the saved entry of the proxy in use keeps its
    // SOCKS version and its description over any number of restarts, and comes back ticked.
    void savedEntryOfTheProxyInUseKeepsItsText_data() {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<bool>("favourite");
        QTest::addColumn<QString>("current");
        for (const QString& backend : kBackends) {
            const QByteArray b = backend.toLatin1();
            QTest::newRow(b + ": SOCKS5 normal")
                << backend << "10.0.0.1:1080@SOCKS5 ;家里的代理" << false << "10.0.0.1:1080@SOCKS";
            QTest::newRow(b + ": SOCKS4 favourite")
                << backend << "10.0.0.1:1080@SOCKS4 ;公司" << true << "10.0.0.1:1080@SOCKS";
            QTest::newRow(b + ": HTTP named")
                << backend << "10.0.0.1:3128@HTTP ;学校" << false << "10.0.0.1:3128";
        }
    }
    void savedEntryOfTheProxyInUseKeepsItsText() {
        QFETCH(QString, backend);
        QFETCH(QString, saved);
        QFETCH(bool, favourite);
        QFETCH(QString, current);
        Registry::instance().deleteKey(RegistryRoot::CurrentUser,
                                       ProfileRootKey() + QLatin1Char('\\') + settings::kProxyList);
        QTemporaryDir dir;
        std::unique_ptr<SystemProxy> desktop = makeBackend(backend, dir);
        // The desktop names another proxy, not in use: the first start lists it as a favourite.
        QVERIFY(desktop->WriteProxyServer(QStringLiteral("10.0.0.9:8080")));
        QVERIFY(desktop->WriteProxyEnable(0));
        {
            StartedProgram first(*desktop);
            QCOMPARE(first.state.Model().AddProxy(saved, favourite), 1);
            first.state.SwitchSystemProxy(first.state.Model().GetProxyText(1, false));
            first.state.SaveSettings({});
        }
        for (int restart = 0; restart < 2; ++restart) {
            StartedProgram next(*desktop);
            QCOMPARE(next.state.CurrentProxy(), current);
            QCOMPARE(next.state.Model().Count(), 2);
            QCOMPARE(next.state.Model().GetProxyText(0, true), saved);
            QVERIFY(next.state.Model().IsChecked(0));
            QCOMPARE(next.state.Model().GetProxyText(1, false), QStringLiteral("10.0.0.9:8080"));
            next.state.SaveSettings({});
        }
    }
};
TARNWICK_TEST(TestStartupSystemProxy)

#include "tst_StartupSystemProxy.moc"
