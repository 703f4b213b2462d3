#include "QuitRecorder.h"
#include "TestWindows.h"
#include "common/FreshRegistry.h"
#include "common/MessageBoxRecorder.h"
#include "common/StartEntryChecks.h"
#include "common/TestRegistry.h"

#include "main/CProxyApp.h"
#include "platform/ShellHelpers.h"
#include "res/resource.h"
#include "settings/Profile.h"
#include "settings/RegistryHelpers.h"
#include "settings/SettingNames.h"
#include "ui/CFloatWnd.h"
#include "util/MessageBox.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTest>

#include <csignal>
#include <memory>

namespace {

// A main window whose seams count what the timers and commands ask for.
class RecordingFloatWnd : public testsupport::OwnStateFloatWnd {
public:
    // Holds the calls in the order they came; tests clear it to look at the next step alone.
    QStringList calls;

    void UpdateVisibility() override { calls << QStringLiteral("visibility"); }
    void FadeStep() override { calls << QStringLiteral("fade"); }
    void TrayBlinkStep() override { calls << QStringLiteral("blink"); }
    void VerifyAll() override { calls << QStringLiteral("verifyAll"); }
    void RemoveTrayIcon() override { calls << QStringLiteral("removeTray"); }
    void QuitVerifyWorkers() override { calls << QStringLiteral("quitWorkers"); }
    void SwitchSystemProxy(const QString& text) override { calls << QStringLiteral("switch:") + text; }
};

// The desktop's proxy as the program finds it at start (the program's own store in tests).
void setSystemProxy(const QString& server, quint32 enable) {
    // These are the two values the window looks at in Create(), so a test has to call this before
    // it creates the window.
    RegWriteString(RegistryRoot::CurrentUser, settings::kInternetSettingsKey, settings::kProxyServer, server);
    RegWriteDword(RegistryRoot::CurrentUser, settings::kInternetSettingsKey, settings::kProxyEnable, enable);
}

} // namespace

class TestFloatWnd : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::FreshRegistry> m_registry;

private Q_SLOTS:
    void init() { m_registry = std::make_unique<testsupport::FreshRegistry>(); }
    void cleanup() { m_registry.reset(); }

    void timersWithTheirPeriods() {
        RecordingFloatWnd wnd;
        QVERIFY(wnd.Create());
        QCOMPARE(wnd.Timers().activeIds(), QList<int>({IDT_SCHEDULED_DOWNLOAD, IDT_SCHEDULED_REVERIFY,
                                                       IDT_UPDATE_VISIBILITY, IDT_FADE, IDT_TRAY_BLINK}));
        // Periods are in milliseconds, so the longest is one hour (3600000) and the next one
        // minute (60000).
        QCOMPARE(wnd.Timers().period(1), 100);
        QCOMPARE(wnd.Timers().period(4321), 150);
        QCOMPARE(wnd.Timers().period(5432), 600);
        QCOMPARE(wnd.Timers().period(2), 3600000);
        QCOMPARE(wnd.Timers().period(3), 60000);
        wnd.Timers().fire(1);
        wnd.Timers().fire(4321);
        wnd.Timers().fire(5432);
        // The exact list also shows that Create() called none of the recorded methods by itself
        // while the schedule is at its defaults.
        QCOMPARE(wnd.calls, QStringList({"visibility", "fade", "blink"}));
    }

    void commands() {
        RecordingFloatWnd wnd;
        QVERIFY(wnd.Create());
        auto& model = wnd.State().Model();
        model.AddProxy(QStringLiteral("10.0.0.1:80"), false);
        model.AddProxy(QStringLiteral("10.0.0.2:81@SOCKS ;描述"), true);
        model.AddProxy(QStringLiteral("10.0.0.3:82"), true);
        wnd.OnCommand(ID_VERIFY_ALL);
        wnd.OnCommand(ID_PROXY_FIRST + 1);
        wnd.OnCommand(ID_PROXY_FIRST + 5); // no such favourite
        wnd.OnCommand(ID_NO_PROXY);
        QCOMPARE(wnd.calls, QStringList({"verifyAll", "switch:10.0.0.3:82", "switch:", "switch:"}));
        QVERIFY(wnd.CurrentProxy().isEmpty());
        wnd.OnCommand(ID_SETTINGS);
        QVERIFY(wnd.ManagerDlg().isVisible());
    }

    void systemProxyAtStart_data() {
        QTest::addColumn<QString>("server");
        QTest::addColumn<int>("enable");
        QTest::addColumn<QString>("current");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("entry");
        QTest::newRow("socks in use")
            << "socks=10.0.0.1:1080" << 1 << "10.0.0.1:1080@SOCKS" << IDI_PROXY_ON << "10.0.0.1:1080@SOCKS";
        QTest::newRow("first scheme") << "http=10.0.0.1:80;https=10.0.0.2:443" << 1 << "10.0.0.1:80@HTTP"
                                      << IDI_PROXY_ON << "10.0.0.1:80@HTTP";
        QTest::newRow("not enabled") << "10.0.0.1:3128" << 0 << "" << IDI_PROXY_OFF << "10.0.0.1:3128";
        QTest::newRow("none") << "" << 1 << "" << IDI_PROXY_OFF << "";
    }
    void systemProxyAtStart() {
        QFETCH(QString, server);
        QFETCH(int, enable);
        QFETCH(QString, current);
        QFETCH(int, icon);
        QFETCH(QString, entry);
        setSystemProxy(server, quint32(enable));
        ProgramState state;
        CFloatWnd wnd(state);
        QVERIFY(wnd.Create());
        QCOMPARE(wnd.CurrentProxy(), current);
        QCOMPARE(wnd.FloatIconId(), icon);
        testsupport::VerifyStartEntry(wnd.State().Model(), entry);
    }

    void savedNormalLineThatIsTheSystemProxyComesBackFavourite() {
        setSystemProxy(QStringLiteral("10.0.0.1:3128"), 1);
        WriteProfileInt(settings::kProxyList, settings::kUnfavoriteProxyCount, 2);
        WriteProfileString(settings::kProxyList, QStringLiteral("UnfavoriteProxy_000"),
                           QStringLiteral("10.0.0.1:3128"));
        WriteProfileString(settings::kProxyList, QStringLiteral("UnfavoriteProxy_001"),
                           QStringLiteral("10.0.0.7:80"));
        ProgramState state;
        CFloatWnd wnd(state);
        QVERIFY(wnd.Create());
        const auto& model = wnd.State().Model();
        QCOMPARE(model.Count(), 2);
        QVERIFY(model.IsChecked(0));
        QVERIFY(!model.IsChecked(1));
        auto* group = qobject_cast<QGroupBox*>(wnd.ManagerDlg().Control(IDC_PROXY_LIST_GROUP));
        QCOMPARE(group->title(), model.StatusText());
        QVERIFY(group->title().contains(QStringLiteral("代理总数:2")));
    }

    void windowPositionIsClampedAndSaved() {
        WriteProfileInt(settings::kWindowPosition, settings::kWindowPosLeft, 100000);
        WriteProfileInt(settings::kWindowPosition, settings::kWindowPosTop, -100);
        ProgramState state;
        CFloatWnd wnd(state);
        QVERIFY(wnd.Create());
        const QRect area = wnd.screen()->availableGeometry();
        QCOMPARE(wnd.geometry(), QRect(area.x() + area.width() - 33, area.y(), 33, 33));
        wnd.move(area.x() + 10, area.y() + 20);
        wnd.SaveAndRemoveTrayIcon();
        QCOMPARE(GetProfileInt(settings::kWindowPosition, settings::kWindowPosLeft, 0), area.x() + 10);
        QCOMPARE(GetProfileInt(settings::kWindowPosition, settings::kWindowPosTop, 0), area.y() + 20);
    }

    void firstStartStandsAtTheDefaultPosition() {
        ProgramState state;
        CFloatWnd wnd(state);
        QVERIFY(wnd.Create());
        const QRect area = wnd.screen()->availableGeometry();
        QVERIFY(area.width() >= 763 && area.height() >= 71); // the offscreen screen is large enough
        QCOMPARE(wnd.geometry(), QRect(730, 38, 33, 33));
        QCOMPARE(wnd.windowTitle(), QStringLiteral("塔恩维克"));
        QCOMPARE(wnd.State().Model().Count(), 0);
    }

    void paintsARoundWindowWithItsIcon() {
        ProgramState state;
        CFloatWnd wnd(state);
        QVERIFY(wnd.Create());
        const QImage image = wnd.grab().toImage();
        QCOMPARE(image.size(), QSize(33, 33));
        QCOMPARE(QColor(image.pixel(16, 0)), QColor(Qt::black));  // the outline
        QCOMPARE(QColor(image.pixel(31, 16)), QColor(Qt::white)); // filled white around the icon
        QVERIFY(QColor(image.pixel(0, 0)) != QColor(Qt::black));  // the rounded corner
        const QColor centre = image.pixel(16, 17);
        QVERIFY(centre != QColor(Qt::white) && centre != QColor(Qt::black)); // IDI_PROXY_OFF drawn at (0, 1)
        QVERIFY(!wnd.mask().contains(QPoint(0, 0)));
        QVERIFY(wnd.mask().contains(QPoint(16, 16)));
        QVERIFY(wnd.windowFlags() & Qt::Tool);
        QVERIFY(wnd.windowFlags() & Qt::FramelessWindowHint);
    }

    void runsOnWithoutDragAndDrop() {
        struct NoDropWnd : testsupport::OwnStateFloatWnd {
            bool RegisterDropTarget() override { return false; }
        } wnd;
        testsupport::MessageBoxRecorder recorder;
        QVERIFY(wnd.Create());
        QCOMPARE(recorder.boxes, QStringList({"Tarnwick|建立OleDropTarget失败"}));
        QVERIFY(wnd.Timers().isActive(IDT_SCHEDULED_REVERIFY));
    }

    void trayIconIsRemovedOnceWhetherOrNotAdded() {
        // Declared before the window, so that the window is gone before the earlier quit function
        // comes back.
        QuitRecorder quits;
        RecordingFloatWnd wnd;
        QVERIFY(wnd.Create());
        wnd.OnCommand(ID_EXIT);
        wnd.OnCommand(ID_EXIT);
        // The second exit asks the workers to quit again but leaves the tray icon alone. The quit
        // request itself is passed on both times, each with code 0.
        QCOMPARE(wnd.calls, QStringList({"quitWorkers", "removeTray", "quitWorkers"}));
        QCOMPARE(quits.codes, QList<int>({0, 0}));
        QVERIFY(wnd.IsClosed());
    }
};
TARNWICK_TEST(TestFloatWnd)

// The three ways the program ends, and the termination signal, in every order: the settings are
// saved once, by the first of them.
class TestEndingPaths : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void savesExactlyOnce_data() {
        QTest::addColumn<QStringList>("paths");
        const QStringList all{"exit", "close", "session", "signal"};
        // Every ordered selection of one to four distinct paths.
        std::function<void(QStringList, QStringList)> add = [&](QStringList chosen, QStringList rest) {
            if (!chosen.isEmpty())
                QTest::newRow(chosen.join(QLatin1Char(',')).toUtf8().constData()) << chosen;
            for (int i = 0; i < rest.size(); ++i) {
                QStringList r = rest;
                const QString next = r.takeAt(i);
                add(chosen + QStringList{next}, r);
            }
        };
        add({}, all);
        QTest::newRow("session,session,exit") << QStringList({"session", "session", "exit"});
        QTest::newRow("signal,signal") << QStringList({"signal", "signal"});
    }
    void savesExactlyOnce() {
        QFETCH(QStringList, paths);
        testsupport::FreshRegistry registry;
        QTemporaryDir lockDir;
        QuitRecorder quits;
        CProxyApp app;
        QVERIFY(app.InitInstance(lockDir.filePath(QStringLiteral("Tarnwick_is_Running.lock"))));
        CFloatWnd& wnd = app.m_mainWnd;
        wnd.move(100, 200);

        int expectedQuits = 0;
        bool first = true;
        for (const QString& path : paths) {
            if (path == QLatin1String("exit")) {
                wnd.OnCommand(ID_EXIT);
                ++expectedQuits;
            } else if (path == QLatin1String("close")) {
                wnd.show();
                QVERIFY(wnd.close());
                ++expectedQuits;
            } else if (path == QLatin1String("session")) {
                wnd.OnQueryEndSession();
            } else {
                ::raise(SIGHUP);
                ++expectedQuits;
                QTRY_COMPARE(quits.codes.size(), expectedQuits);
            }
            QVERIFY(wnd.IsClosed());
            if (first) {
                // What changes after the first ending is not stored any more.
                wnd.move(300, 400);
                wnd.State().Model().AddProxy(QStringLiteral("10.0.0.9:80"), false);
                first = false;
            }
        }
        QCOMPARE(wnd.SettingsSaveCount(), 1);
        QCOMPARE(quits.codes.size(), expectedQuits);
        QVERIFY(!QImage(DesktopIconFile()).isNull()); // written at start for the desktop entry
        QCOMPARE(app.ExitInstance(0), 0);
        Registry::reset();
        QCOMPARE(GetProfileInt(settings::kWindowPosition, settings::kWindowPosLeft, 0), 100);
        QCOMPARE(GetProfileInt(settings::kWindowPosition, settings::kWindowPosTop, 0), 200);
        QCOMPARE(GetProfileInt(settings::kProxyList, settings::kUnfavoriteProxyCount, -1), 0);
    }

    void cancelledSessionEndRunsOnWithoutSaving() {
        testsupport::FreshRegistry registry;
        QuitRecorder quits;
        ProgramState state;
        CFloatWnd wnd(state);
        QVERIFY(wnd.Create());
        wnd.OnQueryEndSession();
        QVERIFY(quits.codes.isEmpty()); // the program runs on
        wnd.State().Model().AddProxy(QStringLiteral("10.0.0.9:80"), false);
        wnd.OnCommand(ID_EXIT);
        QCOMPARE(wnd.SettingsSaveCount(), 1);
        Registry::reset();
        QCOMPARE(GetProfileInt(settings::kProxyList, settings::kUnfavoriteProxyCount, -1), 0);
    }

    void secondInstanceEndsSilently() {
        testsupport::FreshRegistry registry;
        const QString program = QStringLiteral(TARNWICK_BINARY_DIR "/tarnwick");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess first;
        first.setProcessEnvironment(env);
        first.start(program, {});
        QVERIFY(first.waitForStarted());
        // A started process may not have taken the lock yet. Waiting for the file makes sure that
        // the second program meets a running first one, and not a race between the two.
        QTRY_VERIFY(QFile::exists(qEnvironmentVariable("XDG_RUNTIME_DIR") + "/Tarnwick_is_Running.lock"));

        QProcess second;
        second.setProcessEnvironment(env);
        second.start(program, {});
        QVERIFY(second.waitForFinished(10000));
        // A normal end with code 0 and no output: meeting a running instance is not treated as an
        // error.
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QVERIFY(second.readAllStandardOutput().isEmpty());
        QVERIFY(first.state() == QProcess::Running);

        // The session ends: the first instance saves and ends.
        first.terminate();
        // On Unix terminate() sends SIGTERM. A normal exit with code 0 shows that the program
        // handled the signal and was not ended by it.
        QVERIFY(first.waitForFinished(10000));
        QCOMPARE(first.exitStatus(), QProcess::NormalExit);
        QCOMPARE(first.exitCode(), 0);
        // The other process wrote the settings, so this one has to let go of its own copy before
        // reading. The value 730 is the default left position, as nothing was stored before.
        Registry::reset();
        QCOMPARE(GetProfileInt(settings::kWindowPosition, settings::kWindowPosLeft, 0), 730);
        QVERIFY(!QFile::exists(qEnvironmentVariable("XDG_RUNTIME_DIR") + "/Tarnwick_is_Running.lock"));
    }
};
TARNWICK_TEST(TestEndingPaths)

#include "tst_floatwnd.moc"
