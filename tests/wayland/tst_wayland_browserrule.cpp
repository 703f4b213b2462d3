// The browser rule on a wlroots compositor: sway, headless, with native Wayland windows of foot
// named as browsers and other programs name themselves (foot --app-id), read through the
// foreign-toplevel management protocol on a connection of the rule's own.
#include "common/FreshRegistry.h"
#include "common/TestRegistry.h"
#include "common/WaylandSession.h"
#include "settings/Profile.h"
#include "settings/SettingNames.h"
#include "ui/TestWindows.h"
#include "ui/WaylandDesktopWindows.h"
#include "wayland/ProgramOnSession.h"

#include <QDeadlineTimer>
#include <QTest>

using testsupport::WaylandSession;

namespace {

class CountingFloatWnd : public testsupport::OwnStateFloatWnd {
public:
    int visibilityTicks = 0;
    void UpdateVisibility() override {
        CFloatWnd::UpdateVisibility();
        ++visibilityTicks;
    }
};

bool waitFor(const std::function<bool()>& condition, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(10);
    }
    return true;
}

const QStringList kProgramAppIds{QStringLiteral("tarnwick"), QStringLiteral("Tarnwick")};

} // namespace

class TestWaylandBrowserRule : public QObject {
    Q_OBJECT
    std::unique_ptr<WaylandSession> m_session;

    // A foot window with the app id; waits until the compositor lists it.
    bool startWindow(const QString& appId, WaylandDesktopWindows& desktop) {
        if (!m_session->StartClient(QStringLiteral("foot"),
                                    {QStringLiteral("--app-id"), appId, QStringLiteral("--title"),
                                     appId + QStringLiteral(" window"), QStringLiteral("sleep"),
                                     QStringLiteral("600")}))
            return false;
        return waitFor([&] { return desktop.AppIds().contains(appId); }, 15000);
    }
    void focus(const QString& appId) {
        m_session->SwayMessage({QStringLiteral("[app_id=\"^%1$\"]").arg(appId), QStringLiteral("focus")});
    }

private Q_SLOTS:
    void initTestCase() {
        const QStringList missing = WaylandSession::MissingPrograms(WaylandSession::Compositor::Sway, false);
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char(' '))));
        m_session = std::make_unique<WaylandSession>(
            WaylandSession::Options{WaylandSession::Compositor::Sway, false, QSize(1024, 768)});
        QVERIFY2(m_session->Start(), qPrintable(m_session->Log()));
    }
    void cleanupTestCase() { m_session.reset(); }

    void noSourceWhereTheCompositorListsNoWindows() {
        QVERIFY(!WaylandDesktopWindows::Open(m_session->WaylandSocket() + QStringLiteral(".none"),
                                             kProgramAppIds));
        WaylandSession weston({WaylandSession::Compositor::Weston, false, QSize(640, 480)});
        QVERIFY2(weston.Start(), qPrintable(weston.Log()));
        QVERIFY(!WaylandDesktopWindows::Open(weston.WaylandSocket(), kProgramAppIds));
    }

    void windowInFrontWithItsAppIdAndTitle() {
        std::unique_ptr<WaylandDesktopWindows> desktop =
            WaylandDesktopWindows::Open(m_session->WaylandSocket(), kProgramAppIds);
        QVERIFY(desktop);
        QVERIFY2(startWindow(QStringLiteral("firefox"), *desktop), qPrintable(m_session->Log()));
        focus(QStringLiteral("firefox"));
        QVERIFY(waitFor(
            [&] { return desktop->ClassName(desktop->ForegroundWindow()) == QStringLiteral("firefox"); },
            5000));
        const DesktopWindows::WindowId firefox = desktop->ForegroundWindow();
        QCOMPARE(desktop->Title(firefox), QStringLiteral("firefox window"));
        QVERIFY(!desktop->IsProgramWindow(firefox));
        QVERIFY2(startWindow(QStringLiteral("Tarnwick"), *desktop), qPrintable(m_session->Log()));
        focus(QStringLiteral("Tarnwick"));
        QVERIFY(waitFor([&] { return desktop->ForegroundWindow() != firefox; }, 5000));
        QVERIFY(desktop->IsProgramWindow(desktop->ForegroundWindow()));
        // A window that closes is gone from the list, and nothing of it is left in front.
        m_session->SwayMessage({QStringLiteral("[app_id=\"^Tarnwick$\"]"), QStringLiteral("kill")});
        QVERIFY(waitFor([&] { return !desktop->AppIds().contains(QStringLiteral("Tarnwick")); }, 5000));
    }

    // The rule's ticks (every 100 ms) follow the window in front: at most two ticks after the
    // compositor changed it, the floating window is hidden or shown.
    void ruleHidesAndShowsWithinTwoTicks() {
        testsupport::FreshRegistry registry;
        WriteProfileInt(settings::kBrowserOnlySetting, 1);
        WriteProfileInt(settings::kTrayIconSetting, 0);
        std::unique_ptr<WaylandDesktopWindows> desktop =
            WaylandDesktopWindows::Open(m_session->WaylandSocket(), kProgramAppIds);
        QVERIFY(desktop);
        for (const char* appId :
             {"org.mozilla.firefox", "org.kde.falkon", "org.gnome.TextEditor", "tarnwick"}) {
            if (!desktop->AppIds().contains(QString::fromLatin1(appId)))
                QVERIFY2(startWindow(QString::fromLatin1(appId), *desktop), appId);
        }
        WaylandDesktopWindows* source = desktop.get();
        CountingFloatWnd wnd;
        wnd.SetDesktopWindows(std::move(desktop));
        QVERIFY(wnd.Create());
        wnd.show();
        const QList<std::pair<const char*, bool>> sequence = {
            {"org.gnome.TextEditor", false}, {"firefox", true},  {"org.gnome.TextEditor", false},
            {"org.mozilla.firefox", true},   {"foot", false},    {"org.kde.falkon", true},
            {"org.gnome.TextEditor", false}, {"tarnwick", true}, {"org.gnome.TextEditor", false}};
        if (!source->AppIds().contains(QStringLiteral("foot")))
            QVERIFY(startWindow(QStringLiteral("foot"), *source));
        for (const auto& [appId, visible] : sequence) {
            focus(QString::fromLatin1(appId));
            const int ticks = wnd.visibilityTicks;
            QVERIFY2(waitFor([&] { return wnd.isVisible() == visible; }, 3000), appId);
            QVERIFY2(wnd.visibilityTicks - ticks <= 2, qPrintable(QStringLiteral("%1: %2 ticks")
                                                                      .arg(QString::fromLatin1(appId))
                                                                      .arg(wnd.visibilityTicks - ticks)));
            QTest::qWait(250); // more ticks, which must not change it
            QCOMPARE(wnd.isVisible(), visible);
        }
        const QString shots = qEnvironmentVariable("TARNWICK_SCREENSHOT_DIR");
        if (!shots.isEmpty())
            QVERIFY(!m_session->Screenshot(shots + QStringLiteral("/wayland-sway-windows.png")).isEmpty());
    }

    // The program as a session starts it: on sway's Xwayland, its rule reading sway's list, where
    // its own X11 window is named by its class.
    void programOnXwaylandShowsItsWindowOnlyOverTheBrowser() {
        WaylandSession session({WaylandSession::Compositor::Sway, true, QSize(1024, 768)});
        QVERIFY2(session.Start(), qPrintable(session.Log()));
        std::unique_ptr<WaylandDesktopWindows> desktop =
            WaylandDesktopWindows::Open(session.WaylandSocket(), {});
        QVERIFY(desktop);
        for (const char* appId : {"firefox", "foot"}) {
            QVERIFY(session.StartClient(QStringLiteral("foot"),
                                        {QStringLiteral("--app-id"), QString::fromLatin1(appId),
                                         QStringLiteral("sleep"), QStringLiteral("600")}));
            QVERIFY(waitFor([&] { return desktop->AppIds().contains(QString::fromLatin1(appId)); }, 15000));
        }
        waylandtest::ProgramOnSession program;
        program.WriteSettings({QPoint(700, 60), true, false});
        if (QTest::currentTestFailed())
            return;
        session.SwayMessage({QStringLiteral("[app_id=\"^firefox$\"]"), QStringLiteral("focus")});
        program.Start(session);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(waitFor([&] { return program.X11Windows(session).size() == 1; }, 20000),
                 qPrintable(program.Output()));
        QCOMPARE(program.PlatformPlugin(), QStringLiteral("xcb"));
        QVERIFY2(waitFor([&] { return desktop->AppIds().contains(QStringLiteral("Tarnwick")); }, 5000),
                 qPrintable(desktop->AppIds().join(QLatin1Char(' '))));
        const QString shots = qEnvironmentVariable("TARNWICK_SCREENSHOT_DIR");
        if (!shots.isEmpty()) {
            QTest::qWait(1500); // faded to its resting opacity
            QVERIFY(!session.Screenshot(shots + QStringLiteral("/wayland-sway-over-browser.png")).isEmpty());
        }
        session.SwayMessage({QStringLiteral("[app_id=\"^foot$\"]"), QStringLiteral("focus")});
        QVERIFY2(waitFor([&] { return program.X11Windows(session).isEmpty(); }, 5000),
                 qPrintable(program.Output()));
        session.SwayMessage({QStringLiteral("[app_id=\"^firefox$\"]"), QStringLiteral("focus")});
        QVERIFY2(waitFor([&] { return program.X11Windows(session).size() == 1; }, 5000),
                 qPrintable(program.Output()));
        QVERIFY2(program.Running(), qPrintable(program.Output()));
    }
};
TARNWICK_TEST(TestWaylandBrowserRule)

#include "tst_wayland_browserrule.moc"
