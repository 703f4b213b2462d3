#include "verify/SiteUrl.h"

namespace {

const QString kHttp = QStringLiteral("http://");
const QString kFtp = QStringLiteral("ftp://");
const QString kMaskedPassword = QStringLiteral("******"); // the same for every length

// The length of a leading "http://" or "ftp://" in any case; 0 for another beginning.
qsizetype schemeLength(const QString& text) {
    if (text.startsWith(kHttp, Qt::CaseInsensitive))
        return kHttp.size();
    if (text.startsWith(kFtp, Qt::CaseInsensitive))
        return kFtp.size();
    return 0;
}

} // namespace

QString BuildSiteUrl(const QString& scheme, const QString& userName, const QString& password,
                     const QString& rest) {
    if (rest.trimmed().isEmpty())
        return {};
    const QString user = userName.trimmed();
    if (user.isEmpty())
        return scheme + rest;
    return scheme + user + QLatin1Char(':') + password + QLatin1Char('@') + rest;
}

SiteUrlFields SplitSiteUrl(const QString& url) {
    SiteUrlFields fields{url, {}, {}};
    const qsizetype at = url.indexOf(QLatin1Char('@'));
    if (at < 0)
        return fields;
    const QString before = url.left(at);
    const qsizetype scheme = schemeLength(before);
    const QString userInfo = scheme > 0 ? before.mid(scheme) : QString();
    const qsizetype colon = userInfo.indexOf(QLatin1Char(':'));
    fields.userName = colon < 0 ? userInfo : userInfo.left(colon);
    fields.password = colon < 0 ? QString() : userInfo.mid(colon + 1);
    if (!fields.userName.isEmpty())
        fields.url = before.left(scheme) + url.mid(at + 1);
    return fields;
}

QString MaskedSiteUrl(const QString& url) {
    const qsizetype at = url.indexOf(QLatin1Char('@'));
    if (at < 0)
        return url;
    const qsizetype scheme = schemeLength(url.left(at));
    if (scheme == 0)
        return url;
    const qsizetype colon = url.indexOf(QLatin1Char(':'), scheme);
    if (colon < 0 || colon >= at || colon + 1 == at)
        return url; // no password
    return url.left(colon + 1) + kMaskedPassword + url.mid(at);
}

SiteInput CheckSiteInput(const QString& url, const QString& verifyString) {
    SiteInput input;
    input.url = url.trimmed();
    const QString lower = input.url.toLower();
    if (lower.startsWith(kHttp)) {
        input.scheme = kHttp;
        input.rest = input.url.mid(kHttp.size());
    } else if (lower.startsWith(kFtp)) {
        input.scheme = kFtp;
        input.rest = input.url.mid(kFtp.size());
    } else if (lower.contains(QLatin1String("://"))) {
        input.verdict = SiteInput::UnknownProtocol;
        return input;
    } else {
        input.scheme = kHttp;
        input.rest = input.url;
    }
    if (input.scheme == kHttp && input.url.contains(verifyString, Qt::CaseSensitive))
        input.verdict = SiteInput::VerifyStringInUrl;
    return input;
}
