#include "DownloadJob.h"

#include "DownloadFile.h"
#include "DownloadFinishedEvent.h"
#include "DownloadProxy.h"
#include "IDownloadProgressView.h"
#include "res/resource.h"

#include <QCoreApplication>
#include <QPointer>

namespace {

// Hands the transfer thread's progress calls to the job's thread, in the order they were made.
class QueuedProgressView : public IDownloadProgressView {
public:
    QueuedProgressView(QObject* context, IDownloadProgressView* target)
        : m_context(context), m_target(target) {}

    void SetControlText(int controlId, const QString& text) override {
        IDownloadProgressView* target = m_target;
        QMetaObject::invokeMethod(
            m_context, [target, controlId, text] { target->SetControlText(controlId, text); },
            Qt::QueuedConnection);
    }
    void SetProgressPosition(int controlId, int position) override {
        IDownloadProgressView* target = m_target;
        QMetaObject::invokeMethod(
            m_context, [target, controlId, position] { target->SetProgressPosition(controlId, position); },
            Qt::QueuedConnection);
    }
    void CloseProgressDialog() override {}

private:
    QObject* m_context;
    IDownloadProgressView* m_target;
};

} // namespace

DownloadJob::DownloadJob(QObject* parent) : QObject(parent), m_timeLimitMs(kDownloadTimeLimitSeconds * 1000) {
    m_startTimer.setSingleShot(true);
    m_startTimer.setInterval(PERIOD_RUN_DOWNLOAD_MS);
    connect(&m_startTimer, &QTimer::timeout, this, &DownloadJob::RunJob);
}

DownloadJob::~DownloadJob() {
    m_cancel = true;
    if (m_thread.joinable())
        m_thread.join();
}

void DownloadJob::Start(const QString& url, const QString& localPath, bool interactive) {
    m_url = url;
    m_localPath = localPath;
    if (interactive)
        m_interactive = 1;
    m_startTimer.start();
}

void DownloadJob::RunJob() {
    if (isRunning()) {
        m_runWhenIdle = true; // runs when the transfer in progress and its completion have ended
        return;
    }
    m_runWhenIdle = false;
    const int interactive = m_interactive;
    m_interactive = 0; // the flag of a job started from here on belongs to that job
    const QString url = m_url;
    const QString localPath = m_localPath;
    Q_EMIT transferStarted(url, localPath);

    DownloadOptions options;
    options.cancel = &m_cancel;
    const DownloadProxySetting proxy =
        DownloadProxyFor(url); // the desktop's settings are read on this thread
    options.proxyUrl = proxy.url;
    options.proxyLogin = proxy.login;
    options.timeLimitMs = m_timeLimitMs;
    auto view = m_view ? std::make_shared<QueuedProgressView>(this, m_view) : nullptr;
    m_thread = std::thread([this, view, url, localPath, interactive, options] {
        const DownloadOutcome outcome =
            DownloadToFile(view.get(), IDC_DL_PROGRESS_TEXT, IDC_DL_PROGRESS_BAR, url, localPath, options);
        QMetaObject::invokeMethod(
            this,
            [this, outcome, interactive] { OnTransferDone(outcome.result, outcome.cause, interactive); },
            Qt::QueuedConnection);
    });
}

void DownloadJob::OnTransferDone(int result, const QString& cause, int interactive) {
    m_thread.join();
    m_finishing = true;
    m_result = result;
    m_failureCause = cause;
    if (m_view)
        m_view->CloseProgressDialog();
    if (m_receiver) {
        DownloadFinishedEvent event(result, interactive, cause);
        QCoreApplication::sendEvent(m_receiver, &event);
    }
    Q_EMIT finished(result, interactive);
    m_finishing = false;
    if (m_runWhenIdle && !m_startTimer.isActive())
        RunJob();
}

#include "moc_DownloadJob.cpp"
