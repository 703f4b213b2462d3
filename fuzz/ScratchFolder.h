#pragma once
// A private folder for the files of a fuzz target, made once per process in the temporary folder
// ($TMPDIR; `make fuzz` points it at /dev/shm when it can), with HOME and the XDG folders of the
// process inside it, so that a target never touches the user's files.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

class ScratchFolder {
public:
    static ScratchFolder& Instance();

    QString Path() const { return m_dir.path(); }
    // A path in the folder that no earlier call returned: a file written there is a new file, never
    // an old one changed within the same clock tick.
    QString FreshPath(const QString& stem);
    // The settings store the program's registry opens here.
    QString StoreFile() const;

    // Whole files: the bytes ("<missing>" when the file cannot be read, so that a missing file never
    // passes for an empty one), and writing them in place of the file's content.
    static QByteArray ReadBytes(const QString& path);
    static bool WriteBytes(const QString& path, const QByteArray& bytes);

private:
    ScratchFolder();
    QTemporaryDir m_dir;
    quint64 m_count = 0;
};
