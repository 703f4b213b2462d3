#include "common/XvfbSession.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <xcb/xcb.h>

#include <cstdlib>
#include <functional>
#include <memory>

namespace testsupport {

namespace {

QStringList neededPrograms(bool trayHost) {
    QStringList programs{QStringLiteral("Xvfb"),    QStringLiteral("xauth"),    QStringLiteral("openbox"),
                         QStringLiteral("xdotool"), QStringLiteral("xwininfo"), QStringLiteral("xprop"),
                         QStringLiteral("import")};
    if (trayHost)
        programs << QStringLiteral("trayer");
    return programs;
}

// A pointer step needs a moment for the server, the window manager and the client to see it.
constexpr int kSettleMs = 150;
constexpr int kStartTimeoutMs = 15000;

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};

// An X connection to the session's display with its cookie, for questions no tool answers
// cheaply; not ok() while the display does not answer (yet).
struct Connection {
    Connection(const QString& display, QByteArray cookie) {
        static const char kProtocol[] = "MIT-MAGIC-COOKIE-1";
        xcb_auth_info_t auth{static_cast<int>(sizeof kProtocol - 1), const_cast<char*>(kProtocol),
                             static_cast<int>(cookie.size()), cookie.data()};
        m_connection =
            xcb_connect_to_display_with_auth_info(display.toLocal8Bit().constData(), &auth, nullptr);
    }
    ~Connection() {
        if (m_connection)
            xcb_disconnect(m_connection);
    }
    bool ok() const { return m_connection && !xcb_connection_has_error(m_connection); }
    xcb_connection_t* m_connection = nullptr;
};

bool selectionOwned(const Connection& x, const char* name) {
    if (!x.ok())
        return false;
    std::unique_ptr<xcb_intern_atom_reply_t, FreeReply> atom(xcb_intern_atom_reply(
        x.m_connection, xcb_intern_atom(x.m_connection, 0, static_cast<uint16_t>(qstrlen(name)), name),
        nullptr));
    if (!atom)
        return false;
    std::unique_ptr<xcb_get_selection_owner_reply_t, FreeReply> owner(xcb_get_selection_owner_reply(
        x.m_connection, xcb_get_selection_owner(x.m_connection, atom->atom), nullptr));
    return owner && owner->owner != XCB_WINDOW_NONE;
}

bool waitUntil(const std::function<bool()>& condition, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

} // namespace

QStringList XvfbSession::MissingPrograms(bool trayHost) {
    QStringList missing;
    for (const QString& program : neededPrograms(trayHost))
        if (QStandardPaths::findExecutable(program).isEmpty())
            missing << program;
    return missing;
}

XvfbSession::XvfbSession() : XvfbSession(Options{}) {}

XvfbSession::XvfbSession(Options options) : m_options(options) {}

XvfbSession::~XvfbSession() {
    Stop();
}

QString XvfbSession::Authority() const {
    return m_dir.filePath(QStringLiteral("Xauthority"));
}

// The X server picks its display number itself (-displayfd): the first one whose lock file and
// sockets no other server holds, so parallel test programs and the machine's own displays never
// meet; it writes the number once it accepts connections. The server takes every cookie of its
// authority file whatever display the entry names; the clients' file names the display once known.
bool XvfbSession::StartServer() {
    QByteArray cookie(16, '\0');
    for (char& byte : cookie)
        byte = static_cast<char>(QRandomGenerator::system()->bounded(256));
    m_cookie = cookie;
    const QString serverAuthority = m_dir.filePath(QStringLiteral("Xauthority.server"));
    if (!AddCookie(serverAuthority, QStringLiteral(":0")))
        return false;
    const QString numberFile = m_dir.filePath(QStringLiteral("display"));
    QFile::remove(numberFile);
    const QString screen =
        QStringLiteral("%1x%2x24").arg(m_options.screen.width()).arg(m_options.screen.height());
    if (!m_server.Start(
            QStandardPaths::findExecutable(QStringLiteral("sh")),
            {QStringLiteral("-c"), QStringLiteral("file=$1; shift; exec \"$@\" -displayfd 3 3>\"$file\""),
             QStringLiteral("sh"), numberFile, QStandardPaths::findExecutable(QStringLiteral("Xvfb")),
             QStringLiteral("-screen"), QStringLiteral("0"), screen, QStringLiteral("-auth"), serverAuthority,
             QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset")},
            {}))
        return false;
    const auto announced = [&] {
        QFile file(numberFile);
        return file.open(QIODevice::ReadOnly) && file.readAll().endsWith('\n');
    };
    if (!waitUntil([&] { return !m_server.IsRunning() || announced(); }, kStartTimeoutMs) ||
        !m_server.IsRunning()) {
        m_log += QStringLiteral("Xvfb did not announce a display: %1\n").arg(m_server.Output());
        m_server.Stop();
        return false;
    }
    QFile file(numberFile);
    bool numbered = false;
    const int number =
        file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).trimmed().toInt(&numbered) : 0;
    const QString display = QStringLiteral(":%1").arg(number);
    if (!numbered || !AddCookie(Authority(), display) || !Connection(display, m_cookie).ok()) {
        m_log += QStringLiteral("Xvfb on %1 did not answer: %2\n").arg(display, m_server.Output());
        m_server.Stop();
        return false;
    }
    m_display = display;
    return true;
}

bool XvfbSession::AddCookie(const QString& authorityFile, const QString& display) {
    QProcess xauth;
    xauth.start(QStandardPaths::findExecutable(QStringLiteral("xauth")),
                {QStringLiteral("-q"), QStringLiteral("-f"), authorityFile, QStringLiteral("add"), display,
                 QStringLiteral("MIT-MAGIC-COOKIE-1"), QString::fromLatin1(m_cookie.toHex())});
    if (!xauth.waitForFinished(10000) || xauth.exitCode() != 0) {
        m_log += QStringLiteral("xauth failed: ") + QString::fromLocal8Bit(xauth.readAllStandardError());
        return false;
    }
    return true;
}

bool XvfbSession::Start() {
    if (!m_dir.isValid()) {
        m_log += QStringLiteral("no temporary folder\n");
        return false;
    }
    if (!StartServer())
        return false;
    if (!m_windowManager.Start(
            QStandardPaths::findExecutable(QStringLiteral("env")),
            DesktopEnvironment() << QStringLiteral("openbox") << QStringLiteral("--sm-disable"), {}) ||
        !WaitForWindowManager(kStartTimeoutMs)) {
        m_log += m_windowManager.Output();
        m_log += QStringLiteral("openbox did not come up\n");
        return false;
    }
    return !m_options.trayHost || StartTrayHost();
}

void XvfbSession::Stop() {
    m_trayHost.Stop();
    m_windowManager.Stop();
    m_server.Stop();
}

QStringList XvfbSession::DesktopEnvironment() const {
    // The desktop's own programs find their themes and configuration where the system keeps them,
    // whatever private folders the test program chose for itself (openbox ends without a theme).
    return {QStringLiteral("DISPLAY=") + m_display, QStringLiteral("XAUTHORITY=") + Authority(),
            QStringLiteral("XDG_DATA_DIRS=/usr/local/share:/usr/share"),
            QStringLiteral("XDG_CONFIG_DIRS=/etc/xdg")};
}

void XvfbSession::UseInThisProcess() const {
    qputenv("DISPLAY", m_display.toLocal8Bit());
    qputenv("XAUTHORITY", Authority().toLocal8Bit());
    // The machine's session bus and Wayland display belong to another desktop: Qt would look for a
    // tray there, and the program would take itself for a client of Xwayland.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    qunsetenv("WAYLAND_DISPLAY");
    qputenv("XDG_SESSION_TYPE", "x11");
}

bool XvfbSession::StartTrayHost() {
    if (!m_trayHost.Start(
            QStandardPaths::findExecutable(QStringLiteral("env")),
            DesktopEnvironment() +
                QStringList{QStringLiteral("trayer"), QStringLiteral("--edge"), QStringLiteral("top"),
                            QStringLiteral("--align"), QStringLiteral("right"), QStringLiteral("--widthtype"),
                            QStringLiteral("request"), QStringLiteral("--height"), QStringLiteral("28"),
                            QStringLiteral("--SetDockType"), QStringLiteral("true"),
                            QStringLiteral("--transparent"), QStringLiteral("false"),
                            QStringLiteral("--tint"), QStringLiteral("0xdddddd"), QStringLiteral("--expand"),
                            QStringLiteral("true")},
            {})) {
        m_log += QStringLiteral("trayer did not start: ") + m_trayHost.Output();
        return false;
    }
    // The host takes icons once it owns the tray selection of the screen.
    const bool owned = waitUntil(
                           [&] {
                               return !m_trayHost.IsRunning() ||
                                      selectionOwned(Connection(m_display, m_cookie), "_NET_SYSTEM_TRAY_S0");
                           },
                           kStartTimeoutMs) &&
                       m_trayHost.IsRunning();
    if (!owned) {
        m_log += QStringLiteral("trayer did not come up: ") + m_trayHost.Output();
        return false;
    }
    return true;
}

void XvfbSession::StopTrayHost() {
    m_trayHost.Stop();
}

bool XvfbSession::WaitForWindowManager(int timeoutMs) const {
    return waitUntil(
               [&] {
                   return !m_windowManager.IsRunning() ||
                          Run(QStringLiteral("xprop"),
                              {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                              .contains(QStringLiteral("window id"));
               },
               timeoutMs) &&
           m_windowManager.IsRunning();
}

QString XvfbSession::Run(const QString& program, const QStringList& arguments, int timeoutMs) const {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_display);
    environment.insert(QStringLiteral("XAUTHORITY"), Authority());
    process.setProcessEnvironment(environment);
    process.start(QStandardPaths::findExecutable(program), arguments);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

qulonglong XvfbSession::FindWindow(const QString& title, int timeoutMs) const {
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        const QString found =
            Run(QStringLiteral("xdotool"),
                {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                 QStringLiteral("^") + title + QStringLiteral("$")})
                .trimmed();
        if (!found.isEmpty())
            return found.section(QLatin1Char('\n'), 0, 0).toULongLong();
        QThread::msleep(50);
    }
    return 0;
}

QRect XvfbSession::WindowRect(qulonglong window) const {
    const QString info = Run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window)});
    const auto value = [&info](const char* name) {
        const QRegularExpression pattern(QString::fromLatin1(name) + QStringLiteral(":\\s+(-?\\d+)"));
        const QRegularExpressionMatch match = pattern.match(info);
        return match.hasMatch() ? match.captured(1).toInt() : -1;
    };
    if (!info.contains(QStringLiteral("IsViewable")))
        return {};
    return QRect(value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"),
                 value("Height"));
}

void XvfbSession::MovePointer(QPoint to) const {
    Run(QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(to.x()), QString::number(to.y())});
    QThread::msleep(kSettleMs);
}

void XvfbSession::PressButton() const {
    Run(QStringLiteral("xdotool"), {QStringLiteral("mousedown"), QStringLiteral("1")});
    QThread::msleep(kSettleMs);
}

void XvfbSession::ReleaseButton() const {
    Run(QStringLiteral("xdotool"), {QStringLiteral("mouseup"), QStringLiteral("1")});
    QThread::msleep(kSettleMs);
}

QString XvfbSession::Screenshot(const QString& file) const {
    Run(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), file});
    return file;
}

} // namespace testsupport
