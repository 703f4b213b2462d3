#include "verify/JudgeRun.h"

#include "proxy/ProxyParser.h"
#include "verify/CVerifyProxyThread.h"

#include <QMetaObject>

#include <algorithm>

namespace {

// A judge page is small; anything longer is not one.
constexpr qint64 kJudgePageLimit = 256 * 1024;

} // namespace

JudgeRun::JudgeRun(QObject* parent) : QObject(parent) {
    InternetClient::GlobalInit();
}

JudgeRun::~JudgeRun() {
    m_stop = true;
    JoinThreads();
}

bool JudgeRun::IsHttpProxyType(const QString& type) {
    return type.isEmpty() || type == QLatin1String("HTTP") || type == QLatin1String("HTTPS");
}

bool JudgeRun::Start(const QStringList& proxies, const QString& judgeUrl, int threads,
                     const QStringList& ownAddresses) {
    if (m_running || threads <= 0 || !judgeUrl.startsWith(QLatin1String("http://"), Qt::CaseInsensitive))
        return false;
    JoinThreads();
    m_proxies = proxies;
    m_url = judgeUrl;
    m_ownAddresses = ownAddresses;
    m_next = 0;
    m_stop = false;
    m_done = 0;
    m_running = true;
    if (proxies.isEmpty()) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_running = false;
                Q_EMIT finished(false);
            },
            Qt::QueuedConnection);
        return true;
    }
    const int count = std::min(threads, int(proxies.size()));
    for (int i = 0; i < count; ++i)
        m_threads.emplace_back([this] { Work(); });
    return true;
}

void JudgeRun::Stop() {
    if (!m_running)
        return;
    m_stop = true;
    m_running = false;
    Q_EMIT finished(true);
}

void JudgeRun::Work() {
    for (int index = m_next++; index < int(m_proxies.size()) && !m_stop.load(); index = m_next++) {
        const ProxyAnonymity anonymity = Judge(m_proxies.at(index));
        if (m_stop.load())
            return;
        QMetaObject::invokeMethod(
            this, [this, index, anonymity] { Deliver(index, anonymity); }, Qt::QueuedConnection);
    }
}

ProxyAnonymity JudgeRun::Judge(const QString& proxyText) const {
    QString host, port, type, description;
    if (!ParseProxy(proxyText, host, port, type, description) || !IsHttpProxyType(type.toUpper()))
        return ProxyAnonymity::Failed;
    InternetClient client(QString::fromLatin1(CVerifyProxyThread::kAgent));
    client.SetProxy({ProxyKind::Http, host, port});
    client.SetTimeouts(m_timeouts);
    client.SetStopFlag(&m_stop);
    client.SetBodyLimit(kJudgePageLimit);
    QByteArray page;
    const InternetResult r = client.HttpGet(
        m_url, {}, {}, [&page](const char* data, std::size_t size) { page.append(data, qsizetype(size)); });
    if (!r.ok() || r.truncated || r.httpStatus < 200 || r.httpStatus > 299)
        return ProxyAnonymity::Failed;
    return ClassifyJudgePage(page, m_ownAddresses);
}

void JudgeRun::Deliver(int index, ProxyAnonymity anonymity) {
    if (!m_running)
        return;
    ++m_done;
    Q_EMIT proxyJudged(index, anonymity);
    if (m_done == int(m_proxies.size())) {
        m_running = false;
        Q_EMIT finished(false);
    }
}

void JudgeRun::JoinThreads() {
    for (std::thread& thread : m_threads) {
        if (thread.joinable())
            thread.join();
    }
    m_threads.clear();
}
