#pragma once
// What the worker tests share: short real time-outs and running a job on the calling thread.
#include "res/resource.h"
#include "util/InternetClient.h"
#include "verify/CVerifyProxyThread.h"

// Short time-outs keep the failing cases quick; the limits are still real libcurl ones.
inline InternetTimeouts FastTimeouts(int transferMs = 4000) {
    InternetTimeouts t;
    t.connectMs = 1500;
    t.idleMs = 1500;
    t.transferMs = transferMs;
    return t;
}

// Runs the loaded job on the calling thread; results are left in the worker's sites.
inline void RunHere(CVerifyProxyThread& worker) {
    worker.SetReportTarget(nullptr, WM_VERIFY_DONE, 0, 0);
    worker.RunJob();
}
