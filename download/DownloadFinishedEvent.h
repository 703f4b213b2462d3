#pragma once
// WM_DOWNLOAD_FINISHED: the progress dialog tells its owner that a download job has ended.
#include "res/resource.h"

#include <QEvent>
#include <QString>

class DownloadFinishedEvent : public QEvent {
public:
    static constexpr QEvent::Type kType = WM_DOWNLOAD_FINISHED;

    DownloadFinishedEvent(int result, int interactive, const QString& cause = {})
        : QEvent(kType), m_result(result), m_interactive(interactive), m_cause(cause) {}

    int result() const { return m_result; }           // the result code of DownloadFile
    int interactive() const { return m_interactive; } // 1 when the user started the job
    QString cause() const { return m_cause; }         // why it failed (DownloadOutcome::cause)

private:
    int m_result;
    int m_interactive;
    QString m_cause;
};
