#pragma once
// Writing a file whole, in place of whatever is at its path, never through a link: the bytes go to
// a new temporary file in the same folder (created exclusively, so nothing planted there is
// followed or reused), which is synced and renamed over the path, and the folder is synced. A link
// at the path is replaced by the new file; the file it points at is neither written nor changed in
// mode. A reader finds the old file or the new one, never a part of one, and so does the next start
// after a crash.
#include <QByteArray>
#include <QString>

#include <functional>
#include <sys/types.h>

// The steps of a write, for tests that make one of them fail.
enum class AtomicWriteStep { Write, Sync, Rename };

struct AtomicWriteOptions {
    // The temporary file; empty for a fresh hidden name beside the file (".NAME.tmp-XXXXXX").
    QString temporaryPath;
    // Holds the temporary file locked (flock) while it is written, so that a cleanup of temporary
    // files can tell a write under way from what a killed one left.
    bool lockTemporary = false;
    // Asked before each step; false makes that step fail.
    std::function<bool(AtomicWriteStep)> mayProceed;
};

// Writes `data` as the file at `path` with exactly the permissions `mode` (no umask). False when any
// step failed, with errno telling why; the temporary file is then removed and the path left as it
// was.
bool WriteFileAtomically(const QString& path, const QByteArray& data, mode_t mode,
                         const AtomicWriteOptions& options = {});
