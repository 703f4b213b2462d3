#pragma once
// The settings store as the command line shares it with the desktop program. The desktop program
// holds the running-instance lock for as long as it runs, and with it the store: while it runs
// the command line only reads and never writes the store. Without it, a command that changes the
// store takes the same lock first and keeps it until it has written and ends, so that two
// writers never overwrite each other's changes.
#include "app/SingleInstanceLock.h"

#include <QString>

namespace cli {

class CliStore {
public:
    enum class Access {
        Read,        // never written
        Write,       // refused while the desktop program (or another writer) holds the store
        WriteIfFree, // written when the store is free, else read only
    };
    enum class Opened { Writable, ReadOnly, Refused };

    // Decides before the store is first read, then reads it; `lockPath` is the running-instance lock.
    // The store's messages (a damaged file set aside, say) are on standard error when it returns.
    Opened Open(Access access, const QString& lockPath = SingleInstanceLock::defaultLockPath());
    bool IsWritable() const { return m_writable; }
    // The store could not be read: it was set aside as damaged, or left where it is and kept from
    // being written. The command ran on defaults and ends with exit code 1.
    bool FoundUnreadable() const { return m_foundUnreadable; }
    // Writes pending changes now; false when nothing could be written (read only, or it failed).
    bool Flush();
    // Flushes a writable store and lets the lock go.
    void Close();

    // The message of a refused or read-only open, naming who keeps the store.
    QString RefusedText() const;
    QString ReadOnlyText() const;

private:
    Opened TakeLock(Access access, const QString& lockPath);
    void ReadStore();
    static void KeepStoreInMemory();
    bool HeldByAnotherCommand() const;
    // "塔恩维克正在运行，设置由它保管" or "另一个 tarnwick-cli 命令正在修改代理列表或设置（进程 N）".
    QString KeeperText() const;

    SingleInstanceLock m_lock;
    bool m_writable = false;
    bool m_foundUnreadable = false;
};

} // namespace cli
