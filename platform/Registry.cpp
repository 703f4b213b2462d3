/*
 * Builds typed registry values and owns the single registry that the program shares. Each factory
 * sets the type and the one field belonging to it, leaving the rest at their defaults so that
 * equal values compare equal. instance() creates the file-backed store on demand, and reset()
 * destroys it.
 */
#include "platform/Registry.h"

#include "platform/RegFileRegistry.h"

#include <QMutex>
#include <QMutexLocker>
#include <memory>

RegistryValue RegistryValue::fromString(const QString& s) {
    RegistryValue v;
    v.type = RegistryType::String;
    v.text = s;
    return v;
}

RegistryValue RegistryValue::fromDword(quint32 n) {
    RegistryValue v;
    v.type = RegistryType::Dword;
    v.number = n;
    return v;
}

RegistryValue RegistryValue::fromBinary(const QByteArray& b) {
    RegistryValue v;
    v.type = RegistryType::Binary;
    v.bytes = b;
    return v;
}

RegistryValue RegistryValue::fromMultiString(const QStringList& l) {
    RegistryValue v;
    v.type = RegistryType::MultiString;
    v.strings = l;
    return v;
}

RegistryValue RegistryValue::fromRawBytes(quint32 type, const QByteArray& b) {
    RegistryValue v;
    // The enum has a fixed underlying type, so it can carry numbers it does not list.
    v.type = static_cast<RegistryType>(type);
    v.bytes = b;
    return v;
}

namespace {

QMutex& instanceMutex() {
    static QMutex mutex;
    return mutex;
}

std::unique_ptr<Registry>& currentInstance() {
    static std::unique_ptr<Registry> instance;
    return instance;
}

} // namespace

// The reference is valid only until reset().
Registry& Registry::instance() {
    QMutexLocker lock(&instanceMutex());
    std::unique_ptr<Registry>& current = currentInstance();
    if (!current)
        current = std::make_unique<RegFileRegistry>(RegFileRegistry::defaultFilePath());
    return *current;
}

void Registry::reset() {
    std::unique_ptr<Registry> old;
    {
        QMutexLocker lock(&instanceMutex());
        // Moved out under the lock but destroyed after it, so the final save does not hold the
        // mutex.
        old = std::move(currentInstance());
    }
    // The destructor flushes.
}
