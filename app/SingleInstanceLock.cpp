#include "app/SingleInstanceLock.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>

#include <unistd.h>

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

bool SingleInstanceLock::tryAcquire(const QString& lockPath) {
    release();
    auto lock = std::make_unique<QLockFile>(lockPath);
    lock->setStaleLockTime(0); // a lock is stale only when its process is gone
    if (!lock->tryLock(0))
        return false;
    m_lock = std::move(lock);
    return true;
}

bool SingleInstanceLock::isHeld() const {
    return m_lock && m_lock->isLocked();
}

void SingleInstanceLock::release() {
    if (m_lock)
        m_lock->unlock();
    m_lock.reset();
}
