#include "TestWindows.h"
#include "common/FreshRegistry.h"
#include "common/TestRegistry.h"

#include "res/resource.h"
#include "settings/Profile.h"
#include "settings/SettingNames.h"
#include "ui/CProxyManagerDlg.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>

#include <QTest>

#include <memory>

namespace {

class TrayRecordingFloatWnd : public testsupport::OwnStateFloatWnd {
public:
    QStringList calls;
    void AddTrayIcon() override { calls << QStringLiteral("add"); }
    void RemoveTrayIcon() override { calls << QStringLiteral("remove"); }
};

} // namespace

// The settings dialogs as members of the manager, and the tray icon following the run settings.
class TestSettingsDialogsWiring : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::FreshRegistry> m_registry;

private Q_SLOTS:
    void init() { m_registry = std::make_unique<testsupport::FreshRegistry>(); }
    void cleanup() { m_registry.reset(); }

    void managerCreatesThemHiddenAndShowsThemCentred() {
        ProgramState state;
        CProxyManagerDlg manager(state);
        QVERIFY(manager.Create());
        QList<QDialog*> dialogs{&manager.DownloadSettingsDlg(), &manager.DownloadProgressDlg(),
                                &manager.VerifySettingsDlg(), &manager.RunSettingsDlg()};
        for (QDialog* dialog : dialogs) {
            QVERIFY(!dialog->isVisible());
            QCOMPARE(dialog->parentWidget(), &manager);
            QVERIFY(dialog->isWindow());
            QVERIFY(!dialog->isModal());
        }
        // Shown means loaded: the verify settings bring the default sites.
        QCOMPARE(state.Verify().EnabledSiteCount(), 0);
        manager.show();
        QVERIFY(QTest::qWaitForWindowExposed(&manager));
        // The manager's buttons "验证参数...", "下载参数设置..." and "运行参数设置...".
        for (int id : {IDC_VERIFY_SETTINGS, IDC_DOWNLOAD_SETTINGS, IDC_RUN_SETTINGS})
            QTest::mouseClick(qobject_cast<QAbstractButton*>(manager.Control(id)), Qt::LeftButton);
        QCOMPARE(state.Verify().EnabledSiteCount(), 2);
        for (QDialog* dialog : {dialogs[0], dialogs[2], dialogs[3]}) {
            QVERIFY(dialog->isVisible());
            const QPoint offset = dialog->frameGeometry().center() - manager.frameGeometry().center();
            QVERIFY2(qAbs(offset.x()) <= 2 && qAbs(offset.y()) <= 2, qPrintable(dialog->windowTitle()));
        }
    }

    // The program's start loads the settings after the dialogs were made; they show what it loaded.
    void dialogsShowWhatTheStartLoaded() {
        WriteProfileInt(settings::kAdvancedSettings, settings::kBrowserOnly, 1);
        WriteProfileInt(settings::kDownloadSettings, settings::kAutoDownloadInterval, 12);
        ProgramState state;
        CProxyManagerDlg manager(state);
        QVERIFY(manager.Create());
        state.LoadSettingSections();
        manager.OnRunSettings();
        QVERIFY(qobject_cast<QCheckBox*>(manager.RunSettingsDlg().Control(IDC_RS_BROWSER_ONLY))->isChecked());
        QVERIFY(qobject_cast<QCheckBox*>(manager.RunSettingsDlg().Control(IDC_RS_TRAY_ICON))->isChecked());
        manager.OnDownloadSettings();
        QCOMPARE(qobject_cast<QLineEdit*>(manager.DownloadSettingsDlg().Control(IDC_DL_INTERVAL))->text(),
                 QStringLiteral("12"));
    }

    void trayIconFollowsEveryApply() {
        TrayRecordingFloatWnd window;
        RunSettings& run = window.State().Run();
        run.SetTrayIcon(false);
        run.ApplyRunSettings();
        run.SetTrayIcon(true);
        run.ApplyRunSettings();
        run.ApplyRunSettings();
        QCOMPARE(window.calls, QStringList({"remove", "add", "add"}));
    }
};
TARNWICK_TEST(TestSettingsDialogsWiring)

#include "tst_settingsdlgs_wiring.moc"
