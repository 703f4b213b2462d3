#pragma once
// Points the desktop folder (XDG_DESKTOP_DIR) at an empty private folder for as long as it lives;
// the previous value comes back afterwards.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

class FreshDesktop {
public:
    FreshDesktop() : m_saved(qgetenv("XDG_DESKTOP_DIR")) {
        qputenv("XDG_DESKTOP_DIR", m_dir.path().toUtf8());
    }
    ~FreshDesktop() { qputenv("XDG_DESKTOP_DIR", m_saved); }
    FreshDesktop(const FreshDesktop&) = delete;
    FreshDesktop& operator=(const FreshDesktop&) = delete;

    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    QByteArray m_saved;
};

} // namespace testsupport
