#include "cli/CliSiteResults.h"

#include "proxy/ProxyListModel.h"
#include "verify/ProbeJob.h"
#include "verify/VerifyConfig.h"
#include "verify/VerifyScheduler.h"

namespace cli {

CliSiteResults::CliSiteResults(VerifyScheduler& scheduler, const ProxyListModel& list,
                               const VerifyConfig& config)
    : m_list(list), m_sites(JobSites(config)) {
    connect(&scheduler, &VerifyScheduler::RowSitesVerified, this,
            [this](int row, const QList<SiteOutcome>& sites) { Record(row, sites); });
}

QStringList CliSiteResults::JobSites(const VerifyConfig& config) {
    // The scheduler's own rule: a job takes the enabled sites it accepts, in order.
    ProbeJob job;
    for (const DestinationSite& site : config.sites()) {
        if (site.enabled)
            job.AddSite(site.url, site.verifyString);
    }
    QStringList urls;
    for (const VerifySite& site : job.Sites())
        urls.append(WithoutLogin(site.url));
    return urls;
}

QString CliSiteResults::WithoutLogin(const QString& url) {
    const qsizetype schemeEnd = url.indexOf(QLatin1String("://"));
    const qsizetype hostStart = schemeEnd < 0 ? 0 : schemeEnd + 3;
    qsizetype authorityEnd = url.size();
    for (const QChar end : {QLatin1Char('/'), QLatin1Char('?'), QLatin1Char('#')}) {
        const qsizetype at = url.indexOf(end, hostStart);
        if (at >= 0)
            authorityEnd = std::min(authorityEnd, at);
    }
    const qsizetype loginEnd = url.lastIndexOf(QLatin1Char('@'), authorityEnd - 1);
    if (loginEnd < hostStart)
        return url;
    return url.left(hostStart) + url.mid(loginEnd + 1);
}

QList<CliSiteResult> CliSiteResults::Of(int row) const {
    return m_results.value(m_list.GetProxyText(row, false));
}

CliOutput::SiteResultsOf CliSiteResults::Lookup() const {
    return [this](int row) { return Of(row); };
}

void CliSiteResults::Record(int row, const QList<SiteOutcome>& sites) {
    QList<CliSiteResult> results;
    for (qsizetype i = 0; i < sites.size(); ++i)
        results.append(
            {i < m_sites.size() ? m_sites.at(i) : QString(), sites.at(i).result, sites.at(i).seconds});
    m_results.insert(m_list.GetProxyText(row, false), results);
}

} // namespace cli
