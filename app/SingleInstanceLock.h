#pragma once
// The guard that keeps one running instance per user, and the lock on the settings store that the
// program and its command-line companion share: an advisory lock (flock) on a file named after
// "Tarnwick_is_Running" in $XDG_RUNTIME_DIR (the temporary folder when that is unset). The system
// drops the lock when its holder ends however it ends, so no lock is ever left stale; a holder
// that ends normally also removes the file.
//
// Only a lock that a live process of this user holds means "already running". A lock that cannot
// be taken for any other reason (the folder is not writable, the file belongs to another user or is
// no regular file) is reported as unavailable, with the reason, and the caller decides.
//
// The file names its holder, its process id and whether it is the desktop program or a command of
// the command line, so that the one refused can tell the user who keeps the store and why.
#include <QByteArray>
#include <QString>

#include <optional>

class SingleInstanceLock {
public:
    enum class Outcome {
        Acquired,         // this process holds the lock now
        HeldByRunningOne, // a live process of this user holds it
        Unavailable,      // the lock cannot be used; errorString() says why
    };

    enum class Holder {
        DesktopProgram,
        CommandLine,
    };

    SingleInstanceLock();
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    Outcome acquire(const QString& lockPath = defaultLockPath(), Holder as = Holder::DesktopProgram);
    // True when this process now holds the lock.
    bool tryAcquire(const QString& lockPath = defaultLockPath()) {
        return acquire(lockPath) == Outcome::Acquired;
    }
    // After HeldByRunningOne: who holds the lock, as its file says. A file that names no holder
    // (one being written this moment) counts as the desktop program's; its process id is then 0.
    Holder runningHolder() const { return m_runningHolder; }
    qint64 runningProcessId() const { return m_runningProcessId; }
    // "（进程 N）" for the running holder, to follow a text that names it; empty without its id.
    QString runningProcessNote() const;
    bool isHeld() const { return m_fd >= 0; }
    void release();
    // Why the last acquire() gave Unavailable, in the user's language; empty otherwise.
    QString errorString() const { return m_error; }

    static QString defaultLockPath();

private:
    Outcome refuse(const QString& why);
    // One attempt; nothing when the file was replaced while it was being locked.
    std::optional<Outcome> lockOnce(const QString& lockPath, Holder as);
    void readRunningHolder(int fd);

    int m_fd = -1;
    QByteArray m_path;
    QString m_error;
    Holder m_runningHolder = Holder::DesktopProgram;
    qint64 m_runningProcessId = 0;
};
