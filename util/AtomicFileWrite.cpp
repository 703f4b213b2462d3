#include "util/AtomicFileWrite.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib> // mkostemp
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool writeAll(int fd, const QByteArray& data) {
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, static_cast<size_t>(data.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        done += n;
    }
    return true;
}

// Created exclusively and without following a link; mode 0600 until the data is in. A fresh name
// is made from the path's "XXXXXX" end.
int createTemporary(QByteArray& path, bool freshName) {
    if (freshName)
        return ::mkostemp(path.data(), O_CLOEXEC);
    return ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

// Makes the rename itself durable.
void syncFolder(const QByteArray& folder) {
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

bool WriteFileAtomically(const QString& path, const QByteArray& data, mode_t mode,
                         const AtomicWriteOptions& options) {
    const QFileInfo info(path);
    const QByteArray target = QFile::encodeName(path);
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    const bool freshName = options.temporaryPath.isEmpty();
    QByteArray temp = freshName ? folder + "/." + QFile::encodeName(info.fileName()) + ".tmp-XXXXXX"
                                : QFile::encodeName(options.temporaryPath);
    const auto proceed = [&options](AtomicWriteStep step) {
        if (!options.mayProceed || options.mayProceed(step))
            return true;
        errno = EIO;
        return false;
    };
    const int fd = createTemporary(temp, freshName);
    if (fd < 0)
        return false;
    // Removes the temporary file and keeps the cause of the failure in errno.
    const auto abandon = [&temp](int openFd) {
        const int error = errno;
        if (openFd >= 0)
            ::close(openFd);
        ::unlink(temp.constData());
        errno = error;
        return false;
    };
    if ((options.lockTemporary && ::flock(fd, LOCK_EX | LOCK_NB) != 0) || !proceed(AtomicWriteStep::Write) ||
        ::fchmod(fd, mode) != 0 || !writeAll(fd, data) || !proceed(AtomicWriteStep::Sync) || ::fsync(fd) != 0)
        return abandon(fd);
    if (::close(fd) != 0 || !proceed(AtomicWriteStep::Rename) ||
        ::rename(temp.constData(), target.constData()) != 0)
        return abandon(-1);
    syncFolder(folder);
    return true;
}
