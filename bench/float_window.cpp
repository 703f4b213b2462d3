// The floating window's cost on a real X server (a private Xvfb with openbox and trayer): the
// browser rule's tick (IDT_UPDATE_VISIBILITY, every 100 ms) with another program's window in front,
// and the CPU an idle program with 10,000 list entries uses, with the rule on and the tray icon docked.
#include "common/ProcessUsage.h"
#include "common/XvfbSession.h"

#include "app/BrowserRule.h"
#include "app/ProgramState.h"
#include "res/resource.h"
#include "settings/Profile.h"
#include "settings/SettingNames.h"
#include "ui/CFloatWnd.h"
#include "ui/XcbDesktopWindows.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kTicks = 5000;
constexpr double kTickLimitMs = 1.0;
constexpr int kEntries = 10000;
constexpr int kIdleSeconds = 10;
constexpr double kIdleLimitPercent = 2.0;

struct Spread {
    double mean = 0, p99 = 0, max = 0;
};

Spread spread(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    Spread s;
    for (const double m : ms)
        s.mean += m;
    s.mean /= double(ms.size());
    s.p99 = ms[ms.size() * 99 / 100];
    s.max = ms.back();
    return s;
}

template <typename Work> Spread timeTicks(Work work) {
    std::vector<double> ms;
    ms.reserve(kTicks);
    QElapsedTimer timer;
    for (int i = 0; i < kTicks; ++i) {
        timer.start();
        work();
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return spread(ms);
}

void tickRow(const char* what, const Spread& s) {
    std::printf("  %-46s mean %.3f ms, p99 %.3f ms, max %.3f ms   %s (limit %.1f ms)\n", what, s.mean, s.p99,
                s.max, s.p99 < kTickLimitMs ? "ok" : "TOO SLOW", kTickLimitMs);
}

double idlePercent() {
    const double cpuBefore = testsupport::CpuSeconds();
    QElapsedTimer wall;
    wall.start();
    QTest::qWait(kIdleSeconds * 1000); // the span measured: the program left to itself
    return 100.0 * (testsupport::CpuSeconds() - cpuBefore) / (double(wall.nsecsElapsed()) / 1e9);
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir dir;
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", dir.path().toUtf8());
    qputenv("XDG_DATA_DIRS", dir.filePath(QStringLiteral("none")).toUtf8());
    testsupport::XvfbSession session({QSize(1280, 800), true});
    if (!session.Start()) {
        std::printf("the private X server did not start: %s\n", qPrintable(session.Log()));
        return 1;
    }
    session.UseInThisProcess();
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);

    // Another program's window in front, an editor: the rule asks for its class and its title.
    QProcess foreign;
    foreign.start(QStringLiteral(TARNWICK_BINARY_DIR "/tests/x11_foreign_windows"),
                  {QStringLiteral("gedit"), QStringLiteral("Gedit"), QStringLiteral("notes.txt - gedit"),
                   QStringLiteral("navigator"), QStringLiteral("firefox"),
                   QStringLiteral("Mozilla Firefox")});
    QList<quint64> windows;
    const bool listed = foreign.waitForStarted() &&
                        QTest::qWaitFor(
                            [&] {
                                while (foreign.canReadLine())
                                    windows << foreign.readLine().trimmed().toULongLong(nullptr, 16);
                                return windows.size() >= 2;
                            },
                            10000);
    if (!listed) {
        std::printf("the other program's windows did not come up\n");
        return 1;
    }
    std::unique_ptr<XcbDesktopWindows> desktop = XcbDesktopWindows::Open(QString());
    if (windows.size() != 2 || !desktop) {
        std::printf("the other program's windows did not come up\n");
        return 1;
    }
    const auto activate = [&](quint64 window) {
        // Asked again, every tenth of a second, until the window manager has taken the window and
        // put it in front.
        QElapsedTimer sinceAsked;
        return QTest::qWaitFor(
            [&] {
                if (desktop->ForegroundWindow() == window)
                    return true;
                if (!sinceAsked.isValid() || sinceAsked.elapsed() >= 100) {
                    session.Run(QStringLiteral("xdotool"),
                                {QStringLiteral("windowactivate"), QString::number(window)});
                    sinceAsked.start();
                }
                return false;
            },
            10000);
    };

    WriteProfileInt(settings::kAdvancedSettings, settings::kBrowserOnly, 1);
    WriteProfileInt(settings::kAdvancedSettings, settings::kTrayIcon, 1);
    ProgramState state;
    CFloatWnd wnd(state);
    if (!wnd.Create()) {
        std::printf("the floating window was not created\n");
        return 1;
    }
    for (int i = 0; i < kEntries; ++i)
        state.Model().AddProxy(QStringLiteral("10.%1.%2.%3:%4 ;北京市 电信")
                                   .arg(i >> 16)
                                   .arg((i >> 8) & 0xFF)
                                   .arg(i & 0xFF)
                                   .arg(80 + i % 7),
                               i % 10 == 0);
    state.Model().UpdateStatusText();

    std::printf("floating window on Xvfb with openbox and trayer, %d ticks each\n", kTicks);
    if (!activate(windows[0]))
        std::printf("  the editor did not come in front\n");
    const QList<DesktopWindows::WindowId> own = wnd.OwnRuleWindows();
    tickRow("browser rule, an editor in front",
            timeTicks([&] { browserrule::ShowsFloatWindow(wnd.Desktop(), own); }));
    tickRow("timer 1 tick, an editor in front", timeTicks([&] { wnd.OnTimer(IDT_UPDATE_VISIBILITY); }));
    if (!activate(windows[1]))
        std::printf("  the browser did not come in front\n");
    tickRow("timer 1 tick, a browser in front", timeTicks([&] { wnd.OnTimer(IDT_UPDATE_VISIBILITY); }));

    std::printf("idle program with %d entries, %d s each\n", state.Model().Count(), kIdleSeconds);
    const auto idleRow = [](const char* what, double percent) {
        std::printf("  %-46s %.2f %% of one core   %s (limit %.0f %%)\n", what, percent,
                    percent < kIdleLimitPercent ? "ok" : "TOO MUCH", kIdleLimitPercent);
    };
    idleRow("a browser in front (window shown)", idlePercent());
    activate(windows[0]);
    idleRow("an editor in front (window hidden)", idlePercent());

    wnd.SaveAndRemoveTrayIcon();
    foreign.closeWriteChannel();
    foreign.waitForFinished(3000);
    return 0;
}
