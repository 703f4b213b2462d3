#include "settings/Profile.h"

#include "platform/Registry.h"

#include <algorithm>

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

int GetProfileInt(const settings::IntSetting& setting) {
    return GetProfileInt(setting.section, setting.name, setting.defaultValue);
}

QString GetProfileString(const settings::TextSetting& setting) {
    return GetProfileString(setting.section, setting.name, setting.defaultValue);
}

bool WriteProfileInt(const settings::IntSetting& setting, int value) {
    return WriteProfileInt(setting.section, setting.name, value);
}

bool WriteProfileString(const settings::TextSetting& setting, const QString& value) {
    return WriteProfileString(setting.section, setting.name, value);
}

QList<int> GetProfileNumbersInUse(const QString& section, int count,
                                  const std::function<QString(int)>& nameOf) {
    QList<int> numbers;
    for (const QString& name :
         Registry::instance().valueNames(RegistryRoot::CurrentUser, sectionKey(section))) {
        // Every run of digits in the name may be its number; the name must then be exactly nameOf.
        for (qsizetype i = 0; i < name.size();) {
            if (!name[i].isDigit() || name[i].unicode() > 127) {
                ++i;
                continue;
            }
            qsizetype end = i;
            while (end < name.size() && name[end].isDigit() && name[end].unicode() <= 127)
                ++end;
            bool ok = false;
            const int number = name.mid(i, end - i).toInt(&ok);
            if (ok && number < count && nameOf(number).compare(name, Qt::CaseInsensitive) == 0)
                numbers << number;
            i = end;
        }
    }
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}

QList<int> GetProfileNumbersInUse(const settings::NumberedTextSetting& family, int count) {
    return GetProfileNumbersInUse(family.section, count,
                                  [&family](int number) { return family.NameOf(number); });
}
