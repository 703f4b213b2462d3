#pragma once
// What each site gave each row of a verification run, for the JSON of `verify`: the scheduler's
// outcomes per site, with the URLs of the sites a job of this run probes. Kept by proxy, since the
// end of the run sorts the list and may delete rows.
#include "cli/CliOutput.h"
#include "verify/VerifyResult.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>

class ProxyListModel;
class VerifyConfig;
class VerifyScheduler;

namespace cli {

class CliSiteResults : public QObject {
    Q_OBJECT
public:
    // Takes the sites from `config` as they are now: set this run's sites first.
    CliSiteResults(VerifyScheduler& scheduler, const ProxyListModel& list, const VerifyConfig& config);

    // The sites of one job, as the scheduler hands them out: the enabled ones it accepts, up to
    // five, without user names and passwords.
    static QStringList JobSites(const VerifyConfig& config);
    // A site's URL without the user name and password before its host.
    static QString WithoutLogin(const QString& url);

    // The results of the row's proxy; none for a proxy this run did not verify.
    QList<CliSiteResult> Of(int row) const;
    CliOutput::SiteResultsOf Lookup() const;

private:
    void Record(int row, const QList<SiteOutcome>& sites);

    const ProxyListModel& m_list;
    QStringList m_sites;
    QHash<QString, QList<CliSiteResult>> m_results;
};

} // namespace cli
