#pragma once
// What the worker tests share: short real time-outs, jobs of slot 0 and running a job on the
// calling thread.
#include "proxy/ProxyEndpoint.h"
#include "res/resource.h"
#include "util/InternetClient.h"
#include "verify/CVerifyProxyThread.h"
#include "verify/JobReport.h"
#include "verify/ProbeJob.h"

// Short time-outs keep the failing cases quick; the limits are still real libcurl ones.
inline InternetTimeouts FastTimeouts(int transferMs = 4000) {
    InternetTimeouts t;
    t.connectMs = 1500;
    t.idleMs = 1500;
    t.transferMs = transferMs;
    return t;
}

// A job of slot 0, row 0 for the proxy of a list line; without proxy when the line names none
// that a job carries.
inline ProbeJob JobFor(const QString& proxyLine, int slot = 0, int row = 0) {
    return ProbeJob(ProxyEndpoint::FromProxyLine(proxyLine), slot, row);
}

// The result codes of a report, site by site.
inline QList<int> ResultsOf(const JobReport& report) {
    QList<int> results;
    for (const SiteOutcome& site : report.sites)
        results.append(site.result);
    return results;
}

// Runs the job on the calling thread and returns its report.
inline JobReport RunHere(CVerifyProxyThread& worker, const ProbeJob& job) {
    worker.SetReportTarget(nullptr, WM_VERIFY_DONE);
    worker.SetJob(job);
    return worker.RunJob();
}
