#include "settings/RegistryHelpers.h"

namespace {

// The read buffer holds 4096 bytes and its last byte is always a null character.
constexpr qsizetype kReadBufferBytes = 4096;

// The bytes up to the first null, at most what the buffer holds, cut only between characters.
QString boundedText(const QByteArray& bytes) {
    QByteArray data = bytes.left(kReadBufferBytes - 1);
    const qsizetype nul = data.indexOf('\0');
    if (nul >= 0)
        data.truncate(nul);
    else if (bytes.size() > data.size())
        while (!data.isEmpty() && (static_cast<uchar>(bytes[data.size()]) & 0xC0) == 0x80)
            data.chop(1); // the next byte continues a character that does not fit
    return QString::fromUtf8(data);
}

} // namespace

bool RegWriteString(RegistryRoot root, const QString& subKey, const QString& valueName, const QString& text) {
    return Registry::instance().setValue(root, subKey, valueName, RegistryValue::fromString(text));
}

bool RegWriteDword(RegistryRoot root, const QString& subKey, const QString& valueName, quint32 number) {
    return Registry::instance().setValue(root, subKey, valueName, RegistryValue::fromDword(number));
}

QString RegReadText(RegistryRoot root, const QString& subKey, const QString& valueName) {
    const std::optional<RegistryValue> value = Registry::instance().queryValue(root, subKey, valueName);
    if (!value)
        return {};
    switch (value->type) {
    case RegistryType::String:
        return boundedText(value->text.toUtf8());
    case RegistryType::Binary:
        return boundedText(value->bytes);
    case RegistryType::MultiString:
        return value->strings.isEmpty() ? QString() : boundedText(value->strings.first().toUtf8());
    case RegistryType::Dword:
        return QString::number(value->number);
    }
    return {};
}
