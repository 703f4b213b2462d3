#include "TestWindows.h"
#include "common/FreshRegistry.h"
#include "common/TestRegistry.h"

#include "ui/CProxyManagerDlg.h"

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
        // Created means loaded: the verify settings brought the default sites.
        QCOMPARE(state.Verify().EnabledSiteCount(), 2);
        manager.show();
        QVERIFY(QTest::qWaitForWindowExposed(&manager));
        manager.OnVerifySettings();
        manager.OnDownloadSettings();
        manager.OnRunSettings();
        for (QDialog* dialog : {dialogs[0], dialogs[2], dialogs[3]}) {
            QVERIFY(dialog->isVisible());
            const QPoint offset = dialog->frameGeometry().center() - manager.frameGeometry().center();
            QVERIFY2(qAbs(offset.x()) <= 2 && qAbs(offset.y()) <= 2, qPrintable(dialog->windowTitle()));
        }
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
