#include "settings/Profile.h"

#include "platform/Registry.h"

namespace {

QString sectionKey(const QString& section) {
    return ProfileRootKey() + QLatin1Char('\\') + section;
}

} // namespace

QString ProfileRootKey() {
    return QStringLiteral("Software\\Quillmoor\\Tarnwick");
}

int GetProfileInt(const QString& section, const QString& valueName, int defaultValue) {
    const std::optional<RegistryValue> value =
        Registry::instance().queryValue(RegistryRoot::CurrentUser, sectionKey(section), valueName);
    if (!value)
        return defaultValue;
    if (value->type == RegistryType::Dword)
        return static_cast<int>(value->number);
    if (value->type == RegistryType::String) {
        bool ok = false;
        const int number = value->text.trimmed().toInt(&ok);
        return ok ? number : defaultValue;
    }
    return defaultValue;
}

QString GetProfileString(const QString& section, const QString& valueName, const QString& defaultValue) {
    const std::optional<RegistryValue> value =
        Registry::instance().queryValue(RegistryRoot::CurrentUser, sectionKey(section), valueName);
    if (!value || value->type != RegistryType::String)
        return defaultValue;
    return value->text;
}

bool WriteProfileInt(const QString& section, const QString& valueName, int value) {
    return Registry::instance().setValue(RegistryRoot::CurrentUser, sectionKey(section), valueName,
                                         RegistryValue::fromDword(static_cast<quint32>(value)));
}

bool WriteProfileString(const QString& section, const QString& valueName, const QString& value) {
    return Registry::instance().setValue(RegistryRoot::CurrentUser, sectionKey(section), valueName,
                                         RegistryValue::fromString(value));
}
