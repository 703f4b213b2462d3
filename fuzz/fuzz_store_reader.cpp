// The settings store's reader: any bytes as the store file.
// Properties: a file that is refused is kept aside byte for byte, its place left free, the user told
// once, and the store starts empty; a file that is read is read silently and left untouched on
// disk, also when the store ends without a change; what the store then writes reads back as the
// same store, value for value; and that written file cut anywhere before its closing line is refused.
#include "fuzz/FuzzCheck.h"
#include "fuzz/ScratchFolder.h"

#include "platform/RegFileRegistry.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cstdint>

namespace {

QByteArray EmptyStore() {
    const QString path = ScratchFolder::Instance().FreshPath(QStringLiteral("empty.reg"));
    return RegFileRegistry(path).serialize();
}

// Reads `bytes` as a store file and checks that it is refused and kept.
void RequireRefused(const QByteArray& bytes, const char* property) {
    const QString path = ScratchFolder::Instance().FreshPath(QStringLiteral("cut.reg"));
    ScratchFolder::WriteBytes(path, bytes);
    MessageBoxesShown() = 0;
    QString aside;
    {
        RegFileRegistry reg(path, 60000);
        aside = reg.setAsideFilePath();
    }
    FuzzRequire(!aside.isEmpty() && ScratchFolder::ReadBytes(aside) == bytes && MessageBoxesShown() == 1,
                property, QString::fromUtf8(bytes.toPercentEncoding()));
    QFile::remove(aside);
    QFile::remove(path);
}

// Every value of the store, named by its root, key path and value name, in the store's order. Key
// paths compare without regard to case: a key that is only the parent of others takes the spelling
// of the first of them in the file, which a save may order differently.
void CollectValues(const RegFileRegistry& reg, RegistryRoot root, const QString& key,
                   QList<std::pair<QString, RegistryValue>>& out) {
    for (const QString& name : reg.valueNames(root, key))
        out.append({QString::number(int(root)) + u'\\' + key.toLower() + u'=' + name,
                    *reg.queryValue(root, key, name)});
    for (const QString& sub : reg.subKeyNames(root, key))
        CollectValues(reg, root, key.isEmpty() ? sub : key + u'\\' + sub, out);
}

QList<std::pair<QString, RegistryValue>> Values(const RegFileRegistry& reg) {
    QList<std::pair<QString, RegistryValue>> values;
    CollectValues(reg, RegistryRoot::CurrentUser, QString(), values);
    CollectValues(reg, RegistryRoot::LocalMachine, QString(), values);
    return values;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    CountMessageBoxes();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const QByteArray kEmpty = EmptyStore();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    ScratchFolder& scratch = ScratchFolder::Instance();
    const QString path = scratch.FreshPath(QStringLiteral("registry.reg"));
    ScratchFolder::WriteBytes(path, bytes);
    const QString detail = QString::fromUtf8(bytes.left(400).toPercentEncoding());

    MessageBoxesShown() = 0;
    QByteArray text;
    QList<std::pair<QString, RegistryValue>> values;
    {
        RegFileRegistry reg(path, 60000);
        const QString aside = reg.setAsideFilePath();
        if (!aside.isEmpty()) {
            FuzzRequire(ScratchFolder::ReadBytes(aside) == bytes, "a refused file is kept aside as it was",
                        detail);
            FuzzRequire(!QFileInfo::exists(path), "a refused file leaves its place free", detail);
            FuzzRequire(MessageBoxesShown() == 1, "a refused file is said once", detail);
            FuzzRequire(!reg.isReadOnly() && reg.serialize() == kEmpty, "after a refusal the store is empty",
                        detail);
            QFile::remove(aside);
            return 0;
        }
        FuzzRequire(MessageBoxesShown() == 0, "a file that is read is read silently", detail);
        FuzzRequire(!reg.isReadOnly(), "a file that is read can be saved over", detail);
        text = reg.serialize();
        values = Values(reg);
    }
    FuzzRequire(ScratchFolder::ReadBytes(path) == bytes, "a store without changes never rewrites its file",
                detail);
    QFile::remove(path);

    // What a save writes is read back as the same store.
    const QString again = scratch.FreshPath(QStringLiteral("again.reg"));
    ScratchFolder::WriteBytes(again, text);
    {
        RegFileRegistry reg(again, 60000);
        FuzzRequire(reg.setAsideFilePath().isEmpty() && MessageBoxesShown() == 0,
                    "the store's own text is read", detail);
        FuzzRequire(reg.serialize() == text && Values(reg) == values,
                    "the store's own text reads back as the same store", detail);
    }
    QFile::remove(again);

    // Cut anywhere before the end of its closing line, the store's own text is damaged.
    const qsizetype closing =
        text.lastIndexOf("; end of registry") + qsizetype(sizeof "; end of registry") - 1;
    FuzzRequire(closing > 0, "the store's own text ends with its closing line", detail);
    RequireRefused(text.left(qHash(bytes) % closing), "a cut text of the store's own is refused and kept");
    return 0;
}
