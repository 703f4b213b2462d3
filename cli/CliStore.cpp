#include "cli/CliStore.h"

#include "cli/CliOutput.h"
#include "platform/RegFileRegistry.h"
#include "platform/Registry.h"
#include "util/MessageBox.h"

#include <QCoreApplication>

namespace cli {

CliStore::Opened CliStore::Open(Access access, const QString& lockPath) {
    const Opened opened = TakeLock(access, lockPath);
    ReadStore();
    if (opened != Opened::Writable)
        KeepStoreInMemory();
    return opened;
}

void CliStore::ReadStore() {
    const auto* file = dynamic_cast<const RegFileRegistry*>(&Registry::instance());
    m_foundUnreadable = file && (!file->setAsideFilePath().isEmpty() || file->isReadOnly());
    // What the load had to say, now: the command line never runs the loop it is posted to.
    ShowPostedMessageBoxes();
}

CliStore::Opened CliStore::TakeLock(Access access, const QString& lockPath) {
    if (access != Access::Read) {
        switch (m_lock.acquire(lockPath, SingleInstanceLock::Holder::CommandLine)) {
        case SingleInstanceLock::Outcome::Acquired:
            m_writable = true;
            return Opened::Writable;
        case SingleInstanceLock::Outcome::Unavailable:
            // As the desktop program does when the lock cannot be used at all: say why, and work.
            CliOutput::Error(m_lock.errorString());
            m_writable = true;
            return Opened::Writable;
        case SingleInstanceLock::Outcome::HeldByRunningOne:
            break;
        }
    }
    return access == Access::Write ? Opened::Refused : Opened::ReadOnly;
}

bool CliStore::Flush() {
    if (!IsWritable())
        return false;
    return Registry::instance().flush();
}

void CliStore::Close() {
    if (IsWritable())
        Registry::instance().flush();
    m_lock.release();
    m_writable = false;
}

bool CliStore::HeldByAnotherCommand() const {
    return m_lock.runningHolder() == SingleInstanceLock::Holder::CommandLine;
}

QString CliStore::KeeperText() const {
    if (!HeldByAnotherCommand())
        return QCoreApplication::translate("CliStore", "塔恩维克正在运行，设置由它保管");
    return QCoreApplication::translate("CliStore", "另一个 tarnwick-cli 命令正在修改代理列表或设置") +
           m_lock.runningProcessNote();
}

QString CliStore::RefusedText() const {
    return KeeperText() + QCoreApplication::translate("CliStore", "：这个命令要修改代理列表或设置，") +
           (HeldByAnotherCommand()
                ? QCoreApplication::translate("CliStore", "请等那个命令结束后再运行")
                : QCoreApplication::translate("CliStore", "请在塔恩维克中操作，或者先退出塔恩维克"));
}

QString CliStore::ReadOnlyText() const {
    return KeeperText() + QCoreApplication::translate("CliStore", "：这次只读取设置，结果不保存");
}

void CliStore::KeepStoreInMemory() {
    // Loading may add defaults (the default sites of a fresh store); they stay in this process.
    if (auto* file = dynamic_cast<RegFileRegistry*>(&Registry::instance()))
        file->KeepChangesInMemory();
}

} // namespace cli
