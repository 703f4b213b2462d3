#pragma once
// The live verify settings and destination sites: loaded from and saved to the "Verify Settings"
// and "Destination Sites" sections. The verify settings dialog edits this object; the scheduler,
// the evaluation, the reverify timer and the proxy list read it.
#include "verify/VerifySettings.h"

#include <QList>

class VerifyConfig {
public:
    VerifyConfig() = default;

    // Reads the record and the site list (enabled sites first, in their stored order, then the
    // disabled ones); when no site is enabled, appends the six default sites and saves.
    void LoadVerifySettings();
    // Writes the record and the site list; passwords go out in protected form.
    void SaveVerifySettings() const;

    VerifySettings& settings() { return m_settings; }
    const VerifySettings& settings() const { return m_settings; }

    // The site list in order. Editing keeps m_enabledSiteCount equal to the enabled sites.
    const QList<DestinationSite>& sites() const { return m_sites; }
    // Appends a site with URL and verify string trimmed; nothing when the URL is then empty.
    bool AppendSite(const QString& url, const QString& verifyString, bool enabled);
    void SetSites(const QList<DestinationSite>& sites);
    void SetSite(int index, const DestinationSite& site);
    void SetSiteEnabled(int index, bool enabled);
    void RemoveSite(int index);
    void MoveSite(int from, int to);
    void ClearSites();

    int EnabledSiteCount() const { return m_enabledSiteCount; }

private:
    void CountEnabledSites();

    VerifySettings m_settings;
    QList<DestinationSite> m_sites;
    int m_enabledSiteCount = 0;
};
