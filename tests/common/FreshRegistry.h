#pragma once
// Points the program's registry (Registry::instance()) at an empty store in a private
// XDG_CONFIG_HOME for as long as it lives; the previous folder comes back afterwards.
#include "platform/Registry.h"

#include <QByteArray>
#include <QTemporaryDir>

namespace testsupport {

class FreshRegistry {
public:
    FreshRegistry() : m_saved(qgetenv("XDG_CONFIG_HOME")) {
        qputenv("XDG_CONFIG_HOME", m_dir.path().toUtf8());
        Registry::reset();
    }
    ~FreshRegistry() {
        Registry::reset();
        qputenv("XDG_CONFIG_HOME", m_saved);
    }
    FreshRegistry(const FreshRegistry&) = delete;
    FreshRegistry& operator=(const FreshRegistry&) = delete;

    QString configHome() const { return m_dir.path(); }
    QString storeFile() const { return m_dir.filePath(QStringLiteral("Quillmoor/Tarnwick/registry.reg")); }

private:
    QTemporaryDir m_dir;
    QByteArray m_saved;
};

} // namespace testsupport
