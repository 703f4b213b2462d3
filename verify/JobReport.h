#pragma once
// What a worker reports of a finished job: the slot and row the job named, the job's serial number
// within its worker, and one outcome per site of the job, in the job's order.
#include "verify/VerifyResult.h"

#include <QList>

struct JobReport {
    int slot = kNoSlot;
    int row = 0;
    quint64 jobId = 0; // 1 for the first job a worker ran
    QList<SiteOutcome> sites;

    // The report of a job that never ran to its end: each of its sites not verified.
    static JobReport NotVerified(int slot, int row, int siteCount);
};
