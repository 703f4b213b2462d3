#pragma once
// One verify job as the scheduler hands it to a worker: the proxy, up to five destination sites
// with their verify strings, and the slot and row its report names.
#include "proxy/ProxyEndpoint.h"
#include "verify/VerifyResult.h"

#include <QList>
#include <QString>

#include <optional>

class ProbeJob {
public:
    // No proxy, no site, no slot: a worker reports such a job at once.
    ProbeJob() = default;
    ProbeJob(std::optional<ProxyEndpoint> proxy, int slot, int row);
    // The first kMaxJobSites of `sites`, whatever their URLs: a site the worker cannot fetch gets
    // its own result (VR_BAD_URL, VR_UNSUPPORTED) rather than being left out.
    ProbeJob(std::optional<ProxyEndpoint> proxy, const QList<VerifySite>& sites, int slot, int row);

    // Appends a site whose URL begins with "http://", "https://" or "ftp://" (SiteUrl::IsJobSite); false for
    // another URL and for a sixth site.
    bool AddSite(const QString& url, const QString& verifyString);

    const std::optional<ProxyEndpoint>& Proxy() const { return m_proxy; }
    const QList<VerifySite>& Sites() const { return m_sites; }
    int SiteCount() const { return int(m_sites.size()); }
    int Slot() const { return m_slot; }
    int Row() const { return m_row; }
    // A job without sites, without proxy or of no slot probes nothing.
    bool HasWork() const { return !m_sites.isEmpty() && m_proxy.has_value() && m_slot != kNoSlot; }

private:
    std::optional<ProxyEndpoint> m_proxy;
    QList<VerifySite> m_sites;
    int m_slot = kNoSlot;
    int m_row = 0;
};
