// The program on real Wayland compositors, started as a user's session starts it: on weston and on
// KWin with Xwayland it is an X11 client unless the user chose a platform, and natively a Wayland
// client without an X server, with neither the tray's nor the fade's warnings.
#include "common/TestRegistry.h"
#include "common/WaylandSession.h"
#include "main/SessionPlatform.h"
#include "wayland/ProgramOnSession.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QTest>

using testsupport::WaylandSession;
using waylandtest::ProgramOnSession;

namespace {

// Waits without processing events of this program (it has no windows here).
bool waitUntil(const std::function<bool()>& condition, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(50);
    }
    return true;
}

QString screenshotDir() {
    return qEnvironmentVariable("TARNWICK_SCREENSHOT_DIR");
}

// The program's lines on standard error that Qt writes when it cannot follow a window request.
const char* const kPlatformWarnings[] = {"systemTrayWindowChanged", "window opacity", "qt.qpa.xcb",
                                         "Wayland does not support"};

QString platformWarning(const QString& output) {
    for (const char* warning : kPlatformWarnings) {
        if (output.contains(QLatin1String(warning)))
            return QString::fromLatin1(warning);
    }
    return {};
}

// The ids of a root window property holding a list of windows (xprop's hexadecimal form).
QList<quint64> windowList(const WaylandSession& session, const char* property) {
    const QString line =
        session.Run(QStringLiteral("xprop"), {QStringLiteral("-root"), QString::fromLatin1(property)});
    QList<quint64> ids;
    static const QRegularExpression hex(QStringLiteral("0x[0-9a-fA-F]+"));
    for (const QRegularExpressionMatch& match : hex.globalMatch(line))
        ids << match.captured().toULongLong(nullptr, 16);
    return ids;
}

} // namespace

// The platform the program asks Qt for, decided before its application object exists.
class TestSessionPlatform : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void chosenPlatform_data() {
        QTest::addColumn<QByteArray>("userPlatform");
        QTest::addColumn<bool>("platformArgument");
        QTest::addColumn<bool>("waylandSession");
        QTest::addColumn<bool>("xServer");
        QTest::addColumn<QByteArray>("chosen");
        QTest::newRow("Wayland session with Xwayland")
            << QByteArray() << false << true << true << QByteArray("xcb");
        QTest::newRow("Wayland session, no X server")
            << QByteArray() << false << true << false << QByteArray();
        QTest::newRow("user chose wayland") << QByteArray("wayland") << false << true << true << QByteArray();
        QTest::newRow("user chose xcb") << QByteArray("xcb") << false << true << true << QByteArray();
        QTest::newRow("-platform given") << QByteArray() << true << true << true << QByteArray();
        QTest::newRow("X11 session") << QByteArray() << false << false << true << QByteArray();
    }
    void chosenPlatform() {
        QFETCH(QByteArray, userPlatform);
        QFETCH(bool, platformArgument);
        QFETCH(bool, waylandSession);
        QFETCH(bool, xServer);
        QFETCH(QByteArray, chosen);
        sessionplatform::Session session;
        session.userPlatform = userPlatform;
        session.platformArgument = platformArgument;
        session.waylandSession = waylandSession;
        session.xServerAnswers = xServer;
        QCOMPARE(sessionplatform::ChosenPlatform(session), chosen);
    }

    void currentSessionReadsArgumentsAndAsksTheServerOnlyWhenItMatters() {
        const QByteArray savedDisplay = qgetenv("DISPLAY");
        const QByteArray savedPlatform = qgetenv("QT_QPA_PLATFORM");
        const QByteArray savedWayland = qgetenv("WAYLAND_DISPLAY");
        qputenv("WAYLAND_DISPLAY", "wayland-tarnwick-none");
        qputenv("DISPLAY", ":65000"); // no server there
        qunsetenv("QT_QPA_PLATFORM");
        char program[] = "tarnwick";
        char platformOption[] = "--platform";
        char platformName[] = "wayland";
        char* plain[] = {program, nullptr};
        char* chosen[] = {program, platformOption, platformName, nullptr};
        const sessionplatform::Session noServer = sessionplatform::CurrentSession(1, plain);
        QVERIFY(noServer.waylandSession);
        QVERIFY(!noServer.xServerAnswers);
        QVERIFY(sessionplatform::ChosenPlatform(noServer).isEmpty());
        QVERIFY(sessionplatform::CurrentSession(3, chosen).platformArgument);
        sessionplatform::ApplyChoice(1, plain);
        QVERIFY(qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"));
        qputenv("DISPLAY", savedDisplay);
        qputenv("QT_QPA_PLATFORM", savedPlatform);
        qputenv("WAYLAND_DISPLAY", savedWayland);
        if (savedWayland.isEmpty())
            qunsetenv("WAYLAND_DISPLAY");
        if (savedDisplay.isEmpty())
            qunsetenv("DISPLAY");
    }
};
TARNWICK_TEST(TestSessionPlatform)

// weston, headless, with Xwayland: the session of the program's first start on Wayland.
class TestWestonSession : public QObject {
    Q_OBJECT
    std::unique_ptr<WaylandSession> m_session;

private Q_SLOTS:
    void initTestCase() {
        const QStringList missing = WaylandSession::MissingPrograms(WaylandSession::Compositor::Weston, true);
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char(' '))));
        m_session = std::make_unique<WaylandSession>(WaylandSession::Options{});
        QVERIFY2(m_session->Start(), qPrintable(m_session->Log()));
        QVERIFY(!m_session->X11Display().isEmpty());
    }
    void cleanupTestCase() { m_session.reset(); }

    void platformOfTheStart_data() {
        QTest::addColumn<QStringList>("variables");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("plugin");
        QTest::newRow("session as it is") << QStringList() << QStringList() << QStringLiteral("xcb");
        QTest::newRow("QT_QPA_PLATFORM=wayland") << QStringList{QStringLiteral("QT_QPA_PLATFORM=wayland")}
                                                 << QStringList() << QStringLiteral("wayland");
        QTest::newRow("-platform wayland")
            << QStringList() << QStringList{QStringLiteral("-platform"), QStringLiteral("wayland")}
            << QStringLiteral("wayland");
        QTest::newRow("no DISPLAY") << QStringList{QStringLiteral("DISPLAY=")} << QStringList()
                                    << QStringLiteral("wayland");
        QTest::newRow("DISPLAY without a server")
            << QStringList{QStringLiteral("DISPLAY=:65001")} << QStringList() << QStringLiteral("wayland");
    }
    // The platform it runs on, its X window there (none on Wayland), and a start without the
    // warnings of a window request the platform cannot follow: the tray icon is on, and the fade
    // runs every 150 ms.
    void platformOfTheStart() {
        QFETCH(QStringList, variables);
        QFETCH(QStringList, arguments);
        QFETCH(QString, plugin);
        ProgramOnSession program;
        program.WriteSettings({});
        if (QTest::currentTestFailed())
            return;
        program.Start(*m_session, variables, arguments);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(waitUntil([&] { return !program.Running() || !program.PlatformPlugin().isEmpty(); }, 15000),
                 qPrintable(program.Output()));
        // Qt's Wayland plugins are libqwayland-generic and libqwayland-egl; either is native.
        QVERIFY2(program.PlatformPlugin() == plugin ||
                     (plugin == QLatin1String("wayland") && program.PlatformPlugin().startsWith(plugin)),
                 qPrintable(program.PlatformPlugin()));
        if (plugin == QLatin1String("xcb")) {
            QVERIFY2(waitUntil([&] { return program.X11Windows(*m_session).size() == 1; }, 15000),
                     qPrintable(program.Output()));
        }
        QVERIFY(waitUntil([&] { return QFile::exists(program.LockFile()); }, 15000));
        QTest::qWait(1500); // ten fade steps and a try of the tray
        QVERIFY2(program.Running(), qPrintable(program.Output()));
        if (plugin != QLatin1String("xcb"))
            QVERIFY(program.X11Windows(*m_session).isEmpty());
        QVERIFY2(platformWarning(program.Output()).isEmpty(), qPrintable(program.Output()));
        if (!screenshotDir().isEmpty() && plugin == QLatin1String("xcb"))
            QVERIFY(!m_session->Screenshot(screenshotDir() + QStringLiteral("/wayland-weston-xwayland.png"))
                         .isEmpty());
    }
};
TARNWICK_TEST(TestWestonSession)

// KDE's compositor, headless, with Xwayland: it honours an X11 client's place and its request to
// stay above the others.
class TestKWinSession : public QObject {
    Q_OBJECT
    std::unique_ptr<WaylandSession> m_session;

private Q_SLOTS:
    void initTestCase() {
        const QStringList missing = WaylandSession::MissingPrograms(WaylandSession::Compositor::KWin, true);
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char(' '))));
        m_session =
            std::make_unique<WaylandSession>(WaylandSession::Options{WaylandSession::Compositor::KWin});
        QVERIFY2(m_session->Start(), qPrintable(m_session->Log()));
    }
    void cleanupTestCase() { m_session.reset(); }

    void savedPlaceAndAboveAnotherProgramsWindow() {
        ProgramOnSession program;
        program.WriteSettings({QPoint(300, 200), false, false});
        if (QTest::currentTestFailed())
            return;
        program.Start(*m_session);
        if (QTest::currentTestFailed())
            return;
        QStringList windows;
        QVERIFY2(waitUntil(
                     [&] {
                         windows = program.X11Windows(*m_session);
                         return windows.size() == 1;
                     },
                     20000),
                 qPrintable(program.Output()));
        QCOMPARE(program.PlatformPlugin(), QStringLiteral("xcb"));
        const quint64 ours = windows.first().toULongLong();
        const auto place = [&] {
            const QString info =
                m_session->Run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(ours)});
            const auto value = [&](const char* name) {
                const QRegularExpressionMatch match =
                    QRegularExpression(QString::fromLatin1(name) + QStringLiteral(":\\s+(-?\\d+)"))
                        .match(info);
                return match.hasMatch() ? match.captured(1).toInt() : -1;
            };
            return QRect(value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"),
                         value("Height"));
        };
        QVERIFY2(waitUntil([&] { return place() == QRect(300, 200, 33, 33); }, 5000),
                 qPrintable(QStringLiteral("at %1,%2, %3 x %4")
                                .arg(place().x())
                                .arg(place().y())
                                .arg(place().width())
                                .arg(place().height())));
        // It fades as on X11: the opacity is set on the window, on its way to its resting value.
        QVERIFY(waitUntil(
            [&] {
                return m_session
                    ->Run(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(ours),
                                                    QStringLiteral("_NET_WM_WINDOW_OPACITY")})
                    .contains(QLatin1String(" = "));
            },
            5000));
        const QString state =
            m_session->Run(QStringLiteral("xprop"),
                           {QStringLiteral("-id"), QString::number(ours), QStringLiteral("_NET_WM_STATE")});
        QVERIFY2(state.contains(QLatin1String("_NET_WM_STATE_ABOVE")), qPrintable(state));

        // Another program's window, made active, stays below it.
        QProcess other;
        QProcessEnvironment env = m_session->SessionEnvironment(QProcessEnvironment::systemEnvironment());
        other.setProcessEnvironment(env);
        other.start(QStringLiteral(TARNWICK_BINARY_DIR "/tests/x11_foreign_windows"),
                    {QStringLiteral("gedit"), QStringLiteral("Gedit"), QStringLiteral("notes.txt - gedit")});
        QVERIFY(other.waitForStarted(10000));
        QVERIFY(waitUntil([&] { return other.canReadLine() || other.state() != QProcess::Running; }, 10000));
        const quint64 editor = other.readLine().trimmed().toULongLong(nullptr, 16);
        QVERIFY(editor != 0);
        m_session->Run(QStringLiteral("xdotool"),
                       {QStringLiteral("windowactivate"), QString::number(editor)});
        QVERIFY2(
            waitUntil([&] { return windowList(*m_session, "_NET_ACTIVE_WINDOW").value(0) == editor; }, 10000),
            qPrintable(m_session->Run(QStringLiteral("xprop"), {QStringLiteral("-root")})));
        const QList<quint64> stacking = windowList(*m_session, "_NET_CLIENT_LIST_STACKING");
        QVERIFY(stacking.contains(ours));
        QVERIFY(stacking.contains(editor));
        QVERIFY2(stacking.indexOf(ours) > stacking.indexOf(editor), "the other program's window is above");
        other.closeWriteChannel();
        other.waitForFinished(5000);
        QVERIFY2(platformWarning(program.Output()).isEmpty(), qPrintable(program.Output()));
    }
};
TARNWICK_TEST(TestKWinSession)

#include "tst_wayland_sessions.moc"
