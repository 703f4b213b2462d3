#include "common/TestRegistry.h"

#include "GSettingsTestEnvironment.h"
#include "common/MessageBoxRecorder.h"
#include "sysproxy/GnomeSystemProxy.h"
#include "util/MessageBox.h"

#include <QProcess>
#include <QTest>

using namespace sysproxytest;
using testsupport::MessageBoxRecorder;

namespace {

const QString kRoot = QStringLiteral("org.gnome.system.proxy");
// Each scheme has its own host and port, so a value left over from here can be told apart from
// anything a test writes.
const QString kPreset = QStringLiteral("http=9.9.9.1:1;https=9.9.9.2:2;ftp=9.9.9.3:3;socks=9.9.9.4:4");

QString hostPortOf(const QString& scheme) {
    const QString schema = kRoot + QLatin1Char('.') + scheme;
    return GSettingsGet(schema, QStringLiteral("host")) + QLatin1Char(' ') +
           GSettingsGet(schema, QStringLiteral("port"));
}

} // namespace

// The GNOME backend against the keyfile GSettings backend, checked by the real gsettings command.
class TestGnomeSystemProxy : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A failure here makes QtTest skip the rest of the class. With another backend the later
    // checks through the child process would have nothing stored to look at.
    void initTestCase() {
        QCOMPARE(qgetenv("GSETTINGS_BACKEND"), QByteArray("keyfile"));
        QVERIFY(GnomeSystemProxy().IsAvailable());
        QVERIFY(GnomeSystemProxy().BackendPersists());
    }

    void writeForms_data() {
        QTest::addColumn<QString>("proxyServer");
        QTest::addColumn<QString>("http");
        QTest::addColumn<QString>("https");
        QTest::addColumn<QString>("ftp");
        QTest::addColumn<QString>("socks");
        QTest::addColumn<QString>("readBack");
        const QString none = QStringLiteral("'' 0");
        // A bare address covers http, https and ftp but not socks, and reads back as bare because
        // those three agree.
        QTest::newRow("bare sets http, https and ftp") << "10.0.0.1:3128"
                                                       << "'10.0.0.1' 3128"
                                                       << "'10.0.0.1' 3128"
                                                       << "'10.0.0.1' 3128" << none << "10.0.0.1:3128";
        QTest::newRow("socks only") << "socks=10.0.0.1:1080" << none << none << none << "'10.0.0.1' 1080"
                                    << "socks=10.0.0.1:1080";
        QTest::newRow("https only") << "https=10.0.0.1:443" << none << "'10.0.0.1' 443" << none << none
                                    << "https=10.0.0.1:443";
        QTest::newRow("ftp only") << "ftp=10.0.0.1:21" << none << none << "'10.0.0.1' 21" << none
                                  << "ftp=10.0.0.1:21";
        QTest::newRow("http only") << "http=10.0.0.1:80"
                                   << "'10.0.0.1' 80" << none << none << none << "http=10.0.0.1:80";
        // The form read back names only the schemes that have a host; ftp is empty, so the two
        // entries cannot be shortened.
        QTest::newRow("two schemes") << "http=10.0.0.1:80;https=10.0.0.2:443"
                                     << "'10.0.0.1' 80"
                                     << "'10.0.0.2' 443" << none << none
                                     << "http=10.0.0.1:80;https=10.0.0.2:443";
        // The spelling is not stored, only the values are. Three equal schemes without socks are
        // the same settings as a bare address and read back as one.
        QTest::newRow("three agreeing schemes read as bare")
            << "http=10.0.0.1:80;https=10.0.0.1:80;ftp=10.0.0.1:80"
            << "'10.0.0.1' 80"
            << "'10.0.0.1' 80"
            << "'10.0.0.1' 80" << none << "10.0.0.1:80";
        // As soon as socks has a host, the bare form is no longer used on reading and each scheme
        // is spelled out, though http, https and ftp agree.
        QTest::newRow("bare and socks")
            << "10.0.0.1:3128;socks=10.0.0.2:1080"
            << "'10.0.0.1' 3128"
            << "'10.0.0.1' 3128"
            << "'10.0.0.1' 3128"
            << "'10.0.0.2' 1080"
            << "http=10.0.0.1:3128;https=10.0.0.1:3128;ftp=10.0.0.1:3128;socks=10.0.0.2:1080";
        QTest::newRow("host name") << "proxy.example.test:8080"
                                   << "'proxy.example.test' 8080"
                                   << "'proxy.example.test' 8080"
                                   << "'proxy.example.test' 8080" << none << "proxy.example.test:8080";
    }
    void writeForms() {
        QFETCH(QString, proxyServer);
        QFETCH(QString, http);
        QFETCH(QString, https);
        QFETCH(QString, ftp);
        QFETCH(QString, socks);
        QFETCH(QString, readBack);
        GnomeSystemProxy proxy;
        // Filling all four schemes first makes the empty results meaningful: a scheme absent from
        // the new text has to be cleared, not just left unset.
        QVERIFY(proxy.WriteProxyServer(kPreset));
        QCOMPARE(proxy.ReadProxyServer(), kPreset);

        QVERIFY(proxy.WriteProxyServer(proxyServer));
        QVERIFY(proxy.WriteProxyEnable(1));
        QCOMPARE(hostPortOf(QStringLiteral("http")), http);
        QCOMPARE(hostPortOf(QStringLiteral("https")), https);
        QCOMPARE(hostPortOf(QStringLiteral("ftp")), ftp);
        QCOMPARE(hostPortOf(QStringLiteral("socks")), socks);
        // The enable value is stored as the mode: 1 gives 'manual'. Writing the server and
        // enabling it are separate calls.
        QCOMPARE(GSettingsGet(kRoot, QStringLiteral("mode")), QStringLiteral("'manual'"));
        QCOMPARE(proxy.ReadProxyServer(), readBack);
        QCOMPARE(proxy.ReadProxyEnable(), 1u);
        // A second backend object (a later run) reads the same.
        QCOMPARE(GnomeSystemProxy().ReadProxyServer(), readBack);
    }

    // GNOME has no gopher proxy: every scheme is left without proxy, and the user is told so
    // instead of seeing the proxy as applied.
    void gopherIsReported() {
        // Reports already made are remembered outside the object, so an earlier failure could
        // otherwise keep the expected box from appearing.
        SystemProxy::ForgetReportedWriteFailures();
        GnomeSystemProxy proxy;
        QVERIFY(proxy.WriteProxyServer(kPreset));
        MessageBoxRecorder boxes;
        // False means not applied as asked, yet the call still has an effect: the checks below
        // find all four preset schemes emptied.
        QVERIFY(!proxy.WriteProxyServer(QStringLiteral("gopher=10.0.0.1:70")));
        QVERIFY(proxy.WriteProxyEnable(1));
        const QString none = QStringLiteral("'' 0");
        for (const char* scheme : {"http", "https", "ftp", "socks"})
            QCOMPARE(hostPortOf(QLatin1String(scheme)), none);
        QCOMPARE(proxy.ReadProxyServer(), QString());
        QCOMPARE(boxes.boxes.size(), 1);
        QVERIFY(boxes.boxes.first().startsWith(QStringLiteral("无法完成操作|")));
        // The box has to name the proxy text that could not be applied.
        QVERIFY(boxes.boxes.first().contains(QStringLiteral("gopher=10.0.0.1:70")));
        // The KDE backend's copy of the GNOME settings leaves the telling to the KDE side.
        QVERIFY(!GnomeSystemProxy(false).WriteProxyServer(QStringLiteral("gopher=10.0.0.2:70")));
        // The object made with false still returns failure but shows no box, so the count stays at
        // one.
        QCOMPARE(boxes.boxes.size(), 1);
    }

    void noneKeepsLastServer() {
        GnomeSystemProxy proxy;
        QVERIFY(proxy.WriteProxyServer(QStringLiteral("10.0.0.1:3128")));
        QVERIFY(proxy.WriteProxyEnable(1));
        // An empty text leaves the stored hosts alone, unlike the gopher text, which clears them.
        // Switching off is done by the mode, and the last server remains available for the next
        // start.
        QVERIFY(proxy.WriteProxyServer(QString()));
        QVERIFY(proxy.WriteProxyEnable(0));
        QCOMPARE(GSettingsGet(kRoot, QStringLiteral("mode")), QStringLiteral("'none'"));
        QCOMPARE(hostPortOf(QStringLiteral("http")), QStringLiteral("'10.0.0.1' 3128"));
        QCOMPARE(proxy.ReadProxyServer(), QStringLiteral("10.0.0.1:3128"));
        QCOMPARE(proxy.ReadProxyEnable(), 0u);
    }

    // Settings made by the desktop's own tools are read, and keys the program does not own survive.
    void foreignKeysSurviveAndExternalValuesAreRead() {
        GnomeSystemProxy proxy;
        // Values are passed in GSettings' own text form, so strings carry single quotes inside the
        // C++ string and lists carry brackets.
        const QString ignoreHosts = QStringLiteral("['localhost', '127.0.0.0/8', 'intranet.test']");
        GSettingsSet(kRoot, QStringLiteral("ignore-hosts"), ignoreHosts);
        GSettingsSet(kRoot, QStringLiteral("autoconfig-url"), QStringLiteral("'http://127.0.0.1/wpad.dat'"));
        GSettingsSet(kRoot + QStringLiteral(".http"), QStringLiteral("use-authentication"),
                     QStringLiteral("true"));
        GSettingsSet(kRoot + QStringLiteral(".http"), QStringLiteral("authentication-user"),
                     QStringLiteral("'alice'"));
        GSettingsSet(kRoot + QStringLiteral(".https"), QStringLiteral("host"), QStringLiteral("'10.0.0.7'"));
        GSettingsSet(kRoot + QStringLiteral(".https"), QStringLiteral("port"), QStringLiteral("8443"));
        GSettingsSet(kRoot, QStringLiteral("mode"), QStringLiteral("'manual'"));
        // The running program notices the change through the settings backend's file monitor.
        QTRY_VERIFY_WITH_TIMEOUT(proxy.ReadProxyServer().contains(QLatin1String("https=10.0.0.7:8443")),
                                 10000);
        // The mode was changed by the other process too, so this shows that the enable state is
        // read from the settings and not from the object's last write.
        QCOMPARE(proxy.ReadProxyEnable(), 1u);

        // Writing socks alone rewrites the hosts and ports of the schemes, and enable 0 rewrites
        // the mode. The keys checked next lie in the same schemas and must come through both
        // writes unchanged.
        QVERIFY(proxy.WriteProxyServer(QStringLiteral("socks=10.0.0.1:1080")));
        QVERIFY(proxy.WriteProxyEnable(0));
        QCOMPARE(GSettingsGet(kRoot, QStringLiteral("ignore-hosts")), ignoreHosts);
        QCOMPARE(GSettingsGet(kRoot, QStringLiteral("autoconfig-url")),
                 QStringLiteral("'http://127.0.0.1/wpad.dat'"));
        QCOMPARE(GSettingsGet(kRoot + QStringLiteral(".http"), QStringLiteral("use-authentication")),
                 QStringLiteral("true"));
        QCOMPARE(GSettingsGet(kRoot + QStringLiteral(".http"), QStringLiteral("authentication-user")),
                 QStringLiteral("'alice'"));
        // The test never sets this key; it has to read true still, although the schemes now hold
        // different values.
        QCOMPARE(GSettingsGet(kRoot, QStringLiteral("use-same-proxy")), QStringLiteral("true"));
    }

    void autoModeReadsAsDisabled() {
        GnomeSystemProxy proxy;
        QVERIFY(proxy.WriteProxyServer(QStringLiteral("10.0.0.1:3128")));
        GSettingsSet(kRoot, QStringLiteral("mode"), QStringLiteral("'auto'"));
        // The change comes from another process and arrives through the event loop, so the check
        // is repeated for up to ten seconds. An automatic configuration is not a manual proxy and
        // counts as switched off, but the stored server can still be read.
        QTRY_COMPARE_WITH_TIMEOUT(proxy.ReadProxyEnable(), 0u, 10000);
        QCOMPARE(proxy.ReadProxyServer(), QStringLiteral("10.0.0.1:3128"));
    }
};
TARNWICK_TEST(TestGnomeSystemProxy)

// A settings backend that drops the writes (dconf without a session bus, or the memory backend
// GIO falls back to) is found out and reported once. GIO chooses its backend once per process, so
// each case runs this executable again as a child with that backend.
class TestGnomeLostWrites : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void reportedOnce_data() {
        QTest::addColumn<QString>("backend");
        QTest::newRow("dconf without a session bus") << "dconf";
        QTest::newRow("memory") << "memory";
    }
    void reportedOnce() {
        QFETCH(QString, backend);
        // The variable is set only for the child. It sends the same test function into the real
        // checks there and keeps the child from starting another child.
        if (qEnvironmentVariableIsSet("TARNWICK_TEST_LOST_WRITES_CHILD")) {
            checkInChild();
            return;
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TARNWICK_TEST_LOST_WRITES_CHILD"), QStringLiteral("1"));
        // Read while the child's application object is constructed, before GIO has chosen a
        // backend.
        env.insert(QStringLiteral("TARNWICK_TEST_GSETTINGS_BACKEND"), backend);
        // Without the bus address dconf cannot reach the service that does its writing. The
        // display variables go as well, since a session bus can also be looked up or started
        // through the X display.
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        QProcess child;
        child.setProcessEnvironment(env);
        // QtTest takes "function:tag" to run a single data row, so the child repeats exactly the
        // row the parent is in. The tag contains blanks but is passed as part of one argument.
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--class"), QStringLiteral("TestGnomeLostWrites"),
                     QStringLiteral("reportedOnce:") + QString::fromLatin1(QTest::currentDataTag())});
        QVERIFY(child.waitForFinished(60000));
        const QByteArray output = child.readAllStandardOutput() + child.readAllStandardError();
        // The child's whole output becomes the failure message, because its own failed checks are
        // not visible otherwise.
        QVERIFY2(child.exitCode() == 0, output.constData());
        // An exit code of 0 alone would also fit a run that executed nothing, so the pass line of
        // this very function is required.
        QVERIFY2(output.contains("PASS   : TestGnomeLostWrites::reportedOnce"), output.constData());
    }

private:
    // Runs in a fresh process, so no failure has been reported yet and nothing needs to be
    // forgotten first. A check that fails here fails the child's test and reaches the parent
    // through the exit code.
    void checkInChild() {
        MessageBoxRecorder recorder;
        const QStringList& boxes = recorder.boxes;
        GnomeSystemProxy proxy;
        // The backend counts as available although its writes are lost; only the return values of
        // the writes reveal that.
        QVERIFY(proxy.IsAvailable());
        QVERIFY(!proxy.WriteProxyServer(QStringLiteral("10.0.0.1:3128")));
        QVERIFY(!proxy.WriteProxyEnable(1));
        // A new object with a different server fails as well but adds no box, so the single report
        // holds for the process and not for one object or one text.
        QVERIFY(!GnomeSystemProxy().WriteProxyServer(QStringLiteral("socks=10.0.0.2:1080")));
        QCOMPARE(boxes.size(), 1);
        QVERIFY(boxes.first().startsWith(QStringLiteral("无法完成操作|")));
    }
};
TARNWICK_TEST(TestGnomeLostWrites)

#include "tst_GnomeSystemProxy.moc"
