#pragma once
// The report of a finished verify job (WM_VERIFY_DONE), delivered to the report target on the
// target's own thread while the worker waits for the handler to return.
#include "res/resource.h"
#include "verify/JobReport.h"

#include <QEvent>

#include <utility>

class CVerifyProxyThread;

class VerifyDoneEvent : public QEvent {
public:
    VerifyDoneEvent(QEvent::Type doneMsg, CVerifyProxyThread* worker, JobReport report)
        : QEvent(doneMsg), m_worker(worker), m_report(std::move(report)) {}

    static constexpr QEvent::Type kType = WM_VERIFY_DONE;

    int slot() const { return m_report.slot; } // wParam: the worker's slot
    int row() const { return m_report.row; }   // lParam: the proxy's row in the list
    // The worker that reports. A handler compares it with the worker its slot holds now: a report
    // from a worker that was abandoned and replaced must be dropped.
    CVerifyProxyThread* worker() const { return m_worker; }
    // Serial number of the job within its worker (1 for the first job it ran).
    quint64 jobId() const { return m_report.jobId; }
    const JobReport& report() const { return m_report; }

private:
    CVerifyProxyThread* m_worker;
    JobReport m_report;
};
