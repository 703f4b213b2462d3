#include "verify/ProbeJob.h"

#include "verify/SiteUrl.h"

#include <utility>

ProbeJob::ProbeJob(std::optional<ProxyEndpoint> proxy, int slot, int row)
    : m_proxy(std::move(proxy)), m_slot(slot), m_row(row) {}

ProbeJob::ProbeJob(std::optional<ProxyEndpoint> proxy, const QList<VerifySite>& sites, int slot, int row)
    : m_proxy(std::move(proxy)), m_sites(sites.mid(0, kMaxJobSites)), m_slot(slot), m_row(row) {}

bool ProbeJob::AddSite(const QString& url, const QString& verifyString) {
    if (m_sites.size() >= kMaxJobSites || !SiteUrl::IsJobSite(url))
        return false;
    m_sites.append({url, verifyString});
    return true;
}
