#include "SecretServicePeer.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <functional>

namespace testsupport {
namespace {

// A session bus of the test's own: it listens only on a socket in its folder and has no service
// folders, so that no name on it is started by activation.
QByteArray BusConfig(const QString& socket) {
    return QStringLiteral(
               "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig>\n"
               "  <type>session</type>\n"
               "  <listen>unix:path=%1</listen>\n"
               "  <auth>EXTERNAL</auth>\n"
               "  <policy context=\"default\">\n"
               "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
               "    <allow eavesdrop=\"true\"/>\n"
               "    <allow own=\"*\"/>\n"
               "  </policy>\n"
               "</busconfig>\n")
        .arg(socket)
        .toUtf8();
}

bool WaitUntil(int timeoutMs, const std::function<bool()>& ready) {
    QElapsedTimer clock;
    clock.start();
    while (!ready()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QThread::msleep(50);
    }
    return true;
}

} // namespace

bool SecretServicePeer::Start(Kind kind, int timeoutMs) {
    const QString config = m_bus.WorkFile(QStringLiteral("bus.conf"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly) || file.write(BusConfig(BusSocket())) < 0)
        return false;
    file.close();
    if (!m_bus.Start(QStringLiteral("dbus-daemon"),
                     {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                      QStringLiteral("--print-address")},
                     {}, timeoutMs) ||
        !WaitForBus(timeoutMs))
        return false;
    if (kind == BusOnly)
        return true;
    // --unlock reads the login password from standard input and makes the login keyring with it
    // when there is none, so that the default collection exists and is unlocked. The shell leaves
    // its process id (the daemon's after the exec, and its process group's) for Pause().
    QFile password(m_keyring.WorkFile(QStringLiteral("login-password")));
    if (!password.open(QIODevice::WriteOnly) || password.write("test-login") < 0)
        return false;
    password.close();
    QStringList arguments = KeyringEnvironment();
    arguments << QStringLiteral("/bin/sh") << QStringLiteral("-c")
              << QStringLiteral("echo $$ > keyring.pid && exec gnome-keyring-daemon --unlock --foreground "
                                "--components=secrets < login-password");
    return m_keyring.Start(QStringLiteral("/usr/bin/env"), arguments, {}, timeoutMs) &&
           WaitForLoginKeyring(timeoutMs);
}

QStringList SecretServicePeer::KeyringEnvironment() const {
    const QString root = m_keyring.WorkDir();
    for (const char* dir : {"home", "data", "config", "run"}) {
        QDir().mkpath(root + QLatin1Char('/') + QLatin1String(dir));
        QFile::setPermissions(root + QLatin1Char('/') + QLatin1String(dir),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    return {QStringLiteral("DBUS_SESSION_BUS_ADDRESS=") + QString::fromUtf8(Address()),
            QStringLiteral("HOME=") + root + QStringLiteral("/home"),
            QStringLiteral("XDG_DATA_HOME=") + root + QStringLiteral("/data"),
            QStringLiteral("XDG_CONFIG_HOME=") + root + QStringLiteral("/config"),
            QStringLiteral("XDG_RUNTIME_DIR=") + root + QStringLiteral("/run")};
}

QByteArray SecretServicePeer::Address() const {
    return "unix:path=" + QFile::encodeName(BusSocket());
}

void SecretServicePeer::UseInThisProcess() const {
    qputenv("DBUS_SESSION_BUS_ADDRESS", Address());
}

bool SecretServicePeer::WaitForBus(int timeoutMs) const {
    return WaitUntil(timeoutMs, [this] { return QFileInfo(BusSocket()).exists() || !m_bus.IsRunning(); }) &&
           m_bus.IsRunning();
}

// The default collection's object path; empty while there is none.
QString SecretServicePeer::LoginCollection(QDBusConnection& bus) const {
    const QDBusMessage answer =
        bus.call(QDBusMessage::createMethodCall(
                     QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
                     QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("ReadAlias"))
                 << QStringLiteral("default"));
    if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty())
        return {};
    const QString path = answer.arguments().first().value<QDBusObjectPath>().path();
    return path == QLatin1String("/") ? QString() : path;
}

bool SecretServicePeer::WaitForLoginKeyring(int timeoutMs) const {
    const QString name = QStringLiteral("secret-service-peer-wait");
    bool ready = false;
    {
        QDBusConnection bus = QDBusConnection::connectToBus(QString::fromUtf8(Address()), name);
        ready =
            WaitUntil(timeoutMs, [&] { return !m_keyring.IsRunning() || !LoginCollection(bus).isEmpty(); });
    }
    QDBusConnection::disconnectFromBus(name);
    return ready && m_keyring.IsRunning();
}

bool SecretServicePeer::LockLoginKeyring() const {
    const QString name = QStringLiteral("secret-service-peer-lock");
    bool locked = false;
    {
        QDBusConnection bus = QDBusConnection::connectToBus(QString::fromUtf8(Address()), name);
        const QString collection = LoginCollection(bus);
        if (!collection.isEmpty()) {
            const QDBusMessage answer =
                bus.call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.secrets"),
                                                        QStringLiteral("/org/freedesktop/secrets"),
                                                        QStringLiteral("org.freedesktop.Secret.Service"),
                                                        QStringLiteral("Lock"))
                         << QVariant::fromValue(QList<QDBusObjectPath>{QDBusObjectPath(collection)}));
            locked = answer.type() == QDBusMessage::ReplyMessage;
        }
    }
    QDBusConnection::disconnectFromBus(name);
    return locked;
}

QByteArray SecretServicePeer::LookUp(const QString& attribute, const QString& value) const {
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromUtf8(Address()));
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral("secret-tool"), {QStringLiteral("lookup"), attribute, value});
    if (!tool.waitForFinished(10000) || tool.exitCode() != 0)
        return {};
    return tool.readAllStandardOutput();
}

bool SecretServicePeer::Pause(bool paused) const {
    QFile file(m_keyring.WorkFile(QStringLiteral("keyring.pid")));
    const pid_t group = file.open(QIODevice::ReadOnly) ? pid_t(file.readAll().trimmed().toInt()) : 0;
    return group > 0 && ::kill(-group, paused ? SIGSTOP : SIGCONT) == 0;
}

QString SecretServicePeer::Log() const {
    return QStringLiteral("bus: %1\nkeyring: %2").arg(m_bus.Output(), m_keyring.Output());
}

} // namespace testsupport
