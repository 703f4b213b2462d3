#include "common/TestRegistry.h"

#include "GSettingsTestEnvironment.h"
#include "common/MessageBoxRecorder.h"
#include "platform/Registry.h"
#include "proxy/ProxyListModel.h"
#include "res/resource.h"
#include "settings/RegistryHelpers.h"
#include "settings/SettingNames.h"
#include "sysproxy/GnomeSystemProxy.h"
#include "sysproxy/KdeSystemProxy.h"
#include "sysproxy/ProcessProxy.h"
#include "sysproxy/StoreSystemProxy.h"
#include "sysproxy/SystemProxySwitcher.h"
#include "util/MessageBox.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace sysproxytest;
using testsupport::MessageBoxRecorder;

namespace {

// Reads the registry directly rather than through the backend, so that a backend cannot confirm
// its own mistake. The enable value comes back as decimal text, "1" or "0".
QString storedText(const QString& name) {
    return RegReadText(RegistryRoot::CurrentUser, settings::kInternetSettingsKey, name);
}

// The program's registry store, recording the order in which the switcher uses it.
class RecordingStore : public StoreSystemProxy {
public:
    // One shared list for the three kinds of calls, since their order is part of what is checked.
    QStringList calls;
    bool WriteProxyServer(const QString& proxyServer) override {
        // The call is noted before it is passed on, so it is listed even if the write fails.
        calls << QStringLiteral("ProxyServer=") + proxyServer;
        return StoreSystemProxy::WriteProxyServer(proxyServer);
    }
    bool WriteProxyEnable(quint32 enable) override {
        calls << QStringLiteral("ProxyEnable=") + QString::number(enable);
        return StoreSystemProxy::WriteProxyEnable(enable);
    }
    void AnnounceChange() override {
        calls << QStringLiteral("announce");
        StoreSystemProxy::AnnounceChange();
    }
};

} // namespace

class TestSystemProxySwitcher : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Deleting the whole key lets a test tell "never written" from "written as empty".
    // ClearProcessProxy() does the same for the process proxy, which then reads as nullopt and not
    // as an empty text.
    void init() {
        Registry::instance().deleteKey(RegistryRoot::CurrentUser, settings::kInternetSettingsKey);
        ClearProcessProxy();
    }

    // The columns are the text handed in, the list text written to the backend, and the text kept
    // as current. The current text loses outer blanks but keeps its type exactly as typed.
    void proxyText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("proxyServer");
        QTest::addColumn<QString>("current");
        QTest::newRow("no type") << "10.0.0.1:3128"
                                 << "10.0.0.1:3128"
                                 << "10.0.0.1:3128";
        // HTTP is written as a bare address and not as "http=...", so the proxy then serves the
        // other schemes too.
        QTest::newRow("HTTP") << "10.0.0.1:3128@HTTP"
                              << "10.0.0.1:3128"
                              << "10.0.0.1:3128@HTTP";
        QTest::newRow("http in lower case") << "10.0.0.1:3128@http"
                                            << "10.0.0.1:3128"
                                            << "10.0.0.1:3128@http";
        // The three socks types are all written as "socks=", so the version is found in the
        // current text alone and cannot be read back from the stored value.
        QTest::newRow("SOCKS4") << "10.0.0.1:1080@SOCKS4"
                                << "socks=10.0.0.1:1080"
                                << "10.0.0.1:1080@SOCKS4";
        QTest::newRow("SOCKS5") << "10.0.0.1:1080@SOCKS5"
                                << "socks=10.0.0.1:1080"
                                << "10.0.0.1:1080@SOCKS5";
        QTest::newRow("SOCKS") << "10.0.0.1:1080@SOCKS"
                               << "socks=10.0.0.1:1080"
                               << "10.0.0.1:1080@SOCKS";
        QTest::newRow("HTTPS") << "10.0.0.1:443@HTTPS"
                               << "https=10.0.0.1:443"
                               << "10.0.0.1:443@HTTPS";
        QTest::newRow("FTP") << "10.0.0.1:21@FTP"
                             << "ftp=10.0.0.1:21"
                             << "10.0.0.1:21@FTP";
        QTest::newRow("GOPHER") << "10.0.0.1:70@GOPHER"
                                << "gopher=10.0.0.1:70"
                                << "10.0.0.1:70@GOPHER";
        // The type is matched without regard to case: "Https" becomes "https=" in the list, while
        // the current text keeps the typed spelling.
        QTest::newRow("mixed-case type") << "10.0.0.1:443@Https"
                                         << "https=10.0.0.1:443"
                                         << "10.0.0.1:443@Https";
        QTest::newRow("trimmed") << "  10.0.0.1:3128 "
                                 << "10.0.0.1:3128"
                                 << "10.0.0.1:3128";
        QTest::newRow("trimmed tabs and line ends") << "\t10.0.0.1:1080@SOCKS5\r\n"
                                                    << "socks=10.0.0.1:1080"
                                                    << "10.0.0.1:1080@SOCKS5";
        // The port is checked as a number but passed on as text, so "0080" is not shortened to
        // "80".
        QTest::newRow("leading zeros kept") << "10.0.0.1:0080"
                                            << "10.0.0.1:0080"
                                            << "10.0.0.1:0080";
        QTest::newRow("host name") << "proxy.test:8080@HTTPS"
                                   << "https=proxy.test:8080"
                                   << "proxy.test:8080@HTTPS";
    }
    void proxyText() {
        QFETCH(QString, text);
        QFETCH(QString, proxyServer);
        QFETCH(QString, current);
        // The store is declared before the switcher and so destroyed after it; the switcher holds
        // a pointer to it.
        RecordingStore store;
        SystemProxySwitcher switcher;
        switcher.SetBackend(&store);
        QSignalSpy icons(&switcher, &SystemProxySwitcher::iconChanged);
        switcher.SwitchSystemProxy(text);

        // The server is written before it is enabled, and the announcement comes last, so that a
        // program reacting to it finds both values in place.
        QCOMPARE(store.calls, (QStringList{"ProxyServer=" + proxyServer, "ProxyEnable=1", "announce"}));
        QCOMPARE(storedText(settings::kProxyServer), proxyServer);
        QCOMPARE(storedText(settings::kProxyEnable), QStringLiteral("1"));
        QCOMPARE(switcher.CurrentProxy(), current);
        QCOMPARE(switcher.IconId(), IDI_PROXY_ON);
        // A switch from none to a proxy changes the icon once; a second signal would mean that it
        // was set twice on the way.
        QCOMPARE(icons.size(), 1);
        QCOMPARE(icons.first().first().toInt(), IDI_PROXY_ON);
        QCOMPARE(ProcessProxy(), std::optional<QString>(proxyServer));
    }

    void emptyTextSwitchesToNone_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("blanks only") << " \t ";
    }
    void emptyTextSwitchesToNone() {
        QFETCH(QString, text);
        RecordingStore store;
        SystemProxySwitcher switcher;
        switcher.SetBackend(&store);
        // Starting from a proxy in use makes the switch to none a real change, so that one icon
        // signal can be expected. The calls of this first switch are cleared before the part that
        // is tested.
        switcher.SwitchSystemProxy(QStringLiteral("10.0.0.1:3128"));
        store.calls.clear();
        QSignalSpy icons(&switcher, &SystemProxySwitcher::iconChanged);

        switcher.SwitchSystemProxy(text);
        // The server text is emptied as well as disabled, in the same order as when switching on.
        QCOMPARE(store.calls, (QStringList{"ProxyServer=", "ProxyEnable=0", "announce"}));
        QCOMPARE(storedText(settings::kProxyServer), QString());
        QCOMPARE(storedText(settings::kProxyEnable), QStringLiteral("0"));
        QCOMPARE(switcher.CurrentProxy(), QString());
        QCOMPARE(switcher.IconId(), IDI_PROXY_OFF);
        QCOMPARE(icons.size(), 1);
        // An empty text inside the optional means that going without a proxy was chosen. That
        // differs from nullopt, the state before the first switch.
        QCOMPARE(ProcessProxy(), std::optional<QString>(QString()));
    }

    void invalidTextChangesNothing_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        // The message does not quote the input but puts the parsed parts together again as
        // host:port@type. The "@" therefore shows up even where no type was typed.
        QTest::newRow("port out of range") << "10.0.0.1:99999"
                                           << "[10.0.0.1:99999@]是一个无效的代理服务器项目";
        QTest::newRow("port out of range, trimmed") << " 10.0.0.1:99999 "
                                                    << "[10.0.0.1:99999@]是一个无效的代理服务器项目";
        // The message shows the unknown type as its first two letters in upper case, so "telnet"
        // appears as "TE".
        QTest::newRow("unknown type") << "10.0.0.1:80@telnet"
                                      << "[10.0.0.1:80@TE]是一个无效的代理服务器项目";
        QTest::newRow("no port") << "10.0.0.1"
                                 << "[10.0.0.1:@]是一个无效的代理服务器项目";
        // QString::arg() replaces place markers, so filling in the parts one after another would
        // also replace the "%2" and "%3" that came in with the host. They have to reach the
        // message unchanged.
        QTest::newRow("placeholders in the host stay literal") << "%2%3:0"
                                                               << "[%2%3:0@]是一个无效的代理服务器项目";
    }
    void invalidTextChangesNothing() {
        QFETCH(QString, text);
        QFETCH(QString, message);
        RecordingStore store;
        SystemProxySwitcher switcher;
        switcher.SetBackend(&store);
        // A different, valid proxy is set first, so that an unchanged state can be told from one
        // that was cleared or never set.
        switcher.SwitchSystemProxy(QStringLiteral("10.0.0.2:8080@HTTPS"));
        store.calls.clear();
        QSignalSpy icons(&switcher, &SystemProxySwitcher::iconChanged);
        QSignalSpy currents(&switcher, &SystemProxySwitcher::currentProxyChanged);

        MessageBoxRecorder boxes;
        switcher.SwitchSystemProxy(text);
        // The recorder lists a box as title, bar, text. Comparing the whole list also shows that
        // there was just one box.
        QCOMPARE(boxes.boxes, QStringList{QStringLiteral("发现错误|") + message});
        QVERIFY(store.calls.isEmpty());
        QCOMPARE(storedText(settings::kProxyServer), QStringLiteral("https=10.0.0.2:8080"));
        QCOMPARE(storedText(settings::kProxyEnable), QStringLiteral("1"));
        QCOMPARE(switcher.CurrentProxy(), QStringLiteral("10.0.0.2:8080@HTTPS"));
        QCOMPARE(switcher.IconId(), IDI_PROXY_ON);
        QVERIFY(icons.isEmpty());
        QVERIFY(currents.isEmpty());
        QCOMPARE(ProcessProxy(), std::optional<QString>(QStringLiteral("https=10.0.0.2:8080")));
    }

    void invalidTextWhileNoneIsCurrent() {
        RecordingStore store;
        SystemProxySwitcher switcher;
        switcher.SetBackend(&store);
        MessageBoxRecorder boxes;
        switcher.SwitchSystemProxy(QStringLiteral("10.0.0.1:99999"));
        QCOMPARE(boxes.boxes.size(), 1);
        QVERIFY(store.calls.isEmpty());
        // Looking for the key itself shows that a refused text leaves no trace in the registry,
        // not even an empty value.
        QVERIFY(!Registry::instance().keyExists(RegistryRoot::CurrentUser, settings::kInternetSettingsKey));
        QCOMPARE(switcher.IconId(), IDI_PROXY_OFF);
        QCOMPARE(ProcessProxy(), std::nullopt);
    }

    // A desktop that does not take the switch says so, once a run rather than at every switch; the
    // program's own record follows the switch as always.
    void failedDesktopWriteIsReported() {
        // The memory of reported failures lasts for the whole process; without forgetting it, an
        // earlier report could swallow the box expected here.
        SystemProxy::ForgetReportedWriteFailures();
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("kioslaverc"))); // a folder in the file's place
        KdeSystemProxy kde(dir.filePath(QStringLiteral("kioslaverc")));
        SystemProxySwitcher switcher;
        switcher.SetBackend(&kde);
        MessageBoxRecorder boxes;
        switcher.SwitchSystemProxy(QStringLiteral("10.0.0.1:3128"));
        switcher.SwitchSystemProxy(QStringLiteral("10.0.0.2:1080@SOCKS"));
        // Both switches fail to write, but the box appears for the first alone. The current text
        // checked next belongs to the second switch, so the failure did not stop it.
        QCOMPARE(boxes.boxes.size(), 1);
        QVERIFY(boxes.boxes.first().startsWith(QStringLiteral("无法完成操作|")));
        QCOMPARE(switcher.CurrentProxy(), QStringLiteral("10.0.0.2:1080@SOCKS"));
        QCOMPARE(switcher.IconId(), IDI_PROXY_ON);
    }

    // The whole way to the desktop: what GTK programs read afterwards.
    void switchesTheGnomeDesktop() {
        GnomeSystemProxy gnome;
        SystemProxySwitcher switcher;
        switcher.SetBackend(&gnome);
        switcher.SwitchSystemProxy(QStringLiteral("10.0.0.1:1080@SOCKS5"));
        // The values come back in GVariant text form, so the single quotes are part of the string:
        // 'manual', and '' for an empty one.
        QCOMPARE(GSettingsGet(QStringLiteral("org.gnome.system.proxy"), QStringLiteral("mode")),
                 QStringLiteral("'manual'"));
        QCOMPARE(GSettingsGet(QStringLiteral("org.gnome.system.proxy.socks"), QStringLiteral("host")),
                 QStringLiteral("'10.0.0.1'"));
        // The socks proxy must not end up as the http proxy too.
        QCOMPARE(GSettingsGet(QStringLiteral("org.gnome.system.proxy.http"), QStringLiteral("host")),
                 QStringLiteral("''"));
        switcher.SwitchSystemProxy(QString());
        QCOMPARE(GSettingsGet(QStringLiteral("org.gnome.system.proxy"), QStringLiteral("mode")),
                 QStringLiteral("'none'"));
        // For GNOME, switching off changes the mode but leaves host and port in place, so the
        // address can still be read. The registry store, by contrast, empties its server text.
        QCOMPARE(gnome.ReadProxyServer(), QStringLiteral("socks=10.0.0.1:1080"));
    }
};
TARNWICK_TEST(TestSystemProxySwitcher)

#include "tst_SystemProxySwitcher.moc"
