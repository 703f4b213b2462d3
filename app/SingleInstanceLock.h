#pragma once
// The guard that keeps one running instance per user: a lock file named after
// "Tarnwick_is_Running" in $XDG_RUNTIME_DIR (the temporary folder when that is unset). The lock of
// an instance that died is taken over.
#include <QString>
#include <memory>

class QLockFile;

class SingleInstanceLock {
public:
    SingleInstanceLock();
    ~SingleInstanceLock();

    // True when this process now holds the lock; false when another running instance holds it.
    bool tryAcquire(const QString& lockPath = defaultLockPath());
    bool isHeld() const;
    void release();

    static QString defaultLockPath();

private:
    std::unique_ptr<QLockFile> m_lock;
};
