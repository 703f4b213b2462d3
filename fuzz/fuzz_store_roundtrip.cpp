// The settings store's write-read round trip: a sequence of changes (values of every type with any
// text, removals, keys made and removed), then a save and a new store on the saved file.
// Properties: the saved file is read (never refused) as the same store; every value set and not
// changed since reads back as it was set, before and after the save; a removed value or key is
// gone; a save leaves no temporary file behind.
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/ScratchFolder.h"

#include "platform/RegFileRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdint>
#include <map>
#include <tuple>

namespace {

const QStringList kKeys = {QStringLiteral("Software\\Quillmoor\\Tarnwick\\Proxy List"),
                           QStringLiteral("Software\\Quillmoor\\Tarnwick\\Download Settings"),
                           QStringLiteral("software\\quillmoor\\TARNWICK\\download settings"),
                           QStringLiteral("Software\\Quillmoor\\Tarnwick"),
                           QStringLiteral("\\Software\\\\Quillmoor\\Tarnwick\\Destination Sites\\"),
                           QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Run"),
                           QString()};
const QStringList kNames = {QStringLiteral("Count"),          QStringLiteral("count"),
                            QStringLiteral("Proxy0"),         QStringLiteral("Proxy File List URL (00)"),
                            QStringLiteral("Time less than"), QString()};

QString Folded(const QString& key) {
    return key.split(QLatin1Char('\\'), Qt::SkipEmptyParts).join(QLatin1Char('\\')).toLower();
}

using ValueId = std::tuple<int, QString, QString>; // root, folded key, folded name

RegistryValue ValueFrom(FuzzInput& in) {
    switch (in.Below(5)) {
    case 0:
        return RegistryValue::fromString(in.Text(60));
    case 1:
        return RegistryValue::fromDword(in.Number32());
    case 2:
        return RegistryValue::fromBinary(in.Bytes(60));
    case 3: {
        QStringList strings;
        for (quint32 n = in.Below(5); n > 0; --n)
            strings << in.Text(12).remove(QChar(0)); // a zero ends a text in this type
        return RegistryValue::fromMultiString(strings);
    }
    default: {
        static const quint32 kOtherTypes[] = {0, 2, 5, 6, 8, 9, 10, 11, 0xffffffffu};
        const quint32 pick = in.Below(std::size(kOtherTypes) + 1);
        return RegistryValue::fromRawBytes(pick < std::size(kOtherTypes) ? kOtherTypes[pick] : 12 + in.Byte(),
                                           in.Bytes(40));
    }
    }
}

QString Describe(const RegistryValue& v) {
    return QStringLiteral("type %1 text [%2] number %3 bytes [%4] strings [%5]")
        .arg(quint32(v.type))
        .arg(v.text)
        .arg(v.number)
        .arg(QString::fromLatin1(v.bytes.toHex()))
        .arg(v.strings.join(QStringLiteral("|")));
}

void RequireHolds(const Registry& reg, const std::map<ValueId, std::pair<QStringList, RegistryValue>>& set,
                  const char* property) {
    for (const auto& [id, entry] : set) {
        const RegistryRoot root = std::get<0>(id) ? RegistryRoot::LocalMachine : RegistryRoot::CurrentUser;
        const std::optional<RegistryValue> read = reg.queryValue(root, entry.first[0], entry.first[1]);
        FuzzRequire(read && *read == entry.second, property,
                    QStringLiteral("key [%1] name [%2] set %3 read %4")
                        .arg(entry.first[0], entry.first[1], Describe(entry.second),
                             read ? Describe(*read) : QStringLiteral("nothing")));
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    CountMessageBoxes();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    ScratchFolder& scratch = ScratchFolder::Instance();
    const QString folder = scratch.FreshPath(QStringLiteral("store"));
    const QString path = folder + QStringLiteral("/registry.reg");
    std::map<ValueId, std::pair<QStringList, RegistryValue>> set; // what must read back
    std::map<ValueId, std::pair<QStringList, bool>> removed;      // what must be gone
    QByteArray text;
    MessageBoxesShown() = 0;
    {
        RegFileRegistry reg(path, 60000);
        for (int step = 0; step < 64 && !in.AtEnd(); ++step) {
            const int rootNumber = in.Flag() ? 1 : 0;
            const RegistryRoot root = rootNumber ? RegistryRoot::LocalMachine : RegistryRoot::CurrentUser;
            const QString key = in.Pick(kKeys, true, 30);
            const QString name = in.Pick(kNames, true, 20);
            const ValueId id{rootNumber, Folded(key), name.toLower()};
            switch (in.Below(5)) {
            case 0:
            case 1: {
                const RegistryValue value = ValueFrom(in);
                if (reg.setValue(root, key, name, value)) {
                    set[id] = {{key, name}, value};
                    removed.erase(id);
                }
                break;
            }
            case 2:
                reg.deleteValue(root, key, name);
                set.erase(id);
                removed[id] = {{key, name}, false};
                break;
            case 3:
                if (reg.deleteKey(root, key)) {
                    // The key and every key below it are gone, with their values.
                    const QString prefix = Folded(key) + QLatin1Char('\\');
                    for (auto it = set.begin(); it != set.end();) {
                        const auto& [r, k, n] = it->first;
                        if (r == rootNumber && (k == Folded(key) || k.startsWith(prefix))) {
                            removed[it->first] = {it->second.first, true};
                            it = set.erase(it);
                        } else {
                            ++it;
                        }
                    }
                }
                break;
            default:
                reg.createKey(root, key);
                break;
            }
        }
        RequireHolds(reg, set, "a value set reads back as it was set");
        FuzzRequire(reg.flush(), "the store saves");
        text = reg.serialize();
    }
    const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    FuzzRequire(files.isEmpty() || files == QStringList{QStringLiteral("registry.reg")},
                "a save leaves no temporary file behind", files.join(QLatin1Char(' ')));
    {
        RegFileRegistry again(path, 60000);
        FuzzRequire(again.setAsideFilePath().isEmpty() && MessageBoxesShown() == 0,
                    "a saved store is read, never refused", QString::fromUtf8(text.left(2000)));
        FuzzRequire(again.serialize() == text, "a saved store reads back as the same store",
                    QString::fromUtf8(text.left(2000)));
        RequireHolds(again, set, "a value set reads back as it was set after a save");
        for (const auto& [id, entry] : removed) {
            const RegistryRoot root =
                std::get<0>(id) ? RegistryRoot::LocalMachine : RegistryRoot::CurrentUser;
            FuzzRequire(!again.queryValue(root, entry.first[0], entry.first[1]), "a removed value stays gone",
                        entry.first.join(QStringLiteral(" / ")));
        }
    }
    QDir(folder).removeRecursively();
    return 0;
}
