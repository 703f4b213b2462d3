#pragma once
// A settings folder in which every save fails as it does on a read-only file system (EROFS), on a
// full disk (ENOSPC) or under a file-size limit (EFBIG). The first two are file systems mounted
// over the folder, a read-only bind mount of itself and a 64 KiB tmpfs filled to its last block;
// mounting needs root, which the CI has. The size limit needs no privilege: it is set for this
// process (with SIGXFSZ ignored, so that a write past it fails instead of ending the tests) or,
// through Prepare(), for a child between fork and exec, where the program has to cope with
// SIGXFSZ itself.
#include <QString>

#include <sys/resource.h>

class QProcess;

namespace testsupport {

class FailingFolder {
public:
    enum class Kind { ReadOnly, Full, SizeLimit };
    enum class Who { ThisProcess, ChildProcess };

    FailingFolder(Kind kind, const QString& folder, Who who = Who::ThisProcess);
    ~FailingFolder();
    FailingFolder(const FailingFolder&) = delete;
    FailingFolder& operator=(const FailingFolder&) = delete;

    // Why this kind cannot be made here (empty when it can): the mounts need root.
    QString SkipReason() const { return m_skipReason; }
    // What went wrong making it (empty when it is in place).
    QString Error() const { return m_error; }
    // The error every save in the folder meets.
    int ExpectedErrno() const;
    // The child gets the size limit (SizeLimit for a ChildProcess only; the mounts hold for all).
    void Prepare(QProcess& child) const;
    // The folder takes saves again: unmounted, or the limit lifted.
    void Release();

private:
    bool MountReadOnly();
    bool MountFull();

    Kind m_kind;
    QString m_folder;
    Who m_who;
    QString m_skipReason;
    QString m_error;
    bool m_mounted = false;
    bool m_limited = false;
    struct rlimit m_savedLimit{};
    void (*m_savedHandler)(int) = nullptr;
};

} // namespace testsupport
