#include "app/SingleInstanceLock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The second line of the lock file.
const QByteArray kDesktopProgramWord = QByteArrayLiteral("desktop");
const QByteArray kCommandLineWord = QByteArrayLiteral("command-line");

} // namespace

SingleInstanceLock::SingleInstanceLock() = default;

SingleInstanceLock::~SingleInstanceLock() {
    release();
}

QString SingleInstanceLock::defaultLockPath() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return runtime + QStringLiteral("/Tarnwick_is_Running.lock");
    // The temporary folder is shared by all users: the name carries the user's id.
    return QDir::tempPath() + QStringLiteral("/Tarnwick_is_Running-%1.lock").arg(::getuid());
}

SingleInstanceLock::Outcome SingleInstanceLock::refuse(const QString& why) {
    m_error = why;
    return Outcome::Unavailable;
}

SingleInstanceLock::Outcome SingleInstanceLock::acquire(const QString& lockPath, Holder as) {
    release();
    m_error.clear();
    m_runningHolder = Holder::DesktopProgram;
    m_runningProcessId = 0;
    // A holder removes the file as it lets go; a lock taken on a file that was removed meanwhile
    // is no lock, so the file locked must still be the one at the path.
    for (int attempt = 0; attempt < 10; ++attempt) {
        const std::optional<Outcome> outcome = lockOnce(lockPath, as);
        if (outcome)
            return *outcome;
    }
    return refuse(QCoreApplication::translate("SingleInstanceLock", "锁文件 %1 不断被替换")
                      .arg(QDir::toNativeSeparators(lockPath)));
}

std::optional<SingleInstanceLock::Outcome> SingleInstanceLock::lockOnce(const QString& lockPath, Holder as) {
    const QString shown = QDir::toNativeSeparators(lockPath);
    const QByteArray native = QFile::encodeName(lockPath);
    // No link is followed and nothing blocks: a FIFO planted at the path must not hang the start.
    const int fd =
        ::open(native.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return refuse(QCoreApplication::translate("SingleInstanceLock", "无法打开锁文件 %1（%2）")
                          .arg(shown, QString::fromLocal8Bit(std::strerror(errno))));
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return refuse(QCoreApplication::translate("SingleInstanceLock", "锁文件 %1 不是普通文件").arg(shown));
    }
    if (st.st_uid != ::geteuid()) {
        ::close(fd);
        return refuse(QCoreApplication::translate("SingleInstanceLock", "锁文件 %1 属于其他用户").arg(shown));
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if (error == EWOULDBLOCK) {
            readRunningHolder(fd);
            ::close(fd);
            return Outcome::HeldByRunningOne;
        }
        ::close(fd);
        return refuse(QCoreApplication::translate("SingleInstanceLock", "无法锁定锁文件 %1（%2）")
                          .arg(shown, QString::fromLocal8Bit(std::strerror(error))));
    }
    struct stat now{};
    if (::lstat(native.constData(), &now) != 0 || now.st_dev != st.st_dev || now.st_ino != st.st_ino) {
        ::close(fd);
        return std::nullopt; // removed or replaced between open and lock: try again
    }
    // Who holds it, for the one refused and for people who look; the lock itself is what counts.
    const QByteArray holder = QByteArray::number(static_cast<qint64>(::getpid())) + '\n' +
                              (as == Holder::CommandLine ? kCommandLineWord : kDesktopProgramWord) + '\n';
    if (::ftruncate(fd, 0) == 0) {
        [[maybe_unused]] const ssize_t written =
            ::write(fd, holder.constData(), static_cast<size_t>(holder.size()));
    }
    m_fd = fd;
    m_path = native;
    return Outcome::Acquired;
}

void SingleInstanceLock::readRunningHolder(int fd) {
    char text[64];
    const ssize_t size = ::pread(fd, text, sizeof text, 0);
    const QList<QByteArray> lines = QByteArray(text, size > 0 ? qsizetype(size) : 0).split('\n');
    if (lines.size() < 3) // the holder's two lines are not both there yet
        return;
    bool number = false;
    const qint64 pid = lines[0].toLongLong(&number);
    m_runningProcessId = number && pid > 0 ? pid : 0;
    m_runningHolder = lines[1] == kCommandLineWord ? Holder::CommandLine : Holder::DesktopProgram;
}

QString SingleInstanceLock::runningProcessNote() const {
    return m_runningProcessId > 0
               ? QCoreApplication::translate("SingleInstanceLock", "（进程 %1）").arg(m_runningProcessId)
               : QString();
}

void SingleInstanceLock::release() {
    // Removed while still locked: whoever opened the old file meanwhile finds it gone and retries.
    if (m_fd >= 0) {
        ::unlink(m_path.constData());
        ::close(m_fd);
    }
    m_fd = -1;
    m_path.clear();
}
