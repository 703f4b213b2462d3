#include "verify/VerifyConfig.h"

#include "settings/Profile.h"
#include "settings/SettingNames.h"
#include "util/TextRules.h"
#include "verify/SitePasswordVault.h"

#include <algorithm>

namespace {

struct IntField {
    const QString& name;
    int VerifySettings::* field;
};

// Every integer field with its value name; the defaults are the record's own initial values, as
// the time limit's is.
const IntField kIntFields[] = {
    {settings::kVerifyThreads, &VerifySettings::threads},
    {settings::kVerifyNewProxy, &VerifySettings::verifyNew},
    {settings::kReverifyByTime, &VerifySettings::reverify},
    {settings::kReverifyInterval, &VerifySettings::reverifyInterval},
    {settings::kOnlyVerifyFavorites, &VerifySettings::favouritesOnly},
    {settings::kAutoUseBestProxy, &VerifySettings::useBest},
    {settings::kAutoDeleteFailed, &VerifySettings::deleteFailed},
    {settings::kResetFavorites, &VerifySettings::resetFavourites},
    {settings::kAddBestProxies, &VerifySettings::bestOnly},
    {settings::kNumberOfBestProxies, &VerifySettings::bestCount},
    {settings::kAddLinkTimeLessThan, &VerifySettings::timeRule},
    {settings::kOnlyAddSelectedTypes, &VerifySettings::typesRule},
    {settings::kAddHttpProxies, &VerifySettings::httpType},
    {settings::kAddSocksProxies, &VerifySettings::socksType},
    {settings::kAddFtpProxies, &VerifySettings::ftpType},
};

} // namespace

void VerifyConfig::LoadVerifySettings() {
    const VerifySettings defaults;
    for (const IntField& f : kIntFields)
        m_settings.*f.field = GetProfileInt(settings::kVerifySettings, f.name, defaults.*f.field);
    // A stored text the dialog could not have written (100000000 seconds) is brought into range,
    // so that the scores computed from it stay meaningful.
    m_settings.timeLimit =
        std::clamp(ReadTimeLimitText(GetProfileString(settings::kVerifySettings, settings::kTimeLessThan,
                                                      FormatTimeLimitText(defaults.timeLimit))),
                   kMinTimeLimit, kMaxTimeLimit);

    m_sites.clear();
    const auto readList = [this](const settings::SiteListSettings& list, bool enabled) {
        const int count = GetProfileInt(list.count);
        for (const int i : GetProfileNumbersInUse(list.urls, count)) {
            const QString url = GetProfileString(list.urls.At(i));
            const QString verify = GetProfileString(list.verifyStrings.At(i));
            AppendSite(SitePasswordVault::RevealSiteUrl(Trim(url)), verify, enabled);
        }
    };
    readList(settings::kFavoriteSites, true);
    readList(settings::kUnfavoriteSites, false);
    CountEnabledSites();

    if (m_enabledSiteCount == 0) {
        for (const DestinationSite& site : DefaultDestinationSites())
            AppendSite(site.url, site.verifyString, site.enabled);
        SaveVerifySettings();
    }
}

void VerifyConfig::SaveVerifySettings() const {
    for (const IntField& f : kIntFields)
        WriteProfileInt(settings::kVerifySettings, f.name, m_settings.*f.field);
    WriteProfileString(settings::kVerifySettings, settings::kTimeLessThan,
                       FormatTimeLimitText(m_settings.timeLimit));

    int favourites = 0;
    int others = 0;
    for (const DestinationSite& site : m_sites) {
        if (site.url.isEmpty())
            continue;
        const settings::SiteListSettings& list =
            site.enabled ? settings::kFavoriteSites : settings::kUnfavoriteSites;
        const int index = site.enabled ? favourites++ : others++;
        WriteProfileString(list.urls.At(index), SitePasswordVault::ProtectSiteUrl(site.url));
        WriteProfileString(list.verifyStrings.At(index), site.verifyString);
    }
    WriteProfileInt(settings::kFavoriteSites.count, favourites);
    WriteProfileInt(settings::kUnfavoriteSites.count, others);
}

bool VerifyConfig::AppendSite(const QString& url, const QString& verifyString, bool enabled) {
    const QString trimmedUrl = Trim(url);
    if (trimmedUrl.isEmpty())
        return false;
    m_sites.append({enabled, trimmedUrl, Trim(verifyString)});
    CountEnabledSites();
    return true;
}

void VerifyConfig::SetSites(const QList<DestinationSite>& sites) {
    m_sites = sites;
    CountEnabledSites();
}

void VerifyConfig::SetSite(int index, const DestinationSite& site) {
    if (index < 0 || index >= m_sites.size())
        return;
    m_sites[index] = site;
    CountEnabledSites();
}

void VerifyConfig::SetSiteEnabled(int index, bool enabled) {
    if (index < 0 || index >= m_sites.size())
        return;
    m_sites[index].enabled = enabled;
    CountEnabledSites();
}

void VerifyConfig::RemoveSite(int index) {
    if (index < 0 || index >= m_sites.size())
        return;
    m_sites.removeAt(index);
    CountEnabledSites();
}

void VerifyConfig::MoveSite(int from, int to) {
    if (from < 0 || from >= m_sites.size() || to < 0 || to >= m_sites.size())
        return;
    m_sites.move(from, to);
}

void VerifyConfig::ClearSites() {
    m_sites.clear();
    m_enabledSiteCount = 0;
}

void VerifyConfig::CountEnabledSites() {
    m_enabledSiteCount = int(
        std::count_if(m_sites.cbegin(), m_sites.cend(), [](const DestinationSite& s) { return s.enabled; }));
}
