#include "common/FailingFolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace testsupport {

namespace {

QString SystemError(const char* what) {
    return QString::fromLatin1(what) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}

// Fills the file system under `folder` until a write finds no room.
bool FillUp(const QString& folder) {
    const QByteArray path = QFile::encodeName(folder + QStringLiteral("/filler"));
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const QByteArray block(4096, 'x');
    for (;;) {
        const ssize_t n = ::write(fd, block.constData(), size_t(block.size()));
        if (n > 0)
            continue;
        const bool full = n < 0 && errno == ENOSPC;
        ::close(fd);
        return full;
    }
}

} // namespace

FailingFolder::FailingFolder(Kind kind, const QString& folder, Who who)
    : m_kind(kind), m_folder(folder), m_who(who) {
    QDir().mkpath(folder);
    if (kind == Kind::SizeLimit) {
        if (who == Who::ThisProcess) {
            m_savedHandler = std::signal(SIGXFSZ, SIG_IGN);
            ::getrlimit(RLIMIT_FSIZE, &m_savedLimit);
            struct rlimit none = m_savedLimit;
            none.rlim_cur = 0;
            if (::setrlimit(RLIMIT_FSIZE, &none) != 0)
                m_error = SystemError("setrlimit");
            m_limited = m_error.isEmpty();
        }
        return;
    }
    if (::geteuid() != 0) {
        m_skipReason = QStringLiteral("mounting a read-only or a full file system over the settings folder "
                                      "needs root (the CI runs as root); not root here");
        return;
    }
    if (kind == Kind::ReadOnly ? MountReadOnly() : MountFull())
        m_mounted = true;
}

FailingFolder::~FailingFolder() {
    Release();
}

bool FailingFolder::MountReadOnly() {
    const QByteArray path = QFile::encodeName(m_folder);
    if (::mount(path.constData(), path.constData(), nullptr, MS_BIND, nullptr) != 0) {
        m_error = SystemError("bind mount");
        return false;
    }
    if (::mount(nullptr, path.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
        m_error = SystemError("read-only remount");
        ::umount2(path.constData(), MNT_DETACH);
        return false;
    }
    return true;
}

bool FailingFolder::MountFull() {
    const QByteArray path = QFile::encodeName(m_folder);
    if (::mount("tmpfs", path.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k,mode=0700") != 0) {
        m_error = SystemError("tmpfs mount");
        return false;
    }
    if (!FillUp(m_folder)) {
        m_error = SystemError("filling the tmpfs");
        ::umount2(path.constData(), MNT_DETACH);
        return false;
    }
    return true;
}

int FailingFolder::ExpectedErrno() const {
    switch (m_kind) {
    case Kind::ReadOnly:
        return EROFS;
    case Kind::Full:
        return ENOSPC;
    case Kind::SizeLimit:
        break;
    }
    return EFBIG;
}

void FailingFolder::Prepare(QProcess& child) const {
    if (m_kind != Kind::SizeLimit || m_who != Who::ChildProcess)
        return;
    child.setChildProcessModifier([] {
        struct rlimit none{};
        ::getrlimit(RLIMIT_FSIZE, &none);
        none.rlim_cur = 0;
        ::setrlimit(RLIMIT_FSIZE, &none);
    });
}

void FailingFolder::Release() {
    if (m_mounted)
        ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
    m_mounted = false;
    if (m_limited) {
        ::setrlimit(RLIMIT_FSIZE, &m_savedLimit);
        std::signal(SIGXFSZ, m_savedHandler);
    }
    m_limited = false;
}

} // namespace testsupport
