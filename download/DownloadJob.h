#pragma once
// The download job of the progress dialog: one URL fetched into one local file, started after a
// short wait, reported to the dialog's owner when it ends.
//
// Start() fills the job and (re)starts the 200 ms wait, so several starts in a row run one transfer.
// The transfer runs on a thread of its own so that the program keeps reacting; its progress reaches
// the view on the job's thread in the order the blocks arrived. When it ends, in this order: the view
// closes the progress dialog, the finished receiver gets a DownloadFinishedEvent (WM_DOWNLOAD_FINISHED,
// sent synchronously, so whatever the receiver does with the file has happened when it returns), the
// signal finished() is emitted, and the interactive flag goes back to 0. A start while a transfer runs
// makes a job pending that runs once the transfer and its completion have ended; two transfers
// never run at once, and none runs while the receiver still reads the file of the last one (a
// message box that it shows runs the event loop, and with it the wait of a new start).
#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <thread>

class IDownloadProgressView;

class DownloadJob : public QObject {
    Q_OBJECT
public:
    explicit DownloadJob(QObject* parent = nullptr);
    // Stops a running transfer and waits for its thread; nothing is reported then.
    ~DownloadJob() override;

    // The window that shows the progress and is closed at the end; may be null.
    void SetView(IDownloadProgressView* view) { m_view = view; }
    // The window told by WM_DOWNLOAD_FINISHED; may be null.
    void SetFinishedReceiver(QObject* receiver) { m_receiver = receiver; }

    // Fills the job and (re)starts the wait; `interactive` marks a job the user started (an
    // automatic start leaves a pending user job interactive).
    void Start(const QString& url, const QString& localPath, bool interactive);

    QString url() const { return m_url; }
    QString localPath() const { return m_localPath; }
    int interactiveFlag() const { return m_interactive; }
    int result() const { return m_result; }
    // Why the last transfer failed, one plain line; empty when it succeeded.
    QString failureCause() const { return m_failureCause; }
    bool isPending() const { return m_startTimer.isActive() || m_runWhenIdle; }
    // From the start of the transfer until its completion has been handled (the import included).
    bool isRunning() const { return m_thread.joinable() || m_finishing; }
    const QTimer& startTimer() const { return m_startTimer; }
    // Test seam: the overall limit of a transfer (kDownloadTimeLimitSeconds otherwise).
    void SetTimeLimitMs(int ms) { m_timeLimitMs = ms; }

Q_SIGNALS:
    void transferStarted(const QString& url, const QString& localPath);
    void finished(int result, int interactive);

private:
    void RunJob();
    void OnTransferDone(int result, const QString& cause, int interactive);

    QTimer m_startTimer; // IDT_RUN_DOWNLOAD
    IDownloadProgressView* m_view = nullptr;
    QObject* m_receiver = nullptr;
    QString m_url;
    QString m_localPath;
    int m_interactive = 0;
    int m_result = 0;
    QString m_failureCause;
    int m_timeLimitMs;
    bool m_runWhenIdle = false;
    bool m_finishing = false; // the receiver handles the end of the last transfer
    std::thread m_thread;
    std::atomic_bool m_cancel{false};
};
