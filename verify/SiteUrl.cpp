#include "verify/SiteUrl.h"

#include "util/TextRules.h"
#include "verify/SitePasswordVault.h"

#include <QByteArray>
#include <QStringView>

namespace {

const QString kHttp = QStringLiteral("http://");
const QString kHttps = QStringLiteral("https://");
const QString kFtp = QStringLiteral("ftp://");
const QString kSchemeEnd = QStringLiteral("://");
const QString kMaskedPassword = QStringLiteral("******"); // the same for every length

// Percent-encodes what may not stand in a request target (spaces, controls, non-ASCII bytes).
QByteArray EncodePath(const QString& path) {
    QByteArray out;
    const QByteArray utf8 = path.toUtf8();
    for (const char c : utf8) {
        const auto b = static_cast<unsigned char>(c);
        if (b <= 0x20 || b >= 0x7f) {
            out += '%';
            out += QByteArray::number(b, 16).rightJustified(2, '0').toUpper();
        } else {
            out += c;
        }
    }
    return out;
}

// The leading digits, kept to 16 bits: letters read as 0.
quint16 LeadingPort(QStringView text) {
    quint16 port = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            break;
        port = static_cast<quint16>(port * 10 + (c.unicode() - u'0'));
    }
    return port;
}

// The length of a leading "http://", "https://" or "ftp://" in any case; 0 for another beginning.
qsizetype schemeLength(const QString& text) {
    if (text.startsWith(kHttp, Qt::CaseInsensitive))
        return kHttp.size();
    if (text.startsWith(kHttps, Qt::CaseInsensitive))
        return kHttps.size();
    if (text.startsWith(kFtp, Qt::CaseInsensitive))
        return kFtp.size();
    return 0;
}

// Where the user information of an "http://", "https://" or "ftp://" URL ends: its first "@" before the path,
// as a probe reads it (an "@" in the path or the query is no login); -1 without one, or for another beginning
// (`schemeEnd` 0).
qsizetype userInfoEnd(const QString& url, qsizetype schemeEnd) {
    if (schemeEnd == 0)
        return -1;
    const qsizetype slash = url.indexOf(u'/', schemeEnd);
    const qsizetype at = url.indexOf(u'@', schemeEnd);
    return slash >= 0 && at > slash ? -1 : at;
}

} // namespace

std::optional<SiteUrl::Scheme> SiteUrl::SchemeOf(const QString& url) {
    const qsizetype end = url.indexOf(kSchemeEnd);
    if (end < 0)
        return std::nullopt;
    const QString scheme = url.left(end + kSchemeEnd.size()).toLower();
    if (scheme == kHttp)
        return Scheme::Http;
    if (scheme == kHttps)
        return Scheme::Https;
    return scheme == kFtp ? Scheme::Ftp : Scheme::Other;
}

bool SiteUrl::IsJobSite(const QString& url) {
    return SchemeOf(url).value_or(Scheme::Other) != Scheme::Other;
}

SiteUrl::SiteUrl(const QString& url) {
    m_readable = Read(url);
    if (SitePasswordVault::IsSealedPassword(m_password)) {
        m_user.clear();
        m_password.clear();
    }
}

bool SiteUrl::Read(const QString& url) {
    const QString text = TrimLeft(url);
    if (text.isEmpty())
        return false;
    const qsizetype schemeEnd = text.indexOf(kSchemeEnd);
    if (schemeEnd < 0)
        return false;
    m_scheme = SchemeOf(text).value_or(Scheme::Other);
    const QString rest = text.mid(schemeEnd + kSchemeEnd.size());
    QString authority = rest;
    if (const qsizetype slash = rest.indexOf(u'/'); slash >= 0) {
        m_path = rest.mid(slash);
        authority = rest.left(slash);
    }
    if (const qsizetype at = authority.indexOf(u'@'); at >= 0) {
        const QString userInfo = authority.left(at);
        authority = authority.mid(at + 1);
        const qsizetype colon = userInfo.indexOf(u':');
        m_user = colon < 0 ? userInfo : userInfo.left(colon);
        m_password = colon < 0 ? QString() : userInfo.mid(colon + 1);
    }
    const qsizetype colon = authority.indexOf(u':');
    if (colon < 0) {
        m_host = authority;
        return true;
    }
    m_host = authority.left(colon);
    m_port = LeadingPort(QStringView(authority).mid(colon + 1));
    return m_port != 0;
}

QString SiteUrl::HttpRequestUrl() const {
    QString url = (m_scheme == Scheme::Https ? kHttps : kHttp) + m_host;
    if (m_port != 0)
        url += u':' + QString::number(m_port);
    return url + QString::fromLatin1(m_path.isEmpty() ? QByteArray("/") : EncodePath(m_path));
}

QString SiteUrl::FtpGatewayUrl() const {
    QString url = kFtp + m_host;
    if (m_port != 0)
        url += u':' + QString::number(m_port);
    return url + u'/';
}

QString BuildSiteUrl(const QString& scheme, const QString& userName, const QString& password,
                     const QString& rest) {
    if (Trim(rest).isEmpty())
        return {};
    const QString user = Trim(userName);
    if (user.isEmpty())
        return scheme + rest;
    return scheme + user + QLatin1Char(':') + password + QLatin1Char('@') + rest;
}

SiteUrlFields SplitSiteUrl(const QString& url) {
    SiteUrlFields fields{url, {}, {}};
    const qsizetype scheme = schemeLength(url);
    const qsizetype at = userInfoEnd(url, scheme);
    if (at < 0)
        return fields;
    const QString before = url.left(at);
    const QString userInfo = before.mid(scheme);
    const qsizetype colon = userInfo.indexOf(QLatin1Char(':'));
    fields.userName = colon < 0 ? userInfo : userInfo.left(colon);
    fields.password = colon < 0 ? QString() : userInfo.mid(colon + 1);
    if (!fields.userName.isEmpty())
        fields.url = before.left(scheme) + url.mid(at + 1);
    return fields;
}

QString MaskedSiteUrl(const QString& url) {
    const qsizetype scheme = schemeLength(url);
    const qsizetype at = userInfoEnd(url, scheme);
    if (at < 0)
        return url;
    const qsizetype colon = url.indexOf(QLatin1Char(':'), scheme);
    if (colon < 0 || colon >= at || colon + 1 == at)
        return url; // no password
    return url.left(colon + 1) + kMaskedPassword + url.mid(at);
}

SiteInput CheckSiteInput(const QString& url, const QString& verifyString) {
    SiteInput input;
    input.url = Trim(url);
    const std::optional<SiteUrl::Scheme> scheme = SiteUrl::SchemeOf(input.url);
    if (!scheme) {
        input.scheme = kHttp;
        input.rest = input.url;
    } else if (*scheme == SiteUrl::Scheme::Other) {
        input.verdict = SiteInput::UnknownProtocol;
        return input;
    } else {
        input.scheme = *scheme == SiteUrl::Scheme::Ftp     ? kFtp
                       : *scheme == SiteUrl::Scheme::Https ? kHttps
                                                           : kHttp;
        input.rest = input.url.mid(input.scheme.size());
    }
    if (input.scheme != kFtp && input.url.contains(verifyString, Qt::CaseSensitive))
        input.verdict = SiteInput::VerifyStringInUrl;
    return input;
}
