#include "RecordingProgressView.h"
#include "common/ScriptedHttpServer.h"
#include "common/TestRegistry.h"
#include "download/DownloadFile.h"
#include "download/DownloadFinishedEvent.h"
#include "download/DownloadJob.h"
#include "res/resource.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <functional>
#include <memory>

namespace {

// Stands in for the manager dialog: writes down every WM_DOWNLOAD_FINISHED it gets.
class FinishedReceiver : public QObject {
public:
    explicit FinishedReceiver(QStringList& log) : m_log(log) {}
    bool event(QEvent* event) override {
        if (event->type() != WM_DOWNLOAD_FINISHED)
            return QObject::event(event);
        const auto* finished = static_cast<DownloadFinishedEvent*>(event);
        m_log.append(
            QStringLiteral("finished event %1 %2").arg(finished->result()).arg(finished->interactive()));
        return true;
    }

private:
    QStringList& m_log;
};

// A WM_DOWNLOAD_FINISHED receiver that runs a function, as the manager's import does.
class CallbackReceiver : public QObject {
public:
    explicit CallbackReceiver(std::function<void(int, int)> onFinished)
        : m_onFinished(std::move(onFinished)) {}
    bool event(QEvent* event) override {
        if (event->type() != WM_DOWNLOAD_FINISHED)
            return QObject::event(event);
        const auto* finished = static_cast<DownloadFinishedEvent*>(event);
        m_onFinished(finished->result(), finished->interactive());
        return true;
    }

private:
    std::function<void(int, int)> m_onFinished;
};

// The body goes out in pieces of 1000 bytes with delayMs between them, so a transfer takes about
// pieces * delayMs: slowBody(16, 60) is 16000 bytes in roughly 960 ms.
ScriptedResponse slowBody(int pieces, int delayMs) {
    ScriptedResponse response;
    response.body = QByteArray(pieces * 1000, 'p');
    response.pieceSize = 1000;
    response.pieceDelayMs = delayMs;
    return response;
}

} // namespace

// The progress dialog's job: its wait, its order of events, one transfer at a time.
class TestDownloadJob : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before each test and each data row. Clearing the requests lets counts start from zero,
    // and clearing the responses keeps an earlier script from answering. The file at m_path is not
    // removed here, so a test may begin with older content in it.
    void init() {
        QVERIFY(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("Download.txt"));
        QVERIFY(m_server.start());
        m_server.clearRequests();
        m_server.clearResponses();
    }

    void orderOfEvents_data() {
        QTest::addColumn<qint64>("cutAfter");
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("interactive");
        QTest::newRow("whole body, user job") << qint64(-1) << kDownloadOk << true;
        QTest::newRow("whole body, automatic job") << qint64(-1) << kDownloadOk << false;
        QTest::newRow("cut in the middle") << qint64(20000) << kDownloadReadFailed << true;
    }
    void orderOfEvents() {
        QFETCH(qint64, cutAfter);
        QFETCH(int, result);
        QFETCH(bool, interactive);
        ScriptedResponse response = slowBody(40, 1);
        response.cutAfter = cutAfter;
        m_server.setResponse("/list.txt", response);

        QStringList log;
        RecordingProgressView view;
        view.onClose = [&] { log.append(QStringLiteral("close after %1 texts").arg(view.texts.size())); };
        FinishedReceiver receiver(log);
        DownloadJob job;
        job.SetView(&view);
        job.SetFinishedReceiver(&receiver);
        connect(&job, &DownloadJob::finished, &job, [&](int code, int flag) {
            log.append(QStringLiteral("finished signal %1 %2").arg(code).arg(flag));
        });
        QSignalSpy finished(&job, &DownloadJob::finished);
        job.Start(m_server.url(QStringLiteral("/list.txt")), m_path, interactive);
        QCOMPARE(job.interactiveFlag(), interactive ? 1 : 0);
        QVERIFY(finished.wait(10000));

        QVERIFY(!view.texts.isEmpty());
        // Every block: the bar's position (the length is known), then the text line; then the close.
        const QStringList blocks = view.log.mid(0, view.log.size() - 1);
        QCOMPARE(blocks.size(), 2 * view.texts.size());
        for (qsizetype i = 0; i < blocks.size(); i += 2) {
            QVERIFY2(blocks.at(i).startsWith(QStringLiteral("position 1062: ")), qPrintable(blocks.at(i)));
            QVERIFY2(blocks.at(i + 1).startsWith(QStringLiteral("text 1014: ")),
                     qPrintable(blocks.at(i + 1)));
        }
        const int flag = interactive ? 1 : 0;
        QCOMPARE(log, (QStringList{QStringLiteral("close after %1 texts").arg(view.texts.size()),
                                   QStringLiteral("finished event %1 %2").arg(result).arg(flag),
                                   QStringLiteral("finished signal %1 %2").arg(result).arg(flag)}));
        QCOMPARE(job.result(), result);
        QCOMPARE(job.interactiveFlag(), 0);
        QVERIFY(!job.isPending());
        QCOMPARE(QFileInfo(m_path).size(), cutAfter < 0 ? response.body.size() : cutAfter);
    }

    // The ticker needs this thread's event loop, so a transfer that blocked the thread would hold
    // the ticks back as well.
    void theUserInterfaceKeepsReacting() {
        m_server.setResponse("/slow", slowBody(10, 40)); // at least 400 ms
        DownloadJob job;
        QSignalSpy finished(&job, &DownloadJob::finished);
        // Only ticks between the start and the end of the transfer count, not those of the wait.
        bool transferring = false;
        connect(&job, &DownloadJob::transferStarted, &job, [&] { transferring = true; });
        connect(&job, &DownloadJob::finished, &job, [&] { transferring = false; });
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, &job, [&] { ticks += transferring ? 1 : 0; });
        ticker.start(20);
        job.Start(m_server.url(QStringLiteral("/slow")), m_path, false);
        QVERIFY(finished.wait(10000));
        QVERIFY2(ticks >= 3, qPrintable(QString::number(ticks))); // about 20 on an idle machine
    }

    void startWhilePendingRestartsTheWait() {
        ScriptedResponse response;
        response.body = "1.1.1.1:80\r\n";
        m_server.setResponse("/a.txt", response);
        m_server.setResponse("/b.txt", response);
        DownloadJob job;
        QCOMPARE(job.startTimer().interval(), 200);
        QVERIFY(job.startTimer().isSingleShot());
        QSignalSpy started(&job, &DownloadJob::transferStarted);
        QSignalSpy finished(&job, &DownloadJob::finished);
        job.Start(m_server.url(QStringLiteral("/a.txt")), m_path, true);
        // Blocks without handling events, so that the first wait cannot end before the second
        // start however slowly this machine runs.
        QThread::msleep(120);
        QElapsedTimer sinceSecondStart;
        sinceSecondStart.start();
        job.Start(m_server.url(QStringLiteral("/b.txt")), m_path + QStringLiteral(".b"), false);
        QVERIFY(started.wait(5000));
        QVERIFY2(sinceSecondStart.elapsed() >= 190, qPrintable(QString::number(sinceSecondStart.elapsed())));
        QVERIFY(finished.wait(5000));
        QTest::qWait(300); // the first start's wait would have ended by now: it never transfers
        QCOMPARE(started.size(), 1);
        QCOMPARE(started.first().at(0).toString(), m_server.url(QStringLiteral("/b.txt")));
        QCOMPARE(started.first().at(1).toString(), m_path + QStringLiteral(".b"));
        QCOMPARE(finished.first().at(1).toInt(), 1); // the automatic start kept the user's job interactive
        QCOMPARE(m_server.requestCount("/a.txt"), 0);
        QCOMPARE(m_server.requestCount("/b.txt"), 1);
    }

    void neverTwoTransfersAtOnce() {
        m_server.setResponse("/first", slowBody(16, 60)); // about a second
        ScriptedResponse quick;
        quick.body = "2.2.2.2:80\r\n";
        m_server.setResponse("/second", quick);
        QStringList log;
        DownloadJob job;
        connect(&job, &DownloadJob::transferStarted, &job, [&](const QString& url) {
            log.append(QStringLiteral("start ") + url.section(QLatin1Char('/'), -1));
        });
        connect(&job, &DownloadJob::finished, &job, [&](int result, int interactive) {
            log.append(QStringLiteral("end %1 %2").arg(result).arg(interactive));
        });
        QSignalSpy finished(&job, &DownloadJob::finished);
        QSignalSpy started(&job, &DownloadJob::transferStarted);
        job.Start(m_server.url(QStringLiteral("/first")), m_path, false);
        // The first transfer must really be under way here; a second Start during the wait would
        // replace the first job instead of queuing behind it.
        QVERIFY(started.wait(5000));
        job.Start(m_server.url(QStringLiteral("/second")), m_path, true);
        // The second wait ends while the first transfer still runs: the job waits for it.
        QTRY_VERIFY_WITH_TIMEOUT(!job.startTimer().isActive() || finished.size() > 0, 5000);
        // Both hold at once: the first transfer has most of its 960 ms left when the second job's
        // 200 ms wait is over.
        QVERIFY(job.isRunning());
        QVERIFY(job.isPending());
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, 10000);
        // Start and end alternate strictly. The first end still carries 0, although the
        // interactive second start was made while that transfer was running.
        QCOMPARE(log, (QStringList{QStringLiteral("start first"), QStringLiteral("end 0 0"),
                                   QStringLiteral("start second"), QStringLiteral("end 0 1")}));
        // Both jobs write to the same path, so the 12 bytes of the second body must have replaced
        // all 16000 of the first.
        QFile file(m_path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), quick.body);
    }

    // The receiver's import reads the local file and may show a message box, whose event loop runs
    // timers: a job whose wait ends meanwhile must not overwrite the file under the import.
    void noTransferWhileTheCompletionIsHandled() {
        ScriptedResponse first;
        first.body = "1.1.1.1:80\r\n";
        m_server.setResponse("/first", first);
        ScriptedResponse second;
        second.body = "2.2.2.2:80\r\n";
        m_server.setResponse("/second", second);
        DownloadJob job;
        QStringList log;
        QByteArray seenByTheImport;
        connect(&job, &DownloadJob::transferStarted, &job, [&](const QString& url) {
            log.append(QStringLiteral("start ") + url.section(QLatin1Char('/'), -1));
        });
        CallbackReceiver receiver([&](int result, int) {
            log.append(QStringLiteral("completion %1").arg(result));
            // Ends the recursion. At the first completion the log holds two entries, "start first"
            // and "completion 0"; at the second it holds five, so no third job is started.
            if (log.size() > 2)
                return;
            // Started from inside the handler: its 200 ms wait runs out well within the 600 ms
            // below, while the first completion is still being handled.
            job.Start(m_server.url(QStringLiteral("/second")), m_path, false);
            QTest::qWait(600); // a message box open for a while
            QFile file(m_path);
            if (file.open(QIODevice::ReadOnly))
                seenByTheImport = file.readAll();
            log.append(QStringLiteral("completion handled"));
        });
        job.SetFinishedReceiver(&receiver);
        QSignalSpy finished(&job, &DownloadJob::finished);
        job.Start(m_server.url(QStringLiteral("/first")), m_path, false);
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, 10000);
        // "completion handled" before "start second" shows that the second job was held back until
        // the handler had returned.
        QCOMPARE(log, (QStringList{QStringLiteral("start first"), QStringLiteral("completion 0"),
                                   QStringLiteral("completion handled"), QStringLiteral("start second"),
                                   QStringLiteral("completion 0")}));
        QCOMPARE(seenByTheImport, first.body);
        QFile file(m_path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), second.body);
    }

    void destroyingTheJobStopsItsTransfer() {
        m_server.setResponse("/endless", slowBody(100, 100)); // ten seconds
        QStringList log;
        FinishedReceiver receiver(log);
        auto job = std::make_unique<DownloadJob>();
        job->SetFinishedReceiver(&receiver);
        QSignalSpy started(job.get(), &DownloadJob::transferStarted);
        job->Start(m_server.url(QStringLiteral("/endless")), m_path, false);
        QVERIFY(started.wait(5000));
        // Inside the transfer: the request has reached the server.
        QTRY_COMPARE_WITH_TIMEOUT(m_server.requestCount("/endless"), 1, 10000);
        QElapsedTimer timer;
        timer.start();
        job.reset();
        QVERIFY2(timer.elapsed() < 3000, qPrintable(QString::number(timer.elapsed())));
        QCoreApplication::processEvents();
        QVERIFY(log.isEmpty());
    }

private:
    QTemporaryDir m_dir;
    QString m_path;
    ScriptedHttpServer m_server;
};
TARNWICK_TEST(TestDownloadJob)

#include "tst_download_job.moc"
