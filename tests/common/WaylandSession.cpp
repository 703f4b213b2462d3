#include "common/WaylandSession.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <functional>
#include <unistd.h>

namespace testsupport {

namespace {

constexpr int kStartTimeoutMs = 20000;
// The user sway runs as when root starts it.
constexpr int kNobody = 65534;

bool waitUntil(const std::function<bool()>& condition, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(25);
    }
    return true;
}

QStringList neededPrograms(WaylandSession::Compositor compositor, bool xwayland) {
    QStringList programs{QStringLiteral("env")};
    switch (compositor) {
    case WaylandSession::Compositor::Weston:
        programs << QStringLiteral("weston") << QStringLiteral("weston-screenshooter");
        break;
    case WaylandSession::Compositor::KWin:
        programs << QStringLiteral("kwin_wayland") << QStringLiteral("dbus-run-session");
        break;
    case WaylandSession::Compositor::Sway:
        programs << QStringLiteral("sway") << QStringLiteral("swaymsg") << QStringLiteral("grim")
                 << QStringLiteral("foot") << QStringLiteral("setpriv") << QStringLiteral("xhost");
        break;
    }
    if (xwayland)
        programs << QStringLiteral("Xwayland");
    return programs;
}

qint64 parentOf(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    // "pid (name) state ppid ...": the name may hold spaces, the last ')' ends it.
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() : 0;
}

} // namespace

QStringList WaylandSession::MissingPrograms(Compositor compositor, bool xwayland) {
    QStringList missing;
    for (const QString& program : neededPrograms(compositor, xwayland))
        if (QStandardPaths::findExecutable(program).isEmpty())
            missing << program;
    return missing;
}

WaylandSession::WaylandSession(Options options) : m_options(options) {}

WaylandSession::~WaylandSession() {
    Stop();
}

QString WaylandSession::Log() const {
    return m_log + m_compositor.Output();
}

bool WaylandSession::Start() {
    if (!m_dir.isValid()) {
        m_log += QStringLiteral("no temporary folder\n");
        return false;
    }
    m_runtimeDir = m_dir.filePath(QStringLiteral("runtime"));
    QDir().mkpath(m_runtimeDir);
    QFile::setPermissions(m_runtimeDir,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    switch (m_options.compositor) {
    case Compositor::Weston:
        return StartWeston();
    case Compositor::KWin:
        return StartKWin();
    case Compositor::Sway:
        return StartSway();
    }
    return false;
}

void WaylandSession::Stop() {
    m_clients.clear();
    // Ended, the compositor removes its Xwayland's lock file and sockets in /tmp.
    m_compositor.Terminate();
}

bool WaylandSession::StartWeston() {
    QStringList arguments{QStringLiteral("XDG_RUNTIME_DIR=") + m_runtimeDir, QStringLiteral("weston"),
                          QStringLiteral("--backend=headless-backend.so"),
                          QStringLiteral("--socket=tarnwick-weston"),
                          QStringLiteral("--width=%1").arg(m_options.screen.width()),
                          QStringLiteral("--height=%1").arg(m_options.screen.height()),
                          QStringLiteral("--idle-time=0"), QStringLiteral("--no-config"),
                          // Screenshots need a renderer (the headless output draws nothing by
                          // default), and the screenshooter answers only with the debug protocols.
                          QStringLiteral("--use-pixman"), QStringLiteral("--debug")};
    if (m_options.xwayland)
        arguments << QStringLiteral("--xwayland");
    if (!m_compositor.Start(QStandardPaths::findExecutable(QStringLiteral("env")), arguments, {})) {
        m_log += QStringLiteral("weston did not start\n");
        return false;
    }
    return WaitForSocket(QStringLiteral("tarnwick-weston")) && (!m_options.xwayland || WaitForX11Display());
}

QString WaylandSession::KWinProgram() {
    // Its platform plugin works only in a program named kwin_wayland: the copy keeps the name.
    const QString installed = QStandardPaths::findExecutable(QStringLiteral("kwin_wayland"));
    QProcess probe;
    probe.start(installed, {QStringLiteral("--help")});
    if (probe.waitForStarted(10000)) {
        probe.waitForFinished(10000);
        return installed;
    }
    const QString copy = m_dir.filePath(QStringLiteral("bin/kwin_wayland"));
    QDir().mkpath(QFileInfo(copy).path());
    if (!QFile::exists(copy) && !QFile::copy(installed, copy))
        return {};
    m_log += QStringLiteral("kwin_wayland could not be started (%1): running a copy without its file "
                            "capabilities\n")
                 .arg(probe.errorString());
    return copy;
}

bool WaylandSession::StartKWin() {
    const QString kwin = KWinProgram();
    if (kwin.isEmpty()) {
        m_log += QStringLiteral("no kwin_wayland to run\n");
        return false;
    }
    // Its own session bus, inside the private runtime folder.
    QStringList arguments{QStringLiteral("-u"),
                          QStringLiteral("QT_QPA_PLATFORM"),
                          QStringLiteral("-u"),
                          QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                          QStringLiteral("-u"),
                          QStringLiteral("WAYLAND_DISPLAY"),
                          QStringLiteral("-u"),
                          QStringLiteral("DISPLAY"),
                          QStringLiteral("XDG_RUNTIME_DIR=") + m_runtimeDir,
                          QStringLiteral("dbus-run-session"),
                          QStringLiteral("--"),
                          kwin,
                          QStringLiteral("--virtual"),
                          QStringLiteral("--socket"),
                          QStringLiteral("tarnwick-kwin"),
                          QStringLiteral("--width"),
                          QString::number(m_options.screen.width()),
                          QStringLiteral("--height"),
                          QString::number(m_options.screen.height())};
    if (m_options.xwayland)
        arguments << QStringLiteral("--xwayland");
    if (!m_compositor.Start(QStandardPaths::findExecutable(QStringLiteral("env")), arguments, {})) {
        m_log += QStringLiteral("kwin_wayland did not start\n");
        return false;
    }
    return WaitForSocket(QStringLiteral("tarnwick-kwin")) && (!m_options.xwayland || WaitForX11Display());
}

QStringList WaylandSession::AsSessionUser(const QStringList& command) const {
    if (::geteuid() != 0)
        return command;
    return QStringList{QStringLiteral("setpriv"), QStringLiteral("--reuid=%1").arg(kNobody),
                       QStringLiteral("--regid=%1").arg(kNobody), QStringLiteral("--clear-groups"),
                       QStringLiteral("--pdeathsig=KILL")} +
           command;
}

bool WaylandSession::StartSway() {
    const QString config = m_dir.filePath(QStringLiteral("sway.conf"));
    {
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly)) {
            m_log += QStringLiteral("cannot write the sway configuration\n");
            return false;
        }
        file.write(m_options.xwayland ? "xwayland enable\n" : "xwayland disable\n");
        file.write(QStringLiteral("output * resolution %1x%2\n")
                       .arg(m_options.screen.width())
                       .arg(m_options.screen.height())
                       .toLatin1());
    }
    QFile::setPermissions(config, QFileDevice::ReadOwner | QFileDevice::ReadOther | QFileDevice::ReadGroup);
    QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ExeOwner | QFileDevice::ExeGroup |
                                            QFileDevice::ExeOther);
    if (::geteuid() == 0 && ::chown(m_runtimeDir.toLocal8Bit().constData(), kNobody, kNobody) != 0) {
        m_log += QStringLiteral("cannot hand the runtime folder to nobody\n");
        return false;
    }
    const QStringList environment{QStringLiteral("-u"),
                                  QStringLiteral("WAYLAND_DISPLAY"),
                                  QStringLiteral("-u"),
                                  QStringLiteral("DISPLAY"),
                                  QStringLiteral("XDG_RUNTIME_DIR=") + m_runtimeDir,
                                  QStringLiteral("HOME=") + m_runtimeDir,
                                  QStringLiteral("WLR_BACKENDS=headless"),
                                  QStringLiteral("WLR_LIBINPUT_NO_DEVICES=1"),
                                  QStringLiteral("WLR_RENDERER=pixman")};
    if (!m_compositor.Start(
            QStandardPaths::findExecutable(QStringLiteral("env")),
            environment + AsSessionUser({QStringLiteral("sway"), QStringLiteral("-c"), config}), {})) {
        m_log += QStringLiteral("sway did not start\n");
        return false;
    }
    // wlroots names its socket itself: the first free wayland-N, here in a folder of its own.
    QString name;
    const bool named = waitUntil(
        [&] {
            const QStringList sockets =
                QDir(m_runtimeDir).entryList({QStringLiteral("wayland-*")}, QDir::System);
            for (const QString& socket : sockets) {
                if (!socket.endsWith(QLatin1String(".lock")))
                    name = socket;
            }
            return !name.isEmpty() || !m_compositor.IsRunning();
        },
        kStartTimeoutMs);
    if (!named || name.isEmpty()) {
        m_log += QStringLiteral("sway made no socket\n");
        return false;
    }
    return WaitForSocket(name) &&
           waitUntil(
               [&] {
                   return SwayMessage({QStringLiteral("-t"), QStringLiteral("get_version")})
                       .contains(QLatin1String("sway"));
               },
               kStartTimeoutMs) &&
           (!m_options.xwayland || (WaitForX11Display() && LetRootOntoXwayland()));
}

bool WaylandSession::LetRootOntoXwayland() {
    // Xwayland lets on only the user it runs as: root, the tests' user, is let on by that user.
    if (::geteuid() != 0)
        return true;
    QProcess xhost;
    xhost.setProcessChannelMode(QProcess::MergedChannels);
    xhost.start(QStandardPaths::findExecutable(QStringLiteral("env")),
                QStringList{QStringLiteral("DISPLAY=") + m_x11Display} +
                    AsSessionUser({QStringLiteral("xhost"), QStringLiteral("+si:localuser:root")}));
    if (!xhost.waitForFinished(15000) || xhost.exitCode() != 0) {
        m_log +=
            QStringLiteral("xhost did not let root on: %1\n").arg(QString::fromLocal8Bit(xhost.readAll()));
        return false;
    }
    return true;
}

bool WaylandSession::WaitForSocket(const QString& name) {
    const QString socket = QDir(m_runtimeDir).filePath(name);
    if (!waitUntil([&] { return !m_compositor.IsRunning() || QFileInfo(socket).exists(); },
                   kStartTimeoutMs) ||
        !m_compositor.IsRunning()) {
        m_log += QStringLiteral("the compositor made no socket %1\n").arg(socket);
        return false;
    }
    m_socket = socket;
    return true;
}

bool WaylandSession::WaitForX11Display() {
    // The X server's lock file names the process that holds the display: the compositor, or the
    // Xwayland it started.
    const qint64 compositor = m_compositor.ProcessId();
    const auto ours = [&](qint64 pid) {
        for (int depth = 0; pid > 1 && depth < 3; ++depth, pid = parentOf(pid)) {
            if (pid == compositor)
                return true;
        }
        return false;
    };
    const bool found = waitUntil(
        [&] {
            const QStringList locks =
                QDir(QStringLiteral("/tmp"))
                    .entryList({QStringLiteral(".X*-lock")}, QDir::Files | QDir::Hidden);
            for (const QString& lock : locks) {
                QFile file(QStringLiteral("/tmp/") + lock);
                if (file.open(QIODevice::ReadOnly) && ours(file.readAll().trimmed().toLongLong())) {
                    m_x11Display = QLatin1Char(':') + lock.mid(2, lock.size() - 7);
                    return true;
                }
            }
            // weston also says which display it listens on, before an Xwayland runs.
            static const QRegularExpression announced(QStringLiteral("listening on display (:\\d+)"));
            const QRegularExpressionMatch match = announced.match(m_compositor.Output());
            if (match.hasMatch()) {
                m_x11Display = match.captured(1);
                return true;
            }
            return !m_compositor.IsRunning();
        },
        kStartTimeoutMs);
    if (!found || m_x11Display.isEmpty()) {
        m_log += QStringLiteral("the compositor's Xwayland took no display\n");
        return false;
    }
    return true;
}

QProcessEnvironment WaylandSession::SessionEnvironment(QProcessEnvironment base) const {
    base.insert(QStringLiteral("WAYLAND_DISPLAY"), m_socket);
    base.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    if (m_x11Display.isEmpty())
        base.remove(QStringLiteral("DISPLAY"));
    else
        base.insert(QStringLiteral("DISPLAY"), m_x11Display);
    base.remove(QStringLiteral("XAUTHORITY"));
    return base;
}

bool WaylandSession::StartClient(const QString& program, const QStringList& arguments) {
    auto client = std::make_unique<PeerProcess>();
    QStringList command{QStringLiteral("WAYLAND_DISPLAY=") + m_socket,
                        QStringLiteral("XDG_SESSION_TYPE=wayland")};
    if (!m_x11Display.isEmpty())
        command << QStringLiteral("DISPLAY=") + m_x11Display;
    command << program << arguments;
    if (!client->Start(QStandardPaths::findExecutable(QStringLiteral("env")), command, {})) {
        m_log += QStringLiteral("%1 did not start: %2\n").arg(program, client->Output());
        return false;
    }
    m_clients.push_back(std::move(client));
    return true;
}

QString WaylandSession::Run(const QString& program, const QStringList& arguments, int timeoutMs) const {
    QProcess process;
    process.setProcessEnvironment(SessionEnvironment(QProcessEnvironment::systemEnvironment()));
    process.setWorkingDirectory(m_dir.path());
    process.start(QStandardPaths::findExecutable(program), arguments);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

QString WaylandSession::SwayMessage(const QStringList& arguments) const {
    const QStringList sockets =
        QDir(m_runtimeDir).entryList({QStringLiteral("sway-ipc.*.sock")}, QDir::System);
    if (sockets.isEmpty())
        return {};
    return Run(QStringLiteral("swaymsg"),
               QStringList{QStringLiteral("-s"), QDir(m_runtimeDir).filePath(sockets.first())} + arguments);
}

QString WaylandSession::Screenshot(const QString& file) const {
    QFile::remove(file);
    switch (m_options.compositor) {
    case Compositor::Sway:
        Run(QStringLiteral("grim"), {file});
        break;
    case Compositor::Weston: {
        // The screenshooter writes wayland-screenshot-<time>.png into its working folder.
        const QDir dir(m_dir.path());
        for (const QString& old : dir.entryList({QStringLiteral("wayland-screenshot*.png")}))
            QFile::remove(dir.filePath(old));
        Run(QStringLiteral("weston-screenshooter"), {});
        const QStringList shots = dir.entryList({QStringLiteral("wayland-screenshot*.png")});
        if (!shots.isEmpty())
            QFile::rename(dir.filePath(shots.first()), file);
        break;
    }
    case Compositor::KWin:
        break;
    }
    return QFileInfo::exists(file) ? file : QString();
}

} // namespace testsupport
