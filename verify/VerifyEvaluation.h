#pragma once
// Turning a finished verify job into its list row (status symbols, result texts, score) and the
// actions at the end of a run: delete failed proxies, sort, reset favourites, use the best proxy.
#include "verify/VerifyResult.h"
#include "verify/VerifySettings.h"

#include <QList>
#include <QString>
#include <functional>

class ProxyListModel;

// Column 3, column 5 and the score of a row after its job.
struct JobEvaluation {
    QString status;
    QString resultText;
    int score = 0;
    bool success = false;
};

// The weight of a site by its position in the job, 1 = first: 20, 15, 10, 7, 5, 3, 2, then 1.
int SiteWeight(int position);
JobEvaluation EvaluateSites(const QList<SiteOutcome>& sites, bool reserved);
// Writes the evaluation into `row` and updates the status line; true when a site succeeded.
bool EvaluateJob(const QList<SiteOutcome>& sites, ProxyListModel& list, int row);

// The score of a proxy that needs exactly `timeLimit` seconds on each of `siteCount` sites.
int TimeThreshold(double timeLimit, int siteCount);

// Switches the system's web proxy to an entry text (host:port[@TYPE]); filled by the main window.
using SwitchSystemProxyFn = std::function<void(const QString& proxyText)>;

// The end-of-run actions, in order. `lastJobSiteCount` is the site count of the job evaluated
// last in the run (it sets the time threshold of the favourite reset).
void FinishVerifyRun(ProxyListModel& list, const VerifySettings& settings, int lastJobSiteCount,
                     const SwitchSystemProxyFn& switchSystemProxy);
