// The download settings read from a store section of any names, types and texts: numbered list
// addresses with any number (a damaged count of up to 2^31 among them), texts where numbers go and
// numbers where texts go.
// Properties: the list of addresses is exactly the offered ones, then the stored list address, then
// the numbered entries below the count in number order, trimmed, none empty, none twice without
// regard to case; loading again appends nothing; what a save writes loads again to the same
// settings, also from the store file in a new store.
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/ScratchFolder.h"

#include "download/DownloadSettings.h"
#include "platform/Registry.h"
#include "settings/Profile.h"
#include "settings/SettingNames.h"
#include "util/MessageBox.h"
#include "util/TextRules.h"

#include <QRegularExpression>

#include <cstdint>
#include <map>

namespace {

QString SectionKey() {
    return ProfileRootKey() + QLatin1Char('\\') + settings::kDownloadSettings;
}

QString NumberedName(FuzzInput& in) {
    static const QStringList kForms = {
        QStringLiteral("Proxy File List URL (%1)"), QStringLiteral("proxy file list url (%1)"),
        QStringLiteral("Proxy File List URL(%1)"), QStringLiteral("Proxy File List URL (%1) ")};
    const QString form = kForms[in.Below(kForms.size())];
    switch (in.Below(4)) {
    case 0:
        return form.arg(in.Below(20), 2, 10, QLatin1Char('0'));
    case 1:
        return form.arg(in.Below(20)); // "(7)": not the name of entry 7
    case 2:
        return form.arg(in.Number32() % 0x80000000u, 2, 10, QLatin1Char('0'));
    default:
        return form.arg(in.Text(6));
    }
}

RegistryValue ValueFrom(FuzzInput& in, bool number) {
    switch (in.Below(8)) {
    case 0:
        return RegistryValue::fromBinary(in.Bytes(8));
    case 1:
        return number ? RegistryValue::fromString(in.Text(12)) : RegistryValue::fromDword(in.Number32());
    case 2:
        return RegistryValue::fromDword(in.Flag() ? 0x7fffffffu : 0xffffffffu);
    default:
        if (number)
            return RegistryValue::fromDword(in.Flag() ? in.Below(30) : in.Number32());
        return RegistryValue::fromString((in.Flag() ? QStringLiteral("http://") : QString()) + in.Text(30));
    }
}

// The stored section, written into the program's registry.
void WriteSection(FuzzInput& in) {
    Registry& reg = Registry::instance();
    reg.deleteKey(RegistryRoot::CurrentUser, SectionKey());
    const QStringList numbers = {settings::kOtherListUrlCount, settings::kAutoDownloadAtStart,
                                 settings::kAutoDownloadInterval, settings::kAddToFavoriteAfterDownload,
                                 settings::kAppendDownloadProxies};
    for (int i = 0; i < 24 && !in.AtEnd(); ++i) {
        const quint32 what = in.Below(4);
        if (what == 0) {
            const QString name = numbers[in.Below(numbers.size())];
            reg.setValue(RegistryRoot::CurrentUser, SectionKey(), name, ValueFrom(in, true));
        } else if (what == 1) {
            const QString name = in.Flag() ? settings::kProxyFileListUrl : settings::kBuiltInListHost;
            reg.setValue(RegistryRoot::CurrentUser, SectionKey(), name, ValueFrom(in, false));
        } else {
            reg.setValue(RegistryRoot::CurrentUser, SectionKey(), NumberedName(in), ValueFrom(in, false));
        }
    }
}

// The list the settings must hold, worked out from the stored values alone.
QStringList ExpectedList() {
    QStringList list;
    const auto add = [&list](const QString& url) {
        if (!url.isEmpty() && !list.contains(url, Qt::CaseInsensitive))
            list << url;
    };
    for (const QString& url : DownloadSettings::OfferedListUrls())
        add(url);
    add(Trim(GetProfileString(settings::kDownloadSettings, settings::kProxyFileListUrl,
                              DownloadSettings::BuiltInListUrl())));
    const int count = GetProfileInt(settings::kDownloadSettings, settings::kOtherListUrlCount, 0);
    static const QRegularExpression kNumbered(QStringLiteral("^proxy file list url \\(([0-9]{2,10})\\)$"),
                                              QRegularExpression::CaseInsensitiveOption);
    std::map<long long, QString> numbered;
    const Registry& reg = Registry::instance();
    for (const QString& name : reg.valueNames(RegistryRoot::CurrentUser, SectionKey())) {
        const QRegularExpressionMatch match = kNumbered.match(name);
        if (!match.hasMatch())
            continue;
        const QString digits = match.captured(1);
        const long long number = digits.toLongLong();
        if ((digits.size() > 2 && digits.startsWith(u'0')) || number >= count)
            continue; // entry n is named with two digits at least, no more
        const std::optional<RegistryValue> value =
            reg.queryValue(RegistryRoot::CurrentUser, SectionKey(), name);
        if (value && value->type == RegistryType::String)
            numbered[number] = Trim(value->text);
    }
    for (const auto& [number, url] : numbered)
        add(url);
    return list;
}

QString Detail(const DownloadSettings& s, const QStringList& expected) {
    return QStringLiteral("held:\n  %1\nexpected:\n  %2")
        .arg(s.m_urlList.join(QStringLiteral("\n  ")), expected.join(QStringLiteral("\n  ")));
}

bool SameSettings(const DownloadSettings& a, const DownloadSettings& b) {
    return a.m_listUrl == b.m_listUrl && a.m_autoDownload == b.m_autoDownload &&
           a.m_interval == b.m_interval && a.m_favourite == b.m_favourite &&
           a.m_keepOldList == b.m_keepOldList && a.m_urlList == b.m_urlList;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ScratchFolder::Instance(); // the program's registry opens its store in the scratch folder
    SetMessageBoxHandler([](const QString&, const QString&, unsigned) { return int(IDOK); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    WriteSection(in);
    const QStringList expected = ExpectedList();

    DownloadSettings loaded;
    loaded.LoadDownloadSettings();
    FuzzRequire(loaded.m_urlList == expected, "the list holds exactly what the store offers, in order",
                Detail(loaded, expected));
    FuzzRequire(loaded.m_listUrl == Trim(loaded.m_listUrl), "the list address is trimmed", loaded.m_listUrl);
    const QStringList listed = loaded.m_urlList;
    loaded.LoadDownloadSettings();
    FuzzRequire(loaded.m_urlList == listed, "loading again appends nothing", Detail(loaded, listed));

    loaded.SaveDownloadSettings();
    DownloadSettings reread;
    reread.LoadDownloadSettings();
    FuzzRequire(SameSettings(loaded, reread), "what a save writes loads to the same settings",
                Detail(reread, loaded.m_urlList));
    FuzzRequire(Registry::instance().flush(), "the store saves");
    Registry::reset(); // a new store on the saved file
    DownloadSettings fromFile;
    fromFile.LoadDownloadSettings();
    FuzzRequire(SameSettings(loaded, fromFile), "the saved file loads to the same settings",
                Detail(fromFile, loaded.m_urlList));
    return 0;
}
