#include "DownloadSettings.h"

#include "settings/Profile.h"
#include "settings/SettingNames.h"

namespace {

QString numberedUrlName(int index) {
    return settings::kOtherListUrl.arg(index, 2, 10, QLatin1Char('0'));
}

int readNumber(const QString& name, int defaultValue) {
    return GetProfileInt(settings::kDownloadSettings, name, defaultValue);
}

} // namespace

QString DownloadSettings::BuiltInListUrl() {
    const QString host = GetProfileString(settings::kDownloadSettings, settings::kBuiltInListHost).trimmed();
    if (host.isEmpty())
        return settings::kDefaultBuiltInListUrl;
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

    m_listUrl = GetProfileString(settings::kDownloadSettings, settings::kProxyFileListUrl, builtIn).trimmed();
    AddListUrl(m_listUrl);

    m_autoDownload = readNumber(settings::kAutoDownloadAtStart, 0) != 0;
    m_interval = readNumber(settings::kAutoDownloadInterval, 0);
    m_favourite = readNumber(settings::kAddToFavoriteAfterDownload, 0) != 0;
    m_keepOldList = readNumber(settings::kAppendDownloadProxies, 1) != 0;

    const int count = readNumber(settings::kOtherListUrlCount, 0);
    int appended = 0;
    for (const int index : GetProfileNumbersInUse(settings::kDownloadSettings, count, numberedUrlName)) {
        const QString url = GetProfileString(settings::kDownloadSettings, numberedUrlName(index)).trimmed();
        if (AddListUrl(url))
            ++appended;
    }
    m_urlCount = appended;
}

void DownloadSettings::SaveDownloadSettings() {
    m_listUrl = m_listUrl.trimmed();
    WriteProfileString(settings::kDownloadSettings, settings::kProxyFileListUrl, m_listUrl);
    WriteProfileInt(settings::kDownloadSettings, settings::kAutoDownloadAtStart, m_autoDownload ? 1 : 0);
    WriteProfileInt(settings::kDownloadSettings, settings::kAutoDownloadInterval, m_interval);
    WriteProfileInt(settings::kDownloadSettings, settings::kAddToFavoriteAfterDownload, m_favourite ? 1 : 0);
    WriteProfileInt(settings::kDownloadSettings, settings::kAppendDownloadProxies, m_keepOldList ? 1 : 0);

    int written = 0;
    for (const QString& entry : std::as_const(m_urlList)) {
        const QString url = entry.trimmed();
        if (url.isEmpty())
            continue;
        WriteProfileString(settings::kDownloadSettings, numberedUrlName(written), url);
        ++written;
    }
    WriteProfileInt(settings::kDownloadSettings, settings::kOtherListUrlCount, written);
    m_urlCount = written;
}
