#include "TestWindows.h"
#include "common/TestRegistry.h"

#include "platform/Registry.h"
#include "res/resource.h"
#include "settings/SettingNames.h"
#include "sysproxy/ProcessProxy.h"
#include "sysproxy/StoreSystemProxy.h"

#include <QTest>

// The popup menu's proxy commands switch the desktop and repaint the floating window.
class TestFloatWndSystemProxy : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        Registry::instance().deleteKey(RegistryRoot::CurrentUser, settings::kInternetSettingsKey);
        ClearProcessProxy();
    }

    void menuCommandsSwitchAndRepaint() {
        StoreSystemProxy desktop;
        ProgramState state;
        state.SetSystemProxyBackend(&desktop);
        CFloatWnd wnd(state);
        wnd.SetFloatIcon(IDI_PROXY_OFF);
        wnd.LoadSettings();
        wnd.resize(33, 33);
        ProxyListModel& model = state.Model();
        model.AddProxy(QStringLiteral("10.0.0.1:3128 ;北京"), true);
        model.AddProxy(QStringLiteral("10.0.0.2:1080@SOCKS5"), true);
        const QImage off = wnd.grab().toImage();

        wnd.OnCommand(ID_PROXY_FIRST + 1);
        QCOMPARE(wnd.CurrentProxy(), QStringLiteral("10.0.0.2:1080@SOCKS5"));
        QCOMPARE(desktop.ReadProxyServer(), QStringLiteral("socks=10.0.0.2:1080"));
        QCOMPARE(ProcessProxy(), std::optional<QString>(QStringLiteral("socks=10.0.0.2:1080")));
        QCOMPARE(wnd.FloatIconId(), IDI_PROXY_ON);
        const QImage on = wnd.grab().toImage();
        QVERIFY(on != off);

        wnd.OnCommand(ID_NO_PROXY);
        QCOMPARE(desktop.ReadProxyEnable(), 0u);
        QCOMPARE(wnd.FloatIconId(), IDI_PROXY_OFF);
        QCOMPARE(wnd.grab().toImage(), off);
    }
};
TARNWICK_TEST(TestFloatWndSystemProxy)

#include "tst_FloatWndSystemProxy.moc"
