#pragma once
// Points the program's registry at a fresh folder for one test; restart() drops the loaded
// registry (saving it) so that the next access reads the file again, as a new start of the
// program would.
#include "platform/Registry.h"

#include <QTemporaryDir>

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
    void restart() { Registry::reset(); }

private:
    QTemporaryDir m_dir;
    QByteArray m_saved;
};
