#include "DownloadSettings.h"

#include "settings/Profile.h"
#include "settings/SettingNames.h"
#include "util/TextRules.h"

QString DownloadSettings::BuiltInListUrl() {
    const QString host = Trim(GetProfileString(settings::kBuiltInListHostSetting));
    if (host.isEmpty())
        return settings::kProxyFileListUrlSetting.defaultValue;
    return QStringLiteral("http://%1/proxy/proxy_update/proxy.txt").arg(host);
}

QStringList DownloadSettings::OfferedListUrls() {
    return QStringList{BuiltInListUrl()} + settings::kOfferedListUrls;
}

bool DownloadSettings::ContainsListUrl(const QString& url) const {
    return m_urlList.contains(url, Qt::CaseInsensitive);
}

bool DownloadSettings::AddListUrl(const QString& url) {
    if (url.isEmpty() || ContainsListUrl(url))
        return false;
    m_urlList.append(url);
    return true;
}

void DownloadSettings::LoadDownloadSettings() {
    const QString builtIn = BuiltInListUrl();
    if (m_urlList.isEmpty()) {
        for (const QString& offered : OfferedListUrls()) // the built-in address first, always
            AddListUrl(offered);
    }

    m_listUrl = Trim(GetProfileString(settings::kProxyFileListUrlSetting.WithDefault(builtIn)));
    AddListUrl(m_listUrl);

    m_autoDownload = GetProfileInt(settings::kAutoDownloadAtStartSetting) != 0;
    m_interval = GetProfileInt(settings::kAutoDownloadIntervalSetting);
    m_favourite = GetProfileInt(settings::kAddToFavoriteAfterDownloadSetting) != 0;
    m_keepOldList = GetProfileInt(settings::kAppendDownloadProxiesSetting) != 0;

    const int count = GetProfileInt(settings::kOtherListUrlCountSetting);
    int appended = 0;
    for (const int index : GetProfileNumbersInUse(settings::kOtherListUrls, count)) {
        const QString url = Trim(GetProfileString(settings::kOtherListUrls.At(index)));
        if (AddListUrl(url))
            ++appended;
    }
    m_urlCount = appended;
}

void DownloadSettings::SaveDownloadSettings() {
    m_listUrl = Trim(m_listUrl);
    WriteProfileString(settings::kProxyFileListUrlSetting, m_listUrl);
    WriteProfileInt(settings::kAutoDownloadAtStartSetting, m_autoDownload ? 1 : 0);
    WriteProfileInt(settings::kAutoDownloadIntervalSetting, m_interval);
    WriteProfileInt(settings::kAddToFavoriteAfterDownloadSetting, m_favourite ? 1 : 0);
    WriteProfileInt(settings::kAppendDownloadProxiesSetting, m_keepOldList ? 1 : 0);

    int written = 0;
    for (const QString& entry : std::as_const(m_urlList)) {
        const QString url = Trim(entry);
        if (url.isEmpty())
            continue;
        WriteProfileString(settings::kOtherListUrls.At(written), url);
        ++written;
    }
    WriteProfileInt(settings::kOtherListUrlCountSetting, written);
    m_urlCount = written;
}
