#include "verify/SiteAnswerCheck.h"

#include "verify/SiteCheck.h"

#include <utility>

SiteAnswerCheck::SiteAnswerCheck(QList<DestinationSite> sites, const InternetTimeouts& timeouts,
                                 QObject* parent)
    : QThread(parent), m_sites(std::move(sites)), m_timeouts(timeouts) {
    // `finished` comes from the ending thread; the context object lives on the owner's thread, so
    // the answer is queued there.
    connect(this, &QThread::finished, this, [this] { Q_EMIT answered(m_anyAnswered.load()); });
}

void SiteAnswerCheck::Abandon() {
    disconnect(this, &SiteAnswerCheck::answered, nullptr, nullptr);
    setParent(nullptr);
    connect(this, &QThread::finished, this, &QObject::deleteLater);
    if (isFinished() || !isRunning())
        deleteLater();
}

void SiteAnswerCheck::run() {
    for (const DestinationSite& site : m_sites) {
        if (CheckSite(site.url, site.verifyString, m_timeouts).Good()) {
            m_anyAnswered = true;
            return;
        }
    }
}
