#include "ModalDialogAnswer.h"
#include "ScreenshotLanguage.h"
#include "common/FreshRegistry.h"
#include "common/MessageBoxRecorder.h"
#include "common/ScriptedHttpServer.h"
#include "common/TestRegistry.h"

#include "app/ProgramState.h"
#include "res/resource.h"
#include "ui/CAboutDlg.h"
#include "ui/CDownloadProgressDlg.h"
#include "ui/CDownloadSettingsDlg.h"
#include "ui/CProxyManagerDlg.h"
#include "ui/CRunSettingsDlg.h"
#include "ui/CVerifySettingsDlg.h"
#include "ui/CVerifySiteDlg.h"
#include "ui/DialogTemplate.h"
#include "verify/VerifyConfig.h"

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

// Not a check: with TARNWICK_SCREENSHOT_DIR set to a folder, each of the five settings and progress
// dialogs, and then the about dialog, is shown over the manager as a user meets it and saved there as a PNG,
// for the documentation (run it on a real X server; TARNWICK_SCREENSHOT_HOLD_MS keeps each one on screen,
// TARNWICK_SCREENSHOT_LANGUAGE=en takes them in English, as "…-en.png").
class TestSettingsDlgsScreenshots : public QObject {
    Q_OBJECT

    static bool save(QWidget& dialog, const QString& name) {
        QCoreApplication::processEvents(); // what is pending (a layout, a repaint) goes first
        const bool saved =
            dialog.grab().save(qEnvironmentVariable("TARNWICK_SCREENSHOT_DIR") + QLatin1Char('/') +
                               testsupport::ScreenshotLanguage::FileName(name));
        // Left on screen for a look, as long as asked.
        QTest::qWait(qEnvironmentVariableIntValue("TARNWICK_SCREENSHOT_HOLD_MS"));
        return saved;
    }

private Q_SLOTS:
    void screenshotsOfTheDialogs() {
        if (qEnvironmentVariable("TARNWICK_SCREENSHOT_DIR").isEmpty())
            QSKIP("TARNWICK_SCREENSHOT_DIR is not set");
        testsupport::ScreenshotLanguage language;
        QVERIFY(language.Installed());
        testsupport::FreshRegistry registry;
        testsupport::MessageBoxRecorder boxes; // the import's summary at the end
        ScriptedHttpServer server;
        QVERIFY(server.start());
        ScriptedResponse slowList;
        slowList.body = QByteArray(400 * 1024, 'x');
        slowList.pieceSize = 8 * 1024;
        slowList.pieceDelayMs = 100;
        server.setResponse("/proxy.txt", slowList);

        ProgramState state;
        CProxyManagerDlg manager(state);
        QVERIFY(manager.Create());
        state.LoadSettingSections();
        manager.show();
        QVERIFY(QTest::qWaitForWindowExposed(&manager));

        // The verify settings with the default sites and one that needs a login.
        state.Verify().AppendSite(QStringLiteral("http://tester:secret@intranet.example/status"),
                                  testsupport::ScreenshotLanguage::Text(QStringLiteral("服务正常"),
                                                                        QStringLiteral("service is up")),
                                  true);
        state.Verify().SaveVerifySettings();
        manager.OnVerifySettings();
        CVerifySettingsDlg& verify = manager.VerifySettingsDlg();
        QVERIFY(QTest::qWaitForWindowExposed(&verify));
        QTreeWidget* sites = verify.SiteList();
        for (int row = 0; row < sites->topLevelItemCount(); ++row)
            sites->topLevelItem(row)->setSelected(
                sites->topLevelItem(row)->text(1).contains(QLatin1String("tester")));
        QVERIFY(save(verify, QStringLiteral("verify-settings-dialog")));

        // Editing that site.
        testsupport::ModalDialogAnswer answer;
        bool siteSaved = false;
        answer.answers << [&](QDialog& dialog) {
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            siteSaved = save(dialog, QStringLiteral("verify-site-dialog"));
            dialog.reject();
        };
        QTest::mouseClick(qobject_cast<QPushButton*>(verify.Control(IDC_VS_EDIT_SITE)), Qt::LeftButton);
        QVERIFY(siteSaved);
        verify.OnCancel();

        manager.OnDownloadSettings();
        CDownloadSettingsDlg& download = manager.DownloadSettingsDlg();
        QVERIFY(QTest::qWaitForWindowExposed(&download));
        QVERIFY(save(download, QStringLiteral("download-settings-dialog")));
        download.OnCancel();

        // A download from the loopback server, caught while about a third of it has come.
        state.Downloader().Settings().m_listUrl = server.url(QStringLiteral("/proxy.txt"));
        state.Downloader().StartListDownload(true);
        CDownloadProgressDlg& progress = manager.DownloadProgressDlg();
        QVERIFY(QTest::qWaitForWindowExposed(&progress));
        QTRY_VERIFY_WITH_TIMEOUT(progress.ProgressBar()->value() >= 30, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(progress.ProgressText()->text().contains(QLatin1String(" KB / ")), 20000);
        QVERIFY(save(progress, QStringLiteral("download-progress-dialog")));

        manager.OnRunSettings();
        CRunSettingsDlg& run = manager.RunSettingsDlg();
        QVERIFY(QTest::qWaitForWindowExposed(&run));
        qobject_cast<QCheckBox*>(run.Control(IDC_RS_DESKTOP_ICON))->setChecked(true);
        QVERIFY(save(run, QStringLiteral("run-settings-dialog")));
        run.OnCancel();

        // The about dialog, whose two paragraphs are the longest texts of any dialog.
        CAboutDlg about(&manager);
        ShowCentred(about);
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        QVERIFY(save(about, QStringLiteral("about-dialog")));
    }
};
TARNWICK_TEST(TestSettingsDlgsScreenshots)

#include "tst_settingsdlgs_screenshots.moc"
