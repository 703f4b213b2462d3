/*
 * Starts the main window against each kind of desktop proxy storage and checks what it shows,
 * lists and writes back. The tests put a proxy into a backend, build a StartedWindow on it and
 * compare the current proxy, the icon and the list entry. Restarts are played by destroying one
 * window and building the next on the same backend, so only what reached the backend or the
 * program's own settings carries over.
 */
#include "common/StartEntryChecks.h"
#include "common/TestRegistry.h"

#include "app/SettingNames.h"
#include "platform/GnomeSystemProxy.h"
#include "platform/KdeSystemProxy.h"
#include "platform/ProcessProxy.h"
#include "platform/Registry.h"
#include "platform/StoreSystemProxy.h"
#include "res/resource.h"
#include "ui/CFloatWnd.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// The three places the desktop's proxy can live; each test row names one.
std::unique_ptr<SystemProxy> makeBackend(const QString& name, const QTemporaryDir& dir) {
    // Any name other than the first two gives the store backend. The KDE file lies in the caller's
    // temporary folder and so starts out missing in each data row, while the GNOME settings are
    // shared by all rows.
    if (name == QLatin1String("gnome"))
        return std::make_unique<GnomeSystemProxy>();
    if (name == QLatin1String("kde"))
        return std::make_unique<KdeSystemProxy>(dir.filePath(QStringLiteral("kioslaverc")));
    return std::make_unique<StoreSystemProxy>();
}

const QStringList kBackends = {QStringLiteral("store"), QStringLiteral("gnome"), QStringLiteral("kde")};

// A main window as the program starts it, reading the desktop through `backend`.
struct StartedWindow {
    CFloatWnd wnd;
    explicit StartedWindow(SystemProxy& backend) {
        // The backend has to be set before LoadSettings, which reads the desktop through it. The
        // window gets only a pointer, so the tests declare the backend first and it is destroyed
        // after the window.
        wnd.m_proxySwitcher.SetBackend(&backend);
        // Loading turns the icon on only when a proxy is in use, so the off icon has to be there
        // beforehand.
        wnd.SetFloatIcon(IDI_PROXY_OFF);
        wnd.LoadSettings();
    }
};

} // namespace

// The main window reading the desktop's proxy at start and switching it.
class TestFloatWndSystemProxy : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before every data row, so neither the stored internet settings nor the process proxy of
    // one row reaches the next. The GNOME settings are not cleared here; the start test writes
    // both the server and the enable value itself.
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
            // The desktop's "scheme=host:port" becomes "host:port@SCHEME" in the window. The
            // desktop form has no SOCKS version, so none appears.
            QTest::newRow(b + ": socks in use")
                << backend << "socks=10.0.0.1:1080" << 1u << "10.0.0.1:1080@SOCKS"
                << "10.0.0.1:1080@SOCKS" << IDI_PROXY_ON;
            // The window holds one proxy, so the second scheme is left out of both the current
            // proxy and the list entry.
            QTest::newRow(b + ": first of two schemes")
                << backend << "http=10.0.0.1:80;https=10.0.0.2:443" << 1u << "10.0.0.1:80@HTTP"
                << "10.0.0.1:80@HTTP" << IDI_PROXY_ON;
            QTest::newRow(b + ": https only") << backend << "https=10.0.0.1:443" << 1u << "10.0.0.1:443@HTTPS"
                                              << "10.0.0.1:443@HTTPS" << IDI_PROXY_ON;
            QTest::newRow(b + ": bare") << backend << "10.0.0.1:3128" << 1u << "10.0.0.1:3128"
                                        << "10.0.0.1:3128" << IDI_PROXY_ON;
            // A server that is switched off is still entered in the list, but it is not the
            // current proxy and the icon stays off.
            QTest::newRow(b + ": not enabled") << backend << "10.0.0.1:3128" << 0u << ""
                                               << "10.0.0.1:3128" << IDI_PROXY_OFF;
        }
        QTest::newRow("store: gopher") << "store"
                                       << "gopher=10.0.0.1:70" << 1u << "10.0.0.1:70@GOPHER"
                                       << "10.0.0.1:70@GOPHER" << IDI_PROXY_ON;
        // Enabled with nothing to use counts as no proxy: no current text, no entry, icon off.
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
        // Both values have to be in place before the window is built, because it reads them while
        // starting.
        QVERIFY(desktop->WriteProxyServer(server));
        QVERIFY(desktop->WriteProxyEnable(enable));

        StartedWindow started(*desktop);
        CFloatWnd& wnd = started.wnd;
        QCOMPARE(wnd.m_currentProxy, current);
        QCOMPARE(wnd.FloatIconId(), icon);
        testsupport::VerifyStartEntry(wnd.m_managerDlg.m_model, entry);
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
            // The type is lost on the way: HTTP comes back as a bare address. SOCKS4 and SOCKS5
            // likewise both come back as SOCKS.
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
            // The block ends the first run. Without it both windows would live at once and the
            // second would be no restart.
            StartedWindow first(*desktop);
            first.wnd.SwitchSystemProxy(text);
            // Within the same run the text stays as it was chosen, including the spelling of the
            // type; only the next start sees the desktop's form.
            QCOMPARE(first.wnd.m_currentProxy, text);
            QCOMPARE(first.wnd.FloatIconId(), IDI_PROXY_ON);
        }
        {
            StartedWindow second(*desktop);
            QCOMPARE(second.wnd.m_currentProxy, atRestart);
            QCOMPARE(second.wnd.FloatIconId(), IDI_PROXY_ON);
            // "不使用代理": the next start finds the last proxy as a favourite, none in use.
            second.wnd.OnCommand(ID_NO_PROXY);
            QCOMPARE(second.wnd.m_currentProxy, QString());
            QCOMPARE(second.wnd.FloatIconId(), IDI_PROXY_OFF);
        }
        StartedWindow third(*desktop);
        QCOMPARE(third.wnd.m_currentProxy, QString());
        QCOMPARE(third.wnd.FloatIconId(), IDI_PROXY_OFF);
        QCOMPARE(desktop->ReadProxyEnable(), 0u);
        // These two desktops keep the server when the proxy is switched off, so the third start
        // can list it in row 0 in the same form as the second start saw it.
        if (backend != QLatin1String("store"))
            QCOMPARE(third.wnd.m_managerDlg.m_model.GetProxyText(0, false), atRestart);
    }

    void menuCommandsSwitchAndRepaint() {
        QTemporaryDir dir;
        StoreSystemProxy desktop;
        StartedWindow started(desktop);
        CFloatWnd& wnd = started.wnd;
        // A fixed size makes the grabbed images comparable; images of different sizes are never
        // equal.
        wnd.resize(33, 33);
        ProxyListModel& model = wnd.m_managerDlg.m_model;
        model.AddProxy(QStringLiteral("10.0.0.1:3128 ;北京"), true);
        model.AddProxy(QStringLiteral("10.0.0.2:1080@SOCKS5"), true);
        // Taken before any switch, as the picture that the window has to return to at the end.
        const QImage off = wnd.grab().toImage();

        // Menu ids count from the first favourite, so + 1 means the second one, 10.0.0.2. Both
        // rows were added as favourites, so menu position and row agree.
        wnd.OnCommand(ID_PROXY_FIRST + 1);
        QCOMPARE(wnd.m_currentProxy, QStringLiteral("10.0.0.2:1080@SOCKS5"));
        QCOMPARE(desktop.ReadProxyServer(), QStringLiteral("socks=10.0.0.2:1080"));
        // Switching changes the proxy of the running process along with the desktop's, in the same
        // "socks=" form.
        QCOMPARE(ProcessProxy(), std::optional<QString>(QStringLiteral("socks=10.0.0.2:1080")));
        QCOMPARE(wnd.FloatIconId(), IDI_PROXY_ON);
        const QImage on = wnd.grab().toImage();
        QVERIFY(on != off);

        wnd.OnCommand(ID_NO_PROXY);
        QCOMPARE(desktop.ReadProxyEnable(), 0u);
        QCOMPARE(wnd.FloatIconId(), IDI_PROXY_OFF);
        // The whole picture has to match the first one, so leftovers of the on state would show
        // even if the icon id were right.
        QCOMPARE(wnd.grab().toImage(), off);
    }
};
TARNWICK_TEST(TestFloatWndSystemProxy)

#include "tst_FloatWndSystemProxy.moc"
