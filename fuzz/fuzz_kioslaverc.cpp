// The KDE configuration editor: any bytes as kioslaverc, then a few values set in the groups and
// keys the program writes (and groups that differ from them by letter case, or are nested in them).
// Properties: loading and writing out without an edit gives back the file byte for byte; a value
// set reads back as set, any text of valid Unicode; every other value keeps what it read; the lines
// of the file stay as they were, in order, but the one line replaced or the lines added; setting
// the same value again changes nothing; a save loads again to the same bytes and values.
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/ScratchFolder.h"

#include "sysproxy/KioslavercFile.h"

#include <QFile>

#include <cstdint>
#include <map>
#include <utility>

namespace {

const QStringList kGroups = {QStringLiteral("Proxy Settings"), QStringLiteral("proxy settings"),
                             QStringLiteral("General"), QStringLiteral("Proxy Settings][Sub")};
const QStringList kKeys = {QStringLiteral("ProxyType"),        QStringLiteral("httpProxy"),
                           QStringLiteral("httpsProxy"),       QStringLiteral("ftpProxy"),
                           QStringLiteral("socksProxy"),       QStringLiteral("NoProxyFor"),
                           QStringLiteral("ReversedException")};

using Values = std::map<std::pair<QString, QString>, QString>;

Values AllValues(const KioslavercFile& file) {
    Values values;
    for (const QString& group : kGroups)
        for (const QString& key : kKeys)
            values[{group, key}] = file.Value(group, key, QStringLiteral("<absent>"));
    return values;
}

// True when `before` is `after` with at most one line replaced, or with lines only added.
bool KeepsTheOtherLines(const QList<QByteArray>& before, const QList<QByteArray>& after) {
    if (after.size() == before.size()) {
        int changed = 0;
        for (qsizetype i = 0; i < before.size(); ++i)
            changed += before[i] != after[i];
        return changed <= 1;
    }
    if (after.size() < before.size() || after.size() > before.size() + 3)
        return false;
    qsizetype matched = 0;
    for (const QByteArray& line : after)
        if (matched < before.size() && line == before[matched])
            ++matched;
    return matched == before.size();
}

QString Shown(const QByteArray& bytes) {
    return QString::fromUtf8(bytes.left(600).toPercentEncoding(" []=;#/:\\"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    ScratchFolder& scratch = ScratchFolder::Instance();
    const QByteArray original = in.Bytes(3000);
    const QString path = scratch.FreshPath(QStringLiteral("kioslaverc"));
    ScratchFolder::WriteBytes(path, original);

    KioslavercFile file;
    FuzzRequire(file.Load(path), "an existing file loads");
    FuzzRequire(file.Bytes() == original, "a file without an edit is written back byte for byte",
                Shown(original));
    Values expected = AllValues(file);

    for (int edit = 0; edit < 8 && !in.AtEnd(); ++edit) {
        const QString group = in.Pick(kGroups);
        const QString key = in.Pick(kKeys);
        // The program's values are proxy addresses and lists; a vertical tab or form feed at either end
        // would be taken for white space on reading, so a value is given none there.
        QString value = in.Text(40);
        while (!value.isEmpty() && (value.front() == u'\v' || value.front() == u'\f'))
            value.remove(0, 1);
        while (!value.isEmpty() && (value.back() == u'\v' || value.back() == u'\f'))
            value.chop(1);
        const QByteArray before = file.Bytes();
        file.SetValue(group, key, value);
        const QByteArray after = file.Bytes();
        const QString detail = QStringLiteral("group [%1] key [%2] value [%3]\nbefore: %4\nafter: %5")
                                   .arg(group, key, value, Shown(before), Shown(after));
        FuzzRequire(file.Value(group, key) == value, "a value set reads back as set", detail);
        expected[{group, key}] = value;
        FuzzRequire(AllValues(file) == expected, "every other value keeps what it read", detail);
        FuzzRequire(KeepsTheOtherLines(before.split('\n'), after.split('\n')),
                    "the other lines stay as they were, in order", detail);
        file.SetValue(group, key, value);
        FuzzRequire(file.Bytes() == after, "setting the same value again changes nothing", detail);
    }

    const QString saved = scratch.FreshPath(QStringLiteral("kioslaverc-saved"));
    FuzzRequire(file.Save(saved), "the file saves");
    KioslavercFile again;
    FuzzRequire(again.Load(saved) && again.Bytes() == file.Bytes(), "a saved file loads to the same bytes",
                Shown(file.Bytes()));
    FuzzRequire(AllValues(again) == expected, "a saved file loads to the same values", Shown(file.Bytes()));
    QFile::remove(path);
    QFile::remove(saved);
    return 0;
}
