#include "common/DesktopEntryChecks.h"
#include "common/FreshDesktop.h"
#include "common/FreshRegistry.h"
#include "common/TestFiles.h"
#include "common/TestRegistry.h"

#include "res/resource.h"
#include "settings/Profile.h"
#include "settings/RunSettings.h"
#include "settings/SettingNames.h"
#include "ui/CRunSettingsDlg.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

constexpr int kBoxes[] = {IDC_RS_BROWSER_ONLY, IDC_RS_TRAY_ICON, IDC_RS_DESKTOP_ICON, IDC_RS_AUTO_RUN};

QCheckBox* box(const CRunSettingsDlg& dialog, int id) {
    return qobject_cast<QCheckBox*>(dialog.Control(id));
}

// The four boxes as "1010" (browser only, tray icon, desktop icon, autostart).
QString boxes(const CRunSettingsDlg& dialog) {
    QString state;
    for (int id : kBoxes)
        state += box(dialog, id)->isChecked() ? QLatin1Char('1') : QLatin1Char('0');
    return state;
}

void click(const CRunSettingsDlg& dialog, int id) {
    QTest::mouseClick(qobject_cast<QAbstractButton*>(dialog.Control(id)), Qt::LeftButton);
}

} // namespace

// The run settings dialog against a private store, desktop folder and autostart folder.
class TestRunSettingsDlg : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::FreshRegistry> m_registry; // also XDG_CONFIG_HOME
    std::unique_ptr<testsupport::FreshDesktop> m_desktop;
    std::unique_ptr<RunSettings> m_settings;
    std::unique_ptr<CRunSettingsDlg> m_dialog;

    QString shortcut() const { return m_desktop->filePath(settings::kDesktopShortcutFile); }
    QString autostart() const {
        return m_registry->configHome() + QStringLiteral("/autostart/") + settings::kAutostartEntryFile;
    }

private Q_SLOTS:
    void init() {
        m_registry = std::make_unique<testsupport::FreshRegistry>();
        m_desktop = std::make_unique<testsupport::FreshDesktop>();
        m_settings = std::make_unique<RunSettings>();
        m_settings->SetProgramFile(QStringLiteral("/usr/local/bin/塔恩维克 程序"));
        m_settings->LoadRunSettings(); // as the program's state does at start
        m_dialog = std::make_unique<CRunSettingsDlg>(*m_settings);
        QVERIFY(m_dialog->Create());
        m_dialog->show();
    }
    void cleanup() {
        m_dialog.reset();
        m_settings.reset();
        m_desktop.reset();
        m_registry.reset();
    }

    void freshDesktopShowsTheDefaults() {
        QCOMPARE(m_dialog->windowTitle(), QStringLiteral("运行参数设置"));
        QCOMPARE(boxes(*m_dialog), QStringLiteral("0100"));
    }

    void okAppliesEveryBox() {
        QSignalSpy tray(m_settings.get(), &RunSettings::trayIconApplied);
        click(*m_dialog, IDC_RS_BROWSER_ONLY);
        click(*m_dialog, IDC_RS_TRAY_ICON);
        click(*m_dialog, IDC_RS_DESKTOP_ICON);
        click(*m_dialog, IDC_RS_AUTO_RUN);
        QCOMPARE(tray.size(), 0); // nothing before OK
        QVERIFY(!QFileInfo::exists(shortcut()));
        click(*m_dialog, IDC_BUTTON_OK);
        QVERIFY(!m_dialog->isVisible());
        QCOMPARE(tray.size(), 1);
        QCOMPARE(tray.at(0).at(0).toBool(), false);
        QVERIFY(m_settings->BrowserOnly());
        QCOMPARE(GetProfileInt(settings::kAdvancedSettings, settings::kBrowserOnly, -1), 1);
        QCOMPARE(GetProfileInt(settings::kAdvancedSettings, settings::kTrayIcon, -1), 0);
        const QString quoted = QStringLiteral("\"/usr/local/bin/塔恩维克 程序\"");
        QCOMPARE(testsupport::DesktopEntryValue(testsupport::readFile(shortcut()), "Exec"), quoted);
        QCOMPARE(testsupport::DesktopEntryValue(testsupport::readFile(autostart()), "Exec"), quoted);
        QCOMPARE(testsupport::DesktopEntryValidationErrors(shortcut()), QString());
        QCOMPARE(testsupport::DesktopEntryValidationErrors(autostart()), QString());

        // Shown again, the boxes are as applied; all off again removes both entries.
        m_dialog->show();
        QCOMPARE(boxes(*m_dialog), QStringLiteral("1011"));
        for (int id : kBoxes)
            box(*m_dialog, id)->setChecked(false);
        click(*m_dialog, IDC_BUTTON_OK);
        QVERIFY(!QFileInfo::exists(shortcut()));
        QVERIFY(!QFileInfo::exists(autostart()));
        QCOMPARE(tray.size(), 2);
    }

    void okWithTheTrayBoxAsItWasStillTellsTheWindow() {
        QSignalSpy tray(m_settings.get(), &RunSettings::trayIconApplied);
        click(*m_dialog, IDC_BUTTON_OK);
        m_dialog->show();
        click(*m_dialog, IDC_BUTTON_OK);
        QCOMPARE(tray.size(), 2);
        QVERIFY(tray.at(0).at(0).toBool() && tray.at(1).at(0).toBool());
        QCOMPARE(GetProfileInt(settings::kAdvancedSettings, settings::kTrayIcon, -1), 1);
        QCOMPARE(GetProfileInt(settings::kAdvancedSettings, settings::kBrowserOnly, -1), 0);
    }

    void cancelRestoresAndWritesNothing() {
        testsupport::writeFile(shortcut(), "someone else's");
        m_dialog->hide();
        m_dialog->show();
        click(*m_dialog, IDC_BUTTON_CANCEL); // reads the desktop again: the shortcut is there
        m_dialog->show();
        QCOMPARE(boxes(*m_dialog), QStringLiteral("0110"));
        QSignalSpy tray(m_settings.get(), &RunSettings::trayIconApplied);
        for (int id : kBoxes)
            click(*m_dialog, id);
        QCOMPARE(boxes(*m_dialog), QStringLiteral("1001"));
        click(*m_dialog, IDC_BUTTON_CANCEL);
        QVERIFY(!m_dialog->isVisible());
        QCOMPARE(boxes(*m_dialog), QStringLiteral("0110"));
        QCOMPARE(tray.size(), 0);
        QCOMPARE(GetProfileInt(settings::kAdvancedSettings, settings::kTrayIcon, -1), -1);
        QCOMPARE(testsupport::readFile(shortcut()), QByteArray("someone else's"));
        QVERIFY(!QFileInfo::exists(autostart()));
        // Escape and the close box cancel the same way.
        m_dialog->show();
        click(*m_dialog, IDC_RS_AUTO_RUN);
        QTest::keyClick(m_dialog.get(), Qt::Key_Escape);
        QVERIFY(!m_dialog->isVisible());
        QVERIFY(!m_settings->AutoRun());
        m_dialog->show();
        click(*m_dialog, IDC_RS_AUTO_RUN);
        QVERIFY(m_dialog->close());
        QVERIFY(!m_settings->AutoRun());
        QVERIFY(!QFileInfo::exists(autostart()));
    }

    void autostartOfAnotherPathIsOnAndGetsOurs() {
        testsupport::writeFile(autostart(),
                               "[Desktop Entry]\nType=Application\nName=x\nExec=/old/place/tarnwick\n");
        click(*m_dialog, IDC_BUTTON_CANCEL);
        m_dialog->show();
        QVERIFY(box(*m_dialog, IDC_RS_AUTO_RUN)->isChecked());
        click(*m_dialog, IDC_BUTTON_OK);
        QCOMPARE(testsupport::DesktopEntryValue(testsupport::readFile(autostart()), "Exec"),
                 QStringLiteral("\"/usr/local/bin/塔恩维克 程序\""));
        // An entry with an empty Exec is off.
        testsupport::writeFile(autostart(), "[Desktop Entry]\nType=Application\nName=x\nExec=\n");
        m_dialog->show();
        click(*m_dialog, IDC_BUTTON_CANCEL);
        QVERIFY(!box(*m_dialog, IDC_RS_AUTO_RUN)->isChecked());
    }
};
TARNWICK_TEST(TestRunSettingsDlg)

#include "tst_runsettingsdlg.moc"
