#pragma once
// Judges HTTP proxies concurrently: fetches a judge page (one that echoes the request headers it
// received) through each of them and classes each proxy with ClassifyJudgePage. The fetches run
// on a pool of threads of their own; the results arrive on the run's thread, one signal per proxy.
// Stop() cuts every pending fetch within a second; nothing waits for the pool but the destructor.
#include "util/InternetClient.h"
#include "verify/ProxyJudge.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

class JudgeRun : public QObject {
    Q_OBJECT
public:
    explicit JudgeRun(QObject* parent = nullptr);
    ~JudgeRun() override; // stops the run and waits for its threads

    // Judges `proxies` (entry texts host:port[@TYPE] of HTTP proxies) against `judgeUrl` with
    // `threads` fetches at once. False when a run is in progress or the arguments are unusable.
    bool Start(const QStringList& proxies, const QString& judgeUrl, int threads,
               const QStringList& ownAddresses);
    void Stop();
    bool IsRunning() const { return m_running; }
    int DoneCount() const { return m_done; }

    void SetTimeouts(const InternetTimeouts& timeouts) { m_timeouts = timeouts; }

    // The proxy kinds a judge page can be fetched through: none, HTTP and HTTPS.
    static bool IsHttpProxyType(const QString& type);

Q_SIGNALS:
    void proxyJudged(int index, ProxyAnonymity anonymity);
    void finished(bool stopped);

private:
    void Work();
    ProxyAnonymity Judge(const QString& proxyText) const;
    void Deliver(int index, ProxyAnonymity anonymity);
    void JoinThreads();

    QStringList m_proxies;
    QString m_url;
    QStringList m_ownAddresses;
    InternetTimeouts m_timeouts;
    std::vector<std::thread> m_threads;
    std::atomic<int> m_next{0};
    std::atomic<bool> m_stop{false};
    int m_done = 0;
    bool m_running = false;
};
