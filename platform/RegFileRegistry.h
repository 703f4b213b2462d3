#pragma once
// The registry kept in one UTF-8 text file in the .reg export syntax:
//
//   Windows Registry Editor Version 5.00
//   ; Tarnwick settings file, complete only with its closing line
//
//   [HKEY_CURRENT_USER\Software\Quillmoor\Tarnwick\Window Position]
//   "WindowPosLeft"=dword:000002da
//   "Name"="text with \"quotes\" and \\ backslashes"
//   "Bytes"=hex:01,02,ff
//   "Lines"=hex(7):61,00,00,00,00,00
//
//   ; end of registry
//
// The program's own files carry a signature comment under the header and end with the closing
// comment line, so that one of them cut short anywhere is recognised. Any other file in this
// syntax (written by hand, exported elsewhere; "[-key]" and "name"=- included) is read when it
// parses completely.
// Changes are kept in memory and written in batches: a deferred save on the event loop, at the
// application's quit, at flush() and on destruction. Every save writes a temporary file, syncs it
// and renames it over the old one, so the file on disk is always the old or the new one. A save
// that fails leaves the changes pending for the next one; a failed deferred save tells the user so,
// once a run.
// A file that cannot be read is moved aside (never overwritten), the store starts empty, and the
// user is told once; so is anything at the path that is no regular file, and a file above
// kMaxFileBytes. Temporary files that killed saves left behind are removed at load.
#include "platform/Registry.h"

#include <QMap>
#include <QMutex>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QObject;

class RegFileRegistry : public Registry {
public:
    // The steps of a save, for tests that make one of them fail.
    enum class SaveStep { WriteTemp, SyncTemp, Rename };

    // A store above this size is no settings file of this program's.
    static constexpr qint64 kMaxFileBytes = 256LL * 1024 * 1024;

    // `filePath` is read at once; `saveDelayMs` is how long changes wait for the deferred save.
    explicit RegFileRegistry(const QString& filePath, int saveDelayMs = 500);
    ~RegFileRegistry() override;
    RegFileRegistry(const RegFileRegistry&) = delete;
    RegFileRegistry& operator=(const RegFileRegistry&) = delete;

    bool createKey(RegistryRoot root, const QString& key) override;
    bool keyExists(RegistryRoot root, const QString& key) const override;
    bool deleteKey(RegistryRoot root, const QString& key) override;
    bool setValue(RegistryRoot root, const QString& key, const QString& name,
                  const RegistryValue& value) override;
    std::optional<RegistryValue> queryValue(RegistryRoot root, const QString& key,
                                            const QString& name) const override;
    bool deleteValue(RegistryRoot root, const QString& key, const QString& name) override;
    QStringList valueNames(RegistryRoot root, const QString& key) const override;
    QStringList subKeyNames(RegistryRoot root, const QString& key) const override;
    bool flush() override;

    QString filePath() const { return m_filePath; }
    // Where an unreadable file was moved to at load (empty when none was).
    QString setAsideFilePath() const { return m_setAsidePath; }
    // True when the file could neither be read nor moved aside, or after KeepChangesInMemory():
    // then it is never written.
    bool isReadOnly() const { return m_readOnly; }
    // From now on changes stay in memory and the file is never written: for a reader of a store
    // that another process owns.
    void KeepChangesInMemory();
    // The system's reason (errno text) the last save failed; empty after one that worked and for a
    // read-only store. A deferred save that fails tells the user so once a run; a caller of flush()
    // reads it here.
    QString lastSaveError() const;
    // How many times the file was written (tests check that bursts are batched).
    int saveCount() const { return m_saveCount; }
    bool hasPendingChanges() const;

    // The default file: $XDG_CONFIG_HOME/Quillmoor/Tarnwick/registry.reg (~/.config when unset).
    static QString defaultFilePath();
    // The text form of the whole store, and its parser (false for a malformed or incomplete text).
    QByteArray serialize() const;
    // Makes the next saves fail at `step` (nullopt for none); for tests of interrupted saves.
    static void failSavesAt(std::optional<SaveStep> step);

private:
    struct NamedValue {
        QString name;
        RegistryValue value;
    };
    struct KeyData {
        QString path;                     // as first created, with the root name in front
        QMap<QString, NamedValue> values; // by lower-case name
    };
    using KeyMap = QMap<QString, KeyData>; // by lower-case full path

    static bool parse(const QByteArray& text, KeyMap& keys);
    void load();
    // Reads the open store into `text`; the reason to refuse it when it is no regular file or too big.
    static std::optional<QString> readStore(int fd, QByteArray& text);
    // Temporary files of this store's saves ("<file>.tmp-<pid>") that no live save holds.
    void removeStaleTempFiles() const;
    static void removeIfUnheld(const QByteArray& path);
    void setAside(const QString& reason);
    void markChanged();
    void deferredSave();
    bool saveLocked();
    KeyData* ensureKey(RegistryRoot root, const QString& key);
    const KeyData* findKey(RegistryRoot root, const QString& key) const;

    QString m_filePath;
    QString m_setAsidePath;
    int m_saveDelayMs;
    bool m_readOnly = false;
    bool m_dirty = false;
    bool m_saveScheduled = false;
    int m_saveCount = 0;
    int m_saveErrno = 0;            // of the last save that failed, 0 after one that worked
    bool m_toldSaveFailure = false; // the user heard of a failed save this run
    KeyMap m_keys;
    mutable QMutex m_mutex;
    std::unique_ptr<QObject> m_eventGuard; // deferred saves run only while it lives
};
