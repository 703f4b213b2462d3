#include "common/DesktopEntryChecks.h"
#include "common/FreshDesktop.h"
#include "common/FreshRegistry.h"
#include "common/TestFiles.h"
#include "common/TestRegistry.h"

#include "platform/ShellHelpers.h"
#include "settings/Profile.h"
#include "settings/RunSettings.h"
#include "settings/SettingNames.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using testsupport::readFile;
using testsupport::writeFile;

// The run settings against a private store, desktop folder and autostart folder: what a load reads
// and what every apply writes.
class TestRunSettings : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::FreshRegistry> m_registry; // also the private XDG_CONFIG_HOME
    std::unique_ptr<testsupport::FreshDesktop> m_desktop;

    QString shortcutFile() const { return m_desktop->filePath(settings::kDesktopShortcutFile); }
    QString autostartFile() const {
        return m_registry->configHome() + QStringLiteral("/autostart/") + settings::kAutostartEntryFile;
    }
    static QString program() { return QStringLiteral("/opt/塔恩 维克/bin/tarnwick"); }

    void writeAutostart(const QByteArray& body) {
        writeFile(autostartFile(), "[Desktop Entry]\nType=Application\nName=Tarnwick\n" + body);
    }

private Q_SLOTS:
    void init() {
        m_registry = std::make_unique<testsupport::FreshRegistry>();
        m_desktop = std::make_unique<testsupport::FreshDesktop>();
    }
    void cleanup() {
        m_desktop.reset();
        m_registry.reset();
    }

    void freshDesktopShowsTheDefaults() {
        RunSettings run;
        run.LoadRunSettings();
        QCOMPARE(run.BrowserOnly(), false);
        QCOMPARE(run.TrayIcon(), true);
        QCOMPARE(run.DesktopIcon(), false);
        QCOMPARE(run.AutoRun(), false);
        QCOMPARE(run.ProgramFile(), QCoreApplication::applicationFilePath());
    }

    void applyWritesEveryStep_data() {
        QTest::addColumn<bool>("browserOnly");
        QTest::addColumn<bool>("trayIcon");
        QTest::addColumn<bool>("desktopIcon");
        QTest::addColumn<bool>("autoRun");
        QTest::newRow("all on") << true << true << true << true;
        QTest::newRow("all off") << false << false << false << false;
        QTest::newRow("shortcut only") << false << true << true << false;
        QTest::newRow("autostart only") << true << false << false << true;
    }
    void applyWritesEveryStep() {
        QFETCH(bool, browserOnly);
        QFETCH(bool, trayIcon);
        QFETCH(bool, desktopIcon);
        QFETCH(bool, autoRun);
        // What the other state was before must not matter: the opposite entries are in place.
        if (!desktopIcon)
            writeFile(shortcutFile(), "not ours");
        if (!autoRun)
            writeAutostart("Exec=/usr/bin/elsewhere\n");
        RunSettings run;
        run.SetProgramFile(program());
        run.SetBrowserOnly(browserOnly);
        run.SetTrayIcon(trayIcon);
        run.SetDesktopIcon(desktopIcon);
        run.SetAutoRun(autoRun);
        QSignalSpy tray(&run, &RunSettings::trayIconApplied);
        run.ApplyRunSettings();

        QCOMPARE(tray.size(), 1);
        QCOMPARE(tray.at(0).at(0).toBool(), trayIcon);
        QCOMPARE(GetProfileInt(settings::kAdvancedSettings, settings::kBrowserOnly, -1), browserOnly ? 1 : 0);
        QCOMPARE(GetProfileInt(settings::kAdvancedSettings, settings::kTrayIcon, -1), trayIcon ? 1 : 0);
        QCOMPARE(QFileInfo::exists(shortcutFile()), desktopIcon);
        QCOMPARE(QFileInfo::exists(autostartFile()), autoRun);
        const QString quoted = QStringLiteral("\"%1\"").arg(program());
        if (desktopIcon) {
            const QByteArray entry = readFile(shortcutFile());
            QCOMPARE(testsupport::DesktopEntryValue(entry, "Exec"), quoted);
            QCOMPARE(testsupport::DesktopEntryValue(entry, "Name"), QStringLiteral("塔恩维克"));
            QCOMPARE(testsupport::DesktopEntryValue(entry, "Comment"), settings::kDesktopShortcutDescription);
            QVERIFY(QFileInfo(shortcutFile()).permissions() & QFileDevice::ExeOwner);
            QCOMPARE(testsupport::DesktopEntryValidationErrors(shortcutFile()), QString());
        }
        if (autoRun) {
            QCOMPARE(testsupport::DesktopEntryValue(readFile(autostartFile()), "Exec"), quoted);
            QCOMPARE(ReadAutostartCommand(settings::kAutostartEntryFile), quoted);
            QCOMPARE(testsupport::DesktopEntryValidationErrors(autostartFile()), QString());
        }

        RunSettings reloaded;
        reloaded.LoadRunSettings();
        QCOMPARE(reloaded.BrowserOnly(), browserOnly);
        QCOMPARE(reloaded.TrayIcon(), trayIcon);
        QCOMPARE(reloaded.DesktopIcon(), desktopIcon);
        QCOMPARE(reloaded.AutoRun(), autoRun);
    }

    // GNOME starts a desktop entry from the desktop only when it is marked trusted. The mark lives
    // in GVfs's metadata store; where that is not running (as on a bare build machine) there is
    // nothing to read back, and `gio` tells so.
    void desktopEntryIsMarkedTrustedWhereTheDesktopKeepsMarks() {
        if (QStandardPaths::findExecutable(QStringLiteral("gio")).isEmpty())
            QSKIP("gio is not installed");
        const QString probe = m_desktop->filePath(QStringLiteral("probe"));
        writeFile(probe, "probe");
        if (QProcess::execute(QStringLiteral("gio"),
                              {QStringLiteral("set"), probe, QStringLiteral("metadata::trusted"),
                               QStringLiteral("true")}) != 0)
            QSKIP("this session keeps no file metadata (no GVfs metadata service)");
        RunSettings run;
        run.SetProgramFile(program());
        run.SetDesktopIcon(true);
        run.ApplyRunSettings();
        QProcess info;
        info.start(QStringLiteral("gio"), {QStringLiteral("info"), QStringLiteral("-a"),
                                           QStringLiteral("metadata::trusted"), shortcutFile()});
        QVERIFY(info.waitForFinished(30000));
        QVERIFY2(info.readAllStandardOutput().contains("metadata::trusted: true"),
                 "the desktop entry is not marked trusted");
    }

    void applyWithNothingChangedRewritesEverything() {
        RunSettings run;
        run.SetProgramFile(program());
        run.LoadRunSettings();
        run.SetDesktopIcon(true);
        run.SetAutoRun(true);
        run.ApplyRunSettings();
        // The user replaced both entries by hand; the next OK puts the program's own back.
        writeFile(shortcutFile(), "[Desktop Entry]\nType=Application\nName=x\nExec=/bin/false\n");
        writeAutostart("Exec=/bin/false\n");
        run.LoadRunSettings();
        QVERIFY(run.DesktopIcon());
        QVERIFY(run.AutoRun());
        QSignalSpy tray(&run, &RunSettings::trayIconApplied);
        run.ApplyRunSettings();
        QCOMPARE(tray.size(), 1);
        QCOMPARE(testsupport::DesktopEntryValue(readFile(shortcutFile()), "Exec"),
                 QStringLiteral("\"%1\"").arg(program()));
        QCOMPARE(ReadAutostartCommand(settings::kAutostartEntryFile),
                 QStringLiteral("\"%1\"").arg(program()));
    }

    void autostartEntryState_data() {
        QTest::addColumn<QByteArray>("body"); // "-" for no file
        QTest::addColumn<bool>("on");
        QTest::newRow("no entry") << QByteArray("-") << false;
        QTest::newRow("empty Exec") << QByteArray("Exec=\n") << false;
        QTest::newRow("blank Exec") << QByteArray("Exec=   \n") << false;
        QTest::newRow("no Exec") << QByteArray("Comment=x\n") << false;
        QTest::newRow("another program") << QByteArray("Exec=/usr/bin/elsewhere --flag\n") << true;
        QTest::newRow("hidden") << QByteArray("Exec=/usr/bin/tarnwick\nHidden=true\n") << false;
        QTest::newRow("switched off by GNOME")
            << QByteArray("Exec=/usr/bin/tarnwick\nX-GNOME-Autostart-enabled=false\n") << false;
        QTest::newRow("switched on by GNOME")
            << QByteArray("Exec=/usr/bin/tarnwick\nX-GNOME-Autostart-enabled=true\n") << true;
    }
    void autostartEntryState() {
        QFETCH(QByteArray, body);
        QFETCH(bool, on);
        if (body != "-")
            writeAutostart(body);
        RunSettings run;
        run.LoadRunSettings();
        QCOMPARE(run.AutoRun(), on);
    }

    void damagedAutostartEntryCountsAsOff() {
        writeFile(autostartFile(), QByteArray("\x00\xff[[[\nExec=/usr/bin/tarnwick\n", 29));
        RunSettings run;
        run.LoadRunSettings();
        QVERIFY(!run.AutoRun());
        run.SetProgramFile(program());
        run.SetAutoRun(true);
        run.ApplyRunSettings(); // replaced by a sound entry
        run.LoadRunSettings();
        QVERIFY(run.AutoRun());
    }

    void anyFileOfTheShortcutNameCounts() {
        writeFile(shortcutFile(), "");
        RunSettings run;
        run.LoadRunSettings();
        QVERIFY(run.DesktopIcon());
        run.SetDesktopIcon(false);
        run.ApplyRunSettings();
        QVERIFY(!QFileInfo::exists(shortcutFile()));
        // A dangling link of that name is a file the desktop shows too.
        QVERIFY(QFile::link(m_desktop->filePath(QStringLiteral("gone")), shortcutFile()));
        run.LoadRunSettings();
        QVERIFY(run.DesktopIcon());
    }

    void unknownDesktopKeepsTheShortcutFlag() {
        RunSettings run;
        run.SetDesktopIcon(true);
        const QByteArray home = qgetenv("HOME");
        qunsetenv("XDG_DESKTOP_DIR");
        qunsetenv("HOME");
        run.LoadRunSettings();
        QVERIFY(run.DesktopIcon());
        run.ApplyRunSettings(); // nothing to write to, nothing reported
        qputenv("HOME", home);
        QVERIFY(run.DesktopIcon());
    }

    void failedWritesKeepTheChoiceUntilTheNextLoad() {
        // A file where the autostart folder should be, and a desktop folder that cannot be written.
        writeFile(m_registry->configHome() + QStringLiteral("/autostart"), "in the way");
        QVERIFY(QFile::setPermissions(m_desktop->path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        RunSettings run;
        run.SetProgramFile(program());
        run.SetAutoRun(true);
        run.SetDesktopIcon(true);
        run.ApplyRunSettings();
        QVERIFY(run.AutoRun());
        QVERIFY(run.DesktopIcon());
        run.LoadRunSettings();
        QVERIFY(!run.AutoRun());
        // As root the folder stays writable; only then is the shortcut there.
        QCOMPARE(run.DesktopIcon(), QFileInfo::exists(shortcutFile()));
        QFile::setPermissions(m_desktop->path(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
};
TARNWICK_TEST(TestRunSettings)

#include "tst_runsettings.moc"
