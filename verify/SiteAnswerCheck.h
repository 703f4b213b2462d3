#pragma once
// The enabled destination sites fetched directly, without a proxy, on a thread of their own: does
// any of them answer with its verify string (an ftp:// one: accept its login), as the site check
// judges it? A run in which no proxy succeeded asks this before it deletes, unticks or switches,
// because sites that nobody can fetch fail every proxy alike. The answer comes as a signal on the
// thread that made the check; the owner never waits for the thread.
#include "util/InternetClient.h"
#include "verify/VerifySettings.h"

#include <QList>
#include <QThread>

#include <atomic>

class SiteAnswerCheck : public QThread {
    Q_OBJECT
public:
    SiteAnswerCheck(QList<DestinationSite> sites, const InternetTimeouts& timeouts,
                    QObject* parent = nullptr);

    // The owner goes away: the check reports to no one and deletes itself once its thread ended.
    void Abandon();

Q_SIGNALS:
    // On the owner's thread, once the thread has ended.
    void answered(bool anySiteAnswered);

protected:
    void run() override;

private:
    const QList<DestinationSite> m_sites;
    const InternetTimeouts m_timeouts;
    std::atomic<bool> m_anyAnswered{false};
};
