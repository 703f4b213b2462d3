#include "x11/X11Session.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <xcb/xcb.h>

#include <cstdlib>

#include <unistd.h>

namespace x11test {
namespace {

X11Session*& current() {
    static X11Session* session = nullptr;
    return session;
}

bool displayAnswers(const QString& display) {
    const QByteArray name = display.toLocal8Bit();
    xcb_connection_t* connection = xcb_connect(name.constData(), nullptr);
    const bool ok = connection && !xcb_connection_has_error(connection);
    if (connection)
        xcb_disconnect(connection);
    return ok;
}

bool displayNumberFree(int number) {
    return !QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)) &&
           !QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number));
}

// The tray host owns the tray selection of screen 0 once it takes icons.
bool traySelectionOwned(const QString& display) {
    const QByteArray name = display.toLocal8Bit();
    xcb_connection_t* connection = xcb_connect(name.constData(), nullptr);
    bool owned = false;
    if (connection && !xcb_connection_has_error(connection)) {
        const char selection[] = "_NET_SYSTEM_TRAY_S0";
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, sizeof selection - 1, selection), nullptr);
        if (atom) {
            xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
                connection, xcb_get_selection_owner(connection, atom->atom), nullptr);
            owned = owner && owner->owner != XCB_WINDOW_NONE;
            std::free(owner);
        }
        std::free(atom);
    }
    if (connection)
        xcb_disconnect(connection);
    return owned;
}

} // namespace

X11Session::X11Session() = default;

X11Session::~X11Session() {
    Stop();
}

X11Session* X11Session::Current() {
    return current();
}

bool X11Session::WriteAuthority(const QString& display) {
    const QString file = m_dir.filePath(QStringLiteral("Xauthority"));
    QByteArray cookie(16, '\0');
    for (char& byte : cookie)
        byte = static_cast<char>(QRandomGenerator::system()->bounded(256));
    QProcess xauth;
    xauth.start(QStringLiteral("xauth"),
                {QStringLiteral("-q"), QStringLiteral("-f"), file, QStringLiteral("add"), display,
                 QStringLiteral("MIT-MAGIC-COOKIE-1"), QString::fromLatin1(cookie.toHex())});
    if (!xauth.waitForFinished(10000) || xauth.exitCode() != 0) {
        m_error = QStringLiteral("xauth failed: ") + QString::fromLocal8Bit(xauth.readAllStandardError());
        return false;
    }
    qputenv("XAUTHORITY", file.toLocal8Bit());
    return true;
}

bool X11Session::StartServer(int displayNumber) {
    const QString display = QStringLiteral(":%1").arg(displayNumber);
    if (!WriteAuthority(display))
        return false;
    const QString screen = QStringLiteral("%1x%2x24").arg(kScreenWidth).arg(kScreenHeight);
    if (!m_server.Start(QStringLiteral("Xvfb"),
                        {display, QStringLiteral("-screen"), QStringLiteral("0"), screen,
                         QStringLiteral("-auth"), QString::fromLocal8Bit(qgetenv("XAUTHORITY")),
                         QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset")},
                        {})) {
        m_error = QStringLiteral("Xvfb did not start: ") + m_server.Output();
        return false;
    }
    const bool up = WaitFor([&] { return !m_server.IsRunning() || displayAnswers(display); }, 15000);
    if (!up || !m_server.IsRunning()) {
        m_error = QStringLiteral("Xvfb on %1 did not answer: %2").arg(display, m_server.Output());
        m_server.Stop();
        return false;
    }
    m_display = display;
    qputenv("DISPLAY", display.toLocal8Bit());
    return true;
}

bool X11Session::Start() {
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    // A number of its own: beside another test run or a developer's own servers.
    const int first = 120 + static_cast<int>(::getpid() % 300);
    bool started = false;
    for (int number = first; number < first + 40 && !started; ++number) {
        if (displayNumberFree(number))
            started = StartServer(number);
    }
    if (!started)
        return false;
    // The tray icon docks over XEmbed; a session bus would make Qt look for a StatusNotifier host.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    if (!m_windowManager.Start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")}, {})) {
        m_error = QStringLiteral("openbox did not start: ") + m_windowManager.Output();
        return false;
    }
    const bool managed = WaitFor(
        [] {
            return RunTool(QStringLiteral("xprop"),
                           {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                .contains(QLatin1String("window id"));
        },
        15000);
    if (!managed) {
        m_error = QStringLiteral("openbox did not take the screen: ") + m_windowManager.Output();
        return false;
    }
    if (!StartTrayHost())
        return false;
    current() = this;
    return true;
}

bool X11Session::StartTrayHost() {
    if (!m_trayHost.Start(QStringLiteral("trayer"),
                          {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                           QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("request"),
                           QStringLiteral("--height"), QStringLiteral("28"), QStringLiteral("--SetDockType"),
                           QStringLiteral("true"), QStringLiteral("--transparent"), QStringLiteral("false"),
                           QStringLiteral("--tint"), QStringLiteral("0xdddddd"), QStringLiteral("--expand"),
                           QStringLiteral("true")},
                          {})) {
        m_error = QStringLiteral("trayer did not start: ") + m_trayHost.Output();
        return false;
    }
    const bool owned =
        WaitFor([&] { return !m_trayHost.IsRunning() || traySelectionOwned(m_display); }, 15000) &&
        m_trayHost.IsRunning();
    if (!owned) {
        m_error = QStringLiteral("trayer did not come up: ") + m_trayHost.Output();
        return false;
    }
    return true;
}

void X11Session::StopTrayHost() {
    m_trayHost.Stop();
}

void X11Session::Stop() {
    if (current() == this)
        current() = nullptr;
    m_trayHost.Stop();
    m_windowManager.Stop();
    m_server.Stop();
}

bool WaitFor(const std::function<bool()>& predicate, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!predicate()) {
        if (deadline.hasExpired())
            return false;
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
    }
    return true;
}

QString RunTool(const QString& program, const QStringList& arguments, int timeoutMs) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        process.kill();
        process.waitForFinished(1000);
        return QString();
    }
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

} // namespace x11test
