#include "SshSocksPeer.h"

#include "LoopbackPorts.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cerrno>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

namespace {

const QString kPrivilegeSeparationFolder = QStringLiteral("/run/sshd");

// Paths in sshd_config and in ssh's -o values are split at white space unless quoted.
QString Quoted(const QString& path) {
    return QLatin1Char('"') + path + QLatin1Char('"');
}

bool WriteText(const QString& path, const QString& text) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text.toUtf8()) >= 0;
}

QString ReadText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A new Ed25519 key pair without a passphrase at path and path.pub; empty, or why not.
QString GenerateKey(const QString& path) {
    QFile::remove(path);
    QFile::remove(path + QStringLiteral(".pub"));
    QProcess keygen;
    keygen.setProcessChannelMode(QProcess::MergedChannels);
    keygen.start(QStringLiteral("/usr/bin/ssh-keygen"),
                 {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"), QStringLiteral("-N"),
                  QString(), QStringLiteral("-C"), QStringLiteral("tarnwick-test"), QStringLiteral("-f"),
                  path});
    if (!keygen.waitForFinished(10000) || keygen.exitStatus() != QProcess::NormalExit ||
        keygen.exitCode() != 0) {
        return QStringLiteral("ssh-keygen failed: %1 %2")
            .arg(keygen.errorString(), QString::fromLocal8Bit(keygen.readAll()));
    }
    return QString();
}

// "type base64" of a public key file, without its comment.
QString PublicKey(const QString& pubPath) {
    return ReadText(pubPath).trimmed().section(QLatin1Char(' '), 0, 1);
}

QString CurrentUserName() {
    const passwd* entry = ::getpwuid(::geteuid());
    return entry != nullptr ? QString::fromLocal8Bit(entry->pw_name) : QString();
}

// Empty, or why sshd run as root will refuse to start.
QString EnsurePrivilegeSeparationFolder() {
    if (::geteuid() != 0 || QFileInfo::exists(kPrivilegeSeparationFolder)) {
        return QString();
    }
    const QByteArray path = kPrivilegeSeparationFolder.toLocal8Bit();
    if (::mkdir(path.constData(), 0755) == 0) {
        ::chmod(path.constData(), 0755); // whatever the umask
        return QString();
    }
    // Another test process may have just created it.
    return errno == EEXIST ? QString() : QStringLiteral("cannot create %1").arg(kPrivilegeSeparationFolder);
}

} // namespace

SshSocksPeer::~SshSocksPeer() {
    Stop();
}

bool SshSocksPeer::Start(quint16 port) {
    m_ports = {port != 0 ? port : FreeLoopbackPort()};
    return StartOnChosenPorts();
}

bool SshSocksPeer::StartOnPorts(int count) {
    m_ports.clear();
    while (m_ports.size() < count) {
        const quint16 port = FreeLoopbackPort();
        if (port == 0) {
            return false;
        }
        if (!m_ports.contains(port)) {
            m_ports.append(port);
        }
    }
    return StartOnChosenPorts();
}

void SshSocksPeer::Stop() {
    m_process.Stop();
    m_server.Stop();
}

bool SshSocksPeer::IsRunning() const {
    return m_process.IsRunning() && m_server.IsRunning();
}

QString SshSocksPeer::Output() const {
    return m_setupError + QStringLiteral("\nsshd:\n") + m_server.Output() + Log() +
           QStringLiteral("\nssh:\n") + m_process.Output();
}

QString SshSocksPeer::Log() const {
    return ReadText(WorkFile(QStringLiteral("sshd.log")));
}

bool SshSocksPeer::StartOnChosenPorts() {
    Stop();
    m_setupError.clear();
    m_port = m_ports.value(0);
    const quint16 serverPort = FreeLoopbackPort();
    if (m_port == 0 || serverPort == 0) {
        m_setupError = QStringLiteral("no free loopback port");
        return false;
    }
    if (!WriteServerFiles(serverPort)) {
        return false;
    }
    const QString config = WorkFile(QStringLiteral("sshd_config"));
    if (!m_server.Start(QStringLiteral("/usr/sbin/sshd"),
                        {QStringLiteral("-D"), QStringLiteral("-e"), QStringLiteral("-f"), config,
                         QStringLiteral("-E"), WorkFile(QStringLiteral("sshd.log"))},
                        {serverPort})) {
        return false;
    }
    // The client opens its SOCKS ports only once it has logged in, so their accepting means ready.
    if (!m_process.Start(QStringLiteral("/usr/bin/ssh"), ClientArguments(serverPort), m_ports)) {
        m_server.Stop();
        return false;
    }
    return true;
}

bool SshSocksPeer::WriteServerFiles(quint16 serverPort) {
    if (CurrentUserName().isEmpty()) {
        m_setupError = QStringLiteral("user %1 has no name to log in by").arg(::geteuid());
        return false;
    }
    m_setupError = EnsurePrivilegeSeparationFolder();
    if (!m_setupError.isEmpty()) {
        return false;
    }
    const QString hostKey = WorkFile(QStringLiteral("host_key"));
    const QString clientKey = WorkFile(QStringLiteral("client_key"));
    m_setupError = GenerateKey(hostKey);
    if (m_setupError.isEmpty()) {
        m_setupError = GenerateKey(clientKey);
    }
    if (!m_setupError.isEmpty()) {
        return false;
    }
    // The host key is known beforehand, so the client checks it strictly and never writes.
    const QString knownHost = QStringLiteral("[127.0.0.1]:%1 %2\n")
                                  .arg(serverPort)
                                  .arg(PublicKey(hostKey + QStringLiteral(".pub")));
    const QString authorizedKey = PublicKey(clientKey + QStringLiteral(".pub")) + QLatin1Char('\n');
    // Only the forwarding a SOCKS proxy needs, to loopback, by key; the log names each connection
    // (at DEBUG1). MaxSessions 0 refuses shells and commands. StrictModes no: the temporary
    // folder's permissions are not those of a home folder.
    const QStringList config = {
        QStringLiteral("ListenAddress 127.0.0.1"),
        QStringLiteral("Port %1").arg(serverPort),
        QStringLiteral("HostKey %1").arg(Quoted(hostKey)),
        QStringLiteral("PidFile %1").arg(Quoted(WorkFile(QStringLiteral("sshd.pid")))),
        QStringLiteral("AuthorizedKeysFile %1").arg(Quoted(WorkFile(QStringLiteral("authorized_keys")))),
        QStringLiteral("StrictModes no"),
        QStringLiteral("UsePAM no"),
        QStringLiteral("PubkeyAuthentication yes"),
        QStringLiteral("PasswordAuthentication no"),
        QStringLiteral("KbdInteractiveAuthentication no"),
        QStringLiteral("PermitRootLogin prohibit-password"),
        QStringLiteral("AllowTcpForwarding local"),
        QStringLiteral("PermitOpen 127.0.0.1:* localhost:*"),
        QStringLiteral("AllowAgentForwarding no"),
        QStringLiteral("AllowStreamLocalForwarding no"),
        QStringLiteral("X11Forwarding no"),
        QStringLiteral("PermitTTY no"),
        QStringLiteral("MaxSessions 0"),
        QStringLiteral("PrintMotd no"),
        QStringLiteral("PrintLastLog no"),
        QStringLiteral("LogLevel DEBUG1"),
    };
    if (!WriteText(WorkFile(QStringLiteral("known_hosts")), knownHost) ||
        !WriteText(WorkFile(QStringLiteral("authorized_keys")), authorizedKey) ||
        !WriteText(WorkFile(QStringLiteral("sshd_config")),
                   config.join(QLatin1Char('\n')) + QLatin1Char('\n'))) {
        m_setupError = QStringLiteral("cannot write into %1").arg(m_server.WorkDir());
        return false;
    }
    QFile::remove(WorkFile(QStringLiteral("sshd.log")));
    return true;
}

QStringList SshSocksPeer::ClientArguments(quint16 serverPort) const {
    // -F /dev/null: neither ~/.ssh/config nor /etc/ssh/ssh_config; no agent, no other key, no
    // known_hosts but the peer's own.
    QStringList arguments = {
        QStringLiteral("-F"),
        QStringLiteral("/dev/null"),
        QStringLiteral("-N"),
        QStringLiteral("-o"),
        QStringLiteral("BatchMode=yes"),
        QStringLiteral("-o"),
        QStringLiteral("ExitOnForwardFailure=yes"),
        QStringLiteral("-o"),
        QStringLiteral("IdentitiesOnly=yes"),
        QStringLiteral("-o"),
        QStringLiteral("IdentityAgent=none"),
        QStringLiteral("-o"),
        QStringLiteral("IdentityFile=%1").arg(Quoted(WorkFile(QStringLiteral("client_key")))),
        QStringLiteral("-o"),
        QStringLiteral("UserKnownHostsFile=%1").arg(Quoted(WorkFile(QStringLiteral("known_hosts")))),
        QStringLiteral("-o"),
        QStringLiteral("GlobalKnownHostsFile=/dev/null"),
        QStringLiteral("-o"),
        QStringLiteral("StrictHostKeyChecking=yes"),
        QStringLiteral("-o"),
        QStringLiteral("UpdateHostKeys=no"),
        QStringLiteral("-o"),
        QStringLiteral("ControlMaster=no"),
        QStringLiteral("-o"),
        QStringLiteral("ControlPath=none"),
        QStringLiteral("-o"),
        QStringLiteral("User=%1").arg(CurrentUserName()),
        QStringLiteral("-p"),
        QString::number(serverPort),
    };
    for (const quint16 port : m_ports) {
        arguments << QStringLiteral("-D") << QStringLiteral("127.0.0.1:%1").arg(port);
    }
    arguments << QStringLiteral("127.0.0.1");
    return arguments;
}

} // namespace testsupport
