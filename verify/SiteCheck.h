#pragma once
// A destination site fetched the way a probe fetches it, but directly, without a proxy: what a
// user checks when every proxy fails. The request is the probe's own (HTTP/1.0 GET with the
// probe's agent, "Accept: */*", no caching; redirects followed only within the site's scheme,
// http:// or https://, at most five; an https:// site's certificate checked against the system's
// store; an ftp:// site is a login), so a site that is good here is good through every working
// proxy.
#include "util/InternetClient.h"

#include <QString>
#include <QStringList>

struct SiteCheckResult {
    bool urlUsable = false; // the URL parses as a probe parses it, with an http://, https:// or ftp:// scheme
    bool ftp = false;       // an ftp:// site: only the login is checked
    InternetStatus status = InternetStatus::Failed;
    long httpStatus = 0;      // of the page the probe judges
    QStringList followed;     // addresses of the redirects followed
    QString location;         // a redirect of the judged page that a probe does not follow
    bool verifyFound = false; // the verify string is on the judged page
    qint64 bodyBytes = 0;
    double seconds = 0.0;
    QString error; // libcurl's message when the request failed

    // A probe through a working proxy would rate this site a success.
    bool Good() const;
    // One line that says what happened, for people.
    QString Summary(int timeLimitMs) const;
};

SiteCheckResult CheckSite(const QString& url, const QString& verifyString, const InternetTimeouts& timeouts);
