// One switch on each kind of desktop, as XDG_CURRENT_DESKTOP and DESKTOP_SESSION name it: what is
// written, and whether the user is told which programs follow. GIO chooses its settings backend once per
// process, so the rows without a GSettings store that keeps values run in a child with the memory
// backend.
#include "common/TestRegistry.h"

#include "GSettingsTestEnvironment.h"
#include "common/MessageBoxRecorder.h"
#include "platform/Registry.h"
#include "settings/Profile.h"
#include "settings/RegistryHelpers.h"
#include "settings/SettingNames.h"
#include "sysproxy/KioslavercFile.h"
#include "sysproxy/ProcessProxy.h"
#include "sysproxy/SystemProxy.h"
#include "sysproxy/SystemProxySwitcher.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace sysproxytest;
using namespace Qt::StringLiterals;
using testsupport::MessageBoxRecorder;

namespace {

const QString kProxy = u"10.0.0.1:3128"_s;
const QString kFollowsNotChromium = u"不会使用这个代理：Chromium 和 Google Chrome"_s;
const QString kOnlyTheProgram = u"会使用这个代理：只有本程序自己的下载"_s;

QString KioslavercProxyType(const QString& path) {
    KioslavercFile file;
    if (!QFile::exists(path) || !file.Load(path))
        return u"<no file>"_s;
    return file.Value(u"Proxy Settings"_s, u"ProxyType"_s);
}

QString StoredProxyServer() {
    return RegReadText(RegistryRoot::CurrentUser, settings::kInternetSettingsKey, settings::kProxyServer);
}

bool RunsHere(const QString& gsettingsBackend) {
    return qEnvironmentVariable("GSETTINGS_BACKEND") == gsettingsBackend;
}

} // namespace

class TestDesktopSwitchTable : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void switchOnEachDesktop_data() {
        QTest::addColumn<QString>("currentDesktop");
        QTest::addColumn<QString>("desktopSession"); // DESKTOP_SESSION: the display manager's session file
        QTest::addColumn<QString>("kdeVersion");
        QTest::addColumn<QString>("gsettings"); // the settings backend of the session
        QTest::addColumn<QString>("written");   // gnome, kde (kioslaverc twice and gnome), store
        QTest::addColumn<QString>("told");      // a line of the notice, or empty when none is shown

        const auto row = [](const char* tag, const char* desktop, const char* desktopSession, const char* kde,
                            const char* gsettings, const char* written, const QString& told) {
            QTest::newRow(tag) << QString::fromUtf8(desktop) << QString::fromUtf8(desktopSession)
                               << QString::fromUtf8(kde) << QString::fromUtf8(gsettings)
                               << QString::fromUtf8(written) << told;
        };
        // Chromium, Chrome and Firefox all read what is written: nothing to tell.
        row("GNOME", "GNOME", "gnome", "", "keyfile", "gnome", {});
        row("ubuntu:GNOME", "ubuntu:GNOME", "ubuntu", "", "keyfile", "gnome", {});
        row("X-Cinnamon", "X-Cinnamon", "cinnamon", "", "keyfile", "gnome", {});
        row("Unity", "Unity", "", "", "keyfile", "gnome", {});
        row("Pantheon", "Pantheon", "", "", "keyfile", "gnome", {});
        row("Budgie:GNOME", "Budgie:GNOME", "budgie-desktop", "", "keyfile", "gnome", {});
        row("Deepin", "Deepin", "", "", "keyfile", "gnome", {});
        row("MATE:GNOME", "MATE:GNOME", "", "", "keyfile", "gnome", {});
        // Chromium does not know MATE in XDG_CURRENT_DESKTOP, but takes DESKTOP_SESSION=mate for GNOME.
        row("MATE session", "MATE", "mate", "", "keyfile", "gnome", {});
        row("no desktop, gnome session", "", "gnome", "", "keyfile", "gnome", {});
        row("KDE", "KDE", "plasma", "5", "keyfile", "kde", {});
        // Chromium takes KDE only from XDG_CURRENT_DESKTOP, not from the KDE session variables.
        row("KDE by its session variable", "", "", "6", "keyfile", "kde", kFollowsNotChromium);
        // The GNOME settings are written; Chromium and Chrome read only their environment there.
        row("MATE without DESKTOP_SESSION", "MATE", "", "", "keyfile", "gnome", kFollowsNotChromium);
        row("XFCE", "XFCE", "xfce", "", "keyfile", "gnome", kFollowsNotChromium);
        row("XFCE named mate", "XFCE", "mate", "", "keyfile", "gnome", kFollowsNotChromium);
        row("LXDE", "LXDE", "LXDE", "", "keyfile", "gnome", kFollowsNotChromium);
        row("Cinnamon without X-", "Cinnamon", "", "", "keyfile", "gnome", kFollowsNotChromium);
        // Unknown desktops have no settings of their own; Firefox reads the GNOME ones everywhere.
        row("LXQt", "LXQt", "lxqt", "", "keyfile", "gnome", kFollowsNotChromium);
        row("LXQt named gnome", "LXQt", "gnome", "", "keyfile", "gnome", kFollowsNotChromium);
        row("sway", "sway", "sway", "", "keyfile", "gnome", kFollowsNotChromium);
        row("no desktop", "", "", "", "keyfile", "gnome", kFollowsNotChromium);
        // ... and without a GSettings store that keeps values, only the program's own store.
        row("LXQt without GSettings", "LXQt", "lxqt", "", "memory", "store", kOnlyTheProgram);
        row("sway without GSettings", "sway", "", "", "memory", "store", kOnlyTheProgram);
        row("no desktop without GSettings", "", "", "", "memory", "store", kOnlyTheProgram);
        row("gnome session without GSettings", "", "gnome", "", "memory", "store", kOnlyTheProgram);
    }

    void switchOnEachDesktop() {
        QFETCH(QString, currentDesktop);
        QFETCH(QString, desktopSession);
        QFETCH(QString, kdeVersion);
        QFETCH(QString, gsettings);
        QFETCH(QString, written);
        QFETCH(QString, told);
        if (!RunsHere(gsettings)) {
            if (qEnvironmentVariableIsSet("TARNWICK_TEST_SWITCH_TABLE_CHILD"))
                QSKIP("runs in the parent");
            RunRowInChild(gsettings);
            return;
        }

        // ~/.config is not $XDG_CONFIG_HOME here, as for a user who moved the configuration folder.
        QTemporaryDir home;
        const QByteArray savedHome = qgetenv("HOME");
        qputenv("HOME", home.path().toUtf8());
        const QString xdgKioslaverc = qEnvironmentVariable("XDG_CONFIG_HOME") + u"/kioslaverc"_s;
        const QString homeKioslaverc = home.filePath(u".config/kioslaverc"_s);
        QFile::remove(xdgKioslaverc);
        Registry::instance().deleteKey(RegistryRoot::CurrentUser, settings::kInternetSettingsKey);
        WriteProfileString(settings::kAdvancedSettings, settings::kSwitchNoticeShown, {});
        if (gsettings == u"keyfile"_s)
            ResetProxySettings();
        ClearProcessProxy();

        const DesktopSession session =
            SystemProxy::DetectSession(currentDesktop, kdeVersion, {}, desktopSession);
        MessageBoxRecorder boxes;
        {
            const std::unique_ptr<SystemProxy> backend = SystemProxy::Create(session);
            SystemProxySwitcher switcher;
            switcher.SetBackend(backend.get());
            switcher.SwitchSystemProxy(kProxy);
            switcher.SwitchSystemProxy(u"10.0.0.2:8080"_s); // the second switch of the run tells nothing
            switcher.SwitchSystemProxy(kProxy);
        }
        {
            const std::unique_ptr<SystemProxy> backend = SystemProxy::Create(session); // the next run
            SystemProxySwitcher switcher;
            switcher.SetBackend(backend.get());
            switcher.SwitchSystemProxy(kProxy);
        }

        const bool gnome = written == u"gnome"_s || written == u"kde"_s;
        if (gnome) {
            QCOMPARE(GSettingsGet(u"org.gnome.system.proxy"_s, u"mode"_s), u"'manual'"_s);
            QCOMPARE(GSettingsGet(u"org.gnome.system.proxy.http"_s, u"host"_s), u"'10.0.0.1'"_s);
        }
        const bool kde = written == u"kde"_s;
        QCOMPARE(KioslavercProxyType(xdgKioslaverc), kde ? u"1"_s : u"<no file>"_s);
        QCOMPARE(KioslavercProxyType(homeKioslaverc), kde ? u"1"_s : u"<no file>"_s);
        QCOMPARE(StoredProxyServer(), written == u"store"_s ? kProxy : QString());

        if (told.isEmpty()) {
            QVERIFY2(boxes.boxes.isEmpty(), qPrintable(boxes.boxes.join(u'\n')));
        } else {
            QCOMPARE(boxes.boxes.size(), 1); // once, and not again in the next run
            QVERIFY2(boxes.boxes.first().contains(told), qPrintable(boxes.boxes.first()));
            const QString shownName = !currentDesktop.isEmpty() ? currentDesktop
                                      : kdeVersion.isEmpty()    ? u"没有桌面环境的会话"_s
                                                                : u"KDE"_s;
            QVERIFY2(boxes.boxes.first().contains(u"（"_s + shownName + u"）"_s),
                     qPrintable(boxes.boxes.first()));
            QVERIFY(boxes.boxes.first().contains(u"本程序自己的下载"_s));
        }

        QFile::remove(xdgKioslaverc);
        qputenv("HOME", savedHome);
    }

    // Another desktop whose browsers do not follow tells again, once; going back to a desktop told
    // before tells nothing, also when the store holds only one desktop, as it once did.
    void anotherDesktopTellsAgain_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("told");
        QTest::newRow("nothing told yet") << QString() << QStringList{u"（MATE）"_s, u"（XFCE）"_s};
        QTest::newRow("one desktop told before") << u"gnome-settings:XFCE"_s << QStringList{u"（MATE）"_s};
    }
    void anotherDesktopTellsAgain() {
        QFETCH(QString, stored);
        QFETCH(QStringList, told);
        if (!RunsHere(u"keyfile"_s))
            QSKIP("runs with the keyfile backend");
        WriteProfileString(settings::kAdvancedSettings, settings::kSwitchNoticeShown, stored);
        MessageBoxRecorder boxes;
        for (const QString& desktop :
             {u"MATE"_s, u"MATE"_s, u"XFCE"_s, u"GNOME"_s, u"XFCE"_s, u"MATE"_s, u"XFCE"_s}) {
            const std::unique_ptr<SystemProxy> backend =
                SystemProxy::Create(SystemProxy::DetectSession(desktop, {}, {}));
            SystemProxySwitcher switcher;
            switcher.SetBackend(backend.get());
            switcher.SwitchSystemProxy(kProxy);
            switcher.SwitchSystemProxy(QString()); // switching to no proxy never tells
        }
        QCOMPARE(boxes.boxes.size(), told.size());
        for (qsizetype i = 0; i < told.size(); ++i)
            QVERIFY2(boxes.boxes[i].contains(told[i]), qPrintable(boxes.boxes[i]));
        ResetProxySettings();
    }

private:
    void RunRowInChild(const QString& gsettings) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"TARNWICK_TEST_SWITCH_TABLE_CHILD"_s, u"1"_s);
        env.insert(u"TARNWICK_TEST_GSETTINGS_BACKEND"_s, gsettings);
        QProcess child;
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {u"--class"_s, u"TestDesktopSwitchTable"_s,
                     u"switchOnEachDesktop:"_s + QString::fromUtf8(QTest::currentDataTag())});
        QVERIFY(child.waitForFinished(60000));
        const QByteArray output = child.readAllStandardOutput() + child.readAllStandardError();
        QVERIFY2(child.exitCode() == 0, output.constData());
        QVERIFY2(output.contains("PASS   : TestDesktopSwitchTable::switchOnEachDesktop"), output.constData());
    }
};
TARNWICK_TEST(TestDesktopSwitchTable)

#include "tst_DesktopSwitchTable.moc"
