#include "verify/SiteCheck.h"

#include "util/TextRules.h"
#include "verify/CVerifyProxyThread.h"
#include "verify/SiteUrl.h"
#include "verify/VerifyStringSearch.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace {

bool IsRedirectStatus(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

QString FailureText(const SiteCheckResult& r, int timeLimitMs) {
    switch (r.status) {
    case InternetStatus::TimedOut:
        return QCoreApplication::translate("SiteCheck", "no answer within the time limit (%1 s)")
            .arg(double(timeLimitMs) / 1000.0);
    case InternetStatus::ConnectFailed:
        return QCoreApplication::translate("SiteCheck", "cannot connect: %1").arg(r.error);
    case InternetStatus::LoginRefused:
        return QCoreApplication::translate("SiteCheck", "the FTP login was refused");
    case InternetStatus::CertificateRejected:
        return QCoreApplication::translate("SiteCheck", "the certificate is not trusted: %1").arg(r.error);
    case InternetStatus::BadUrl:
        return QCoreApplication::translate("SiteCheck", "the address cannot be used: %1").arg(r.error);
    case InternetStatus::NoHandle:
        return QCoreApplication::translate("SiteCheck", "no network session could be set up");
    default:
        return QCoreApplication::translate("SiteCheck", "failed: %1").arg(r.error);
    }
}

} // namespace

bool SiteCheckResult::Good() const {
    if (!urlUsable || status != InternetStatus::Ok)
        return false;
    return ftp || verifyFound;
}

QString SiteCheckResult::Summary(int timeLimitMs) const {
    if (!urlUsable)
        return QCoreApplication::translate(
            "SiteCheck",
            "not a site a probe can fetch (only http://, https:// and ftp:// addresses are probed)");
    const QString time =
        QCoreApplication::translate("SiteCheck", "%1 s").arg(QString::asprintf("%.2f", seconds));
    // Between the parts of the summary.
    const QString comma = QCoreApplication::translate("SiteCheck", ", ");
    if (status != InternetStatus::Ok)
        return FailureText(*this, timeLimitMs) + comma + time;
    if (ftp)
        return QCoreApplication::translate("SiteCheck", "FTP login accepted, %1").arg(time);
    QStringList parts;
    for (const QString& hop : followed)
        parts << QCoreApplication::translate("SiteCheck", "redirect followed to %1").arg(hop);
    parts << QCoreApplication::translate("SiteCheck", "status %1").arg(httpStatus);
    if (IsRedirectStatus(httpStatus) && !location.isEmpty())
        parts << QCoreApplication::translate("SiteCheck", "redirect to %1 is not followed by a probe")
                     .arg(location);
    parts << (verifyFound ? QCoreApplication::translate("SiteCheck", "verify string found")
                          : QCoreApplication::translate("SiteCheck", "verify string NOT found"));
    parts << QCoreApplication::translate("SiteCheck", "%1 bytes").arg(bodyBytes) << time;
    return parts.join(comma);
}

SiteCheckResult CheckSite(const QString& url, const QString& verifyString, const InternetTimeouts& timeouts) {
    SiteCheckResult r;
    // Trimmed as the verify settings store a site, then read as a probe reads it.
    const SiteUrl site(Trim(url));
    if (!site.IsReadable() || site.GetScheme() == SiteUrl::Scheme::Other)
        return r;
    r.urlUsable = true;
    r.ftp = site.GetScheme() == SiteUrl::Scheme::Ftp;

    InternetClient client(QString::fromLatin1(CVerifyProxyThread::kAgent));
    client.SetTimeouts(timeouts);
    QElapsedTimer clock;
    clock.start();
    InternetResult result;
    if (r.ftp) {
        result = client.FtpLogin(site.Host(), site.Port(), site.User(), site.Password());
    } else {
        VerifyStringSearch search(verifyString);
        result = client.HttpGet(site.HttpRequestUrl(), site.User(), site.Password(),
                                [&search](const char* data, std::size_t size) { search.Feed(data, size); });
        r.verifyFound = search.Found();
    }
    r.seconds = double(clock.elapsed()) * 0.001;
    r.status = result.status;
    r.httpStatus = result.httpStatus;
    r.followed = result.followed;
    r.location = result.location;
    r.bodyBytes = result.bodyBytes;
    r.error = result.error;
    return r;
}
