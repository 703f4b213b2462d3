#pragma once
// The report of a finished verify job (WM_VERIFY_DONE), delivered to the report target on the
// target's own thread while the worker waits for the handler to return.
#include "res/resource.h"

#include <QEvent>

class CVerifyProxyThread;

class VerifyDoneEvent : public QEvent {
public:
    VerifyDoneEvent(int doneMsg, int slot, int row, CVerifyProxyThread* worker, quint64 jobId)
        : QEvent(static_cast<QEvent::Type>(doneMsg)), m_slot(slot), m_row(row), m_worker(worker),
          m_jobId(jobId) {}

    static constexpr QEvent::Type kType = static_cast<QEvent::Type>(WM_VERIFY_DONE);

    int slot() const { return m_slot; } // wParam: the worker's slot
    int row() const { return m_row; }   // lParam: the proxy's row in the list
    // The worker that reports. A handler compares it with the worker its slot holds now: a report
    // from a worker that was abandoned and replaced must be dropped.
    CVerifyProxyThread* worker() const { return m_worker; }
    // Serial number of the job within its worker (1 for the first job it ran).
    quint64 jobId() const { return m_jobId; }

private:
    int m_slot;
    int m_row;
    CVerifyProxyThread* m_worker;
    quint64 m_jobId;
};
